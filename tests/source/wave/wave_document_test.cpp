#include "source/wave/wave.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/wave/wave_input_streamer.h"
#include "source/wave/wave_options.h"
#include "source/audio_objects/playback_commands.h"

#include "foundation/tasks/task_scope.h"
#include "tests/support/test_wav_files.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace WaveFiles;

class WaveDocument : public ::testing::Test
{
protected:
    TRetainPtr<TWave> open(int32_t channels, int64_t frames)
    {
        TAudioFileOpenOptions options;
        options.path = WriteWav(m_folder.filePath(QStringLiteral("d%1.wav").arg(channels)), channels, frames);
        m_file = OpenAudioFile(options);
        EXPECT_TRUE(m_file);
        return TWave::createFromAudioFile(nullptr, m_file);
    }

    QTemporaryDir m_folder;
    std::shared_ptr<TAudioFile> m_file;
};

TEST_F(WaveDocument, OpensOverItsRootFile)
{
    const TRetainPtr<TWave> wave = open(2, 3000);
    EXPECT_EQ(wave->length(), 3000);
    EXPECT_EQ(wave->channelMask(), 0b11u);
    EXPECT_EQ(wave->audioFormat().sampleRate, 44100);
    EXPECT_EQ(wave->rootAudioFile(0), m_file);
    EXPECT_FALSE(wave->rootAudioFile(1));
    EXPECT_EQ(wave->rootAudioFileAt(7), m_file.get()); // out of range: root file 0
    EXPECT_TRUE(wave->usesAudioFile(m_file.get()));
    EXPECT_EQ(wave->selectionLength(), 0);
    EXPECT_EQ(wave->waveEditState().focusedChannels, 0b11u);
    EXPECT_TRUE(TAudioObject::isLiveAudioObject(wave.get()));
    EXPECT_EQ(wave->documentType(), EDocumentType::Wave);
    EXPECT_EQ(wave->titleText(), QStringLiteral("d2.wav"));

    int32_t inFile = -1;
    EXPECT_EQ(RootAudioFilePtrForChannel(*wave->currentModel(), 1, inFile), m_file);
    EXPECT_EQ(inFile, 1);
}

TEST_F(WaveDocument, DualMonoChannelsMapToTheirFiles)
{
    TAudioFileOpenOptions options;
    options.path = WriteWav(m_folder.filePath(QStringLiteral("l.wav")), 1, 100);
    const std::shared_ptr<TAudioFile> left = OpenAudioFile(options);
    options.path = WriteWav(m_folder.filePath(QStringLiteral("r.wav")), 1, 100);
    const std::shared_ptr<TAudioFile> right = OpenAudioFile(options);
    ASSERT_TRUE(left && right);
    TWaveModel version;
    version.rootFiles = {left, right};
    int32_t inFile = -1;
    EXPECT_EQ(RootAudioFilePtrForChannel(version, 1, inFile), right);
    EXPECT_EQ(inFile, 0);
    EXPECT_EQ(RootAudioFilePtrForChannel(version, 5, inFile), left); // beyond every file
    EXPECT_EQ(inFile, 0);
    const TChannelLists lists = TWaveModel::SegmentListsFromRootFiles(version.rootFiles, 2);
    EXPECT_EQ(lists.size(), 6); // at least six lists
    EXPECT_EQ(lists[0]->length(), 100);
    EXPECT_EQ(lists[1]->length(), 100);
    EXPECT_EQ(lists[2]->length(), 0);
}

TEST_F(WaveDocument, EditsReachItsStreamerAtTheNextBlock)
{
    const TRetainPtr<TWave> wave = open(2, 20000);
    const std::shared_ptr<AAudioInputStreamer<double>> streamer = wave->createInputStreamer(TStreamerArguments());
    std::vector<double> left(128), right(128);
    double* channels[] = {left.data(), right.data()};
    int64_t position = 0;
    ASSERT_EQ(streamer->read(channels, 0, 128, position, TStreamerReadOptions()), 128);
    EXPECT_EQ(right[5], double(SampleAt(5, 1)) / 32768.0);

    const TRetainPtr<TWaveModel> before = wave->currentModel();
    const int64_t stamp = wave->changeStamp();
    TChannelLists& lists = wave->writableChannelLists();
    TAudioSegmentList::Ptr silenced = TAudioSegmentList::copySegments(*lists[1]);
    silenced->silenceRange(0, 19999);
    lists[1] = silenced;
    EXPECT_NE(wave->changeStamp(), stamp);
    EXPECT_NE(wave->currentModel().get(), before.get()); // the shared version was copied

    // Not yet published: the stream still reads the old version.
    ASSERT_EQ(streamer->read(channels, 0, 128, position, TStreamerReadOptions()), 128);
    EXPECT_EQ(right[5], double(SampleAt(133, 1)) / 32768.0);
    wave->publishCurrent();
    ASSERT_EQ(streamer->read(channels, 0, 128, position, TStreamerReadOptions()), 128);
    EXPECT_EQ(position, 256);
    EXPECT_EQ(right[5], 0.0);
    EXPECT_EQ(left[5], double(SampleAt(261, 0)) / 32768.0);
}

