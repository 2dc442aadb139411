#include "source/wave/wave.h"
#include "source/wave/wave_transaction_kinds.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/audio_files/output_formats/audio_file_format_config.h"
#include "source/markers/marker_file.h"
#include "source/wave/wave_input_streamer.h"
#include "source/wave/wave_options.h"
#include "source/wave/wave_saving.h"

#include "foundation/paths/path.h"
#include "foundation/tasks/main_thread_message.h"

#include "source/audio_engine/read_map/read_map.h"
#include "tests/support/test_wav_files.h"
#include "tests/source/wave/wave_read_back.h"
#include "tests/support/modal_script.h"
#include "tests/support/pump_until.h"
#include "tests/support/shown_errors.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace WaveFiles;

// What sox makes of a written file: "<bits> <channels> <frames>".
QString SoxDescription(const QString& path)
{
    QStringList parts;
    for (const char* option : {"-b", "-c", "-s"}) {
        QProcess soxi;
        soxi.start(QStringLiteral("soxi"), {QString::fromLatin1(option), path});
        if (!soxi.waitForFinished(10000) || soxi.exitCode() != 0)
            return QStringLiteral("unreadable");
        parts.append(QString::fromLatin1(soxi.readAllStandardOutput()).trimmed());
    }
    return parts.join(u' ');
}

// access() answers for the real user: as root, the test asks as nobody,
// so that write protection means what it means for a user.
class TWaveUnprivilegedAccess
{
public:
    TWaveUnprivilegedAccess()
        : m_root(::getuid() == 0)
    {
        if (m_root) {
            EXPECT_EQ(::setregid(65534, -1), 0);
            EXPECT_EQ(::setreuid(65534, -1), 0);
        }
    }
    ~TWaveUnprivilegedAccess()
    {
        if (m_root) {
            EXPECT_EQ(::setreuid(0, -1), 0);
            EXPECT_EQ(::setregid(0, -1), 0);
        }
    }

private:
    bool m_root;
};

// Writes past the size fail (EFBIG), as on a full disk; -1: no limit.
class TWaveFileSizeLimit
{
public:
    explicit TWaveFileSizeLimit(rlim_t bytes)
        : m_active(bytes != rlim_t(-1))
    {
        if (!m_active)
            return;
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~TWaveFileSizeLimit()
    {
        if (!m_active)
            return;
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    bool m_active;
    rlimit m_previous = {};
    void (*m_handler)(int) = nullptr;
};

class WaveSaving : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_preferences = Wave::Preferences();
        TAudioFileOpenOptions options;
        options.path = WriteWav(path(QStringLiteral("a.wav")), 2, 3000);
        m_file = OpenAudioFile(options);
        ASSERT_TRUE(m_file);
        m_wave = TWave::createFromAudioFile(nullptr, m_file);
    }
    void TearDown() override { Wave::Preferences() = m_preferences; }

    QString path(const QString& name) const { return m_folder.filePath(name); }

    // Silences the second channel in one undoable edit.
    void silenceRight()
    {
        TScopedWaveTransaction transaction(*m_wave, WaveKinds::kAudioProcessed);
        TChannelLists& lists = m_wave->writableChannelLists();
        TAudioSegmentList::Ptr silenced = TAudioSegmentList::copySegments(*lists[1]);
        silenced->silenceRange(0, 2999);
        lists[1] = silenced;
    }
    void addMarker(int32_t type)
    {
        TScopedWaveTransaction transaction(*m_wave, WaveKinds::kAudioProcessed);
        m_wave->writableMarkers().insertMarker(new TMarker(QStringLiteral("m"), {}, 1200, type, 0, 0));
    }

    Wave::TPreferences m_preferences;
    QTemporaryDir m_folder;
    std::shared_ptr<TAudioFile> m_file;
    TRetainPtr<TWave> m_wave;
};

