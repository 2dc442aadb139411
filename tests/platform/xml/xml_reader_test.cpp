#include "platform/xml/xml_reader.h"

#include "tests/support/memory_stream.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <stdexcept>
#include <string>
#include <vector>

using namespace Halvorn;

namespace {

// Writes every event as one line; adjacent character pieces are joined so
// that block boundaries do not show.
class RecordingHandler : public IXmlHandler
{
public:
    int startElement(std::string_view name, const std::vector<XmlAttribute>& attributes) override
    {
        std::string line = "<" + std::string(name);
        for (const XmlAttribute& attribute : attributes)
            line += " " + std::string(attribute.name) + "=" + std::string(attribute.value);
        return record(line + ">");
    }
    int endElement(std::string_view name) override { return record("</" + std::string(name) + ">"); }
    int comment(std::string_view text) override { return record("#" + std::string(text)); }
    int characters(std::string_view text) override
    {
        if (!events.empty() && events.back().starts_with('"')) {
            events.back().insert(events.back().size() - 1, text);
            return kXmlContinue;
        }
        return record("\"" + std::string(text) + "\"");
    }

    std::vector<std::string> events;
    std::string stopAt; // stop after recording this event
    bool throwAtStop = false;

private:
    int record(std::string event)
    {
        events.push_back(event);
        if (event != stopAt)
            return kXmlContinue;
        if (throwAtStop)
            throw std::runtime_error("handler failed");
        return kXmlStopParsing;
    }
};

struct Parsed
{
    XmlParseResult result;
    std::vector<std::string> events;
    int64 position;
};

Parsed Parse(const std::string& bytes, int32 encoding = kXmlEncodingNone, uint32 options = 0,
             RecordingHandler handler = {})
{
    auto* stream = new MemoryStream(bytes);
    Parsed parsed {readXml(stream, &handler, encoding, options), handler.events, stream->position};
    stream->release();
    return parsed;
}

using Events = std::vector<std::string>;

struct WellFormedCase
{
    const char* label;
    std::string bytes;
    int32 encoding;
    Events events;
};

class XmlReaderWellFormed : public ::testing::TestWithParam<WellFormedCase>
{
};

TEST_P(XmlReaderWellFormed, DeliversEventsInDocumentOrder)
{
    const WellFormedCase& c = GetParam();
    const Parsed parsed = Parse(c.bytes, c.encoding);
    EXPECT_TRUE(parsed.result.ok) << parsed.result.message;
    EXPECT_EQ(parsed.result.message, "");
    EXPECT_EQ(parsed.result.line, 0u);
    EXPECT_EQ(parsed.result.column, 0u);
    EXPECT_EQ(parsed.events, c.events);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XmlReaderWellFormed,
    ::testing::Values(
        WellFormedCase {"Empty element", "<a/>", 0, {"<a>", "</a>"}},
        WellFormedCase {"Attributes keep document order",
                        "<?xml version=\"1.0\"?><r z=\"1\" a='2' m=\"&lt;&amp;\"/>",
                        0,
                        {"<r z=1 a=2 m=<&>", "</r>"}},
        WellFormedCase {"Text comments and nesting",
                        "<r>x<!-- note --><c>y &#252;</c></r>",
                        0,
                        {"<r>", "\"x\"", "# note ", "<c>", "\"y \xC3\xBC\"", "</c>", "</r>"}},
        WellFormedCase {"Internal entity expands",
                        "<!DOCTYPE r [<!ENTITY e \"ok\">]><r>&e;</r>",
                        0,
                        {"<r>", "\"ok\"", "</r>"}},
        WellFormedCase {"UTF-16LE found by its byte-order mark",
                        std::string("\xFF\xFE<\0a\0/\0>\0", 10),
                        0,
                        {"<a>", "</a>"}},
        WellFormedCase {"ISO-8859-1 given converts to UTF-8",
                        "<a>\xE4\xFC</a>",
                        kXmlEncodingIso8859_1,
                        {"<a>", "\"\xC3\xA4\xC3\xBC\"", "</a>"}},
        WellFormedCase {"A given encoding overrides the declaration",
                        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xC3\xBC</a>",
                        kXmlEncodingUtf8,
                        {"<a>", "\"\xC3\xBC\"", "</a>"}},
        WellFormedCase {"An unknown encoding value lets the document decide",
                        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xFC</a>",
                        99,
                        {"<a>", "\"\xC3\xBC\"", "</a>"}}),
    [](const ::testing::TestParamInfo<WellFormedCase>& info) {
        std::string name;
        for (const char* p = info.param.label; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)))
                name += *p;
        return name;
    });

struct DamagedCase
{
    const char* label;
    std::string bytes;
    const char* message;
    uint64 line;
    uint64 column;
};

class XmlReaderDamaged : public ::testing::TestWithParam<DamagedCase>
{
};

