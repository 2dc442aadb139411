#include "source/wave/wave_rendering.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/markers/marker_sequence.h"
#include "source/wave/wave.h"
#include "source/wave/wave_options.h"
#include "source/wave/wave_transaction_kinds.h"
#include "tests/support/test_wav_files.h"
#include "tests/source/wave/wave_read_back.h"
#include "tests/support/modal_script.h"
#include "tests/support/shown_errors.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/files/memory_file.h"
#include "foundation/system/exception.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <sndfile.h>

#include <optional>
#include <vector>

namespace {

constexpr int64_t kRenderTestFrames = 3000;

// What libsndfile reads of a file: channels, frames and the 16-bit samples
// interleaved; no channels when it cannot read it.
struct TRenderedFile
{
    int32_t channels = 0;
    int64_t frames = 0;
    std::vector<short> samples;
};

TRenderedFile ReadRenderedFile(const QString& path)
{
    TRenderedFile result;
    SF_INFO info = {};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return result;
    result.channels = info.channels;
    result.frames = info.frames;
    result.samples.resize(size_t(info.frames * info.channels));
    sf_readf_short(file, result.samples.data(), info.frames);
    sf_close(file);
    return result;
}

// The frames [first, last] of the test file's channels, as they must come back.
void ExpectRenderedFrames(const TRenderedFile& file, int64_t first, int64_t last, const std::vector<int32_t>& channels,
                          const QString& what)
{
    ASSERT_EQ(file.channels, int32_t(channels.size())) << qPrintable(what);
    ASSERT_EQ(file.frames, last - first + 1) << qPrintable(what);
    for (int64_t f = 0; f < file.frames; ++f) {
        for (size_t c = 0; c < channels.size(); ++c) {
            const short expected = WaveFiles::SampleAt(first + f, channels[c]);
            if (file.samples[size_t(f) * channels.size() + c] != expected) {
                ADD_FAILURE() << qPrintable(what) << ": frame " << f << " channel " << c;
                return;
            }
        }
    }
}

class WaveRendering : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("out")));
        m_out = m_folder.filePath(QStringLiteral("out"));
        TAudioFileOpenOptions options;
        options.path = WaveFiles::WriteWav(m_folder.filePath(QStringLiteral("a.wav")), 2, kRenderTestFrames);
        m_file = OpenAudioFile(options);
        ASSERT_TRUE(m_file);
        m_wave = TWave::createFromAudioFile(nullptr, m_file);
    }
    void TearDown() override { WaveRenderingHooks() = {}; }

    TWaveRenderTarget target(const QString& name) const
    {
        TWaveRenderTarget result;
        result.folder = m_out;
        result.name = name;
        return result;
    }

    int32_t render(const TWaveRenderingConfig& config, const TWaveRenderTarget& target,
                   EWaveRenderMode mode = EWaveRenderMode::Silent, std::shared_ptr<TWaveRenderJob>* job = nullptr)
    {
        TWaveRenderRequest request;
        request.mode = mode;
        request.job = job;
        return RenderAudioFile(request, *m_wave, config, target, false, 0, 0, nullptr, false);
    }

    QStringList outputFiles() const { return QDir(m_out).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir m_folder;
    QString m_out;
    std::shared_ptr<TAudioFile> m_file;
    TRetainPtr<TWave> m_wave;
};

} // namespace

