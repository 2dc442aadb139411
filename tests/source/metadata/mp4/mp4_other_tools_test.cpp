// MP4 items of ffmpeg and AtomicParsley read back through the tag model,
// and the items made from our tags read by ffprobe. The boxes are walked and written here the
// way the codec layer does, since reading and writing them is its part.

#include "source/metadata/mp4/mp4_items.h"

#include "source/metadata/chunks/chunk_list.h"
#include "source/metadata/id3/id3_frame_body.h"
#include "source/metadata/id3/id3_tag.h"
#include "tests/source/metadata/id3_bytes.h"
#include "tests/source/metadata/tool_run.h"
#include "tests/support/test_files.h"

#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

#include <gtest/gtest.h>

// Named: its using-directives stay inside, out of the other sources of a unity batch.
namespace mp4_other_tools_test {

using namespace ToolRun;

struct TBox
{
    QByteArray type;
    qsizetype start = 0; // of the header
    qsizetype payload = 0;
    qsizetype end = 0;
};

// The boxes between from and to; a size that lies ends the walk.
QList<TBox> Boxes(const QByteArray& bytes, qsizetype from, qsizetype to)
{
    QList<TBox> boxes;
    while (to - from >= 8) {
        const qsizetype size = qFromBigEndian<quint32>(bytes.constData() + from);
        if (size < 8 || size > to - from)
            break;
        boxes.append({bytes.mid(from + 4, 4), from, from + 8, from + size});
        from += size;
    }
    return boxes;
}

std::optional<TBox> Child(const QByteArray& bytes, const TBox& parent, const char* type, qsizetype skip = 0)
{
    for (const TBox& box : Boxes(bytes, parent.payload + skip, parent.end)) {
        if (box.type == type)
            return box;
    }
    return std::nullopt;
}

// moov, udta, meta and ilst of the file, or none.
std::optional<QList<TBox>> ItemListPath(const QByteArray& bytes)
{
    const TBox file{{}, 0, 0, bytes.size()};
    const auto moov = Child(bytes, file, "moov");
    const auto udta = moov ? Child(bytes, *moov, "udta") : std::nullopt;
    const auto meta = udta ? Child(bytes, *udta, "meta") : std::nullopt;
    const auto ilst = meta ? Child(bytes, *meta, "ilst", 4) : std::nullopt; // meta has version and flags
    if (!ilst)
        return std::nullopt;
    return QList<TBox>{*moov, *udta, *meta, *ilst};
}

// The items as the codec layer hands them over: key, data after the data box's 16-byte header.
TMp4ItemList ReadItems(const QByteArray& bytes)
{
    TMp4ItemList items;
    const auto path = ItemListPath(bytes);
    if (!path)
        return items;
    for (const TBox& item : Boxes(bytes, path->last().payload, path->last().end)) {
        if (const auto data = Child(bytes, item, "data"); data && data->end - data->payload >= 8)
            items.append({item.type, bytes.mid(data->payload + 8, data->end - data->payload - 8)});
    }
    return items;
}

QByteArray Box(const QByteArray& type, const QByteArray& payload)
{
    char size[4];
    qToBigEndian<quint32>(quint32(payload.size() + 8), size);
    return QByteArray(size, 4) + type + payload;
}

QByteArray DataBox(uint32_t dataType, const QByteArray& data)
{
    char type[4];
    qToBigEndian<quint32>(dataType, type);
    return Box("data", QByteArray(type, 4) + QByteArray(4, '\0') + data);
}

QByteArray Be16(unsigned value)
{
    char bytes[2];
    qToBigEndian<quint16>(quint16(value), bytes);
    return QByteArray(bytes, 2);
}

// One item box as the codec layer writes a pair.
QByteArray ItemBox(const QByteArray& key, const QByteArray& value)
{
    if (key == "trkn" || key == "disk") {
        const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("([0-9]+)(?:.([0-9]+))?")).match(QString::fromUtf8(value));
        const QByteArray numbers = Be16(0) + Be16(match.captured(1).toUInt()) + Be16(match.captured(2).toUInt())
            + (key == "trkn" ? Be16(0) : QByteArray());
        return Box(key, DataBox(0, numbers));
    }
    if (key == "cpil")
        return Box(key, DataBox(21, QByteArray(1, char(value.toInt()))));
    if (key == "tmpo")
        return Box(key, DataBox(21, Be16(value.toUInt())));
    if (key == "covr")
        return Box(key, DataBox(value.mid(1, 3) == "PNG" ? 14 : 13, value));
    if (key == "ISRC")
        return Box("----", Box("mean", QByteArray(4, '\0') + "com.apple.iTunes") + Box("name", QByteArray(4, '\0') + "ISRC")
                               + DataBox(1, value));
    return Box(key, DataBox(1, value));
}

