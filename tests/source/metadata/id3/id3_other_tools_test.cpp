// ID3 tags of other tools read back, and ours read by theirs: ffmpeg, id3v2
// and eyeD3 write ID3v2.3, ID3v2.4 and ID3v1 tags into MP3 files; ffprobe,
// eyeD3 and mutagen's mid3v2 read the tags built here, ReplayGain values
// included.

#include "source/metadata/id3/id3_tag_model.h"

#include "source/metadata/id3/id3_frame_body.h"
#include "source/metadata/id3/id3_tag.h"
#include "source/metadata/id3/id3v1_tag.h"
#include "source/metadata/id3/replay_gain.h"
#include "source/metadata/chunks/save_info.h"
#include "tests/source/metadata/tool_run.h"
#include "tests/support/test_files.h"

#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

#include <gtest/gtest.h>

#include <cmath>

// Named: its using-directives stay inside, out of the other sources of a unity batch.
namespace id3_other_tools_test {

using namespace ToolRun;

const QString kSine = QStringLiteral("sine=frequency=440:sample_rate=44100:duration=0.2");

class Id3OtherToolsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        if (FfmpegPath().isEmpty() || FfprobePath().isEmpty())
            GTEST_SKIP() << "ffmpeg is not installed";
    }

    // An MP3 file by ffmpeg with the further arguments; its bytes.
    QByteArray mp3(const QString& name, const QStringList& arguments)
    {
        const QString path = m_folder.filePath(name);
        const TToolRun run = FfmpegFromLavfi(kSine, QStringList{QStringLiteral("-c:a"), QStringLiteral("libmp3lame")}
                                                        + arguments,
                                             path);
        EXPECT_TRUE(run.ok) << run.failure.toStdString();
        return ReadAll(path);
    }

    QJsonObject tagsOf(const QByteArray& bytes, const QString& name)
    {
        const QString path = m_folder.filePath(name);
        EXPECT_TRUE(Put(path, bytes));
        QString failure;
        const QJsonObject probe = Probe(path, &failure);
        EXPECT_FALSE(probe.isEmpty()) << failure.toStdString();
        return probe.value(u"format").toObject().value(u"tags").toObject();
    }

    static QStringList Metadata(std::initializer_list<const char*> pairs)
    {
        QStringList arguments;
        for (const char* pair : pairs)
            arguments << QStringLiteral("-metadata") << QString::fromUtf8(pair);
        return arguments;
    }

    QTemporaryDir m_folder;
};

QString KnownValue(const TId3TagModel& model, const char* id)
{
    const auto found = model.known.constFind(id);
    return found == model.known.cend() ? QString() : Id3FrameValue(id, found.value());
}