TEST_P(XmlReaderDamaged, FailsWithExpatsTextAndPosition)
{
    const DamagedCase& c = GetParam();
    const Parsed parsed = Parse(c.bytes);
    EXPECT_FALSE(parsed.result.ok);
    EXPECT_EQ(parsed.result.message, c.message);
    EXPECT_EQ(parsed.result.line, c.line);
    EXPECT_EQ(parsed.result.column, c.column);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XmlReaderDamaged,
    ::testing::Values(DamagedCase {"Empty", "", "no element found", 1, 0},
                      DamagedCase {"Truncated", "<a><b>", "no element found", 1, 6},
                      DamagedCase {"Mismatched", "<a>\n <b></a>", "mismatched tag", 2, 6},
                      DamagedCase {"Garbage", "\x01\x02garbage", "not well-formed (invalid token)", 1, 0},
                      DamagedCase {"InvalidUtf8", "<a>\xFF\xFE\xFD</a>", "not well-formed (invalid token)", 1, 3},
                      DamagedCase {"UndefinedEntity", "<a>&nope;</a>", "undefined entity", 1, 3},
                      DamagedCase {"JunkAfterDocument", "<a/><b/>", "junk after document element", 1, 4}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.label); });

TEST(XmlReader, TrailingDataIsLeftInTheStreamWhenAccepted)
{
    const Parsed parsed = Parse("<a/>\n<b/>rest", kXmlEncodingNone, kXmlAcceptTrailingData);
    EXPECT_TRUE(parsed.result.ok);
    EXPECT_EQ(parsed.result.message, "");
    EXPECT_EQ(parsed.events, (Events {"<a>", "</a>"}));
    EXPECT_EQ(parsed.position, 5) << "the stream stands where <b/> begins";
}

TEST(XmlReader, TrailingDataPositionCountsFromWhereTheStreamStood)
{
    RecordingHandler handler;
    auto* stream = new MemoryStream("head<a/><b/>");
    stream->position = 4;
    const XmlParseResult result = readXml(stream, &handler, 0, kXmlAcceptTrailingData);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(stream->position, 8) << "at <b/>, not 4 bytes from the start";
    stream->release();
}

TEST(XmlReader, HandlerStopEndsTheParseWithoutLaterEvents)
{
    RecordingHandler handler;
    handler.stopAt = "</a>";
    const Parsed parsed = Parse("<r><a/><b/>text</r>", kXmlEncodingNone, 0, handler);
    EXPECT_FALSE(parsed.result.ok);
    EXPECT_EQ(parsed.result.message, "parsing aborted");
    EXPECT_EQ(parsed.result.line, 1u);
    EXPECT_EQ(parsed.events, (Events {"<r>", "<a>", "</a>"}));
}

TEST(XmlReader, HandlerExceptionReachesTheCaller)
{
    RecordingHandler handler;
    handler.stopAt = "<a>";
    handler.throwAtStop = true;
    auto* stream = new MemoryStream("<r><a/><b/></r>");
    EXPECT_THROW(readXml(stream, &handler, 0, 0), std::runtime_error);
    EXPECT_EQ(handler.events, (Events {"<r>", "<a>"}));
    stream->release();
}

TEST(XmlReader, LargeDocumentArrivesInBlocksWithTheSameEvents)
{
    std::string big = "<r>";
    Events expected {"<r>"};
    for (int i = 0; i < 3000; ++i) {
        const std::string n = std::to_string(i);
        big += "<item n=\"" + n + "\">text of item " + n + "</item>";
        expected.insert(expected.end(), {"<item n=" + n + ">", "\"text of item " + n + "\"", "</item>"});
    }
    big += "</r>";
    expected.push_back("</r>");
    ASSERT_GT(big.size(), 3u * 32768u);
    const Parsed parsed = Parse(big);
    EXPECT_TRUE(parsed.result.ok) << parsed.result.message;
    EXPECT_EQ(parsed.events, expected);
}

TEST(XmlReader, FailingReadEndsTheInput)
{
    RecordingHandler handler;
    auto* stream = new MemoryStream("<a/>");
    stream->failReads = true;
    const XmlParseResult result = readXml(stream, &handler, 0, 0);
    stream->release();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "no element found");
    EXPECT_TRUE(handler.events.empty());
}

TEST(XmlReader, ExternalEntitiesAreNeverLoaded)
{
    QTemporaryDir dir;
    const QString secretPath = dir.filePath(QStringLiteral("secret.txt"));
    {
        QFile secret(secretPath);
        ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
        secret.write("TOP-SECRET");
    }
    const std::string url = "file://" + secretPath.toStdString();
    const std::string documents[] = {
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + url + "\">]><r>&x;</r>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + url + "\"> %p;]><r/>",
        "<!DOCTYPE r SYSTEM \"" + url + "\"><r/>",
    };
    for (const std::string& document : documents) {
        const Parsed parsed = Parse(document);
        for (const std::string& event : parsed.events)
            EXPECT_EQ(event.find("TOP-SECRET"), std::string::npos) << document;
    }
}

TEST(XmlReader, RunawayEntityExpansionIsRefused)
{
    std::string doc = "<!DOCTYPE r [<!ENTITY e0 \"laugh laugh laugh laugh\">";
    for (int i = 1; i <= 12; ++i) {
        doc += "<!ENTITY e" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k)
            doc += "&e" + std::to_string(i - 1) + ";";
        doc += "\">";
    }
    doc += "]><r>&e12;</r>";
    const Parsed parsed = Parse(doc);
    EXPECT_FALSE(parsed.result.ok);
    EXPECT_NE(parsed.result.message.find("amplification"), std::string::npos) << parsed.result.message;
    size_t delivered = 0;
    for (const std::string& event : parsed.events)
        delivered += event.size();
    EXPECT_LT(delivered, size_t(64) << 20) << "the expansion stopped early";
}

} // namespace