TEST_F(WaveRendering, RangesRoundTripThroughTheFiles)
{
    struct TCase
    {
        const char* name;
        EWaveRenderRange range;
        std::pair<int64_t, int64_t> selection; // empty: none
        uint64_t selectedChannels;
        std::pair<int64_t, int64_t> region;
        std::pair<int64_t, int64_t> expected;
        std::vector<int32_t> channels;
    };
    const int64_t last = kRenderTestFrames - 1;
    const TCase cases[] = {
        {"whole file", EWaveRenderRange::WholeFile, {0, -1}, 0, {0, -1}, {0, last}, {0, 1}},
        {"whole file despite a selection", EWaveRenderRange::WholeFile, {100, 200}, 3, {0, -1}, {0, last}, {0, 1}},
        {"selection, both channels", EWaveRenderRange::Selection, {100, 1099}, 3, {0, -1}, {100, 1099}, {0, 1}},
        {"selection of the right channel", EWaveRenderRange::Selection, {5, 4100}, 2, {0, -1}, {5, last}, {1}},
        {"marked region", EWaveRenderRange::MarkedRegion, {0, -1}, 0, {250, 749}, {250, 749}, {0, 1}},
        {"marked region past the end", EWaveRenderRange::MarkedRegion, {0, -1}, 0, {2900, 9999}, {2900, last}, {0, 1}},
    };
    for (const TCase& test : cases) {
        if (test.selection.second >= test.selection.first)
            m_wave->setSelectedRange(test.selection, test.selectedChannels, BUserAction(true));
        else
            m_wave->clearSelection();
        TWaveRenderingConfig config;
        config.range = test.range;
        TWaveRenderTarget where = target(QStringLiteral("render"));
        where.region = test.region;
        ASSERT_EQ(render(config, where), 0) << test.name;
        ExpectRenderedFrames(ReadRenderedFile(m_out + QStringLiteral("/render.wav")), test.expected.first,
                             test.expected.second, test.channels, QString::fromLatin1(test.name));
        EXPECT_FALSE(m_wave->isLocked()) << test.name;
    }
    EXPECT_EQ(outputFiles(), QStringList{QStringLiteral("render.wav")});
}

TEST_F(WaveRendering, EveryRegionGoesIntoItsOwnFile)
{
    TMarkerSequence& markers = m_wave->writableMarkers();
    markers.insertMarker(new TMarker(QStringLiteral("Intro"), {}, 100, kMarkerRegionStart, 0, 0));
    // The end marker stands just after the region's last frame.
    markers.insertMarker(new TMarker({}, {}, 600, kMarkerRegionEnd, 0, 0));
    markers.insertMarker(new TMarker({}, {}, 1000, kMarkerRegionStart, 0, 0));
    markers.insertMarker(new TMarker({}, {}, 2000, kMarkerRegionEnd, 0, 0));
    markers.insertMarker(new TMarker(QStringLiteral("Loop"), {}, 50, kMarkerLoopStart, 0, 0));
    markers.insertMarker(new TMarker({}, {}, 2500, kMarkerLoopEnd, 0, 0));
    TWaveRenderingConfig config;
    config.range = EWaveRenderRange::EveryRegion;
    config.regionKind = kMarkerRegionStart;
    ASSERT_EQ(render(config, target(QStringLiteral("song.wav"))), 0);
    ExpectRenderedFrames(ReadRenderedFile(m_out + QStringLiteral("/Intro.wav")), 100, 599, {0, 1},
                         QStringLiteral("named region"));
    ExpectRenderedFrames(ReadRenderedFile(m_out + QStringLiteral("/song_02.wav")), 1000, 1999, {0, 1},
                         QStringLiteral("unnamed region"));
    EXPECT_EQ(outputFiles().size(), 2);
}