TEST_F(Id3OtherToolsTest, TagsWrittenByFfmpegReadBack)
{
    for (const int version : {3, 4}) {
        SCOPED_TRACE(version);
        const QByteArray bytes = mp3(QStringLiteral("v%1.mp3").arg(version),
                                     Metadata({"title=Caf\u00e9 \u2603", "artist=The Artist", "album=An Album",
                                               "genre=Rock", "track=3/12", "comment=Plain comment",
                                               "composer=Someone", "MOOD=calm", "date=2024"})
                                         + QStringList{QStringLiteral("-id3v2_version"), QString::number(version),
                                                       QStringLiteral("-write_id3v1"), QStringLiteral("1")});
        ASSERT_GT(bytes.size(), 128);
        const QByteArray head = bytes.left(4096);
        ASSERT_TRUE(head.startsWith("ID3"));
        EXPECT_EQ(int(head[3]), version);

        const TId3TagModel model = ReadId3TagModel(head);
        EXPECT_EQ(KnownValue(model, "TIT2"), QStringLiteral("Caf\u00e9 \u2603"));
        EXPECT_EQ(KnownValue(model, "TPE1"), u"The Artist");
        EXPECT_EQ(KnownValue(model, "TALB"), u"An Album");
        EXPECT_EQ(KnownValue(model, "TCON"), u"Rock");
        EXPECT_EQ(KnownValue(model, "TRCK"), u"3/12");
        EXPECT_EQ(KnownValue(model, "TCOM"), u"Someone");
        EXPECT_TRUE(KnownValue(model, "TSSE").startsWith(u"Lavf"));
        if (version == 3)
            EXPECT_EQ(KnownValue(model, "TYER"), u"2024");
        else
            EXPECT_TRUE(model.other.contains("TDRC")); // kept, written back unchanged
        // ffmpeg keeps its comment and other keys as user texts.
        QMap<QString, QString> userTexts;
        for (const QByteArray& body : model.known.values("TXXX")) {
            QString description;
            const QString value = Id3FrameValue("TXXX", body, &description);
            userTexts.insert(description, value);
        }
        EXPECT_EQ(userTexts.value(QStringLiteral("MOOD")), u"calm");
        EXPECT_EQ(userTexts.value(QStringLiteral("comment")), u"Plain comment");

        TId3v1Tag v1;
        ASSERT_TRUE(Id3v1TagFromBytes(bytes.right(128), v1));
        EXPECT_EQ(QByteArray(v1.tag, 3), "TAG");
        EXPECT_EQ(ReadId3v1Text(v1.title, 30), QStringLiteral("Caf\u00e9 \u2603")); // UTF-8
        EXPECT_EQ(ReadId3v1Text(v1.artist, 30), u"The Artist");
        EXPECT_EQ(ReadId3v1Text(v1.album, 30), u"An Album");
        EXPECT_EQ(ReadId3v1Text(v1.year, 4), u"2024");
        EXPECT_EQ(ReadId3v1Text(v1.comment, 30), u"Plain comment"); // the track byte is not read
        EXPECT_EQ(v1.genre, 17);
        EXPECT_EQ(Id3v1GenreName(v1.genre), u"Rock");
    }
}

TEST_F(Id3OtherToolsTest, FfprobeReadsOurTags)
{
    const QByteArray bare = mp3(QStringLiteral("bare.mp3"), {QStringLiteral("-id3v2_version"), QStringLiteral("0")});
    ASSERT_FALSE(bare.startsWith("ID3"));

    TId3TagModel model = InitId3TagModel();
    const auto put = [&](const char* id, const QString& text, const QString& description = {}) {
        AddId3Frame(model.known, id, MakeId3FrameBody(id, description, text));
    };
    put("TIT2", QStringLiteral("T\u00ebst \u2603")); // UTF-16
    put("TPE1", QStringLiteral("Art\u00efst")); // needs Unicode in our encoding choice too
    put("TALB", QStringLiteral("Plain Album"));
    put("TCON", QStringLiteral("Jazz"));
    put("TRCK", QStringLiteral("5/9"));
    put("TXXX", QStringLiteral("calm"), QStringLiteral("MOOD"));
    AddId3Frame(model.special, "COMM", MakeId3CommentBody({}, QStringLiteral("Our comment")));
    QByteArray tag = AddReplayGainPlaceholders(WriteId3TagModel(model));
    WriteReplayGainValues(tag, {kNotMeasured, kNotMeasured, -20.0f, kNotMeasured, kNotMeasured, -1.0f});

    const QJsonObject tags = tagsOf(tag + bare, QStringLiteral("ours.mp3"));
    EXPECT_EQ(tags.value(u"title").toString(), QStringLiteral("T\u00ebst \u2603"));
    EXPECT_EQ(tags.value(u"artist").toString(), QStringLiteral("Art\u00efst"));
    EXPECT_EQ(tags.value(u"album").toString(), u"Plain Album");
    EXPECT_EQ(tags.value(u"genre").toString(), u"Jazz");
    EXPECT_EQ(tags.value(u"track").toString(), u"5/9");
    EXPECT_EQ(tags.value(u"MOOD").toString(), u"calm");
    EXPECT_EQ(tags.value(u"comment").toString(), u"Our comment");
    EXPECT_EQ(tags.value(u"REPLAYGAIN_TRACK_GAIN").toString(), u"+3.59 dB");
    EXPECT_EQ(tags.value(u"REPLAYGAIN_TRACK_PEAK").toString(), u"0.891251");

    TId3v1Tag v1;
    InitId3v1Tag(v1);
    WriteId3v1Text(QStringLiteral("V1 Title"), v1.title, 30);
    WriteId3v1Text(QStringLiteral("V1 Artist"), v1.artist, 30);
    WriteId3v1Text(QStringLiteral("V1 Album"), v1.album, 30);
    WriteId3v1Text(QStringLiteral("1999"), v1.year, 4);
    WriteId3v1Text(QStringLiteral("V1 Comment"), v1.comment, 30);
    v1.genre = 8;
    const QJsonObject v1Tags = tagsOf(bare + Id3v1TagBytes(v1), QStringLiteral("v1.mp3"));
    EXPECT_EQ(v1Tags.value(u"title").toString(), u"V1 Title");
    EXPECT_EQ(v1Tags.value(u"artist").toString(), u"V1 Artist");
    EXPECT_EQ(v1Tags.value(u"album").toString(), u"V1 Album");
    EXPECT_EQ(v1Tags.value(u"date").toString(), u"1999");
    EXPECT_EQ(v1Tags.value(u"comment").toString(), u"V1 Comment");
    EXPECT_EQ(v1Tags.value(u"genre").toString(), u"Jazz");
}

