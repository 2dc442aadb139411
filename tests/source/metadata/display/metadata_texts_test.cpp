#include "source/metadata/display/metadata_texts.h"

#include "source/metadata/chunks/bext_chunk.h"
#include "source/metadata/chunks/cart_chunk.h"
#include "source/metadata/chunks/chunk_list.h"
#include "source/metadata/chunks/info_list.h"
#include "source/metadata/id3/id3v1_tag.h"
#include "source/metadata/metadata_hooks.h"
#include "tests/source/metadata/id3_bytes.h"
#include "tests/source/metadata/metadata_chunks.h"

#include <QtGui/QColor>
#include <QtGui/QPixmap>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using MetadataChunks::Info;

QColor Green()
{
    return QColor(0, 0x80, 0);
}

QString Line(const char* label, const QString& value)
{
    return QStringLiteral("<font color=#008000>%1</font>: %2<br>").arg(QString::fromUtf8(label), value);
}

class MetaDataTextsTest : public ::testing::Test
{
protected:
    void SetUp() override { MetaDataHooks().metadataLabelColor = &Green; }
    void TearDown() override { MetaDataHooks().metadataLabelColor = nullptr; }

    QString summary(const QByteArray& list)
    {
        QString text;
        QPixmap picture;
        DescribeMetaData(list, 48000, text, picture, nullptr);
        return text;
    }
    // Variable code to value.
    QMap<QString, QString> variables(const QByteArray& list)
    {
        QList<TTextVariable> found;
        QString text;
        QPixmap picture;
        EXPECT_FALSE(DescribeMetaData(list, 48000, text, picture, &found));
        EXPECT_TRUE(text.isEmpty());
        QMap<QString, QString> values;
        for (const TTextVariable& variable : found) {
            EXPECT_EQ(variable.kind, 0);
            values.insert(variable.code, variable.value);
        }
        m_order.clear();
        for (const TTextVariable& variable : found)
            m_order.append(variable.code);
        return values;
    }

    QStringList m_order;
};

TEST_F(MetaDataTextsTest, InfoInDisplayOrder)
{
    const QByteArray list = Info({{"IART", "Artist <x>"}, {"INAM", "Title"}, {"ICMT", ""}});
    EXPECT_EQ(summary(list), QStringLiteral("<b>INFO</b><br>") + Line("Name", "Title")
                                 + Line("Artist", "Artist &lt;x&gt;"));
    const QMap<QString, QString> values = variables(list);
    EXPECT_EQ(m_order, (QStringList{"@Riff_Info_INAM@", "@Riff_Info_IART@"}));
    EXPECT_EQ(values.value(QStringLiteral("@Riff_Info_IART@")), u"Artist <x>");

    // An id outside the table: an empty label, and the place of the first field.
    const QByteArray odd = Info({{"IART", "A"}, {"ZZZZ", "odd"}});
    EXPECT_EQ(summary(odd), QStringLiteral("<b>INFO</b><br>") + Line("", "odd") + Line("Artist", "A"));
    EXPECT_EQ(variables(odd).value(QStringLiteral("@Riff_Info_ZZZZ@")), u"odd");

    QString text = QStringLiteral("kept");
    QPixmap picture;
    EXPECT_FALSE(DescribeMetaData({}, 0, text, picture, nullptr));
    EXPECT_EQ(text, u"kept");
}

TEST_F(MetaDataTextsTest, BroadcastWave)
{
    TBextHeader header = DefaultBextHeader();
    WriteFixedBytes("Desc", header.description, 256);
    WriteFixedBytes("USID", header.originatorReference, 32);
    WriteFixedBytes("2024-01-02", header.originationDate, 10);
    header.umid[0] = 0xAB;
    SetBextTimeReference(header, 48000);
    header.loudnessValue = -2300;
    header.loudnessRange = 750;
    header.maxTruePeakLevel = -150;
    QMap<QString, QString> values = variables(MakeChunk(MakeBext(header, "A=PCM"), "bext"));
    EXPECT_EQ(values.value(QStringLiteral("@Bwf_Description@")), u"Desc");
    EXPECT_EQ(values.value(QStringLiteral("@Bwf_USID@")), u"USID");
    EXPECT_EQ(values.value(QStringLiteral("@Bwf_UMID@")), QStringLiteral("ab") + QString(126, u'0'));
    EXPECT_EQ(values.value(QStringLiteral("@Bwf_DateTime@")), u"2024-01-02  ");
    EXPECT_EQ(values.value(QStringLiteral("@Bwf_TimeRef@")), u"1 s"); // 48000 samples at 48 kHz
    EXPECT_EQ(values.value(QStringLiteral("@Bwf_CodingHistory@")), u"A=PCM");
    EXPECT_EQ(values.value(QStringLiteral("@Bwf_LRA@")), QStringLiteral("+7.5 \u029f\u1d1c"));
    EXPECT_EQ(values.value(QStringLiteral("@Bwf_MaxTruePeak@")), u"-1.5 dB");
    EXPECT_EQ(values.value(QStringLiteral("@Bwf_Loudness@")), QStringLiteral("-23.0 \u029f\u1d1c\u0493s"));
    EXPECT_FALSE(values.contains(QStringLiteral("@Bwf_Originator@")));
    EXPECT_FALSE(values.contains(QStringLiteral("@Bwf_MaxShortLoudness@"))); // not set
    EXPECT_TRUE(summary(MakeChunk(MakeBext(header, {}), "bext")).startsWith(u"<b>BWF</b><br>"));

    // Version 1, or every value unset: no loudness; no date, no UMID when empty.
    TBextHeader old = DefaultBextHeader();
    old.version = 1;
    old.loudnessValue = -2300;
    values = variables(MakeChunk(MakeBext(old, {}), "bext"));
    EXPECT_FALSE(values.contains(QStringLiteral("@Bwf_Loudness@")));
    EXPECT_FALSE(values.contains(QStringLiteral("@Bwf_UMID@")));
    EXPECT_FALSE(values.contains(QStringLiteral("@Bwf_DateTime@")));
}

