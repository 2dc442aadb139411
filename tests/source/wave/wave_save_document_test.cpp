#include "source/wave/wave.h"
#include "source/wave/wave_companion_files.h"
#include "source/wave/wave_meta_document.h"
#include "source/wave/wave_saving.h"
#include "source/wave/wave_transaction_kinds.h"

#include "source/audio_engine/read_map/read_map.h"
#include "source/audio_files/audio_file.h"
#include "source/audio_files/formats/file_format_entry.h"
#include "source/audio_files/formats/file_format_registry.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/audio_files/output_formats/audio_file_format_config.h"
#include "source/markers/marker_file.h"
#include "source/metadata/metadata_hooks.h"
#include "source/audio_files/audio_file_hooks.h"
#include "source/wave/wave_input_streamer.h"
#include "source/wave/wave_options.h"

#include "foundation/numbers/time_text.h"
#include "foundation/paths/path.h"
#include "foundation/tasks/main_thread_message.h"

#include "tests/support/test_wav_files.h"
#include "tests/source/wave/wave_read_back.h"
#include "tests/support/pump_until.h"
#include "tests/support/shown_errors.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace WaveFiles;

// The number of cue points of the file's "cue " chunk; -1 without one.
int SaveDocCuePoints(const QByteArray& file)
{
    for (qsizetype at = 12; at + 8 <= file.size();) {
        const quint32 size = qFromLittleEndian<quint32>(file.constData() + at + 4);
        if (file.mid(at, 4) == "cue " && at + 12 <= file.size())
            return int(qFromLittleEndian<quint32>(file.constData() + at + 8));
        at += 8 + qsizetype(size) + (size & 1);
    }
    return -1;
}

// Two formats the tests register: PCM restricted to 16 bits (written in
// place) and an encoded one.
// The encoded format's options: "accept" once the test allows it.
bool gSaveDocOptionsAccepted = false;
int gSaveDocOptionsShown = 0;
int32_t SaveDocOptions(QWidget*, TFIO_FileProperties* properties, int32_t mode, QString*)
{
    if (mode != 0 || !properties)
        return 0;
    ++gSaveDocOptionsShown;
    if (!gSaveDocOptionsAccepted)
        return -1;
    properties->encoderSettings = QByteArrayLiteral("chosen");
    return 0;
}

int32_t SaveDocEntries(int32_t index, const FIO_THostInfo*, FIO_TFormatInfo* format)
{
    if (index > 1)
        return 0;
    format->typeId = 9100 + index;
    format->flags = uint32_t(kFioCanRead) | uint32_t(kFioCanWrite) | (index == 0 ? uint32_t(kFioReadInPlace) : 0u);
    format->bitDepthMask = index == 0 ? 0x2 : 0;
    format->key = index == 0 ? QByteArrayLiteral("savedocpcm") : QByteArrayLiteral("savedocenc");
    format->name = index == 0 ? QStringLiteral("Test PCM") : QStringLiteral("Test Encoded");
    format->readSuffixes = index == 0 ? QStringLiteral("tpcm") : QStringLiteral("tenc");
    if (index == 1)
        format->encodingSettings = &SaveDocOptions;
    return 1;
}