// id3v2, eyeD3 and mutagen's mid3v2 on an MP3 file without tags that lame
// makes of a short tone. All four are part of the test set-up.
class Id3TagToolsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        QString lame;
        ASSERT_TRUE(FindTagTool("lame", "lame", lame));
        ASSERT_TRUE(FindTagTool("id3v2", "id3v2", m_id3v2));
        ASSERT_TRUE(FindTagTool("eyeD3", "eyed3", m_eyeD3));
        ASSERT_TRUE(FindTagTool("mid3v2", "python3-mutagen", m_mid3v2));
        QByteArray tone(2 * 8820, '\0'); // 0.2 s of 16-bit mono at 44.1 kHz
        for (qsizetype i = 0; i < tone.size() / 2; ++i)
            qToLittleEndian<qint16>(qint16(8000 * std::sin(i * 0.0627)), tone.data() + 2 * i);
        const QString raw = m_folder.filePath(QStringLiteral("tone.raw"));
        const QString bare = m_folder.filePath(QStringLiteral("bare.mp3"));
        ASSERT_TRUE(Put(raw, tone));
        const TToolRun run = RunTool(lame, {"--quiet", "-r", "-s", "44.1", "--bitwidth", "16", "--signed",
                                            "--little-endian", "-m", "m", "-b", "64", raw, bare});
        ASSERT_TRUE(run.ok) << run.failure.toStdString();
        m_bare = ReadAll(bare);
        ASSERT_FALSE(m_bare.startsWith("ID3"));
    }

    // A copy of the bare file with the bytes before it, tagged by the tool.
    QString tagged(const QString& name, const QString& tool, const QStringList& arguments,
                   const QByteArray& before = {})
    {
        const QString path = m_folder.filePath(name);
        EXPECT_TRUE(Put(path, before + m_bare));
        if (!tool.isEmpty()) {
            const TToolRun run = RunTool(tool, arguments + QStringList{path});
            EXPECT_TRUE(run.ok) << run.failure.toStdString();
        }
        return path;
    }

    QTemporaryDir m_folder;
    QString m_id3v2, m_eyeD3, m_mid3v2;
    QByteArray m_bare;
};

