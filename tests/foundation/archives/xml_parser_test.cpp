#include "foundation/archives/xml_parser.h"
#include "foundation/archives/archive_deserializer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Writes each call as one line: "+name/extra", or "-name/extra leaf|node [content]".
class TRecordingParser : public TXmlParser
{
public:
    using TXmlParser::TXmlParser;

    void openTag(TArchiveKey key) override { events.push_back(Text('+', key)); }
    bool closeTag(TArchiveKey key, const QByteArray& content, bool isLeaf) override
    {
        std::string event = Text('-', key);
        event += isLeaf ? " leaf [" : " node [";
        event += content.toStdString();
        event += ']';
        events.push_back(event);
        return true;
    }
    static std::string Text(char sign, TArchiveKey key)
    {
        std::string text(1, sign);
        text.append(key.name, size_t(key.length));
        text += '/';
        text += std::to_string(key.extra);
        return text;
    }

    std::vector<std::string> events;
};

std::vector<std::string> ParseEvents(const char* text)
{
    TRecordingParser parser(text);
    parser.parse();
    return parser.events;
}

TEST(XmlParser, ReportsTagsWithTheirContent)
{
    const struct
    {
        const char* text;
        std::vector<std::string> events;
    } cases[] = {
        {"<?xml version=\"1.0\" ?>\r\n<R>\r\n\t<Gain-3>12</Gain-3>\r\n</R>\r\n",
         {"+R/0", "+Gain/3", "-Gain/3 leaf [12]", "-R/0 node []"}},
        // CDATA content up to the first "]]></", with CR, LF and TAB removed like elsewhere.
        {"<R><s><![CDATA[a<b>\tc\r\nd]]></s></R>", {"+R/0", "+s/0", "-s/0 leaf [a<b>cd]", "-R/0 node []"}},
        {"<R><s><![CDATA[x]]]]><![CDATA[>y]]></s></R>",
         {"+R/0", "+s/0", "-s/0 leaf [x]]]]><![CDATA[>y]", "-R/0 node []"}},
        // A comment is skipped; a CDATA section without a following end tag is text.
        {"<R><!-- note --><a>1</a></R>", {"+R/0", "+a/0", "-a/0 leaf [1]", "-R/0 node []"}},
        {"<R><a><![CDATA[1]]> </a></R>", {"+R/0", "+a/0", "-a/0 leaf [<![CDATA[1]]> ]", "-R/0 node []"}},
        {"<R><a></a></R>", {"+R/0", "+a/0", "-a/0 leaf []", "-R/0 node []"}},
        {"<R><a-x>1</a-x></R>", {"+R/0", "+a/0", "-a/0 leaf [1]", "-R/0 node []"}},
        {"<R><E--3>1</E--3></R>", {"+R/0", "+E-/3", "-E-/3 leaf [1]", "-R/0 node []"}},
        // A tag runs to the last ">" before the next "<".
        {"<a>x>y<b>", {"+a>x/0", "+b/0"}},
        {"no tags at all", {}},
        {"", {}},
        {"<", {}},
        {"<>", {}},
        {"<a", {}},
        {"<?xml", {}},
        {"<!-- open", {}},
        {"<![CDATA[ open", {}},
        {"</a>", {"-a/0 leaf []"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseEvents(c.text), c.events) << c.text;
}

TEST(XmlParser, KeyTagNames)
{
    EXPECT_EQ(ArchiveKeyTagName(TArchiveKey("Gain", 3)), QByteArray("Gain-3"));
    EXPECT_EQ(ArchiveKeyTagName(TArchiveKey("Name:comment", 0)), QByteArray("Name"));
    EXPECT_EQ(ArchiveKeyTagName(TArchiveKey("Tracks:tr", 2)), QByteArray("Tracks-2"));
    EXPECT_EQ(ArchiveKeyBaseName("Name:comment"), QByteArray("Name"));
    EXPECT_EQ(ArchiveKeyBaseName("plain"), QByteArray("plain"));
    const QByteArray bytes("abc");
    const TArchiveKey key = ArchiveKeyFromBytes(bytes, 4);
    EXPECT_EQ(key.name, bytes.constData());
    EXPECT_EQ(key.length, 3);
    EXPECT_EQ(key.extra, 4);
}

// Reads a converted XML archive.
struct TConverted
{
    explicit TConverted(const char* text)
        : reader(1, QByteArray(text), false, false)
    {
    }
    TArchiveDeserializer reader;
};

TEST(ConvertXmlToTagStream, TextWithoutTagsGivesNoStream)
{
    for (const char* text : {"", "plain text", "<?xml version=\"1.0\"?>", "<!-- only a comment -->"}) {
        quint32 size = 99;
        char* stream = ConvertXmlToTagStream(text, &size);
        EXPECT_EQ(stream, nullptr) << text;
        EXPECT_EQ(size, 0u);
        std::free(stream);
    }
}

TEST(ConvertXmlToTagStream, RootNamesTheArchiveAndLeavesBecomeTextValues)
{
    TConverted xml("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<Root>\r\n\t<a>1</a>\r\n\t<b>two</b>\r\n</Root>\r\n");
    TArchiveDeserializer& reader = xml.reader;
    ASSERT_TRUE(reader.valid());
    EXPECT_EQ(reader.archiveName(), QByteArray("Root"));
    EXPECT_EQ(reader.readCString("", "a"), QByteArray("1"));
    EXPECT_EQ(reader.readCString("", "b"), QByteArray("two"));
    EXPECT_EQ(reader.readInt(0, "a"), 1);
}

TEST(ConvertXmlToTagStream, ElementsHoldingElementsBecomeSections)
{
    TConverted xml("<R><S><T><v>5</v></T><w>6</w></S><x>7</x></R>");
    TArchiveDeserializer& reader = xml.reader;
    {
        TArchiveReadSection s(reader, "S");
        ASSERT_TRUE(s.exists());
        EXPECT_EQ(reader.readInt(0, "w"), 6);
        EXPECT_EQ(reader.readInt(0, "x"), 0); // not inside S
        TArchiveReadSection t(reader, "T");
        ASSERT_TRUE(t.exists());
        EXPECT_EQ(reader.readInt(0, "v"), 5);
    }
    EXPECT_EQ(reader.readInt(0, "x"), 7);
}

TEST(ConvertXmlToTagStream, EmptyLeafWritesNothingAndStillClosesItsSection)
{
    // The empty element is the last one of its section: the section's end tag
    // must end the section, or "after" would land inside it.
    TConverted xml("<R><S><a>1</a><e></e></S><after>2</after></R>");
    TArchiveDeserializer& reader = xml.reader;
    EXPECT_FALSE(reader.hasKey("e"));
    EXPECT_EQ(reader.readInt(0, "after"), 2);
    TArchiveReadSection s(reader, "S");
    ASSERT_TRUE(s.exists());
    EXPECT_FALSE(reader.hasKey("e"));
    EXPECT_FALSE(reader.hasKey("after"));
    EXPECT_EQ(reader.readInt(0, "a"), 1);
}

TEST(ConvertXmlToTagStream, MalformedTextNeverLeavesTheRoot)
{
    // Stray end tags must not move the writer above its root section.
    const char* texts[] = {
        "<R></x></y></z><a>1</a></R>",
        "<R><a>1</b><c>2</c></R>",
        "<R><S><a>1</a></S></S></S><b>2</b></R>",
        "</a></b><R><a>1</a></R>",
        "<R><a>1</a></R><Q><b>2</b></Q>",
    };
    for (const char* text : texts) {
        TConverted xml(text);
        EXPECT_TRUE(xml.reader.valid()) << text;
        EXPECT_EQ(xml.reader.archiveName(), QByteArray("R")) << text;
    }
}

} // namespace