class WaveSaveDocument : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_preferences = Wave::Preferences();
        m_hooks = WaveSavingHooks();
        Wave::Preferences().writeRiffMarkers = true;
        Wave::Preferences().writeBwfMarkers = false;
        m_wave = open(WriteWav(path(QStringLiteral("a.wav")), 2, 1500));
    }
    void TearDown() override
    {
        m_wave = nullptr;
        Wave::Preferences() = m_preferences;
        WaveSavingHooks() = m_hooks;
    }

    QString path(const QString& name) const { return m_folder.filePath(name); }
    static TRetainPtr<TWave> open(const QString& file)
    {
        TAudioFileOpenOptions options;
        options.path = file;
        return TWave::createFromAudioFile(nullptr, OpenAudioFile(options));
    }
    void silenceChannel(int32_t channel)
    {
        TScopedWaveTransaction transaction(*m_wave, WaveKinds::kAudioProcessed);
        TChannelLists& lists = m_wave->writableChannelLists();
        TAudioSegmentList::Ptr silenced = TAudioSegmentList::copySegments(*lists[channel]);
        silenced->silenceRange(0, m_wave->length() - 1);
        lists[channel] = silenced;
    }
    void addMarker(int64_t position)
    {
        TScopedWaveTransaction transaction(*m_wave, WaveKinds::kAudioProcessed);
        m_wave->writableMarkers().insertMarker(new TMarker(QStringLiteral("m"), {}, position, kMarkerGeneric, 0, 0));
    }

    Wave::TPreferences m_preferences;
    TWaveSavingHooks m_hooks;
    QTemporaryDir m_folder;
    TRetainPtr<TWave> m_wave;
};

// Every resolution of WAV: the samples come back (8 bits to its own
// precision), the markers go into the file and beside it, and the document
// takes the new file as its saved version.
TEST_F(WaveSaveDocument, RoundTripsAtEveryResolution)
{
    const struct
    {
        int32_t bits;
        double tolerance;
    } cases[] = {{8, 1.0 / 128}, {16, 0.0}, {24, 0.0}, {32, 0.0}, {-32, 0.0}, {-64, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        m_wave = open(path(QStringLiteral("a.wav"))); // each from the 16-bit original
        addMarker(100);
        addMarker(1400);
        auto format = std::make_shared<TAudioFileFormatConfig>();
        format->bitDepthAsSource = false;
        format->bitDepth = c.bits;
        const QString target = path(QStringLiteral("b%1.wav").arg(c.bits));
        ASSERT_TRUE(m_wave->saveTo(nullptr, format, target, TSaveRequest(target), {}, {1, 1}, true));
        EXPECT_FALSE(m_wave->doc_isModified());
        EXPECT_EQ(m_wave->audioFormat().signedBitDepth(), c.bits);
        EXPECT_EQ(m_wave->versionManager().history().back().undoText, QStringLiteral("Audio File Rewritten"));

        EXPECT_EQ(SaveDocCuePoints(FileBytes(target)), 2);
        TWaveMetaDocument type;
        const TRetainPtr<TWave> back = type.openWithArguments(nullptr, target, nullptr);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->audioFormat().signedBitDepth(), c.bits);
        EXPECT_EQ(back->length(), 1500);
        ASSERT_EQ(back->rawMarkers()->count(), 2);
        EXPECT_EQ(back->rawMarkers()->at(1).position(), 1400);
        const std::vector<std::vector<double>> samples = DocumentSamples(*back);
        for (int64_t frame : {0, 1, 777, 1499}) {
            for (int32_t channel : {0, 1})
                EXPECT_NEAR(samples[size_t(channel)][size_t(frame)], double(SampleAt(frame, channel)) / 32768.0, c.tolerance)
                    << frame;
        }
    }
    EXPECT_EQ(QDir(m_folder.path()).entryList({QStringLiteral("*.kz*")}, QDir::Files), QStringList()) << "no temporary file left";
}

// The peak file at the target described the old samples: it goes with the
// old file that a version still reads, or with a replaced file.
TEST_F(WaveSaveDocument, TheOldPeakFileLeavesTheTarget)
{
    const QString own = path(QStringLiteral("a.wav"));
    const QString ownPeak = CompanionDisplayFile(0, own, kCompanionWhereToWrite);
    const QString other = WriteWav(path(QStringLiteral("other.wav")), 2, 100);
    const QString otherPeak = CompanionDisplayFile(0, other, kCompanionWhereToWrite);
    for (const QString& peak : {ownPeak, otherPeak}) {
        QFile file(peak);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old peaks");
    }
    silenceChannel(1);
    bool adopt = true;
    ASSERT_TRUE(m_wave->doc_writeToFile(nullptr, std::make_shared<TAudioFileFormatConfig>(), own, TSaveRequest(1),
                                        &adopt, {}, true));
    EXPECT_FALSE(QFile::exists(ownPeak));
    const QString asidePeak = CompanionDisplayFile(0, m_wave->versionManager().history().front().version->backingFiles.front()->pathText(),
                                                   kCompanionWhereToWrite);
    EXPECT_EQ(FileBytes(asidePeak), QByteArray("old peaks")) << "the old version keeps its peaks";

    const TRetainPtr<TWave> copy = open(own);
    ASSERT_TRUE(copy->saveTo(nullptr, std::make_shared<TAudioFileFormatConfig>(), other, TSaveRequest(other), {}, {1, 1},
                             true));
    EXPECT_FALSE(QFile::exists(otherPeak));
}