TEST_F(Id3TagToolsTest, TagsWrittenById3v2AndEyeD3ReadBack)
{
    struct TCase
    {
        const char* name;
        QString tool;
        QStringList arguments;
        int version;
        QString title, track, genre;
    };
    const QString unicodeTitle = QStringLiteral("T\u00eftle \u2603");
    const QStringList eyeD3Common{"--no-color", "-Q", "-t", unicodeTitle, "-a", "The Artist", "-A", "An Album",
                                  "-n", "3", "-N", "12", "-G", "Jazz", "-c", "A comment",
                                  "--user-text-frame", "MOOD:calm"};
    // id3v2 writes Latin-1 text, so its title stays plain, and its genre
    // as the ID3v1 number in brackets, which the model keeps as written.
    const TCase cases[] = {
        {"id3v2", m_id3v2,
         {"-t", "Plain Title", "-a", "The Artist", "-A", "An Album", "-T", "3/12", "-g", "8", "-c", "A comment"},
         3, QStringLiteral("Plain Title"), QStringLiteral("3/12"), QStringLiteral("(8)")},
        {"eyeD3 2.4", m_eyeD3, eyeD3Common, 4, unicodeTitle, QStringLiteral("03/12"), QStringLiteral("Jazz")},
        {"eyeD3 2.3", m_eyeD3, QStringList{"--to-v2.3"} + eyeD3Common, 3, unicodeTitle, QStringLiteral("03/12"),
         QStringLiteral("Jazz")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = ReadAll(tagged(QString::fromUtf8(c.name) + QStringLiteral(".mp3"), c.tool, c.arguments));
        ASSERT_TRUE(bytes.startsWith("ID3"));
        EXPECT_EQ(int(bytes[3]), c.version);
        const TId3TagModel model = ReadId3TagModel(bytes.left(bytes.size() - m_bare.size()));
        EXPECT_EQ(KnownValue(model, "TIT2"), c.title);
        EXPECT_EQ(KnownValue(model, "TPE1"), u"The Artist");
        EXPECT_EQ(KnownValue(model, "TALB"), u"An Album");
        EXPECT_EQ(KnownValue(model, "TRCK"), c.track);
        EXPECT_EQ(KnownValue(model, "TCON"), c.genre);
        EXPECT_EQ(Id3FrameValue("COMM", model.special.value("COMM")), u"A comment");
    }
}

TEST_F(Id3TagToolsTest, EyeD3AndMutagenReadOurTags)
{
    TId3TagModel model = InitId3TagModel();
    const auto put = [&](const char* id, const QString& text, const QString& description = {}) {
        AddId3Frame(model.known, id, MakeId3FrameBody(id, description, text));
    };
    put("TIT2", QStringLiteral("T\u00ebst \u2603"));
    put("TPE1", QStringLiteral("Art\u00efst"));
    put("TALB", QStringLiteral("Plain Album"));
    put("TRCK", QStringLiteral("5/9"));
    put("TXXX", QStringLiteral("calm"), QStringLiteral("MOOD"));
    AddId3Frame(model.special, "COMM", MakeId3CommentBody({}, QStringLiteral("Our comment")));
    const QString file = tagged(QStringLiteral("ours.mp3"), {}, {}, WriteId3TagModel(model));

    const TToolRun mutagen = RunTool(m_mid3v2, {QStringLiteral("-l"), file});
    ASSERT_TRUE(mutagen.ok) << mutagen.failure.toStdString();
    const QStringList frames = QString::fromUtf8(mutagen.output).split(u'\n');
    EXPECT_TRUE(frames.contains(QStringLiteral("TIT2=T\u00ebst \u2603"))) << mutagen.output.toStdString();
    EXPECT_TRUE(frames.contains(QStringLiteral("TPE1=Art\u00efst")));
    EXPECT_TRUE(frames.contains(QStringLiteral("TALB=Plain Album")));
    EXPECT_TRUE(frames.contains(QStringLiteral("TRCK=5/9")));
    EXPECT_TRUE(frames.contains(QStringLiteral("TXXX=MOOD=calm")));
    EXPECT_EQ(frames.filter(QRegularExpression(QStringLiteral("^COMM=.*=Our comment$"))).size(), 1);

    const TToolRun eyeD3 = RunTool(m_eyeD3, {QStringLiteral("--no-color"), file});
    ASSERT_TRUE(eyeD3.ok) << eyeD3.failure.toStdString();
    const QString text = QString::fromUtf8(eyeD3.output);
    EXPECT_TRUE(text.contains(QStringLiteral("title: T\u00ebst \u2603"))) << eyeD3.output.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("artist: Art\u00efst")));
    EXPECT_TRUE(text.contains(QStringLiteral("album: Plain Album")));
    EXPECT_TRUE(text.contains(QStringLiteral("track: 5/9")));
    EXPECT_TRUE(text.contains(QStringLiteral("Our comment")));
    EXPECT_TRUE(text.contains(QStringLiteral("[Description: MOOD]\ncalm")));
}

} // namespace id3_other_tools_test