TEST_F(WaveRendering, RefusalsTellWhyUnlessSilentAndWriteNothing)
{
    struct TCase
    {
        const char* name;
        EWaveRenderRange range;
        QString folder; // empty: the output folder
        QString fileName;
        std::pair<int64_t, int64_t> region;
        int32_t result;
        QString message; // a message box, or through the error hook with "hook:"
    };
    const QString sameFile = QStringLiteral(
        "The audio file to render cannot have the same file name and location as the original audio file.");
    const TCase cases[] = {
        // The box shows the quotes typographically.
        {"selection without one", EWaveRenderRange::Selection, {}, QStringLiteral("x"), {0, -1}, 1,
         QStringLiteral("\u2018a.wav\u2019 has no audio selection.")},
        {"the document's own file", EWaveRenderRange::WholeFile, m_folder.path(), QStringLiteral("a.wav"), {0, -1}, 1,
         sameFile},
        {"the own file through \"..\"", EWaveRenderRange::WholeFile, m_out + QStringLiteral("/.."),
         QStringLiteral("a"), {0, -1}, 1, sameFile},
        {"a name leaving the folder", EWaveRenderRange::WholeFile, {}, QStringLiteral("../b.wav"), {0, -1}, 1,
         QStringLiteral("The output file name is not valid.")},
        {"a name with a separator", EWaveRenderRange::WholeFile, {}, QStringLiteral("sub/b.wav"), {0, -1}, 1,
         QStringLiteral("The output file name is not valid.")},
        {"\"..\" as the name", EWaveRenderRange::WholeFile, {}, QStringLiteral(".."), {0, -1}, 1,
         QStringLiteral("The output file name is not valid.")},
        {"no marked region", EWaveRenderRange::MarkedRegion, {}, QStringLiteral("x"), {0, -1}, 1,
         QStringLiteral("hook:No range delimited with markers could be found.")},
        {"a folder that does not exist", EWaveRenderRange::WholeFile, m_out + QStringLiteral("/missing"),
         QStringLiteral("x"), {0, -1}, 2,
         QStringLiteral("hook:An error has occurred. The file could not be written successfully.")},
    };
    for (const EWaveRenderMode mode : {EWaveRenderMode::Interactive, EWaveRenderMode::Silent}) {
        for (const TCase& test : cases) {
            const QString what = QString::fromLatin1(test.name) + (mode == EWaveRenderMode::Silent ? " (silent)" : "");
            m_wave->clearSelection();
            TShownErrors errors;
            TModalScript script({TModalScript::button(QMessageBox::Ok)});
            TWaveRenderingConfig config;
            config.range = test.range;
            TWaveRenderTarget where = target(test.fileName);
            if (!test.folder.isEmpty())
                where.folder = test.folder;
            where.region = test.region;
            EXPECT_EQ(render(config, where, mode), test.result) << qPrintable(what);
            const bool byHook = test.message.startsWith(QStringLiteral("hook:"));
            const QString text = byHook ? test.message.mid(5) : test.message;
            if (mode == EWaveRenderMode::Silent) {
                EXPECT_EQ(script.shown(), 0) << qPrintable(what);
                // A failed write is an error of the run, not a message of the request.
                if (test.result != 2) {
                    EXPECT_TRUE(TShownErrors::texts().empty()) << qPrintable(what);
                }
            } else if (byHook) {
                ASSERT_EQ(TShownErrors::texts().size(), 1u) << qPrintable(what);
                EXPECT_TRUE(TShownErrors::texts()[0].startsWith(text)) << qPrintable(what);
            } else {
                ASSERT_EQ(script.shown(), 1) << qPrintable(what);
                EXPECT_TRUE(script.texts[0].startsWith(text)) << qPrintable(what);
            }
            EXPECT_TRUE(outputFiles().isEmpty()) << qPrintable(what);
            EXPECT_FALSE(QFileInfo::exists(m_out + QStringLiteral("/missing"))) << qPrintable(what);
            EXPECT_FALSE(m_wave->isLocked()) << qPrintable(what);
        }
    }
    // The document's own file is untouched.
    EXPECT_EQ(QFileInfo(m_folder.filePath(QStringLiteral("a.wav"))).size(), 44 + kRenderTestFrames * 4);
}