// With the metadata reader of the program, the markers come back from the
// file's own chunks when the marker file is gone.
TEST_F(WaveSaveDocument, MarkersComeBackFromTheFilesChunks)
{
    TAudioFileHooks& hooks = AudioFileHooks();
    const auto readWaveInfo = hooks.readWaveInfo;
    const auto finishWaveHeader = hooks.finishWaveHeader;
    const auto readTrackNumber = hooks.readTrackNumber;
    InstallMetaDataFileHooks();
    addMarker(100);
    addMarker(1400);
    const QString target = path(QStringLiteral("b.wav"));
    const bool saved = m_wave->saveTo(nullptr, std::make_shared<TAudioFileFormatConfig>(), target, TSaveRequest(target),
                                      {}, {1, 1}, true);
    TRetainPtr<TWave> back;
    if (saved) {
        EXPECT_TRUE(DeleteMarkerFile(target));
        TWaveMetaDocument type;
        back = type.openWithArguments(nullptr, target, nullptr);
    }
    hooks.readWaveInfo = readWaveInfo;
    hooks.finishWaveHeader = finishWaveHeader;
    hooks.readTrackNumber = readTrackNumber;
    ASSERT_TRUE(saved);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->rawMarkers()->count(), 2);
    EXPECT_EQ(back->rawMarkers()->at(0).position(), 100);
    EXPECT_EQ(back->rawMarkers()->at(1).position(), 1400);
}

TEST_F(WaveSaveDocument, MarkersStayOutOfTheFileWhenThePreferencesSaySo)
{
    Wave::Preferences().writeRiffMarkers = false;
    addMarker(100);
    const QString target = path(QStringLiteral("b.wav"));
    ASSERT_TRUE(m_wave->saveTo(nullptr, std::make_shared<TAudioFileFormatConfig>(), target, TSaveRequest(target), {},
                               {1, 1}, true));
    EXPECT_EQ(SaveDocCuePoints(FileBytes(target)), -1);
    TMarkerSequence beside;
    ASSERT_TRUE(ReadMarkerFile(target, beside));
    EXPECT_EQ(beside.count(), 1);
}

// A format that does not take the document's resolution writes nothing and
// says nothing of a saved file.
TEST_F(WaveSaveDocument, AResolutionTheFormatDoesNotTakeIsRefused)
{
    ASSERT_TRUE(LoadFileFormatEntries(&SaveDocEntries, nullptr));
    silenceChannel(1);
    auto format = std::make_shared<TAudioFileFormatConfig>();
    format->audioFormat = 9100;
    format->bitDepthAsSource = false;
    format->bitDepth = 24;
    const QString target = path(QStringLiteral("b.tpcm"));
    QSignalSpy done(m_wave.get(), &TWave::signalOperationDone);
    TShownErrors shown;
    TSaveRequest request(2);
    const bool saved = m_wave->performSave(nullptr, format, target, request, nullptr, false, true, nullptr);
    DeleteFileFormatEntries();
    EXPECT_FALSE(saved);
    ASSERT_EQ(TShownErrors::texts().size(), 1u);
    EXPECT_TRUE(TShownErrors::texts()[0].startsWith(QStringLiteral("The file format \"Test PCM\" does not support this resolution (")))
        << TShownErrors::texts()[0].toStdString();
    EXPECT_EQ(done.count(), 0);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(m_wave->doc_isModified());
    EXPECT_FALSE(m_wave->isLocked());
}

