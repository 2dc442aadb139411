// Vorbis comments: reading a header's comments, the generic field names,
// the field list of the tag dialog, the summary and the preparation for
// writing.

#include "source/codecs/tags/vorbis_comments.h"
#include "source/codecs/properties_fields.h"

#include <gtest/gtest.h>

namespace {

TFIO_FileProperties PropertiesWith(std::initializer_list<std::pair<const char*, const char*>> tags)
{
    TTagStringList list;
    for (const auto& [key, value] : tags)
        list.set(QString::fromUtf8(key), QString::fromUtf8(value));
    TFIO_FileProperties properties;
    Metadata(properties) = list.toByteArray();
    return properties;
}

TEST(VorbisComments, ReadsKeyValuePairsKeepingTheLastOfARepeatedKey)
{
    const char* comments[] = {"ARTIST=A", "TITLE=Song=1", "ARTIST=B", "NOTE", "=nokey", "EMPTY=", "T\xc3\x9c=\xc3\xa9",
                              nullptr};
    TFIO_FileProperties properties;
    const TTagStringList list = ReadVorbisComments(&properties, comments);
    ASSERT_EQ(list.count(), 4);
    EXPECT_EQ(list.value(QStringLiteral("ARTIST")), QStringLiteral("B"));
    EXPECT_EQ(list.value(QStringLiteral("TITLE")), QStringLiteral("Song=1"));
    EXPECT_EQ(list.value(QStringLiteral("NOTE")), QStringLiteral("NOTE"));
    EXPECT_EQ(list.value(QStringLiteral("T\u00dc")), QStringLiteral("\u00e9"));
    EXPECT_EQ(TagListFromBytes(Metadata(properties)).count(), 4);

    TFIO_FileProperties untouched;
    const char* none[] = {"=x", nullptr};
    EXPECT_EQ(ReadVorbisComments(&untouched, none).count(), 0);
    EXPECT_TRUE(Metadata(untouched).isEmpty());
}

TEST(VorbisComments, GenericFieldsMapExactly)
{
    TFIO_FileProperties properties = PropertiesWith({{"ARTIST", "Ann"}, {"TRACKNUMBER", "7"}});
    struct TCase
    {
        const char* name;
        int32_t result;
        const char* value;
    };
    const TCase cases[] = {
        {"songWriter", 0, "Ann"}, {"artist", 0, "Ann"}, {"track", 0, "7"},
        {"album", 0, ""},         {"Title", -1, "?"},   {"performer", -1, "?"},
    };
    for (const TCase& c : cases) {
        QString text = QStringLiteral("?");
        EXPECT_EQ(EditVorbisComments(0, &properties, 2, c.name, &text), c.result) << c.name;
        EXPECT_EQ(text, QString::fromUtf8(c.value)) << c.name;
    }
    QString title = QStringLiteral("New");
    EXPECT_EQ(EditVorbisComments(0, &properties, 3, "title", &title), 0);
    EXPECT_EQ(TagListFromBytes(Metadata(properties)).value(QStringLiteral("TITLE")), title);
    const QByteArray before = Metadata(properties);
    EXPECT_EQ(EditVorbisComments(0, &properties, 3, "mood", &title), -1);
    EXPECT_EQ(Metadata(properties), before);
}

TEST(VorbisComments, EmptyTestCountsValuesNotKeys)
{
    const std::pair<TFIO_FileProperties, int32_t> cases[] = {
        {TFIO_FileProperties(), 1},
        {PropertiesWith({{"TITLE", ""}, {"ALBUM", ""}}), 1},
        {PropertiesWith({{"TITLE", ""}, {"ALBUM", "x"}}), 0},
    };
    for (auto [properties, expected] : cases)
        EXPECT_EQ(EditVorbisComments(0, &properties, 1, nullptr, nullptr), expected);
}

TEST(VorbisComments, FieldListAddsUnknownKeysBehindOneSeparator)
{
    const auto table = VorbisCommentFields();
    TTagStringList known;
    known.set(QStringLiteral("title"), QStringLiteral("x"));
    known.set(QStringLiteral("GENRE"), QStringLiteral("y"));
    EXPECT_EQ(BuildVorbisCommentFieldList(known), QList<TTagFieldRow>(table.begin(), table.end()));

    TTagStringList extra;
    extra.set(QStringLiteral("TITLE"), QStringLiteral("x"));
    extra.set(QStringLiteral("MOOD"), QStringLiteral("calm"));
    extra.set(QStringLiteral("BPM"), QStringLiteral("90"));
    QList<TTagFieldRow> expected(table.begin(), table.end() - 1);
    expected.append({"-", "", ""});
    expected.append({"MOOD", "s", "MOOD"});
    expected.append({"BPM", "s", "BPM"});
    expected.append({"", "", ""});
    EXPECT_EQ(BuildVorbisCommentFieldList(extra), expected);
}

TEST(VorbisComments, SummaryListsTableLabelsThenOtherKeys)
{
    TFIO_FileProperties properties = PropertiesWith({{"MOOD", "<calm>"}, {"TITLE", "T"}, {"ALBUM", ""}});
    QString text = QStringLiteral("old");
    ASSERT_EQ(EditVorbisComments(0, &properties, 4, nullptr, &text), 0);
    const qsizetype title = text.indexOf(QStringLiteral("Title:"));
    const qsizetype mood = text.indexOf(QStringLiteral("MOOD:"));
    EXPECT_GE(title, 0);
    EXPECT_GT(mood, title);
    EXPECT_TRUE(text.contains(QStringLiteral("&lt;calm&gt;")));
    EXPECT_FALSE(text.contains(QStringLiteral("Album title")));

    TFIO_FileProperties empty;
    QString kept = QStringLiteral("kept");
    EXPECT_EQ(EditVorbisComments(0, &empty, 4, nullptr, &kept), 1);
    EXPECT_EQ(kept, QStringLiteral("kept"));
}

TEST(VorbisComments, DialogWithoutAnEditorCancelsAndWithOneStores)
{
    TFIO_FileProperties properties = PropertiesWith({{"TITLE", "a"}});
    EXPECT_EQ(EditVorbisComments(0, &properties, 0, nullptr, nullptr), -1);
    const TCodecHooks saved = CodecHooks();
    CodecHooks().runTagDialog = [](intptr_t, const QList<TTagFieldRow>& fields, const TTagStringList& current,
                                   TTagStringList& edited) {
        EXPECT_EQ(fields.size(), 24);
        edited = current;
        edited.set(QStringLiteral("ALBUM"), QStringLiteral("b"));
        return true;
    };
    EXPECT_EQ(EditVorbisComments(0, &properties, 5, nullptr, nullptr), 0);
    EXPECT_EQ(TagListFromBytes(Metadata(properties)).value(QStringLiteral("ALBUM")), QStringLiteral("b"));
    CodecHooks() = saved;
}

TEST(VorbisComments, WritingTakesTheFileNameForThePlaceholderTitle)
{
    TFIO_FileProperties properties = PropertiesWith({{"TITLE", "%FilePath1%"}, {"ARTIST", "\u00c5sa"}});
    properties.textValues[1] = QStringLiteral("take.two.ogg");
    const auto tags = PrepareVorbisCommentsForWriting(properties, nullptr);
    ASSERT_EQ(tags.size(), 2);
    EXPECT_EQ(tags[0], (std::pair<QByteArray, QByteArray>("TITLE", "take.two")));
    EXPECT_EQ(tags[1], (std::pair<QByteArray, QByteArray>("ARTIST", "\xc3\x85sa")));

    TFIO_FileProperties other = PropertiesWith({{"TITLE", "%FilePath1% live"}});
    other.textValues[1] = QStringLiteral("x.ogg");
    EXPECT_EQ(PrepareVorbisCommentsForWriting(other, nullptr)[0].second, QByteArray("%FilePath1% live"));
}

} // namespace