TEST_F(WaveSaving, SavingInItsOwnFormatRewritesTheFileAndKeepsTheHistory)
{
    silenceRight();
    ASSERT_TRUE(m_wave->doc_isModified());
    ASSERT_TRUE(m_wave->doc_save(nullptr, {}, true));
    EXPECT_FALSE(m_wave->doc_isModified());
    EXPECT_EQ(SoxDescription(path(QStringLiteral("a.wav"))), QStringLiteral("16 2 3000"));
    EXPECT_EQ(QDir(m_folder.path()).entryList({QStringLiteral("*kzsave*")}, QDir::Files), QStringList())
        << "no temporary file is left";

    TAudioFileOpenOptions options;
    options.path = path(QStringLiteral("a.wav"));
    const TRetainPtr<TWave> reopened = TWave::createFromAudioFile(nullptr, OpenAudioFile(options));
    const std::vector<std::vector<double>> samples = DocumentSamples(*reopened);
    ASSERT_EQ(samples.size(), 2u);
    ASSERT_EQ(samples[0].size(), 3000u);
    for (int64_t frame : {0, 1, 1500, 2999}) {
        EXPECT_EQ(samples[0][size_t(frame)], double(SampleAt(frame, 0)) / 32768.0) << frame;
        EXPECT_EQ(samples[1][size_t(frame)], 0.0) << frame;
    }
    // The written file is now the document's, in a version of its own.
    const TWaveVersionManager& versions = m_wave->versionManager();
    ASSERT_EQ(versions.history().size(), 3u);
    EXPECT_EQ(versions.history().back().undoText, QStringLiteral("Audio File Rewritten"));
    EXPECT_EQ(versions.savedVersionIndex(), 2);
    EXPECT_EQ(m_wave->currentModel()->rootFiles.front()->pathText(), options.path);
}

// Undo past a save reads the samples the old file held: it was renamed
// aside, not overwritten, and goes when its last version is released.
TEST_F(WaveSaving, UndoPastASaveReadsTheOldSamples)
{
    const QString audio = path(QStringLiteral("a.wav"));
    silenceRight();
    ASSERT_TRUE(m_wave->doc_save(nullptr, {}, true));
    EXPECT_NE(m_file->pathText(), audio) << "the old file moved aside";
    const QString aside = TPath(m_file->pathText()).toSystemPath();
    EXPECT_TRUE(QFile::exists(aside));
    EXPECT_EQ(QFileInfo(aside).absolutePath(), QFileInfo(audio).absolutePath());

    TWaveVersionManager& versions = m_wave->versionManager();
    ASSERT_TRUE(versions.undo()); // to the silenced edit, over the old file
    ASSERT_TRUE(versions.undo()); // to the file as opened
    EXPECT_TRUE(m_wave->doc_isModified());
    const std::vector<std::vector<double>> samples = DocumentSamples(*m_wave);
    for (int64_t frame : {0, 5, 2999}) {
        EXPECT_EQ(samples[0][size_t(frame)], double(SampleAt(frame, 0)) / 32768.0) << frame;
        EXPECT_EQ(samples[1][size_t(frame)], double(SampleAt(frame, 1)) / 32768.0) << frame;
    }
    // The target holds the saved audio meanwhile.
    TAudioFileOpenOptions options;
    options.path = audio;
    const TRetainPtr<TWave> onDisk = TWave::createFromAudioFile(nullptr, OpenAudioFile(options));
    EXPECT_EQ(DocumentSamples(*onDisk)[1][5], 0.0);

    // Redo to the saved version counts as unmodified again.
    ASSERT_TRUE(versions.redo());
    ASSERT_TRUE(versions.redo());
    EXPECT_FALSE(m_wave->doc_isModified());

    // When nothing reads the old file any more, it goes.
    versions.clearHistory();
    m_file.reset();
    EXPECT_FALSE(QFile::exists(aside));
}

TEST_F(WaveSaving, SavingAsAnotherFormatWritesThatFormatAtTheNewName)
{
    addMarker(kMarkerGeneric);
    auto format = std::make_shared<TAudioFileFormatConfig>();
    format->bitDepthAsSource = false;
    format->bitDepth = 24;
    const QString target = path(QStringLiteral("b.wav"));
    ASSERT_TRUE(m_wave->saveTo(nullptr, format, target, TSaveRequest(target), {}, {1, 1}, true));

    EXPECT_EQ(SoxDescription(target), QStringLiteral("24 2 3000"));
    EXPECT_TRUE(m_wave->TDocument::filePath(0).endsWith(QStringLiteral("b.wav")));
    EXPECT_FALSE(m_wave->doc_isModified());
    EXPECT_EQ(m_wave->audioFormat().signedBitDepth(), 24);
    TMarkerSequence markers;
    ASSERT_TRUE(ReadMarkerFile(target, markers));
    EXPECT_EQ(markers.count(), 1);
    EXPECT_EQ(DocumentSamples(*m_wave)[1][7], double(SampleAt(7, 1)) / 32768.0); // 16 bits fit 24 exactly
    EXPECT_EQ(FileBytes(path(QStringLiteral("a.wav"))).size(), 44 + 3000 * 4); // the old file stays
}