// A format that is encoded, not written in place: the encoder runs, the
// request becomes kind 8 and the document stays on its own file.
TEST_F(WaveSaveDocument, EncodedFormatsGoThroughTheEncoder)
{
    ASSERT_TRUE(LoadFileFormatEntries(&SaveDocEntries, nullptr));
    silenceChannel(1);
    auto format = std::make_shared<TAudioFileFormatConfig>();
    format->audioFormat = 9101;
    const QString target = path(QStringLiteral("b.tenc"));
    {
        TShownErrors shown;
        TSaveRequest request(2);
        EXPECT_FALSE(m_wave->performSave(nullptr, format, target, request, nullptr, false, true, nullptr));
        ASSERT_EQ(TShownErrors::texts().size(), 1u) << "no encoder installed";
    }
    QString encodedTitle;
    WaveSavingHooks().encode = [&](QWidget*, TWave& wave, const TAudioFileFormatConfig&, const QString& to,
                                   const QString& title, QStringList& written, IProgressObserver*, bool) {
        encodedTitle = title;
        EXPECT_TRUE(wave.isLocked());
        QFile out(to);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        written.append(to);
        return true;
    };
    bool adopt = true;
    const bool saved = m_wave->doc_writeToFile(nullptr, format, target, TSaveRequest(2), &adopt, {}, true);
    DeleteFileFormatEntries();
    ASSERT_TRUE(saved);
    EXPECT_FALSE(adopt);
    EXPECT_EQ(encodedTitle, QStringLiteral("Encoding file \"b.tenc\""));
    EXPECT_EQ(m_wave->lastEncodedPath(), target);
    ASSERT_TRUE(m_wave->lastEncodedFormat());
    EXPECT_EQ(m_wave->lastEncodedFormat()->audioFormat, 9101);
    EXPECT_EQ(m_wave->TDocument::filePath(0), TPath(path(QStringLiteral("a.wav"))).text());
    EXPECT_TRUE(m_wave->doc_isModified()) << "its own file still lacks the edit";
}

// A plain save asks the format's options first; cancelling writes nothing.
TEST_F(WaveSaveDocument, APlainSaveAsksTheFormatsOptionsFirst)
{
    ASSERT_TRUE(LoadFileFormatEntries(&SaveDocEntries, nullptr));
    silenceChannel(1);
    QByteArray encodedWith;
    WaveSavingHooks().encode = [&](QWidget*, TWave&, const TAudioFileFormatConfig& format, const QString& to,
                                   const QString&, QStringList& written, IProgressObserver*, bool) {
        encodedWith = format.encodingSettings;
        written.append(to);
        return true;
    };
    auto format = std::make_shared<TAudioFileFormatConfig>();
    format->audioFormat = 9101;
    const QString target = path(QStringLiteral("a.tenc"));
    gSaveDocOptionsShown = 0;
    gSaveDocOptionsAccepted = false;
    bool adopt = true;
    EXPECT_FALSE(m_wave->doc_writeToFile(nullptr, format, target, TSaveRequest(1), &adopt, {}, true));
    EXPECT_EQ(gSaveDocOptionsShown, 1);
    EXPECT_TRUE(encodedWith.isNull()) << "nothing written";
    gSaveDocOptionsAccepted = true;
    EXPECT_TRUE(m_wave->doc_writeToFile(nullptr, format, target, TSaveRequest(1), &adopt, {}, true));
    EXPECT_EQ(encodedWith, QByteArray("chosen"));
    // Save As chooses its options in its own dialog.
    EXPECT_TRUE(m_wave->doc_writeToFile(nullptr, format, target, TSaveRequest(2), &adopt, {}, true));
    EXPECT_EQ(gSaveDocOptionsShown, 2);
    DeleteFileFormatEntries();
}

