// Reading a document through readXml from a byte stream, beside expat
// parsing the same bytes in one call with no handler work.

#include "platform/xml/xml_reader.h"

#include "tests/support/memory_stream.h"

#include <benchmark/benchmark.h>

#include <expat.h>

#include <string>

namespace {

std::string Document()
{
    std::string text = "<recording>";
    for (int i = 0; i < 20000; ++i)
        text += "<line x1=\"" + std::to_string(i) + "\" y1=\"2\" x2=\"3\" y2=\"4\">stroke</line>";
    return text + "</recording>";
}

class CountingHandler : public Halvorn::IXmlHandler
{
public:
    int startElement(std::string_view, const std::vector<Halvorn::XmlAttribute>& attributes) override
    {
        count += attributes.size();
        return kXmlContinue;
    }
    int endElement(std::string_view) override { return kXmlContinue; }
    int comment(std::string_view) override { return kXmlContinue; }
    int characters(std::string_view text) override
    {
        count += text.size();
        return kXmlContinue;
    }
    size_t count = 0;
};

void BM_ReadXml(benchmark::State& state)
{
    const std::string document = Document();
    for (auto _ : state) {
        auto* stream = new MemoryStream(document);
        CountingHandler handler;
        benchmark::DoNotOptimize(Halvorn::readXml(stream, &handler, 0, 0).ok);
        benchmark::DoNotOptimize(handler.count);
        stream->release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(document.size()));
}
BENCHMARK(BM_ReadXml);

void BM_ExpatWholeBufferBaseline(benchmark::State& state)
{
    const std::string document = Document();
    for (auto _ : state) {
        XML_Parser parser = XML_ParserCreate(nullptr);
        benchmark::DoNotOptimize(XML_Parse(parser, document.data(), int(document.size()), XML_TRUE));
        XML_ParserFree(parser);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(document.size()));
}
BENCHMARK(BM_ExpatWholeBufferBaseline);

} // namespace