class Mp4OtherToolsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        if (FfmpegPath().isEmpty() || FfprobePath().isEmpty())
            GTEST_SKIP() << "ffmpeg is not installed";
    }

    QByteArray m4a(const QString& name, const QStringList& arguments)
    {
        const QString path = m_folder.filePath(name);
        const TToolRun run = FfmpegFromLavfi(QStringLiteral("sine=frequency=440:sample_rate=44100:duration=0.2"),
                                             QStringList{QStringLiteral("-c:a"), QStringLiteral("aac")} + arguments, path);
        EXPECT_TRUE(run.ok) << run.failure.toStdString();
        return ReadAll(path);
    }

    QTemporaryDir m_folder;
};

TEST_F(Mp4OtherToolsTest, ItemsWrittenByFfmpegReadBack)
{
    QStringList arguments;
    for (const char* pair : {"title=Caf\u00e9 \u2603", "artist=The Artist", "album_artist=Band", "album=The Album",
                             "comment=A comment", "genre=Jazz", "date=2024", "composer=Writer", "track=3/12",
                             "disc=1/2", "compilation=1", "grouping=Group", "lyrics=la la", "description=Desc",
                             "copyright=(c) Us"})
        arguments << QStringLiteral("-metadata") << QString::fromUtf8(pair);
    const TMp4ItemList items = ReadItems(m4a(QStringLiteral("tags.m4a"), arguments));
    ASSERT_FALSE(items.isEmpty());

    const TId3TagModel model = ReadId3TagModel(FindChunk(Mp4ItemsToId3Chunk(items), "id3 "));
    const auto value = [&](const char* id) {
        const auto found = model.known.constFind(id);
        return found == model.known.cend() ? QString() : Id3FrameValue(id, found.value());
    };
    EXPECT_EQ(value("TIT2"), QStringLiteral("Caf\u00e9 \u2603"));
    EXPECT_EQ(value("TPE1"), u"The Artist");
    EXPECT_EQ(value("TPE2"), u"Band");
    EXPECT_EQ(value("TALB"), u"The Album");
    EXPECT_EQ(value("TCON"), u"Jazz");
    EXPECT_EQ(value("TYER"), u"2024");
    EXPECT_EQ(value("TCOM"), u"Writer");
    EXPECT_EQ(value("TRCK"), u"3/12");
    EXPECT_EQ(value("TPOS"), u"1/2");
    EXPECT_EQ(value("TCMP"), u"yes");
    EXPECT_EQ(value("TIT1"), u"Group");
    EXPECT_EQ(value("TIT3"), u"Desc");
    EXPECT_EQ(value("TCOP"), u"(c) Us");
    EXPECT_TRUE(value("TSSE").startsWith(u"Lavf"));
    EXPECT_EQ(Id3FrameValue("COMM", model.special.value("COMM")), u"A comment");
    EXPECT_EQ(Id3FrameValue("USLT", model.special.value("USLT")), u"la la");
}

TEST_F(Mp4OtherToolsTest, FfprobeReadsTheItemsOfOurTags)
{
    QByteArray bytes = m4a(QStringLiteral("bare.m4a"), {QStringLiteral("-fflags"), QStringLiteral("+bitexact"),
                                                        QStringLiteral("-map_metadata"), QStringLiteral("-1")});
    const auto path = ItemListPath(bytes);
    ASSERT_TRUE(path);
    // ffmpeg puts the empty item list last in the file; ours goes after it.
    ASSERT_EQ(path->last().end, bytes.size());

    using namespace Id3Bytes;
    TId3TagModel model = ReadId3TagModel(TextTag({{"TIT2", "Our title"}, {"TPE1", "Our artist"}, {"TPE2", "Band"},
                                                  {"TALB", "Album"}, {"TCON", "Jazz"}, {"TYER", "1999"},
                                                  {"TRCK", "5/9"}, {"TPOS", "2/3"}, {"TCMP", "1"}, {"TCOM", "C"},
                                                  {"TIT1", "G"}, {"TIT3", "D"}, {"TCOP", "(c)"}}));
    AddId3Frame(model.special, "COMM", MakeId3CommentBody({}, QStringLiteral("Our comment")));
    QByteArray list;
    SetChunk(WriteId3TagModel(model), list, "id3 ");
    QByteArray items;
    for (const auto& [key, value] : Id3TagToMp4Items(list))
        items += ItemBox(key, value);
    for (const TBox& box : *path) {
        const quint32 size = qFromBigEndian<quint32>(bytes.constData() + box.start);
        qToBigEndian<quint32>(size + quint32(items.size()), bytes.data() + box.start);
    }
    bytes += items;

    const QString file = m_folder.filePath(QStringLiteral("ours.m4a"));
    ASSERT_TRUE(Put(file, bytes));
    QString failure;
    const QJsonObject tags = Probe(file, &failure).value(u"format").toObject().value(u"tags").toObject();
    ASSERT_FALSE(tags.isEmpty()) << failure.toStdString();
    EXPECT_EQ(tags.value(u"title").toString(), u"Our title");
    EXPECT_EQ(tags.value(u"artist").toString(), u"Our artist");
    EXPECT_EQ(tags.value(u"album_artist").toString(), u"Band");
    EXPECT_EQ(tags.value(u"album").toString(), u"Album");
    EXPECT_EQ(tags.value(u"genre").toString(), u"Jazz");
    EXPECT_EQ(tags.value(u"date").toString(), u"1999");
    EXPECT_EQ(tags.value(u"track").toString(), u"5/9");
    EXPECT_EQ(tags.value(u"disc").toString(), u"2/3");
    EXPECT_EQ(tags.value(u"compilation").toString(), u"1");
    EXPECT_EQ(tags.value(u"composer").toString(), u"C");
    EXPECT_EQ(tags.value(u"grouping").toString(), u"G");
    EXPECT_EQ(tags.value(u"description").toString(), u"D");
    EXPECT_EQ(tags.value(u"copyright").toString(), u"(c)");
    EXPECT_EQ(tags.value(u"comment").toString(), u"Our comment");
}

