#include "source/audio_files/file_life/file_life_log.h"

#include "foundation/archives/archive_serializer.h"
#include "foundation/files/file.h"
#include "foundation/files/file_events.h"
#include "foundation/paths/path.h"
#include "foundation/settings/settings_folder.h"
#include "tests/support/log_capture.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_files.h"
#include "tests/support/test_paths.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

int g_questions = 0;
int g_answer = 0;
QStringList g_recovered;

class FileLifeLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FileLifeLog::resetForTests();
        SetSettingsFolder(TPath(m_settings.path()));
        // Files outside the temporary and cache folders: not the program's own.
        m_foreignFolder.emplace(TestBinaryDir() + QStringLiteral("/file-life-XXXXXX"));
        g_questions = 0;
        g_answer = 0;
        g_recovered.clear();
    }
    void TearDown() override
    {
        FileLifeLog::resetForTests();
        FileLifeLogHooks() = TFileLifeLogHooks();
        SetSettingsFolder(TPath());
    }

    QString Made(const QString& name, const QByteArray& bytes = "data")
    {
        const QString path = m_files.filePath(name);
        Put(path, bytes);
        return path;
    }
    QString Foreign(const QString& name)
    {
        const QString path = m_foreignFolder->filePath(name);
        Put(path, "user data");
        return path;
    }
    // A log file as an earlier run left it.
    void WriteLog(const std::vector<TFileLifeEntry>& entries, const char* root = "AudioFileLogEntry",
                  const char* section = "sta", qint32 count = -1)
    {
        TArchiveSerializer writer(0, root);
        {
            TArchiveWriteSection state(writer, section);
            writer.writeInt(count >= 0 ? count : qint32(entries.size()), "cnt");
            for (qint32 i = 0; i < qint32(entries.size()); ++i) {
                {
                    TArchiveWriteSection key(writer, TArchiveKey("key", i));
                    writer.writeCString(entries[size_t(i)].path.toUtf8(), "str");
                }
                TArchiveWriteSection value(writer, TArchiveKey("val", i));
                writer.writeInt(entries[size_t(i)].state, "con");
                entries[size_t(i)].format.writeTo(writer, "sp");
                writer.writeBool(entries[size_t(i)].deleteWhenUnused, "dcl");
            }
        }
        QDir().mkpath(QFileInfo(FileLifeLog::logPath()).absolutePath());
        ASSERT_TRUE(writer.saveAs(FileLifeLog::logPath()));
    }
    static TFileLifeEntry Entry(const QString& path, int32_t state, bool deleteWhenUnused)
    {
        TFileLifeEntry entry;
        entry.path = path;
        entry.state = state;
        entry.deleteWhenUnused = deleteWhenUnused;
        return entry;
    }

    QTemporaryDir m_settings;
    QTemporaryDir m_files;
    std::optional<QTemporaryDir> m_foreignFolder;
};

TEST_F(FileLifeLogTest, RegisterMarkAndForget)
{
    FileLifeLog::cleanLogAtStart();
    const QString a = m_files.filePath(QStringLiteral("a.wav"));
    FileLifeLog::registerFile(a, false);
    FileLifeLog::registerFile(a, true); // already there: nothing to write
    EXPECT_FALSE(QFileInfo::exists(FileLifeLog::logPath()));
    const QString b = m_files.filePath(QStringLiteral("b.wav"));
    FileLifeLog::markForDeletion(b, false);
    std::vector<TFileLifeEntry> entries = FileLifeLog::entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].state, kProgramFile);
    EXPECT_TRUE(entries[1].deleteWhenUnused);
    EXPECT_FALSE(entries[0].deleteWhenUnused);
    // This platform's file names are case-sensitive: another case is another file.
    FileLifeLog::registerFile(m_files.filePath(QStringLiteral("A.wav")), false);
    EXPECT_EQ(FileLifeLog::entries().size(), 3u);
    FileLifeLog::forgetFile(a, true);
    EXPECT_EQ(FileLifeLog::entries().size(), 2u);
    EXPECT_TRUE(QFileInfo::exists(FileLifeLog::logPath()));
    EXPECT_FALSE(FileLifeLog::takeEntry(a));
    EXPECT_TRUE(FileLifeLog::takeEntry(b));
}

