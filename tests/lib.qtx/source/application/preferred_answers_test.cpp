#include "lib.qtx/source/application/preferred_answers.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/archives/archive_text_values.h"
#include "foundation/settings/auto_setting.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

namespace {

const QString kGeneral = QStringLiteral("Preferences/General.dat");
const QString kAnswersFile = QStringLiteral("/Preferences/UserPreferredAnswers.dat");

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The group's section followed by a neighbour, as inside a settings archive.
QByteArray WrittenWithNeighbour()
{
    TArchiveSerializer writer(0, "GlobalObjects");
    {
        const TArchiveWriteSection group(writer, "DialogUtil");
        WritePreferredAnswers(writer);
    }
    {
        const TArchiveWriteSection next(writer, "Next");
        writer.writeInt(4711, "nv");
    }
    return writer.data();
}

// Keys of the written archive, in file order.
QList<QByteArray> WrittenKeys()
{
    TArchiveSerializer writer(0, "UserPreferredAnswers");
    WritePreferredAnswers(writer);
    TArchiveDeserializer reader(0, writer.data(), true, false);
    QList<QByteArray> keys;
    const TArchiveReadSection section(reader, "upa");
    if (!section.exists())
        return keys;
    const qint32 count = reader.readInt(0, "cnt");
    for (qint32 i = 0; i < count; ++i) {
        QByteArray key;
        ArchiveReadTextBytes(key, reader, TArchiveKey("key", i));
        keys.append(key);
    }
    return keys;
}

class PreferredAnswersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetPreferredAnswers();
        PreferredAnswersGroup().modified = false;
    }
    void TearDown() override { ResetPreferredAnswers(); }

    static bool changed() { return PreferredAnswersGroup().modified; }
};

TEST_F(PreferredAnswersTest, GroupIsAFileOfItsOwn)
{
    const TAutoSetting& group = PreferredAnswersGroup();
    EXPECT_EQ(group.name, QByteArray("DialogUtil"));
    EXPECT_EQ(group.kind, 3);
    EXPECT_EQ(group.key, QByteArray("UserPreferredAnswers"));
    EXPECT_EQ(group.path, QStringLiteral("Preferences/UserPreferredAnswers.dat"));
    EXPECT_EQ(group.title, QByteArray("Preferred answers"));
}

TEST_F(PreferredAnswersTest, SetGetRemove)
{
    const TStoredAnswer unknown = GetPreferredAnswer("pa-b");
    EXPECT_FALSE(unknown.present);
    EXPECT_EQ(unknown.answer, 0);
    EXPECT_EQ(unknown.scope, 0);
    SetPreferredAnswer("pa-b", 3, 1);
    EXPECT_TRUE(changed());
    const TStoredAnswer stored = GetPreferredAnswer("pa-b");
    EXPECT_TRUE(stored.present);
    EXPECT_EQ(stored.answer, 3);
    EXPECT_EQ(stored.scope, 1);
    PreferredAnswersGroup().modified = false;
    RemovePreferredAnswer("pa-unknown");
    EXPECT_FALSE(changed());
    RemovePreferredAnswer("pa-b");
    EXPECT_TRUE(changed());
    EXPECT_FALSE(GetPreferredAnswer("pa-b").present);
}

