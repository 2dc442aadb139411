#include "source/wave/wave.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/wave/wave_options.h"
#include "source/wave/wave_version_manager.h"
#include "source/wave/wave_transaction_kinds.h"

#include "tests/support/test_wav_files.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace WaveFiles;

class WaveVersions : public ::testing::Test
{
protected:
    TRetainPtr<TWave> open(int32_t channels, int64_t frames)
    {
        TAudioFileOpenOptions options;
        options.path = WriteWav(m_folder.filePath(QStringLiteral("v%1.wav").arg(channels)), channels, frames);
        std::shared_ptr<TAudioFile> file = OpenAudioFile(options);
        EXPECT_TRUE(file);
        return TWave::createFromAudioFile(nullptr, file);
    }
    static TMarkerId addMarker(TWave& wave, int64_t position)
    {
        return wave.writableMarkers().insertMarker(new TMarker({}, {}, position, kMarkerGeneric, 0, 0))->id();
    }

    QTemporaryDir m_folder;
};

TEST_F(WaveVersions, RangeCopyTakesItsChannelsAndMarkers)
{
    const TRetainPtr<TWave> source = open(2, 1000);
    const TMarkerId onFirst = addMarker(*source, 100);
    addMarker(*source, 150);
    addMarker(*source, 199);
    addMarker(*source, 200); // after the range
    const struct
    {
        const char* name;
        TAudioRange range;
        bool monoToStereo;
        int32_t channels;
        int64_t length;
        std::vector<int64_t> markers;
    } cases[] = {
        {"a range of both", TAudioRange({100, 199}, 0b11), false, 2, 100, {50, 99}},
        {"one channel", TAudioRange({100, 199}, 0b10), false, 1, 100, {50, 99}},
        {"one channel as stereo", TAudioRange({100, 199}, 0b10), true, 2, 100, {50, 99}},
        {"an empty range: everything", TAudioRange(), false, 2, 1000, {100, 150, 199, 200}},
        {"mask 0: every channel", TAudioRange({0, 9}, uint64_t(0)), false, 2, 10, {}},
        {"one frame: no markers", TAudioRange({150, 150}, 0b11), false, 2, 1, {}},
    };
    for (const auto& c : cases) {
        const TRetainPtr<TWave> copy = TWave::createCopyOfRange(nullptr, {}, *source, c.range, c.monoToStereo);
        const TRetainPtr<TWaveModel> version = copy->currentModel();
        EXPECT_EQ(version->audioFormat.channelLayout.channelCount, c.channels) << c.name;
        EXPECT_EQ(copy->length(), c.length) << c.name;
        std::vector<int64_t> positions;
        for (const TRetainPtr<TMarker>& marker : version->markers->markers()) {
            positions.push_back(marker->position());
            EXPECT_NE(marker->id(), onFirst) << c.name << ": copies get new ids";
        }
        EXPECT_EQ(positions, c.markers) << c.name;
    }
    // The stereo copy of one channel holds that channel twice.
    const TRetainPtr<TWave> doubled =
        TWave::createCopyOfRange(nullptr, {}, *source, TAudioRange({100, 199}, 0b10), true);
    EXPECT_TRUE(*doubled->currentModel()->channelLists[0] == *doubled->currentModel()->channelLists[1]);
    EXPECT_EQ(source->rawMarkers()->count(), 4) << "the source keeps its markers";
}