TEST_F(FileLifeLogTest, SaveAndReadRoundTripManyEntries)
{
    FileLifeLog::cleanLogAtStart();
    for (int i = 0; i < 20; ++i)
        FileLifeLog::markForDeletion(m_files.filePath(QStringLiteral("{%1}.wav").arg(i, 2, 10, QChar(u'0'))), false);
    ASSERT_TRUE(FileLifeLog::saveLog());
    const std::vector<TFileLifeEntry> before = FileLifeLog::entries();
    FileLifeLog::resetForTests();
    // Read back as a lost recording set would be: state 1 entries go at start.
    FileLifeLog::cleanLogAtStart();
    EXPECT_TRUE(FileLifeLog::entries().empty());
    EXPECT_FALSE(QFileInfo::exists(FileLifeLog::logPath()));
    // Look-ups above eight entries search the sorted table.
    for (const TFileLifeEntry& entry : before)
        FileLifeLog::registerFile(entry.path, false);
    EXPECT_TRUE(FileLifeLog::takeEntry(before[13].path));
    EXPECT_EQ(FileLifeLog::entries().size(), 19u);
}

TEST_F(FileLifeLogTest, StartUpCleansTheLog)
{
    const QString marked = Made(QStringLiteral("marked.wav"));
    const QString kept = Made(QStringLiteral("kept.wav"));
    const QString lost = Made(QStringLiteral("lost.wav"));
    const QString foreign = Foreign(QStringLiteral("user.wav"));
    TFileLifeEntry lostEntry = Entry(lost, kLostRecording, false);
    lostEntry.format = TSamplePattern(kFormatInt24, 1, 96000);
    WriteLog({Entry(marked, kProgramFile, true), Entry(kept, kProgramFile, false), lostEntry,
              Entry(foreign, kProgramFile, true)});
    FileLifeLog::cleanLogAtStart();
    EXPECT_FALSE(QFileInfo::exists(marked));
    EXPECT_TRUE(QFileInfo::exists(kept));
    // A path read from the log alone is never deleted.
    EXPECT_TRUE(QFileInfo::exists(foreign));
    EXPECT_FALSE(QFileInfo::exists(FileLifeLog::logPath()));
    const std::vector<TFileLifeEntry> entries = FileLifeLog::entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].path, lost);
    EXPECT_EQ(entries[0].state, kLostRecording);
    EXPECT_EQ(entries[0].format, lostEntry.format);
}

TEST_F(FileLifeLogTest, ForeignOlderAndDamagedLogFiles)
{
    const QString lost = Made(QStringLiteral("lost.wav"));
    WriteLog({Entry(lost, kLostRecording, false)}, "SomethingElse");
    FileLifeLog::cleanLogAtStart();
    EXPECT_TRUE(FileLifeLog::entries().empty());

    FileLifeLog::resetForTests();
    WriteLog({Entry(lost, kLostRecording, false)}, "AudioFileLogEntry", "cfg");
    FileLifeLog::cleanLogAtStart();
    EXPECT_EQ(FileLifeLog::entries().size(), 1u);

    // A lying count reads the entries that exist.
    FileLifeLog::resetForTests();
    WriteLog({Entry(lost, kLostRecording, false)}, "AudioFileLogEntry", "sta", 0x7FFFFFFF);
    FileLifeLog::cleanLogAtStart();
    EXPECT_EQ(FileLifeLog::entries().size(), 1u);

    for (const QByteArray& garbage : {QByteArray(300, '\x11'), QByteArray("RIFF"), QByteArray()}) {
        FileLifeLog::resetForTests();
        Put(FileLifeLog::logPath(), garbage);
        TLogCapture capture;
        FileLifeLog::cleanLogAtStart();
        EXPECT_TRUE(FileLifeLog::entries().empty());
        EXPECT_FALSE(QFileInfo::exists(FileLifeLog::logPath()));
    }
}

TEST_F(FileLifeLogTest, ClosingLoggedFiles)
{
    FileLifeLog::cleanLogAtStart();
    const QString plain = Made(QStringLiteral("plain.wav"));
    const QString marked = Made(QStringLiteral("marked.wav"));
    FileLifeLog::registerFile(plain, false);
    FileLifeLog::markForDeletion(marked, false);
    // Through the file layer's events.
    {
        TFile file(plain, TFileOpenMode(EOpenFlag::Read));
    }
    EXPECT_TRUE(QFileInfo::exists(plain));
    {
        TFile file(marked, TFileOpenMode(EOpenFlag::Read));
    }
    EXPECT_FALSE(QFileInfo::exists(marked));
    EXPECT_TRUE(FileLifeLog::entries().empty());

    // Deleting a logged file forgets it.
    FileLifeLog::registerFile(plain, false);
    FileLifeLog::handleFileEvent(plain, kFileDeleted, false);
    EXPECT_TRUE(FileLifeLog::entries().empty());
    EXPECT_TRUE(QFileInfo::exists(plain));

    // After the exit step events are ignored.
    FileLifeLog::markForDeletion(plain, false);
    FileLifeLog::endLog();
    FileLifeLog::handleFileEvent(plain, kFileClosed, false);
    EXPECT_TRUE(QFileInfo::exists(plain));
}