// AtomicParsley is part of the test set-up: missing, it fails the test even
// where the lack of ffmpeg, which makes the files, skips it.
class Mp4AtomicParsleyTest : public Mp4OtherToolsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FindTagTool("AtomicParsley", "atomicparsley", m_atomicParsley));
        Mp4OtherToolsTest::SetUp();
    }

    QString m_atomicParsley;
};

TEST_F(Mp4AtomicParsleyTest, ItemsWrittenByAtomicParsleyReadBack)
{
    m4a(QStringLiteral("plain.m4a"), {QStringLiteral("-map_metadata"), QStringLiteral("-1")});
    const QString tagged = m_folder.filePath(QStringLiteral("parsley.m4a"));
    // A genre outside the ID3v1 list: AtomicParsley writes the listed ones
    // as a number in "gnre", which the items do not carry.
    const TToolRun run = RunTool(
        m_atomicParsley,
        {m_folder.filePath(QStringLiteral("plain.m4a")), "--title", QStringLiteral("Caf\u00e9 \u2603"), "--artist",
         "The Artist", "--albumArtist", "Band", "--album", "The Album", "--comment", "A comment", "--genre",
         "Chillwave", "--year", "2024", "--composer", "Writer", "--tracknum", "3/12", "--disk", "1/2",
         "--compilation", "true", "--grouping", "Group", "--lyrics", "la la", "--description", "Desc", "--copyright",
         "(c) Us", "--bpm", "120", "-o", tagged});
    ASSERT_TRUE(run.ok) << run.failure.toStdString();
    const TMp4ItemList items = ReadItems(ReadAll(tagged));
    ASSERT_FALSE(items.isEmpty());

    const TId3TagModel model = ReadId3TagModel(FindChunk(Mp4ItemsToId3Chunk(items), "id3 "));
    const auto value = [&](const char* id) {
        const auto found = model.known.constFind(id);
        return found == model.known.cend() ? QString() : Id3FrameValue(id, found.value());
    };
    EXPECT_EQ(value("TIT2"), QStringLiteral("Caf\u00e9 \u2603"));
    EXPECT_EQ(value("TPE1"), u"The Artist");
    EXPECT_EQ(value("TPE2"), u"Band");
    EXPECT_EQ(value("TALB"), u"The Album");
    EXPECT_EQ(value("TCON"), u"Chillwave");
    EXPECT_EQ(value("TYER"), u"2024");
    EXPECT_EQ(value("TCOM"), u"Writer");
    EXPECT_EQ(value("TRCK"), u"3/12");
    EXPECT_EQ(value("TPOS"), u"1/2");
    EXPECT_EQ(value("TCMP"), u"yes");
    EXPECT_EQ(value("TIT1"), u"Group");
    EXPECT_EQ(value("TIT3"), u"Desc");
    EXPECT_EQ(value("TCOP"), u"(c) Us");
    EXPECT_EQ(value("TBPM"), u"120");
    EXPECT_EQ(Id3FrameValue("COMM", model.special.value("COMM")), u"A comment");
    EXPECT_EQ(Id3FrameValue("USLT", model.special.value("USLT")), u"la la");
}

} // namespace mp4_other_tools_test