TEST_F(PreferredAnswersTest, WhichCallsMarkTheGroupChanged)
{
    const struct
    {
        const char* name;
        int storedScope;
        int answer;
        int scope;
        bool marks;
        int scopeAfter;
    } cases[] = {
        {"equal answer, same scope", 0, 1, 0, false, 0},
        {"equal answer, session scope over lasting", 0, 1, 1, false, 0},
        {"equal answer, lasting over session", 1, 1, 0, true, 0},
        {"equal answer, other session scope", 1, 1, 2, false, 1},
        {"different answer", 0, 2, 1, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetPreferredAnswers();
        SetPreferredAnswer("pa-mark", 1, c.storedScope);
        PreferredAnswersGroup().modified = false;
        SetPreferredAnswer("pa-mark", c.answer, c.scope);
        EXPECT_EQ(changed(), c.marks);
        EXPECT_EQ(GetPreferredAnswer("pa-mark").scope, c.scopeAfter);
        EXPECT_EQ(GetPreferredAnswer("pa-mark").answer, c.answer);
    }
}

TEST_F(PreferredAnswersTest, ResetMarksOnlyAStoreThatHeldSomething)
{
    ResetPreferredAnswers();
    EXPECT_FALSE(changed());
    SetPreferredAnswer("pa-x", 1, 0);
    PreferredAnswersGroup().modified = false;
    ResetPreferredAnswers();
    EXPECT_TRUE(changed());
    EXPECT_FALSE(GetPreferredAnswer("pa-x").present);
}

TEST_F(PreferredAnswersTest, KeysAreKeptInByteOrder)
{
    // Enough keys for the binary search as well as the short scan.
    const QList<QByteArray> keys = {"B", "a", "AB", "k9", "k1", "Z", "k5", "\xe4x", "k3", "A", "k7"};
    for (const QByteArray& key : keys)
        SetPreferredAnswer(key, 1, 0);
    const QList<QByteArray> expected = {"A", "AB", "B", "Z", "a", "k1", "k3", "k5", "k7", "k9", "\xe4x"};
    EXPECT_EQ(WrittenKeys(), expected);
    for (const QByteArray& key : keys)
        EXPECT_TRUE(GetPreferredAnswer(key).present) << key.toStdString();
}

TEST_F(PreferredAnswersTest, SessionAnswersAreNeverWritten)
{
    SetPreferredAnswer("pa-session", 1, 1);
    EXPECT_TRUE(WrittenKeys().isEmpty());
    TArchiveSerializer writer(0, "UserPreferredAnswers");
    WritePreferredAnswers(writer);
    TArchiveDeserializer reader(0, writer.data(), true, false);
    EXPECT_FALSE(reader.hasKey("upa")) << "no section without a lasting answer";
    EXPECT_TRUE(GetPreferredAnswer("pa-session").present) << "it holds until the program quits";

    SetPreferredAnswer("pa-saved", 1, 0);
    EXPECT_EQ(WrittenKeys(), QList<QByteArray>{"pa-saved"});
}

TEST_F(PreferredAnswersTest, RoundTripLeavesTheNextGroupIntact)
{
    SetPreferredAnswer("pa-one", 1, 0);
    SetPreferredAnswer("pa-two", -7, 0);
    SetPreferredAnswer("pa-session", 1, 3);
    const QByteArray bytes = WrittenWithNeighbour();
    ResetPreferredAnswers();
    PreferredAnswersGroup().modified = false;

    TArchiveDeserializer reader(0, bytes, true, false);
    {
        const TArchiveReadSection group(reader, "DialogUtil");
        ASSERT_TRUE(group.exists());
        EXPECT_TRUE(ReadPreferredAnswers(reader));
    }
    {
        const TArchiveReadSection next(reader, "Next");
        ASSERT_TRUE(next.exists());
        EXPECT_EQ(reader.readInt(0, "nv"), 4711);
    }
    EXPECT_EQ(GetPreferredAnswer("pa-one").answer, 1);
    EXPECT_EQ(GetPreferredAnswer("pa-two").answer, -7);
    EXPECT_EQ(GetPreferredAnswer("pa-two").scope, 0);
    EXPECT_FALSE(GetPreferredAnswer("pa-session").present);
    EXPECT_FALSE(changed()) << "reading is no change";
}

// Hand-made archives of the group's form, some incomplete.
QByteArray AnswersArchive(qint32 count, const QList<QByteArray>& keys, bool withValueSection, bool withOpt)
{
    TArchiveSerializer writer(0, "UserPreferredAnswers");
    {
        const TArchiveWriteSection section(writer, "upa");
        writer.writeInt(count, "cnt");
        for (qint32 i = 0; i < qint32(keys.size()); ++i) {
            ArchiveWriteTextBytes(keys[i], writer, TArchiveKey("key", i));
            if (!withValueSection)
                continue;
            const TArchiveWriteSection value(writer, TArchiveKey("val", i));
            if (withOpt)
                writer.writeInt64(i + 10, "opt");
        }
    }
    return writer.data();
}

TEST_F(PreferredAnswersTest, IncompleteArchivesReadWhatIsThere)
{
    const struct
    {
        const char* name;
        QByteArray bytes;
        bool sectionFound;
        int entries;
        bool present;
    } cases[] = {
        {"complete", AnswersArchive(2, {"pa-a", "pa-b"}, true, true), true, 2, true},
        {"no value sections", AnswersArchive(2, {"pa-a", "pa-b"}, false, false), true, 2, false},
        {"no answers", AnswersArchive(2, {"pa-a", "pa-b"}, true, false), true, 2, false},
        {"negative count", AnswersArchive(-3, {"pa-a", "pa-b"}, true, true), true, 0, false},
        {"count beyond the entries", AnswersArchive(2147483647, {"pa-a"}, true, true), true, 1, true},
        {"duplicate key", AnswersArchive(2, {"pa-a", "pa-a"}, true, true), true, 1, true},
        {"no section", TArchiveSerializer(0, "UserPreferredAnswers").data(), false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetPreferredAnswer("pa-before", 1, 0);
        TArchiveDeserializer reader(0, c.bytes, true, false);
        EXPECT_EQ(ReadPreferredAnswers(reader), c.sectionFound);
        EXPECT_FALSE(GetPreferredAnswer("pa-before").present) << "reading replaces the store";
        EXPECT_EQ(int(GetPreferredAnswer("pa-a").present) + int(GetPreferredAnswer("pa-b").present),
                  c.present ? c.entries : 0);
        EXPECT_EQ(WrittenKeys().size(), c.entries) << "entries without answer are kept";
    }
    // A later duplicate replaces the earlier entry.
    TArchiveDeserializer reader(0, AnswersArchive(2, {"pa-a", "pa-a"}, true, true), true, false);
    ReadPreferredAnswers(reader);
    EXPECT_EQ(GetPreferredAnswer("pa-a").answer, 11);
}

TEST_F(PreferredAnswersTest, AResetSurvivesARestart)
{
    if (AutoSettingList() == nullptr)
        GTEST_SKIP() << "no settings groups registered";
    QTemporaryDir folder;
    LoadAutoSettings(folder.path(), kGeneral);
    SetPreferredAnswer("pa-saved", 1, 0);
    SetPreferredAnswer("pa-session", 1, 1);
    SaveAutoSettings(folder.path(), kGeneral);
    EXPECT_TRUE(FileBytes(folder.path() + kAnswersFile).contains("pa-saved"));
    EXPECT_FALSE(FileBytes(folder.path() + kAnswersFile).contains("pa-session"));

    LoadAutoSettings(folder.path(), kGeneral);
    EXPECT_TRUE(GetPreferredAnswer("pa-saved").present);
    EXPECT_FALSE(GetPreferredAnswer("pa-session").present);

    // The emptied store rewrites the file, so the answers stay gone.
    ResetPreferredAnswers();
    SaveAutoSettings(folder.path(), kGeneral);
    EXPECT_FALSE(FileBytes(folder.path() + kAnswersFile).contains("pa-saved"));
    LoadAutoSettings(folder.path(), kGeneral);
    EXPECT_FALSE(GetPreferredAnswer("pa-saved").present);
}

TEST_F(PreferredAnswersTest, DamagedFilesLoadNothingWithoutACrash)
{
    if (AutoSettingList() == nullptr)
        GTEST_SKIP() << "no settings groups registered";
    const QByteArray good = AnswersArchive(1, {"pa-damaged"}, true, true);
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"truncated", good.left(good.size() / 2)},
        {"garbage", QByteArray(good.size(), 'Q')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        WriteFile(folder.path() + kAnswersFile, c.bytes);
        LoadAutoSettings(folder.path(), kGeneral);
        EXPECT_FALSE(GetPreferredAnswer("pa-damaged").present);
    }
}

} // namespace