TEST_F(FileLifeLogTest, OpenAndRenameReachTheApplication)
{
    static QStringList s_calls;
    s_calls.clear();
    FileLifeLogHooks().fileOpened = [](const QString& path, bool writing) {
        s_calls.append(QStringLiteral("open %1 %2").arg(QFileInfo(path).fileName()).arg(writing));
    };
    FileLifeLogHooks().fileRenamed = [](const QString& path) {
        s_calls.append(QStringLiteral("rename %1").arg(QFileInfo(path).fileName()));
    };
    FileLifeLog::cleanLogAtStart();
    FileLifeLog::handleFileEvent(m_files.filePath(QStringLiteral("x.wav")), kFileOpened, true);
    FileLifeLog::handleFileEvent(m_files.filePath(QStringLiteral("y.wav")), kFileRenamed, false);
    EXPECT_EQ(s_calls, QStringList({"open x.wav 1", "rename y.wav"}));
}

TEST_F(FileLifeLogTest, LostRecordingsAreOffered)
{
    const QString empty = Made(QStringLiteral("empty.wav"), QByteArray());
    const QString declined = Made(QStringLiteral("declined.wav"));
    const QString taken = Made(QStringLiteral("taken.wav"));
    WriteLog({Entry(empty, kLostRecording, false), Entry(declined, kLostRecording, false),
              Entry(taken, kLostRecording, false)});
    FileLifeLog::cleanLogAtStart();
    FileLifeLogHooks().askRecovery = [](const QString& text) {
        EXPECT_EQ(text, QStringLiteral("A lost recorded file has been found. Do you want to recover it?"));
        return g_questions++ == 0 ? 0 : 1;
    };
    FileLifeLogHooks().openRecovered = [](const QString& path, const TSamplePattern&, int64_t size) {
        EXPECT_EQ(size, 4);
        g_recovered.append(QFileInfo(path).fileName());
        return true;
    };
    FileLifeLog::offerLostRecordings();
    EXPECT_EQ(g_questions, 2); // none for the empty file
    EXPECT_FALSE(QFileInfo::exists(empty));
    EXPECT_EQ(g_recovered, QStringList({"taken.wav"}));
    // Cancel keeps the recording and its entry for the next start.
    EXPECT_TRUE(QFileInfo::exists(declined));
    const std::vector<TFileLifeEntry> entries = FileLifeLog::entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].path, declined);
    EXPECT_TRUE(QFileInfo::exists(FileLifeLog::logPath()));
}

TEST_F(FileLifeLogTest, WithoutAQuestionRecordingsStay)
{
    const QString lost = Made(QStringLiteral("lost.wav"));
    WriteLog({Entry(lost, kLostRecording, false)});
    FileLifeLog::cleanLogAtStart();
    FileLifeLog::offerLostRecordings();
    EXPECT_TRUE(QFileInfo::exists(lost));
    EXPECT_EQ(FileLifeLog::entries().size(), 1u);
}

TEST_F(FileLifeLogTest, ARecordingThatCannotBeOpenedStays)
{
    const QString lost = Made(QStringLiteral("unopenable.wav"));
    WriteLog({Entry(lost, kLostRecording, false)});
    FileLifeLog::cleanLogAtStart();
    FileLifeLogHooks().askRecovery = [](const QString&) { return 1; };
    FileLifeLogHooks().openRecovered = [](const QString&, const TSamplePattern&, int64_t) { return false; };
    FileLifeLog::offerLostRecordings();
    EXPECT_TRUE(QFileInfo::exists(lost));
    ASSERT_EQ(FileLifeLog::entries().size(), 1u);
    EXPECT_EQ(FileLifeLog::entries()[0].path, lost);
}

TEST_F(FileLifeLogTest, ProgramFiles)
{
    EXPECT_TRUE(FileLifeLog::isProgramFile(QStringLiteral("/music/{12345}.wav")));
    EXPECT_TRUE(FileLifeLog::isProgramFile(QStringLiteral("/music/song.mon/recordings/take.wav")));
    EXPECT_TRUE(FileLifeLog::isProgramFile(QDir::tempPath() + QStringLiteral("/x.wav")));
    EXPECT_FALSE(FileLifeLog::isProgramFile(QStringLiteral("/music/song.wav")));
    EXPECT_FALSE(FileLifeLog::isProgramFile(QStringLiteral("/music/take.mon")));
}

} // namespace