TEST_F(WaveSaving, AChangeOfMarkersAloneWritesOnlyTheMarkerFile)
{
    Wave::Preferences().writeRiffMarkers = false;
    Wave::Preferences().writeBwfMarkers = false;
    Wave::Preferences().writeMrkMarkers = true;
    const QString audio = path(QStringLiteral("a.wav"));
    const QByteArray before = FileBytes(audio);
    const ino_t inode = FileInode(audio);

    addMarker(kMarkerGeneric);
    ASSERT_TRUE(m_wave->doc_save(nullptr, {}, true));
    EXPECT_FALSE(m_wave->doc_isModified());
    EXPECT_EQ(FileBytes(audio), before);
    EXPECT_EQ(FileInode(audio), inode);
    TMarkerSequence markers;
    ASSERT_TRUE(ReadMarkerFile(audio, markers));
    EXPECT_EQ(markers.count(), 1);

    // A loop marker lives in the audio file: the audio is written again.
    addMarker(6);
    ASSERT_TRUE(m_wave->doc_save(nullptr, {}, true));
    EXPECT_NE(FileInode(audio), inode);
    EXPECT_FALSE(m_wave->doc_isModified());
}

TEST_F(WaveSaving, AFailedMarkerFileWriteLeavesTheDocumentModified)
{
    Wave::Preferences().writeRiffMarkers = false;
    Wave::Preferences().writeBwfMarkers = false;
    Wave::Preferences().writeMrkMarkers = true;
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("a.mrk"))); // no file can be written there
    addMarker(kMarkerGeneric);
    EXPECT_FALSE(m_wave->doc_save(nullptr, {}, true));
    EXPECT_TRUE(m_wave->doc_isModified());
}

// A target that cannot be written, and a write that fails half-way, leave
// the target and every other file of the folder as they were.
TEST_F(WaveSaving, AProtectedTargetOrAFailedWriteLeavesTheTargetUntouched)
{
    const QString audio = path(QStringLiteral("a.wav"));
    const QString other = path(QStringLiteral("other.wav"));
    WriteWav(other, 2, 500);
    ASSERT_TRUE(QFile::setPermissions(m_folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                           | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                           | QFileDevice::WriteOther | QFileDevice::ExeOther));
    enum class EFault { ProtectedTarget, ProtectedFolder, ProtectedPeakFile, WriteCutShort };
    const struct
    {
        const char* name;
        EFault fault;
        QString target;
        const char* message;
    } cases[] = {
        {"own file write-protected", EFault::ProtectedTarget, audio, "is write-protected"},
        {"other file write-protected", EFault::ProtectedTarget, other, "is write-protected"},
        {"folder write-protected", EFault::ProtectedFolder, other, "is write-protected"},
        {"peak file write-protected", EFault::ProtectedPeakFile, other, "is write-protected"},
        {"the disk refuses more bytes half-way", EFault::WriteCutShort, other, "could not be written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TAudioFileOpenOptions options;
        options.path = audio;
        m_file = OpenAudioFile(options);
        ASSERT_TRUE(m_file);
        m_wave = TWave::createFromAudioFile(nullptr, m_file);
        silenceRight();
        // Writable by everyone but for the fault.
        const QFileDevice::Permissions everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
                                                  | QFileDevice::WriteOther;
        ASSERT_TRUE(QFile::setPermissions(c.target, everyone));
        const QByteArray before = FileBytes(c.target);
        QString protectedPath;
        if (c.fault == EFault::ProtectedTarget)
            protectedPath = c.target;
        else if (c.fault == EFault::ProtectedFolder)
            protectedPath = m_folder.path();
        else if (c.fault == EFault::ProtectedPeakFile)
            protectedPath = c.target + QStringLiteral(".gpk");
        if (c.fault == EFault::ProtectedPeakFile) {
            ASSERT_TRUE(QFile(protectedPath).open(QIODevice::WriteOnly) && QFile::setPermissions(protectedPath, everyone));
        }
        const QFileDevice::Permissions permissions = QFile::permissions(protectedPath);
        if (!protectedPath.isEmpty()) {
            ASSERT_TRUE(QFile::setPermissions(protectedPath, QFileDevice::ReadOwner | QFileDevice::ReadOther
                                                                 | QFileDevice::ExeOwner | QFileDevice::ExeOther));
        }
        const QStringList filesAtSave = QDir(m_folder.path()).entryList(QDir::Files, QDir::Name);

        auto format = std::make_shared<TAudioFileFormatConfig>();
        TShownErrors shown;
        bool written = false;
        {
            TModalScript script;
            const TWaveUnprivilegedAccess unprivileged; // root writes anything
            const TWaveFileSizeLimit limit(c.fault == EFault::WriteCutShort ? 4096 : -1);
            bool adopt = true;
            written = m_wave->doc_writeToFile(nullptr, format, c.target, TSaveRequest(c.target == audio ? 1 : 2),
                                              &adopt, {}, true);
            EXPECT_EQ(script.texts, QStringList());
        }
        if (!protectedPath.isEmpty())
            QFile::setPermissions(protectedPath, permissions);
        EXPECT_FALSE(written);
        ASSERT_EQ(TShownErrors::texts().size(), 1u);
        EXPECT_TRUE(TShownErrors::texts()[0].contains(QString::fromLatin1(c.message))) << TShownErrors::texts()[0].toStdString();
        if (c.fault != EFault::WriteCutShort && c.fault != EFault::ProtectedFolder) {
            EXPECT_TRUE(TShownErrors::texts()[0].contains(TPath::nativeText(c.target)));
        }
        EXPECT_EQ(FileBytes(c.target), before);
        EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files, QDir::Name), filesAtSave) << "no file made or lost";
        EXPECT_TRUE(m_wave->doc_isModified());
        EXPECT_EQ(DocumentSamples(*m_wave)[1][9], 0.0); // the edit is still there to save elsewhere
        EXPECT_EQ(m_wave->currentModel()->rootFiles.front(), m_file);
        if (c.fault == EFault::ProtectedPeakFile)
            QFile::remove(protectedPath);
    }
}