TEST_F(WaveRendering, AFormatItCannotWriteLeavesNothing)
{
    TShownErrors errors;
    TWaveRenderingConfig config;
    config.format.fileType = kMatchSourceFileType + 7;
    config.format.audioFormat = kMatchSourceFileType + 7;
    EXPECT_EQ(render(config, target(QStringLiteral("x.wav"))), 2);
    ASSERT_EQ(TShownErrors::texts().size(), 1u);
    EXPECT_TRUE(TShownErrors::texts()[0].contains(QStringLiteral("cannot be written")));
    EXPECT_TRUE(outputFiles().isEmpty());

    // An existing file keeps its bytes.
    QFile existing(m_out + QStringLiteral("/x.wav"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep");
    existing.close();
    EXPECT_EQ(render(config, target(QStringLiteral("x.wav"))), 2);
    EXPECT_EQ(WaveFiles::FileBytes(m_out + QStringLiteral("/x.wav")), QByteArray("keep"));
    EXPECT_EQ(outputFiles(), QStringList{QStringLiteral("x.wav")});
}

TEST_F(WaveRendering, OverwritingAsksFirst)
{
    QFile existing(m_out + QStringLiteral("/x.wav"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep");
    existing.close();
    QStringList asked;
    bool answer = false;
    WaveRenderingHooks().confirmOverwrite = [&](const QStringList& paths) {
        asked = paths;
        return answer;
    };
    EXPECT_EQ(render({}, target(QStringLiteral("x"))), 2);
    EXPECT_EQ(asked, QStringList{m_out + QStringLiteral("/x.wav")});
    EXPECT_EQ(WaveFiles::FileBytes(m_out + QStringLiteral("/x.wav")), QByteArray("keep"));

    answer = true;
    EXPECT_EQ(render({}, target(QStringLiteral("x"))), 0);
    ExpectRenderedFrames(ReadRenderedFile(m_out + QStringLiteral("/x.wav")), 0, kRenderTestFrames - 1, {0, 1},
                         QStringLiteral("overwritten"));
}

TEST_F(WaveRendering, PreparingFillsTheJobAndStartsNothing)
{
    struct TCase
    {
        const char* name;
        EWaveRenderOutcome outcome;
        EWaveRenderRange range;
        bool crossfade;
        std::pair<int64_t, int64_t> selection;
        bool fadeIn;
        bool fadeOut;
    };
    const int64_t last = kRenderTestFrames - 1;
    const TCase cases[] = {
        {"in place from frame 0 fades out only", EWaveRenderOutcome::InPlaceAudioFile, EWaveRenderRange::Selection,
         true, {0, 999}, false, true},
        {"in place up to the end fades in only", EWaveRenderOutcome::InPlaceAudioFile, EWaveRenderRange::Selection,
         true, {1000, last}, true, false},
        {"in place inside fades both", EWaveRenderOutcome::InPlaceAudioFile, EWaveRenderRange::Selection, true,
         {1000, 1999}, true, true},
        {"in place, the whole file", EWaveRenderOutcome::InPlaceAudioFile, EWaveRenderRange::WholeFile, true,
         {0, -1}, false, false},
        {"a named file fades both", EWaveRenderOutcome::NamedFile, EWaveRenderRange::WholeFile, true, {0, -1}, true,
         true},
        {"without crossfade none", EWaveRenderOutcome::InPlaceAudioFile, EWaveRenderRange::Selection, false,
         {1000, 1999}, false, false},
    };
    for (const TCase& test : cases) {
        if (test.selection.second >= test.selection.first)
            m_wave->setSelectedRange(test.selection, 3, BUserAction(true));
        else
            m_wave->clearSelection();
        TWaveRenderingConfig config;
        config.outcome = test.outcome;
        config.range = test.range;
        config.crossfade = test.crossfade;
        bool rendered = false;
        WaveRenderingHooks().render = [&](const std::shared_ptr<TWaveRenderJob>&, std::shared_ptr<QObject>*) {
            rendered = true;
            return true;
        };
        std::shared_ptr<TWaveRenderJob> job;
        ASSERT_EQ(render(config, target(QStringLiteral("x")), EWaveRenderMode::PrepareOnly, &job), 0) << test.name;
        ASSERT_TRUE(job) << test.name;
        EXPECT_FALSE(rendered) << test.name;
        EXPECT_EQ(job->fadeIn, test.fadeIn) << test.name;
        EXPECT_EQ(job->fadeOut, test.fadeOut) << test.name;
        EXPECT_EQ(job->inPlace, test.outcome == EWaveRenderOutcome::InPlaceAudioFile) << test.name;
        EXPECT_EQ(job->toFile, test.outcome == EWaveRenderOutcome::NamedFile) << test.name;
        EXPECT_EQ(job->titleText, QStringLiteral("a.wav")) << test.name;
        EXPECT_FALSE(m_wave->isLocked()) << test.name;
    }
    EXPECT_TRUE(outputFiles().isEmpty());
}

TEST_F(WaveRendering, AStartedJobKeepsTheDocumentLockedAndALockedOneIsRefused)
{
    std::shared_ptr<TWaveRenderJob> running;
    WaveRenderingHooks().render = [&](const std::shared_ptr<TWaveRenderJob>& job, std::shared_ptr<QObject>*) {
        running = job;
        return true;
    };
    ASSERT_EQ(render({}, target(QStringLiteral("x"))), 0);
    ASSERT_TRUE(running);
    EXPECT_TRUE(m_wave->isLocked());
    EXPECT_EQ(running->range, std::make_pair(int64_t(0), kRenderTestFrames - 1));
    EXPECT_EQ(running->outputPaths, QStringList{m_out + QStringLiteral("/x.wav")});

    EXPECT_EQ(render({}, target(QStringLiteral("y"))), 2);
    running.reset();
    EXPECT_FALSE(m_wave->isLocked());

    WaveRenderingHooks().render = [](const std::shared_ptr<TWaveRenderJob>&, std::shared_ptr<QObject>*) {
        return false;
    };
    EXPECT_EQ(render({}, target(QStringLiteral("x"))), 2);
    EXPECT_FALSE(m_wave->isLocked());
}

TEST_F(WaveRendering, ExportWritesTheWholeFileAndCountsFrames)
{
    int64_t frames = 0;
    const QString path = m_out + QStringLiteral("/export.wav");
    m_wave->exportToFile(TAudioFileFormatConfig(), path, 0, &frames);
    EXPECT_EQ(frames, kRenderTestFrames);
    ExpectRenderedFrames(ReadRenderedFile(path), 0, kRenderTestFrames - 1, {0, 1}, QStringLiteral("export"));

    EXPECT_THROW(m_wave->exportToFile(TAudioFileFormatConfig(), m_out + QStringLiteral("/missing/e.wav"), 0, nullptr),
                 TException);
    EXPECT_EQ(outputFiles(), QStringList{QStringLiteral("export.wav")});
}

TEST_F(WaveRendering, CommandsRenderSilentlyInPlaceOrIntoATemporaryFile)
{
    struct TCase
    {
        const char* name;
        int32_t kind;
        bool selection;
        bool processAll;
        bool rendered;
        EWaveRenderOutcome outcome;
        bool crossfade;
    };
    const TCase cases[] = {
        {"in place, selection", 3, true, false, true, EWaveRenderOutcome::InPlaceAudioFile, true},
        {"in place, everything", 3, false, true, true, EWaveRenderOutcome::InPlaceAudioFile, false},
        {"in place, nothing to process", 3, false, false, false, EWaveRenderOutcome::InPlaceAudioFile, false},
        {"temporary file, selection", 2, true, false, true, EWaveRenderOutcome::TemporaryFile, false},
        {"temporary file, nothing", 2, false, false, false, EWaveRenderOutcome::TemporaryFile, false},
        {"unknown kind", 5, true, true, false, EWaveRenderOutcome::TemporaryFile, false},
    };
    const Wave::TPreferences preferences = Wave::Preferences();
    for (const TCase& test : cases) {
        Wave::Preferences().processAllIfNoSelection = test.processAll;
        if (test.selection)
            m_wave->setSelectedRange({1000, 1999}, 3, BUserAction(true));
        else
            m_wave->clearSelection();
        std::shared_ptr<TWaveRenderJob> started;
        WaveRenderingHooks().render = [&](const std::shared_ptr<TWaveRenderJob>& job, std::shared_ptr<QObject>*) {
            started = job;
            return true;
        };
        TModalScript script;
        RenderAudioFileCommand(*m_wave, test.kind);
        EXPECT_EQ(script.shown(), 0) << test.name;
        ASSERT_EQ(bool(started), test.rendered) << test.name;
        if (!started)
            continue;
        EXPECT_EQ(started->inPlace, test.outcome == EWaveRenderOutcome::InPlaceAudioFile) << test.name;
        EXPECT_EQ(started->toFile, test.outcome == EWaveRenderOutcome::TemporaryFile) << test.name;
        EXPECT_EQ(started->fadeIn && started->fadeOut, test.crossfade) << test.name;
        EXPECT_EQ(started->range, test.selection ? std::make_pair(int64_t(1000), int64_t(1999))
                                                 : std::make_pair(int64_t(0), kRenderTestFrames - 1))
            << test.name;
        if (test.outcome == EWaveRenderOutcome::TemporaryFile) {
            EXPECT_EQ(started->outputPaths.size(), 1) << test.name;
        }
    }
    Wave::Preferences() = preferences;
}

TEST_F(WaveRendering, RenderingToAPathWritesTheWholeFile)
{
    const QString path = m_out + QStringLiteral("/to.wav");
    EXPECT_TRUE(RenderAudioFileTo(*m_wave, path, TAudioFileFormatConfig()));
    ExpectRenderedFrames(ReadRenderedFile(path), 0, kRenderTestFrames - 1, {0, 1}, QStringLiteral("render to"));

    TModalScript script({TModalScript::button(QMessageBox::Ok)});
    EXPECT_FALSE(RenderAudioFileTo(*m_wave, m_folder.filePath(QStringLiteral("a.wav")), TAudioFileFormatConfig()));
    EXPECT_EQ(script.shown(), 1);
}

TEST(WaveRenderingConfigArchive, RoundTripsAndReadsTheOlderKeys)
{
    TWaveRenderingConfig config;
    config.range = EWaveRenderRange::EveryRegion;
    config.regionKind = kMarkerLoopStart;
    config.outcome = EWaveRenderOutcome::TemporaryFile;
    config.crossfade = config.copyMarkers = config.keepClosed = config.regionPostRoll = true;
    config.format.bitDepth = 24;
    config.format.bitDepthAsSource = false;
    for (const int mode : {0, 1}) {
        TArchiveSerializer writer(mode, "WaveRendering");
        config.writeTo(writer, "cfg");
        const QByteArray data = writer.data();
        TArchiveDeserializer reader(mode, data, false, true);
        TWaveRenderingConfig read;
        ASSERT_TRUE(read.readFrom(reader, "cfg")) << mode;
        EXPECT_EQ(read.range, config.range) << mode;
        EXPECT_EQ(read.regionKind, config.regionKind) << mode;
        EXPECT_EQ(read.outcome, config.outcome) << mode;
        EXPECT_TRUE(read.crossfade && read.copyMarkers && read.keepClosed && read.regionPostRoll) << mode;
        EXPECT_FALSE(read.ignoreEcho || read.mutes || read.rex || read.bypassPass) << mode;
        EXPECT_EQ(read.format.bitDepth, 24) << mode;
        EXPECT_FALSE(read.readFrom(reader, "none")) << mode;
    }

    TArchiveSerializer writer(0, "WaveRendering");
    {
        TArchiveWriteSection section(writer, "cfg");
        writer.writeInt(1, "Range2");
        writer.writeInt8(2, "Result");
    }
    const QByteArray data = writer.data();
    TArchiveDeserializer reader(0, data, false, true);
    TWaveRenderingConfig read;
    ASSERT_TRUE(read.readFrom(reader, "cfg"));
    EXPECT_EQ(read.range, EWaveRenderRange::Selection);
    EXPECT_EQ(read.outcome, EWaveRenderOutcome::InPlaceAudioFile);
}

TEST(WaveRenderingConfigArchive, DamagedValuesAreRefusedAndNothingIsTaken)
{
    const struct
    {
        const char* key;
        int32_t value;
    } cases[] = {
        {"Range3", 2}, {"Range3", -1}, {"Range3", 101}, {"Outcome", 0}, {"Outcome", 5},
        {"Region", -1}, {"Region", 17}, {"Region", kMarkerRegionEnd}, // an end type starts no region
    };
    for (const auto& test : cases) {
        TArchiveSerializer writer(0, "WaveRendering");
        {
            TArchiveWriteSection section(writer, "cfg");
            writer.writeBool(true, "XFade");
            if (QByteArray(test.key) == "Outcome")
                writer.writeInt8(int8_t(test.value), test.key);
            else
                writer.writeInt(test.value, test.key);
        }
        const QByteArray data = writer.data();
        TArchiveDeserializer reader(0, data, false, true);
        TWaveRenderingConfig read;
        EXPECT_FALSE(read.readFrom(reader, "cfg")) << test.key << " " << test.value;
        EXPECT_FALSE(read.crossfade) << test.key << " " << test.value;
        EXPECT_EQ(read.range, EWaveRenderRange::WholeFile) << test.key;
    }
}

// What the job carries beside range and output: the master section's
// channel selection when its selector applies, the time-format defaults
// with the document's rate, and a snapshot of the file information that
// later edits leave alone.
TEST_F(WaveRendering, TheJobCarriesChannelSelectionTimeFormatAndFileInformation)
{
    struct TCase
    {
        const char* name;
        bool selectorApplies;
        std::optional<uint64_t> expected;
    };
    const TCase cases[] = {
        {"no selector", false, std::nullopt},
        {"a selector that applies", true, uint64_t(0b10)},
    };
    for (const TCase& test : cases) {
        WaveRenderingHooks() = {};
        if (test.selectorApplies) {
            WaveRenderingHooks().channelSelection = [](const TWave&, uint64_t& selection) {
                selection = 0b10;
                return true;
            };
        }
        std::shared_ptr<TWaveRenderJob> job;
        ASSERT_EQ(render(TWaveRenderingConfig(), target(QStringLiteral("job")), EWaveRenderMode::PrepareOnly, &job),
                  0)
            << test.name;
        ASSERT_TRUE(job) << test.name;
        EXPECT_EQ(job->channelSelection, test.expected) << test.name;
        EXPECT_EQ(job->channelMask, 0b11u) << "the channel mask still starts as the document's: " << test.name;
    }

    std::shared_ptr<TWaveRenderJob> job;
    ASSERT_EQ(render(TWaveRenderingConfig(), target(QStringLiteral("job")), EWaveRenderMode::PrepareOnly, &job), 0);
    EXPECT_EQ(job->timeFormatFlags, 961u);
    EXPECT_EQ(job->timeFormat.sampleRate(), 44100.0);
    EXPECT_EQ(job->timeFormat.frameRate(), 25.0);
    EXPECT_EQ(job->timeFormat.frameLength(), -1000);
    EXPECT_EQ(job->timeFormat.musical(), TMusicalTiming());
    {
        // The document's own rate replaces the default one.
        const TRetainPtr<TWave> fast = TWave::createFromMemory(
            nullptr, std::make_unique<TMemoryFile>(4 * 480), TSamplePattern(kFormatInt16, 2, 48000), BUntitledCopy(false));
        TWaveRenderRequest request;
        request.mode = EWaveRenderMode::PrepareOnly;
        std::shared_ptr<TWaveRenderJob> fastJob;
        request.job = &fastJob;
        ASSERT_EQ(RenderAudioFile(request, *fast, TWaveRenderingConfig(), target(QStringLiteral("fast")), false, 0, 0,
                                  nullptr, false),
                  0);
        EXPECT_EQ(fastJob->timeFormat.sampleRate(), 48000.0);
    }

    ASSERT_TRUE(job->hasFileInfo);
    ASSERT_TRUE(job->fileInfo);
    const TWaveMetadata before = *job->fileInfo;
    {
        TScopedWaveTransaction transaction(*m_wave, WaveKinds::kMetadataChanged);
        transaction.writableModel().metadata.chunks.chunks.append(QByteArrayLiteral("note\4\0\0\0abcd"));
        transaction.writableModel().metadata.rootFileCount = 7;
    }
    EXPECT_EQ(job->fileInfo->chunks.chunks, before.chunks.chunks) << "a snapshot, not the live model";
    EXPECT_EQ(job->fileInfo->rootFileCount, before.rootFileCount);
}

// A render into a temporary file opens the result unless the preset keeps
// it closed; preparing only opens nothing.
TEST_F(WaveRendering, ATemporaryFileRenderOpensTheResult)
{
    struct TCase
    {
        const char* name;
        bool keepClosed;
        EWaveRenderMode mode;
        bool opened;
    };
    const TCase cases[] = {
        {"opened afterwards", false, EWaveRenderMode::Silent, true},
        {"kept closed", true, EWaveRenderMode::Silent, false},
        {"prepared only", false, EWaveRenderMode::PrepareOnly, false},
    };
    for (const TCase& test : cases) {
        QStringList opened;
        WaveRenderingHooks().openRenderedFile = [&opened](const QString& path) { opened.append(path); };
        m_wave->setSelectedRange({200, 1199}, 3, BUserAction(true));
        TWaveRenderingConfig config;
        config.range = EWaveRenderRange::Selection;
        config.outcome = EWaveRenderOutcome::TemporaryFile;
        config.keepClosed = test.keepClosed;
        std::shared_ptr<TWaveRenderJob> job;
        ASSERT_EQ(render(config, TWaveRenderTarget(), test.mode, &job), 0) << test.name;
        ASSERT_TRUE(job) << test.name;
        EXPECT_TRUE(job->temporaryFile) << test.name;
        ASSERT_EQ(job->outputPaths.size(), 1) << test.name;
        if (test.opened) {
            EXPECT_EQ(opened, job->outputPaths) << test.name;
            ExpectRenderedFrames(ReadRenderedFile(job->outputPaths.front()), 200, 1199, {0, 1},
                                 QString::fromLatin1(test.name));
        } else {
            EXPECT_TRUE(opened.isEmpty()) << test.name;
        }
        QFile::remove(job->outputPaths.front());
    }
}