TEST_F(WaveDocument, MarkersAndCursor)
{
    const TRetainPtr<TWave> wave = open(2, 1000);
    const TRetainPtr<TMarkerSequence> before = wave->rawMarkers();
    const TRetainPtr<TMarker> marker = wave->writableMarkers().insertMarker(new TMarker({}, {}, 10, kMarkerGeneric, 0, 0));
    EXPECT_TRUE(before->isEmpty()); // the shared list was not written
    EXPECT_EQ(wave->quickMarkers().findById(marker->id()).marker, marker);
    EXPECT_EQ(wave->markers()->lastMarkerPosition(), 10);

    QSignalSpy moved(wave.get(), &TAudioObject::signalNewCursorPosition);
    const int64_t display = wave->displayLength();
    EXPECT_EQ(display, 1000 + 60 * 44100); // a minute of margin after a short file
    const struct
    {
        int64_t position;
        int64_t cursor;
    } cases[] = {{500, 500}, {-5, 0}, {int64_t(1) << 40, display - 1}, {display - 1, display - 1}};
    int changes = 0;
    for (const auto& c : cases) {
        const int64_t before = wave->cursorPosition();
        wave->setCursorPosition(c.position);
        EXPECT_EQ(wave->cursorPosition(), c.cursor) << c.position;
        changes += before != c.cursor ? 1 : 0;
    }
    EXPECT_EQ(moved.count(), changes);
}

TEST_F(WaveDocument, CursorNotificationsAndSelectionEdges)
{
    const TRetainPtr<TWave> wave = open(2, 1000);
    std::vector<std::pair<int32_t, int64_t>> heard;
    const TSubjectConnection notifier =
        wave->addClientNotifier([&heard](int32_t code, int64_t value, int64_t) { heard.push_back({code, value}); });

    EXPECT_TRUE(wave->setCursor(0b11, 300, false, BUserAction(true)));
    EXPECT_EQ(heard.back(), (std::pair<int32_t, int64_t>{TWave::kNotifyCursorSet, 300}));
    EXPECT_FALSE(wave->setCursor(0b11, 300, false, BUserAction(true))); // nothing changed
    heard.clear();
    EXPECT_TRUE(wave->setCursor(0b11, 310, true, BUserAction(false)));
    EXPECT_EQ(heard.front().first, TWave::kNotifyRefresh);

    wave->waveEditState().selectionFirst = 100;
    wave->waveEditState().selectionLast = 199;
    wave->moveCursorToSelectionEnd();
    EXPECT_EQ(wave->cursorPosition(), 200);
    EXPECT_EQ(heard.back().first, TWave::kNotifyCursorMoved);
    wave->moveCursorToSelectionStart();
    EXPECT_EQ(wave->cursorPosition(), 100);
    wave->moveCursorToEnd();
    EXPECT_EQ(wave->cursorPosition(), 1000); // just after the last frame

    heard.clear();
    wave->onPlaybackPosition(42);
    wave->onPlaybackPosition(-1);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], (std::pair<int32_t, int64_t>{TWave::kNotifyPlayPosition, 42}));
    EXPECT_EQ(heard[1], (std::pair<int32_t, int64_t>{TWave::kNotifyNoPlayPosition, -1}));
    wave->notifyViewEvent(1);
    wave->notifyViewValue(77);
    EXPECT_EQ(heard[2].first, 1002);
    EXPECT_EQ(heard[3], (std::pair<int32_t, int64_t>{TWave::kNotifyViewValue, 77}));
}