TEST_F(WaveSaving, TheSaveMessageTellsTheTimeItTook)
{
    QElapsedTimer start;
    EXPECT_EQ(ElapsedTimeText(start), QStringLiteral("1 ms")) << "not started";
    start.start();
    EXPECT_EQ(ElapsedTimeText(start), QStringLiteral("1 ms"));
    QSignalSpy done(m_wave.get(), &TWave::signalOperationDone);
    silenceRight();
    ASSERT_TRUE(m_wave->doc_save(nullptr, {}, true));
    ASSERT_EQ(done.count(), 1);
    EXPECT_TRUE(done[0][0].toString().startsWith(QStringLiteral("File saved in ")));
    EXPECT_EQ(done[0][1].toInt(), 4000);
}

TEST_F(WaveSaving, ABackgroundSaveLocksTheDocumentUntilItEnds)
{
    Wave::Preferences().backgroundFileSaving = true;
    silenceRight();
    EXPECT_FALSE(m_wave->doc_syncSaveOnClose());
    bool adopt = true;
    auto format = std::make_shared<TAudioFileFormatConfig>();
    const QString target = path(QStringLiteral("a.wav"));
    ASSERT_TRUE(m_wave->doc_writeToFile(nullptr, format, target, TSaveRequest(1), &adopt, {}, false));
    EXPECT_FALSE(adopt);
    EXPECT_EQ(m_wave->stateWord(), 2u);
    EXPECT_TRUE(m_wave->doc_displayName(TWave::kNameDecorations).endsWith(QStringLiteral(" [LOCKED WHILE SAVING]")));
    // The document is locked until the save has ended: a second request and edits are refused.
    EXPECT_TRUE(m_wave->isLocked());
    EXPECT_FALSE(m_wave->doc_writeToFile(nullptr, format, target, TSaveRequest(1), &adopt, {}, false));

    ASSERT_TRUE(PumpUntil([this] {
        ExecutePendingMainThreadTaskMessages();
        return m_wave->stateWord() == 1;
    }));
    EXPECT_FALSE(m_wave->doc_displayName(TWave::kNameDecorations).contains(QStringLiteral("LOCKED")));
    EXPECT_FALSE(m_wave->doc_isModified());
    EXPECT_EQ(SoxDescription(target), QStringLiteral("16 2 3000"));
}

TEST_F(WaveSaving, ProposedFormatAndName)
{
    const std::shared_ptr<TAudioFileFormatConfig> own =
        std::dynamic_pointer_cast<TAudioFileFormatConfig>(m_wave->doc_defaultFileFormat(TSaveRequest(1), {}));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->fileType, kFileTypeWave);
    EXPECT_EQ(own->fileExt, QByteArray("wav"));
    EXPECT_EQ(own->sampleRate, 44100);
    EXPECT_EQ(m_wave->doc_defaultSaveName(), QStringLiteral("a.wav"));

    auto stored = std::make_shared<TAudioFileFormatConfig>();
    m_wave->setSaveFormat(stored);
    EXPECT_EQ(m_wave->doc_defaultFileFormat(TSaveRequest(2), {}), stored);
    EXPECT_NE(m_wave->doc_defaultFileFormat(TSaveRequest(1), {}), stored);
}

} // namespace
