#include "source/metadata/id3/id3v1_tag.h"

#include "source/metadata/metadata_hooks.h"

#include <QtGui/QColor>

#include <gtest/gtest.h>

#include <cstring>

namespace {

QColor LabelColor()
{
    return QColor(0x12, 0x34, 0x56);
}

class Id3v1TagTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = MetaDataHooks().metadataLabelColor;
        MetaDataHooks().metadataLabelColor = &LabelColor;
        InitId3v1Tag(m_tag);
    }
    void TearDown() override { MetaDataHooks().metadataLabelColor = m_previous; }

    QString richText(QMap<QString, QString>* values = nullptr) const
    {
        QString text;
        Id3v1ToRichText(Id3v1TagBytes(m_tag), text, values);
        return text;
    }

    static QString Line(const char* label, const QString& value)
    {
        return QStringLiteral("<font color=#123456>%1</font>: %2<br>").arg(QLatin1String(label), value);
    }

    TId3v1Tag m_tag;
    QColor (*m_previous)() = nullptr;
};

TEST_F(Id3v1TagTest, EmptyBlock)
{
    const QByteArray bytes = Id3v1TagBytes(m_tag);
    ASSERT_EQ(bytes.size(), 128);
    EXPECT_EQ(bytes.left(3), "TAG");
    EXPECT_EQ(uint8_t(bytes[127]), 255);
    EXPECT_EQ(bytes.mid(3, 124), QByteArray(124, '\0'));

    const struct
    {
        const char* name;
        void (*change)(TId3v1Tag&);
        bool empty;
    } cases[] = {
        {"new", [](TId3v1Tag&) {}, true},
        {"genre 0 (Blues) alone", [](TId3v1Tag& tag) { tag.genre = 0; }, true},
        {"genre 17", [](TId3v1Tag& tag) { tag.genre = 17; }, false},
        {"title", [](TId3v1Tag& tag) { tag.title[0] = 'a'; }, false},
        {"year", [](TId3v1Tag& tag) { tag.year[0] = '1'; }, false},
        {"comment after a zero", [](TId3v1Tag& tag) { tag.comment[5] = 'c'; }, true},
    };
    for (const auto& c : cases) {
        TId3v1Tag tag;
        InitId3v1Tag(tag);
        c.change(tag);
        EXPECT_EQ(IsId3v1TagEmpty(tag), c.empty) << c.name;
    }
}

TEST_F(Id3v1TagTest, ReadingFields)
{
    std::memset(m_tag.title, 'T', 30);
    std::memcpy(m_tag.artist, "Artist", 6);
    EXPECT_EQ(ReadId3v1Bytes(m_tag.title, 30), QByteArray(30, 'T')); // full, the artist not mixed in
    EXPECT_EQ(ReadId3v1Text(m_tag.artist, 30), u"Artist");

    std::memcpy(m_tag.album, "  word  \t", 9);
    EXPECT_EQ(ReadId3v1Text(m_tag.album, 30), u"word");

    // ID3v1.1: a zero at 125 and the track number at 126 end the comment.
    std::memcpy(m_tag.comment, "A comment", 9);
    m_tag.comment[28] = 7;
    EXPECT_EQ(ReadId3v1Text(m_tag.comment, 30), u"A comment");

    // Valid UTF-8 is read as such, anything else as Latin-1.
    std::memcpy(m_tag.year, "\xC3\xA9", 2);
    EXPECT_EQ(ReadId3v1Text(m_tag.year, 4), QStringLiteral("\u00e9"));
    std::memcpy(m_tag.year, "\xE9t\xE9", 3);
    EXPECT_EQ(ReadId3v1Text(m_tag.year, 4), QStringLiteral("\u00e9t\u00e9"));
}

TEST_F(Id3v1TagTest, WritingFields)
{
    std::memset(m_tag.title, 'x', 30);
    WriteId3v1Text(QString(40, u'a'), m_tag.title, 30);
    EXPECT_EQ(QByteArray(m_tag.title, 30), QByteArray(30, 'a'));
    EXPECT_EQ(m_tag.artist[0], 0);

    WriteId3v1Text(QStringLiteral("\u00e9"), m_tag.title, 30);
    EXPECT_EQ(QByteArray(m_tag.title, 3), QByteArray("\xC3\xA9\0", 3));
    EXPECT_EQ(QByteArray(m_tag.title + 2, 28), QByteArray(28, '\0'));
}

TEST_F(Id3v1TagTest, RichText)
{
    EXPECT_TRUE(richText().isEmpty());
    m_tag.genre = 0;
    EXPECT_TRUE(richText().isEmpty()); // Blues alone counts as empty

    m_tag.genre = 17;
    const QString empty = QString();
    EXPECT_EQ(richText(), QStringLiteral("<b>ID3v1</b><br>") + Line("Title", empty) + Line("Album", empty)
                             + Line("Artist", empty) + Line("Year", empty) + Line("Comment", empty)
                             + QStringLiteral("<font color=#123456>Genre</font>: Rock<br>"));

    WriteId3v1Text(QStringLiteral("<b>T&C</b>"), m_tag.title, 30);
    std::memcpy(m_tag.year, "2024", 4);
    m_tag.genre = 148;
    QMap<QString, QString> values;
    const QString text = richText(&values);
    EXPECT_TRUE(text.contains(Line("Title", QStringLiteral("&lt;b&gt;T&amp;C&lt;/b&gt;")))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(Line("Comment", empty) + QStringLiteral("<br>"))) << text.toStdString();
    EXPECT_FALSE(text.contains(u"Genre"));
    EXPECT_EQ(values.value(QStringLiteral("@Id3v1_Title@")), u"<b>T&C</b>"); // values stay plain
    EXPECT_EQ(values.value(QStringLiteral("@Id3v1_Year@")), u"2024");
    EXPECT_TRUE(values.contains(QStringLiteral("@Id3v1_Album@")));
    EXPECT_FALSE(values.contains(QStringLiteral("@Id3v1_Genre@")));

    m_tag.genre = 147;
    values.clear();
    richText(&values);
    EXPECT_EQ(values.value(QStringLiteral("@Id3v1_Genre@")), u"SynthPop");

    QString text2;
    Id3v1ToRichText(Id3v1TagBytes(m_tag).left(127), text2, nullptr); // too short: absent
    EXPECT_TRUE(text2.isEmpty());
}

TEST_F(Id3v1TagTest, GenresAndVariables)
{
    const struct
    {
        int genre;
        const char* name;
    } cases[] = {{0, "Blues"}, {8, "Jazz"}, {17, "Rock"}, {40, "AlternRock"}, {79, "Hard Rock"},
                 {80, "Folk"}, {147, "SynthPop"}, {148, ""}, {255, ""}, {-1, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(Id3v1GenreName(c.genre), QLatin1String(c.name)) << c.genre;

    const auto variables = Id3v1VariableList();
    const QStringList names = {QStringLiteral("Id3v1_Title"), QStringLiteral("Id3v1_Album"),
                               QStringLiteral("Id3v1_Artist"), QStringLiteral("Id3v1_Year"),
                               QStringLiteral("Id3v1_Comment"), QStringLiteral("Id3v1_Genre")};
    ASSERT_EQ(variables.size(), names.size());
    for (qsizetype i = 0; i < names.size(); ++i)
        EXPECT_EQ(variables[i].first, names[i]);
    EXPECT_EQ(variables[5].second, u"Genre");
}

} // namespace