TEST_F(MetaDataTextsTest, DocumentsCartAndDigest)
{
    const QByteArray ixml = "<BWFXML><TRACK_LIST><TRACK><NAME>Boom</NAME><FUNCTION>L</FUNCTION></TRACK>"
                            "<TRACK><NAME>Lav</NAME></TRACK></TRACK_LIST><NAME>not a track</NAME></BWFXML>\n \n";
    EXPECT_EQ(summary(MakeChunk(ixml, "iXML")),
              QStringLiteral("<b>iXML</b><br>&lt;BWFXML&gt;&lt;TRACK_LIST&gt;&lt;TRACK&gt;&lt;NAME&gt;Boom")
                  + QStringLiteral("&lt;/NAME&gt;&lt;FUNCTION&gt;L&lt;/FUNCTION&gt;&lt;/TRACK&gt;&lt;TRACK&gt;&lt;NAME&gt;")
                  + QStringLiteral("Lav&lt;/NAME&gt;&lt;/TRACK&gt;&lt;/TRACK_LIST&gt;&lt;NAME&gt;not a track")
                  + QStringLiteral("&lt;/NAME&gt;&lt;/BWFXML&gt;<br>"));
    QMap<QString, QString> values = variables(MakeChunk(ixml, "iXML"));
    EXPECT_EQ(values.value(QStringLiteral("@iXML@")), QString::fromUtf8(ixml));
    EXPECT_EQ(values.value(QStringLiteral("@iXML_TrackName@")), u"Boom, Lav");
    EXPECT_EQ(values.value(QStringLiteral("@iXML_TrackFunc@")), u"L");
    EXPECT_EQ(IxmlTrackTexts("<not xml", QStringLiteral("NAME")), QString());

    EXPECT_EQ(variables(MakeChunk("<a/>", "aXML")).value(QStringLiteral("@aXML@")), u"<a/>");
    EXPECT_TRUE(summary(MakeChunk(QByteArray(100000, 'a'), "axml")).isEmpty());
    EXPECT_EQ(summary(MakeChunk(QByteArray(99999, 'a'), "axml")).size(), 99999 + 19);

    TCartHeader cart;
    MakeDefaultCart(cart);
    cart.levelReference = 32768;
    EXPECT_TRUE(summary(MakeChunk(MakeCart(cart, {}), "cart")).isEmpty()); // dates and level only
    WriteFixedBytes("Cart title", cart.title, 64);
    values = variables(MakeChunk(MakeCart(cart, "tag text"), "cart"));
    EXPECT_EQ(values.value(QStringLiteral("@Cart_Title@")), u"Cart title");
    EXPECT_EQ(values.value(QStringLiteral("@Cart_EndDate@")), u"2099-12-31");
    EXPECT_EQ(values.value(QStringLiteral("@Cart_Comment@")), u"tag text");

    QByteArray stored(16, '\0');
    stored[0] = char(0x7E);
    stored[15] = char(0xD4);
    EXPECT_EQ(summary(MakeChunk(stored, "MD5 ")),
              QStringLiteral("<b>MD5</b><br>d4") + QString(28, u'0') + QStringLiteral("7e<br>"));
    EXPECT_EQ(variables(MakeChunk(stored, "MD5 ")).value(QStringLiteral("@Extra_MD5@")).left(2), u"d4");
}

TEST_F(MetaDataTextsTest, Id3Tags)
{
    TId3v1Tag v1;
    InitId3v1Tag(v1);
    WriteId3v1Text(QStringLiteral("V1 title"), v1.title, 30);
    const QByteArray list = MakeChunk(Id3v1TagBytes(v1), "id31")
        + MakeChunk(Id3Bytes::TextTag({{"TIT2", "V2 title"}, {"TPE1", "Artist"}}), "ID3 ");
    const QString text = summary(list);
    EXPECT_TRUE(text.startsWith(u"<b>ID3v1</b><br>"));
    EXPECT_TRUE(text.contains(Line("Title", QStringLiteral("V1 title"))));
    EXPECT_TRUE(text.contains(QStringLiteral("<b>ID3v2</b><br>") + Line("Title", QStringLiteral("V2 title"))));

    QList<TTextVariable> found;
    QString unused;
    QPixmap picture;
    DescribeMetaData(list, 0, unused, picture, &found);
    QMap<QString, TTextVariable> byCode;
    for (const TTextVariable& variable : found)
        byCode.insert(variable.code, variable);
    EXPECT_EQ(byCode.value(QStringLiteral("@Id3v1_Title@")).value, u"V1 title");
    EXPECT_EQ(byCode.value(QStringLiteral("@Id3v1_Title@")).name, u"Title");
    EXPECT_FALSE(byCode.contains(QStringLiteral("@Id3v1_Album@"))); // empty: dropped
    EXPECT_EQ(byCode.value(QStringLiteral("@Id3v2_TPE1@")).value, u"Artist");
    EXPECT_EQ(byCode.value(QStringLiteral("@Id3v2_TPE1@")).name, u"Lead performer");
}

} // namespace