TEST_F(WaveDocument, EditChannelsCycle)
{
    const TRetainPtr<TWave> stereo = open(2, 100);
    const struct
    {
        uint64_t from;
        bool backwards;
        bool skipAll;
        uint64_t to;
    } stereoCases[] = {
        {1, false, false, 2}, {2, false, false, 3}, {3, false, false, 1}, {2, false, true, 1},
        {1, true, false, 3},  {2, true, false, 1},  {3, true, false, 2},
    };
    for (const auto& c : stereoCases) {
        stereo->waveEditState().focusedChannels = c.from;
        stereo->toggleEditChannel(c.backwards, c.skipAll);
        EXPECT_EQ(stereo->editChannelMask(), c.to) << c.from << c.backwards << c.skipAll;
    }
    // A mask with no channel of the file means all of them.
    EXPECT_TRUE(stereo->setCursor(0b100, 5, false, BUserAction(false)));
    EXPECT_EQ(stereo->editChannelMask(), 0b11u);

    const TRetainPtr<TWave> six = open(6, 100);
    const struct
    {
        uint64_t from;
        bool backwards;
        uint64_t to;
    } sixCases[] = {
        {0b10100, false, 0b00100}, // the third and fifth: the last one goes
        {0b00100, false, 0b01000},
        {0b100000, false, 0b1},    // wraps around
        {0b1, true, 0b100000},
    };
    for (const auto& c : sixCases) {
        six->waveEditState().focusedChannels = c.from;
        six->toggleEditChannel(c.backwards, false);
        EXPECT_EQ(six->editChannelMask(), c.to) << c.from;
    }

    // Cursor mode 1: every channel, and toggling does nothing.
    Wave::WritableOptions().waveEditCursorMode = 1;
    six->waveEditState().focusedChannels = 0b1;
    EXPECT_EQ(six->editChannelMask(), 0x3Fu);
    six->toggleEditChannel(false, false);
    EXPECT_EQ(six->waveEditState().focusedChannels, 0b1u);
    Wave::WritableOptions().waveEditCursorMode = 0;
}

TEST_F(WaveDocument, SelectionRules)
{
    const TRetainPtr<TWave> wave = open(2, 1000);
    QSignalSpy changed(wave.get(), &TAudioObject::signalUpdatedSelectedRange);

    EXPECT_TRUE(wave->setSelectedRange({10, 5}, 0b11, BUserAction(true)).isEmpty());
    EXPECT_EQ(changed.count(), 0); // nothing was selected

    const struct
    {
        const char* name;
        TAudioRange::TRange range;
        uint64_t channels;
        TAudioRange result;
        bool signal;
    } cases[] = {
        {"cut at the end", {900, 5000}, 0b01, TAudioRange({900, 999}, 0b01), true},
        {"the same again", {900, 999}, 0b01, TAudioRange({900, 999}, 0b01), false},
        {"no channel of the file: all", {900, 999}, 0b100, TAudioRange({900, 999}, 0b11), true},
        {"before the start", {-50, 20}, 0b11, TAudioRange({0, 20}, 0b11), true},
        {"empty clears", {10, 5}, 0b11, TAudioRange(), true},
    };
    for (const auto& c : cases) {
        const int before = int(changed.count());
        EXPECT_EQ(wave->setSelectedRange(c.range, c.channels, BUserAction(true)), c.result) << c.name;
        EXPECT_EQ(int(changed.count()) - before, c.signal ? 1 : 0) << c.name;
    }

    wave->setSelectedRange({100, 199}, 0b11, BUserAction(true));
    EXPECT_EQ(wave->restartPosition(), 100); // a selection guesses the restart
    wave->selectTo(300);
    EXPECT_EQ(wave->selectionRange(), (TAudioRange::TRange{100, 300}));
    wave->selectTo(50); // before the selection: from the start
    EXPECT_EQ(wave->selectionRange(), (TAudioRange::TRange{0, 50}));
    wave->selectFrom(20);
    EXPECT_EQ(wave->selectionRange(), (TAudioRange::TRange{20, 50}));
    wave->selectFrom(700); // after its end: to the file end
    EXPECT_EQ(wave->selectionRange(), (TAudioRange::TRange{700, 999}));

    {
        const TTaskScope bypass(BypassWaveSelectionKey());
        wave->setSelectedRange({1, 2}, 0b11, BUserAction(true));
    }
    EXPECT_EQ(wave->selectionRange(), (TAudioRange::TRange{700, 999}));
}

} // namespace