TEST_F(WaveVersions, EmptyAndTemporaryDocuments)
{
    const TSamplePattern stereo(kFormatInt16, 2, 48000);
    EXPECT_EQ(TWave::createEmpty(nullptr, stereo, true)->currentModel()->rootFiles.size(), 2);
    EXPECT_EQ(TWave::createEmpty(nullptr, stereo, false)->currentModel()->rootFiles.size(), 1);
    const TSamplePattern six(kFormatInt16, 6, 48000);
    EXPECT_EQ(TWave::createEmpty(nullptr, six, true)->currentModel()->rootFiles.size(), 1) << "dual mono is stereo only";
    EXPECT_EQ(TWave::createEmpty(nullptr, stereo)->length(), 0);
    EXPECT_EQ(TWave::createEmpty(nullptr, TSamplePattern(kFormatInt16, 1, 44100))->displayLength(), 2646000);

    const TRetainPtr<TWave> wide =
        TWave::createTemporary(nullptr, m_folder.filePath(QStringLiteral("t")), 100, 70, 44100, -32);
    EXPECT_EQ(wide->channelMask(), ~uint64_t(0));
    EXPECT_EQ(wide->audioFormat().signedBitDepth(), -32);
}

TEST_F(WaveVersions, TransactionsMakeTheHistory)
{
    const TRetainPtr<TWave> wave = open(2, 1000);
    TWaveVersionManager& versions = wave->versionManager();
    ASSERT_EQ(versions.history().size(), 1);
    int announced = 0;
    const TSubjectConnection observer = wave->addVersionObserver(
        [&announced](const TWaveModel&, const TWaveEditState&, const TWaveModel&) { ++announced; });
    const TRetainPtr<TWaveModel> original = wave->currentModel();

    {
        TScopedWaveTransaction edit(*wave, WaveKinds::kAudioProcessed);
        {
            TScopedWaveTransaction inner(*wave, WaveKinds::kAudioProcessed);
            wave->writableChannelSegments(0)->silenceRange(0, 999);
        }
        EXPECT_EQ(versions.history().size(), 1) << "only the outermost transaction commits";
    }
    ASSERT_EQ(versions.history().size(), 2);
    EXPECT_EQ(versions.history().back().undoText, QStringLiteral("Audio Processed"));
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(versions.publishedModel().get(), wave->currentModel().get()) << "the streamers see the edit";
    {
        TScopedWaveTransaction nothing(*wave, WaveKinds::kAudioProcessed);
    }
    EXPECT_EQ(versions.history().size(), 2) << "an edit without a change leaves no entry";

    const TRetainPtr<TWaveModel> edited = wave->currentModel();
    EXPECT_TRUE(versions.undo());
    EXPECT_TRUE(ChannelListsEqual(wave->currentModel()->channelLists, original->channelLists));
    EXPECT_FALSE(versions.deleteVersion(versions.history().front().id)) << "not the current entry";
    EXPECT_TRUE(versions.redo());
    EXPECT_TRUE(ChannelListsEqual(wave->currentModel()->channelLists, edited->channelLists));
    EXPECT_FALSE(versions.redo());

    versions.undo();
    {
        TScopedWaveTransaction other(*wave, WaveKinds::kAudioProcessed);
        wave->writableChannelSegments(1)->silenceRange(0, 9);
    }
    EXPECT_EQ(versions.history().size(), 2) << "a new edit drops the redo entries";
    versions.clearHistory();
    EXPECT_EQ(versions.history().size(), 1);
    EXPECT_EQ(wave->historyToken(), &versions);
}

TEST_F(WaveVersions, ReplacingRootFilesStartsAgain)
{
    const TRetainPtr<TWave> wave = open(2, 1000);
    wave->waveEditState().selectionFirst = 10;
    wave->waveEditState().selectionLast = 20;
    wave->setCursorPosition(500);
    TAudioFileOpenOptions options;
    options.path = WriteWav(m_folder.filePath(QStringLiteral("l.wav")), 1, 300);
    const std::shared_ptr<TAudioFile> left = OpenAudioFile(options);
    options.path = WriteWav(m_folder.filePath(QStringLiteral("r.wav")), 1, 200);
    const std::shared_ptr<TAudioFile> right = OpenAudioFile(options);
    ASSERT_TRUE(left && right);

    wave->replaceRootFiles({left, right});
    EXPECT_EQ(wave->audioFormat().channelLayout.channelCount, 2);
    EXPECT_EQ(wave->length(), 300) << "the shorter channel is padded";
    EXPECT_EQ(wave->currentModel()->channelLists[1]->length(), 300);
    EXPECT_FALSE(wave->hasSelection());
    EXPECT_EQ(wave->cursorPosition(), 0);
    EXPECT_EQ(wave->versionManager().history().size(), 1);
}

