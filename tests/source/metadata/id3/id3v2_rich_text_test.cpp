#include "source/metadata/id3/id3v2_rich_text.h"

#include "source/metadata/id3/id3_frame_body.h"
#include "source/metadata/metadata_hooks.h"
#include "tests/source/metadata/id3_bytes.h"

#include <QtCore/QBuffer>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include <gtest/gtest.h>

// Named: its using-directives stay inside, out of the other sources of a unity batch.
namespace id3v2_rich_text_test {

using namespace Id3Bytes;

QColor Blue()
{
    return QColor(0, 0, 255);
}

QString Line(const QString& label, const QString& value)
{
    return QStringLiteral("<font color=#0000ff>%1</font>: %2<br>").arg(label, value);
}

QByteArray Png(int width)
{
    QImage image(width, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class Id3v2RichTextTest : public ::testing::Test
{
protected:
    void SetUp() override { MetaDataHooks().metadataLabelColor = &Blue; }
    void TearDown() override { MetaDataHooks().metadataLabelColor = nullptr; }
};

TEST_F(Id3v2RichTextTest, LinesInTheStandardOrder)
{
    QString text;
    QPixmap picture;
    Id3v2ToRichText(TextTag({{"TALB", "A"}, {"TIT2", "T"}, {"TBPM", "120"}}), text, picture);
    EXPECT_EQ(text, QStringLiteral("<b>ID3v2</b><br>") + Line("Title", "T") + Line("Album", "A")
                        + Line("Beats per minute", "120"));
    EXPECT_TRUE(picture.isNull());

    QString escaped;
    Id3v2ToRichText(Tag(3, Frame("TIT2", Text("a<b\nc & 'd'")) + Frame("TXXX", Described("<i>desc</i>", "v"))),
                    escaped, picture);
    EXPECT_TRUE(escaped.contains(Line("Title", "a&lt;b<br>c &amp; &apos;d&apos;"))) << escaped.toStdString();
    EXPECT_TRUE(escaped.contains(Line("&lt;i&gt;desc&lt;/i&gt;", "v"))) << escaped.toStdString();
}

TEST_F(Id3v2RichTextTest, DescriptionsAndValues)
{
    const QByteArray tag = Tag(3, Frame("TXXX", Described("REPLAYGAIN_TRACK_GAIN", "+3.59 dB"))
                                      + Frame("TXXX", Described("Other", "second"))
                                      + Frame("COMM", Comment("note", "described"))
                                      + Frame("TIT2", Text("")) + Frame("XXXX", "unknown"));
    QString text;
    QPixmap picture;
    Id3v2ToRichText(tag, text, picture);
    EXPECT_TRUE(text.contains(Line("REPLAYGAIN_TRACK_GAIN", "+3.59 dB")));
    EXPECT_TRUE(text.contains(Line("note", "described")));
    EXPECT_FALSE(text.contains(u"Title")); // empty values are passed over
    EXPECT_FALSE(text.contains(u"unknown"));

    QMap<QString, QString> values;
    QString headingOnly;
    Id3v2ToRichText(tag, headingOnly, picture, &values);
    EXPECT_EQ(headingOnly, u"<b>ID3v2</b><br>");
    EXPECT_EQ(values.value(QStringLiteral("@Id3v2_TXXX@")), u"second"); // a later frame replaces
    EXPECT_EQ(values.value(QStringLiteral("@Id3v2_COMM@")), u"described");
    EXPECT_FALSE(values.contains(QStringLiteral("@Id3v2_TIT2@")));
}

TEST_F(Id3v2RichTextTest, PicturesAndLyricsGiveNoLines)
{
    const QByteArray tag = Tag(3, Frame("USLT", Comment("", "la la")) + Frame("APIC", MakeId3PictureBody("image/png", 3, {}, Png(5)))
                                      + Frame("APIC", MakeId3PictureBody("image/png", 3, {}, Png(7))));
    QString text;
    QPixmap picture;
    Id3v2ToRichText(tag, text, picture);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(picture.width(), 5); // the first in tag order

    QString untouched = QStringLiteral("before");
    QMap<QString, QString> values{{"k", "v"}};
    Id3v2ToRichText({}, untouched, picture, &values);
    EXPECT_EQ(untouched, u"before");
    EXPECT_EQ(values.size(), 1);
    EXPECT_EQ(picture.width(), 5);
}

TEST_F(Id3v2RichTextTest, Variables)
{
    const auto variables = Id3v2VariableList();
    ASSERT_EQ(variables.size(), 50);
    EXPECT_EQ(variables.first(), (QPair<QString, QString>{"Id3v2_COMM", "Comments"}));
    EXPECT_TRUE(variables.contains({QStringLiteral("Id3v2_TIT2"), QStringLiteral("Title")}));
    EXPECT_TRUE(variables.contains({QStringLiteral("Id3v2_TXXX"), QString()}));
}

} // namespace id3v2_rich_text_test