// A pair of mono files saved in place: only the file whose channel changed
// is written again.
TEST_F(WaveSaveDocument, ADualMonoPairRewritesOnlyTheEditedFile)
{
    const QString left = WriteWav(path(QStringLiteral("take_L.wav")), 1, 800);
    const QString right = WriteWav(path(QStringLiteral("take_R.wav")), 1, 800);
    TAudioFileOpenOptions options;
    options.path = left;
    const std::shared_ptr<TAudioFile> leftFile = OpenAudioFile(options);
    options.path = right;
    const std::shared_ptr<TAudioFile> rightFile = OpenAudioFile(options);
    m_wave = TWave::createFromAudioFile(nullptr, leftFile);
    m_wave->replaceRootFiles({leftFile, rightFile});
    ASSERT_TRUE(m_wave->isDualMono());
    const ino_t leftInode = FileInode(left);
    const ino_t rightInode = FileInode(right);

    silenceChannel(1);
    bool adopt = true;
    ASSERT_TRUE(m_wave->doc_writeToFile(nullptr, m_wave->doc_defaultFileFormat(TSaveRequest(1), left), left,
                                        TSaveRequest(1), &adopt, {}, true));
    EXPECT_EQ(FileInode(left), leftInode) << "the unedited file stays";
    EXPECT_NE(FileInode(right), rightInode);
    const TRetainPtr<TWave> back = open(right);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->audioFormat().channelLayout.channelCount, 1);
    EXPECT_EQ(DocumentSamples(*back)[0][5], 0.0);
    EXPECT_TRUE(m_wave->isDualMono());
    EXPECT_EQ(m_wave->currentModel()->rootFiles[0], leftFile);
    EXPECT_EQ(TPath(m_wave->currentModel()->rootFiles[1]->pathText()).toSystemPath(), right);
    EXPECT_EQ(DocumentSamples(*m_wave)[0][5], double(SampleAt(5, 0)) / 32768.0);
}

// In the background: queued, registered as a background task of kind 7
// while it runs, ended by the after-saving message on the main thread.
TEST_F(WaveSaveDocument, ABackgroundSaveEndsInTheAfterSavingMessage)
{
    Wave::Preferences().backgroundFileSaving = true;
    silenceChannel(1);
    QSignalSpy tasks(m_wave.get(), &TWave::signalBackgroundTasks);
    QSignalSpy done(m_wave.get(), &TWave::signalOperationDone);
    QSignalSpy locked(m_wave.get(), &TDocument::signalLockedDocument);
    const QString target = path(QStringLiteral("a.wav"));
    bool adopt = true;
    ASSERT_TRUE(m_wave->doc_writeToFile(nullptr, std::make_shared<TAudioFileFormatConfig>(), target, TSaveRequest(1),
                                        &adopt, {}, false));
    EXPECT_FALSE(adopt);
    EXPECT_TRUE(m_wave->doc_isSavingInBackground());
    ASSERT_TRUE(PumpUntil([this] {
        ExecutePendingMainThreadTaskMessages();
        return !m_wave->isLocked();
    }));
    EXPECT_EQ(m_wave->stateWord(), 1u);
    ASSERT_EQ(tasks.count(), 2);
    EXPECT_TRUE(tasks[0][0].toBool());
    EXPECT_FALSE(tasks[1][0].toBool());
    EXPECT_FALSE(m_wave->hasBackgroundTasks());
    ASSERT_TRUE(PumpUntil([&done] { return done.count() == 1; }));
    EXPECT_TRUE(done[0][0].toString().startsWith(QStringLiteral("File saved in ")));
    ASSERT_GE(locked.count(), 2);
    EXPECT_FALSE(locked.last()[0].toBool());
    EXPECT_FALSE(m_wave->doc_isModified());
    EXPECT_EQ(m_wave->versionManager().history().back().undoText, QStringLiteral("Audio File Rewritten"));
    EXPECT_EQ(DocumentSamples(*open(target))[1][9], 0.0);
}