TEST_F(WaveVersions, MuteAndSoloDecideWhatPlays)
{
    const TRetainPtr<TWave> wave = open(4, 100);
    const struct
    {
        const char* name;
        uint8_t cursorMode;
        uint8_t playFocused;
        uint64_t muted;
        uint64_t focused;
        uint64_t playable;
    } cases[] = {
        {"muted channels are left out", 0, 0, 0b0101, 0b1, 0b1010},
        {"muting everything mutes nothing", 0, 0, 0b1111, 0b1, 0b1111},
        {"focused playback", 0, 1, 0b0101, 0b0110, 0b0110},
        {"focused outside the file: all", 0, 1, 0, 0b110000, 0b1111},
        {"cursor mode 1 ignores the focus", 1, 1, 0b1000, 0b1, 0b0111},
    };
    for (const auto& c : cases) {
        Wave::WritableOptions().waveEditCursorMode = c.cursorMode;
        Wave::WritableOptions().playFocusedChannels = c.playFocused;
        wave->setMuteMask(c.muted);
        wave->waveEditState().focusedChannels = c.focused;
        EXPECT_EQ(wave->playableChannels(), c.playable) << c.name;
        EXPECT_EQ(wave->mutedChannels(), 0b1111 & ~c.playable) << c.name;
    }

    QSignalSpy changed(wave.get(), &TWave::signalMuteSoloChange);
    Wave::WritableOptions().waveEditCursorMode = 0;
    Wave::WritableOptions().playFocusedChannels = 1;
    wave->setMuteMask(0);
    wave->waveEditState().focusedChannels = 0b1;
    wave->applyMuteSolo();
    EXPECT_EQ(wave->muteMask(), 0u) << "focused playback keeps the stored mask";
    Wave::WritableOptions().playFocusedChannels = 0;
    wave->setMuteMask(0b1111);
    wave->applyMuteSolo();
    EXPECT_EQ(wave->muteMask(), 0u) << "a mute of everything is not applied";
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(WaveVersions, SelectsUpToTheNearestTransient)
{
    const TRetainPtr<TWave> wave = open(1, 5000);
    TWave::setTransientDetector([](const TWave&, int64_t, uint64_t, int32_t, TWave::TTransients& found) {
        found.first = {900, 1500};
        found.second = {1700};
    });
    const struct
    {
        int32_t key;
        TAudioRange::TRange selection;
        TWave::TTransientSelection expected;
    } cases[] = {
        {Qt::Key_Right, {0, -1}, {1501, 1000, 1500}},
        {Qt::Key_Left, {0, -1}, {900, 900, 1000}},
        {Qt::Key_Right, {1000, 1500}, {1701, 1000, 1700}},
        {Qt::Key_Left, {800, 1200}, {0, 0, -1}}, // nothing before 800
        {Qt::Key_Left, {900, 1200}, {900, 900, 1200}}, // one right at the start counts
        {Qt::Key_Up, {0, -1}, {0, 0, -1}},
    };
    for (const auto& c : cases) {
        const TWave::TTransientSelection got = wave->selectToTransient(c.key, 1000, c.selection, 0);
        EXPECT_EQ(got.position, c.expected.position) << c.key << " " << c.selection.first;
        EXPECT_EQ(got.first, c.expected.first) << c.key << " " << c.selection.first;
        EXPECT_EQ(got.last, c.expected.last) << c.key << " " << c.selection.first;
    }
    TWave::setTransientDetector({});
}

} // namespace
