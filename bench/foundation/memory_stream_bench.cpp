// Every archive is written into and read back from memory streams; each case
// runs beside the plain copy it has to stay close to.
#include "foundation/streams/memory_stream.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kValues = 4096;

// Archive records: small fixed-width values, appended one at a time.
void BM_WriteInt32(benchmark::State& state)
{
    for (auto _ : state) {
        TOutputMemoryStream stream(32000, 1);
        for (qint32 i = 0; i < kValues; ++i)
            stream.writeInt32(i);
        benchmark::DoNotOptimize(stream.begin);
    }
    state.SetBytesProcessed(state.iterations() * kValues * 4);
}
BENCHMARK(BM_WriteInt32);

void BM_WriteInt32Baseline(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<char> bytes;
        bytes.reserve(32000);
        for (qint32 i = 0; i < kValues; ++i) {
            const size_t at = bytes.size();
            bytes.resize(at + 4);
            std::memcpy(bytes.data() + at, &i, 4);
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * kValues * 4);
}
BENCHMARK(BM_WriteInt32Baseline);

void BM_ReadInt32(benchmark::State& state)
{
    std::vector<qint32> values(kValues, 7);
    for (auto _ : state) {
        TInputMemoryStream stream(values.data(), quint32(values.size() * 4));
        qint32 sum = 0;
        for (int i = 0; i < kValues; ++i) {
            qint32 value;
            stream.readInt32(&value);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * kValues * 4);
}
BENCHMARK(BM_ReadInt32);

void BM_ReadInt32Baseline(benchmark::State& state)
{
    std::vector<qint32> values(kValues, 7);
    for (auto _ : state) {
        const char* p = reinterpret_cast<const char*>(values.data());
        qint32 sum = 0;
        for (int i = 0; i < kValues; ++i) {
            qint32 value;
            std::memcpy(&value, p + 4 * i, 4);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * kValues * 4);
}
BENCHMARK(BM_ReadInt32Baseline);

// Configuration key files: tab-indented CR LF lines.
QByteArray ConfigText()
{
    QByteArray text;
    for (int i = 0; i < 2000; ++i)
        text += "\t\tkey" + QByteArray::number(i) + " = some value of a setting\r\n";
    text += '\0';
    return text;
}

void BM_ReadLine(benchmark::State& state)
{
    const QByteArray text = ConfigText();
    for (auto _ : state) {
        TInputMemoryStream stream(text.constData(), quint32(text.size()));
        QByteArray line;
        bool atEnd = false;
        qsizetype total = 0;
        while (!atEnd) {
            stream.readLine(line, qint32(stream.size - stream.position()), &atEnd);
            total += line.size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ReadLine);

void BM_ReadLineBaseline(benchmark::State& state)
{
    const QByteArray text = ConfigText();
    for (auto _ : state) {
        const char* p = text.constData();
        const char* end = p + text.size() - 1;
        QByteArray line;
        qsizetype total = 0;
        while (p < end) {
            const char* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
            const char* stop = lf ? lf : end;
            line = QByteArray(p, stop - p - (stop > p && stop[-1] == '\r' ? 1 : 0));
            total += line.size();
            p = lf ? lf + 1 : end;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ReadLineBaseline);

} // namespace
