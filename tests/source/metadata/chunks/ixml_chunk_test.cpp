#include "source/metadata/chunks/ixml_chunk.h"

#include "source/metadata/chunks/bext_chunk.h"
#include "source/metadata/chunks/chunk_list.h"
#include "tests/support/log_capture.h"

#include <QtCore/QXmlStreamReader>

#include <gtest/gtest.h>

#include <cstring>

namespace {

TBextHeader Header(const char* description)
{
    TBextHeader header = DefaultBextHeader();
    WriteFixedBytes(description, header.description, 256);
    WriteFixedBytes("Orig", header.originator, 32);
    return header;
}

QString UpdatedIxml(const TBextHeader& header, const QByteArray& ixml, const QByteArray& history = "A=PCM")
{
    TChunkMap map{{"bext", MakeChunk(MakeBext(header, history), "bext")}};
    if (!ixml.isNull())
        map.insert("iXML", MakeChunk(ixml, "iXML"));
    UpdateIxmlForSave(map);
    return QString::fromUtf8(WholeChunkData(map.value("iXML")));
}

bool IsWellFormed(const QString& xml)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

TEST(IxmlChunkTest, ASaveWithoutIxmlMakesTheSkeletonWithTheBlock)
{
    const QString xml = UpdatedIxml(Header("Desc"), QByteArray());
    EXPECT_EQ(xml, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BWFXML>\n"
                                  "<IXML_VERSION>1.52</IXML_VERSION>\n<BEXT>\n"
                                  "\t<BWF_DESCRIPTION>Desc</BWF_DESCRIPTION>\n"
                                  "\t<BWF_ORIGINATOR>Orig</BWF_ORIGINATOR>\n"
                                  "\t<BWF_TIME_REFERENCE_LOW>0</BWF_TIME_REFERENCE_LOW>\n"
                                  "\t<BWF_TIME_REFERENCE_HIGH>0</BWF_TIME_REFERENCE_HIGH>\n"
                                  "\t<BWF_VERSION>2</BWF_VERSION>\n"
                                  "\t<BWF_CODING_HISTORY>A=PCM</BWF_CODING_HISTORY>\n"
                                  "</BEXT>\n</BWFXML>"));
    EXPECT_TRUE(IsWellFormed(xml));

    TChunkMap withoutBext{{"iXML", MakeChunk("<BWFXML/>", "iXML")}};
    UpdateIxmlForSave(withoutBext);
    EXPECT_EQ(WholeChunkData(withoutBext.value("iXML")), "<BWFXML/>");
}

TEST(IxmlChunkTest, ExistingDocuments)
{
    TBextHeader header = Header("two  spaced words");
    header.loudnessValue = -2300;
    header.loudnessRange = 550;
    header.maxTruePeakLevel = -100;
    header.maxMomentaryLoudness = -1800;
    header.maxShortTermLoudness = -1950;
    header.umid[0] = 0x06;
    header.umid[63] = 0xAB;
    const QString umid = QStringLiteral("06") + QString(124, QChar(u'0')) + QStringLiteral("ab");

    const struct
    {
        const char* name;
        QByteArray document;
        QStringList contains;
        QStringList lacks;
    } cases[] = {
        {"lower-case BEXT tags and an old version go",
         "<BWFXML>\n  <bext>\n<BWF_VERSION>1</BWF_VERSION></bext>\n</BWFXML>",
         {QStringLiteral("<BWF_VERSION>2</BWF_VERSION>")},
         {QStringLiteral("<bext>"), QStringLiteral("</bext>"), QStringLiteral("<BWF_VERSION>1</BWF_VERSION>")}},
        {"an old entry over two lines stays beside the new one",
         "<BWFXML><BWF_CODING_HISTORY>A=PCM\nB=x</BWF_CODING_HISTORY></BWFXML>",
         {QStringLiteral("<BWF_CODING_HISTORY>A=PCM\nB=x</BWF_CODING_HISTORY>"),
          QStringLiteral("\t<BWF_CODING_HISTORY>A=PCM</BWF_CODING_HISTORY>")},
         {}},
        {"spaces in texts stay, between tags they become one line feed",
         "<BWFXML>\n\n   <PROJECT>my  project</PROJECT>   \n</BWFXML>",
         {QStringLiteral("<BWFXML>\n<PROJECT>my  project</PROJECT>\n\t<FILE_UID>"),
          QStringLiteral("<BWF_DESCRIPTION>two  spaced words</BWF_DESCRIPTION>")},
         {}},
        {"the UMID twice and every loudness value", "<BWFXML></BWFXML>",
         {QStringLiteral("\t<FILE_UID>%1</FILE_UID>\n<BEXT>").arg(umid),
          QStringLiteral("<BWF_UMID>%1</BWF_UMID>").arg(umid),
          QStringLiteral("<BWF_LOUDNESS_VALUE>-23.0</BWF_LOUDNESS_VALUE>"),
          QStringLiteral("<BWF_LOUDNESS_RANGE>5.5</BWF_LOUDNESS_RANGE>"),
          QStringLiteral("<BWF_MAX_TRUE_PEAK_LEVEL>-1.0</BWF_MAX_TRUE_PEAK_LEVEL>"),
          QStringLiteral("<BWF_MAX_MOMENTARY_LOUDNESS>-18.0</BWF_MAX_MOMENTARY_LOUDNESS>"),
          QStringLiteral("<BWF_MAX_SHORT_TERM_LOUDNESS>-19.5</BWF_MAX_SHORT_TERM_LOUDNESS>")},
         {}},
        {"a FILE_UID of its own is kept", "<BWFXML><FILE_UID>mine</FILE_UID></BWFXML>",
         {QStringLiteral("<FILE_UID>mine</FILE_UID>"), QStringLiteral("<BWF_UMID>")},
         {QStringLiteral("<FILE_UID>06")}},
        {"no end tag: no block", "<OTHER>  <X>1</X></OTHER>", {QStringLiteral("<OTHER>\n<X>1</X></OTHER>")},
         {QStringLiteral("<BEXT>")}},
    };
    for (const auto& c : cases) {
        const QString xml = UpdatedIxml(header, c.document);
        for (const QString& part : c.contains)
            EXPECT_TRUE(xml.contains(part)) << c.name << ": " << part.toStdString() << "\n" << xml.toStdString();
        for (const QString& part : c.lacks)
            EXPECT_FALSE(xml.contains(part)) << c.name << ": " << part.toStdString() << "\n" << xml.toStdString();
    }
    // An all-zero UMID: neither entry.
    const QString plain = UpdatedIxml(Header("x"), "<BWFXML></BWFXML>");
    EXPECT_FALSE(plain.contains(u"UMID") || plain.contains(u"FILE_UID"));
}