// Failures in the background reach the error hook, never a question; the
// document comes back unlocked with its edit, and nothing is lost.
TEST_F(WaveSaveDocument, BackgroundSavesThatCannotWriteLeaveEverythingAsItWas)
{
    Wave::Preferences().backgroundFileSaving = true;
    const QString own = path(QStringLiteral("a.wav"));
    const QByteArray before = FileBytes(own);
    const struct
    {
        const char* name;
        bool closeFirst;
        QString target;
        int32_t mode;
    } cases[] = {
        {"closed before its turn", true, own, 1},
        {"a folder that does not exist", false, path(QStringLiteral("missing/b.wav")), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_wave = open(own);
        silenceChannel(1);
        const QStringList filesBefore = QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        TShownErrors shown;
        bool adopt = true;
        ASSERT_TRUE(m_wave->doc_writeToFile(nullptr, std::make_shared<TAudioFileFormatConfig>(), c.target,
                                            TSaveRequest(c.mode), &adopt, {}, false));
        if (c.closeFirst)
            m_wave->doc_setClosing(true);
        ASSERT_TRUE(PumpUntil([this] {
            ExecutePendingMainThreadTaskMessages();
            return !m_wave->isLocked();
        }));
        m_wave->doc_setClosing(false);
        EXPECT_EQ(m_wave->stateWord(), 1u);
        EXPECT_TRUE(m_wave->doc_isModified());
        EXPECT_EQ(m_wave->TDocument::filePath(0), TPath(own).text());
        EXPECT_EQ(FileBytes(own), before);
        EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), filesBefore);
        EXPECT_EQ(TShownErrors::texts().size(), c.closeFirst ? 0u : 1u);
    }
}

// The background-task list reads the thread's progress through the
// controller, and 1 once the thread is gone.
TEST_F(WaveSaveDocument, TheControllerFollowsTheSavingThread)
{
    auto* thread = new TAudioFileSavingThread(*m_wave, m_wave->sessionId(), std::make_shared<TAudioFileFormatConfig>(),
                                              path(QStringLiteral("b.wav")), TSaveRequest(2));
    EXPECT_TRUE(m_wave->isLocked()) << "locked from the request on";
    TAudioFileSavingController controller(thread);
    EXPECT_EQ(controller.name(), QStringLiteral("Saving file"));
    EXPECT_EQ(controller.progress(), 0.0);
    EXPECT_EQ(thread->progress(0.25), 0);
    EXPECT_EQ(controller.progress(), 0.25);
    delete thread;
    EXPECT_EQ(controller.progress(), 1.0);
    EXPECT_FALSE(m_wave->isLocked());
}

TEST(WaveSaveMessage, TellsTheTimeTheSaveTook)
{
    const struct
    {
        int64_t milliseconds;
        const char* text;
    } cases[] = {{0, "1 ms"}, {1, "1 ms"}, {2, "2 ms"}, {57, "57 ms"}, {99, "99 ms"}};
    for (const auto& c : cases)
        EXPECT_EQ(ElapsedTimeText(c.milliseconds), QString::fromLatin1(c.text)) << c.milliseconds;
    // From 100 ms on, the common duration text.
    EXPECT_EQ(ElapsedTimeText(int64_t(100)), MillisecondsToText(100));
    EXPECT_EQ(ElapsedTimeText(int64_t(1500)), MillisecondsToText(1500));
}

TEST_F(WaveSaveDocument, SaveIfModifiedWritesOnlyWhenThereAreChanges)
{
    const QString audio = path(QStringLiteral("a.wav"));
    const ino_t inode = FileInode(audio);
    EXPECT_TRUE(m_wave->saveIfModified(nullptr));
    EXPECT_EQ(FileInode(audio), inode);
    silenceChannel(0);
    EXPECT_TRUE(m_wave->saveIfModified(nullptr));
    EXPECT_NE(FileInode(audio), inode);
    EXPECT_FALSE(m_wave->doc_isModified());
}

} // namespace