TEST(IxmlChunkTest, ValuesAreEscaped)
{
    const QString xml = UpdatedIxml(Header("a < b & \"c\" 'd' > e"), QByteArray(), "x<y");
    EXPECT_TRUE(xml.contains(u"<BWF_DESCRIPTION>a &lt; b &amp; &quot;c&quot; &apos;d&apos; &gt; e</BWF_DESCRIPTION>"));
    EXPECT_TRUE(xml.contains(u"<BWF_CODING_HISTORY>x&lt;y</BWF_CODING_HISTORY>"));
    EXPECT_TRUE(IsWellFormed(xml));
}

TEST(IxmlChunkTest, ProjectPathsAreRemoved)
{
    const QByteArray withPath = "<BWFXML><USER>\n<ATTR>\n  <NAME>ZUDProjectPath</NAME>\n"
                                "  <VALUE>/home/a b/p.prj</VALUE>\n"
                                "</ATTR>\n\n<ATTR><NAME>Keep</NAME><VALUE>1</VALUE></ATTR>"
                                "<ATTR> <NAME>ZUDAssetLength</NAME><VALUE>9</VALUE></ATTR></USER></BWFXML>";
    QByteArray list = MakeChunk("b", "bext") + MakeChunk(withPath, "iXML") + MakeChunk("c", "cart");
    RemoveDrovarnPath(list);
    EXPECT_EQ(FindChunk(list, "iXML"),
              "<BWFXML><USER>\n<ATTR><NAME>Keep</NAME><VALUE>1</VALUE></ATTR></USER></BWFXML>");
    EXPECT_EQ(FindChunk(list, "cart"), "c");

    const QByteArray untouched = MakeChunk("<BWFXML><ATTR><NAME>Keep</NAME></ATTR></BWFXML>", "iXML");
    QByteArray same = untouched;
    RemoveDrovarnPath(same);
    EXPECT_EQ(same, untouched);

    QByteArray empty;
    RemoveDrovarnPath(empty);
    EXPECT_TRUE(empty.isEmpty());

    TLogCapture capture;
    QByteArray invalid("\x01xyz\x04\0\0\0abcd", 12);
    const QByteArray before = invalid;
    RemoveDrovarnPath(invalid);
    RemoveDrovarnPath(invalid);
    EXPECT_EQ(invalid, before);
    const auto messages = capture.take();
    ASSERT_LE(messages.size(), 1u); // once per run: an earlier test may have logged it already
    if (!messages.empty()) {
        EXPECT_EQ(messages[0].text, u"RemoveDrovarnPath (748)");
    }
}

TEST(IxmlChunkTest, AxmlUnderEitherId)
{
    EXPECT_EQ(FindAxmlChunk(MakeChunk("<a/>", "aXML")), "<a/>");
    EXPECT_EQ(FindAxmlChunk(MakeChunk("<b/>", "aXML") + MakeChunk("<a/>", "axml")), "<a/>");
    EXPECT_EQ(FindAxmlChunk(MakeChunk("x", "iXML")), "");
}

} // namespace
