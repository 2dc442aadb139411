#include "source/wave/wave.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/wave/wave_options.h"
#include "tests/support/test_wav_files.h"

#include "foundation/files/memory_file.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace WaveFiles;

class WaveChannels : public ::testing::Test
{
protected:
    TRetainPtr<TWave> open(int32_t channels, int64_t frames)
    {
        TAudioFileOpenOptions options;
        options.path = WriteWav(m_folder.filePath(QStringLiteral("c%1_%2.wav").arg(channels).arg(m_count++)),
                                channels, frames);
        const std::shared_ptr<TAudioFile> file = OpenAudioFile(options);
        EXPECT_TRUE(file);
        return TWave::createFromAudioFile(nullptr, file);
    }

    static int64_t channelLength(const TWave& wave, int32_t channel)
    {
        const TChannelLists& lists = wave.currentModel()->channelLists;
        return channel < lists.size() && lists[channel] ? lists[channel]->length() : 0;
    }

    QTemporaryDir m_folder;
    int32_t m_count = 0;
};

TEST_F(WaveChannels, MovingFillsEveryChannelBetweenTheMaskEdgesAndEmptiesTheSource)
{
    const TRetainPtr<TWave> destination = TWave::createEmpty(nullptr, TSamplePattern(kFormatInt16, 4, 44100));
    const TRetainPtr<TWave> source = open(3, 100);
    TWave::moveChannelsFrom(*destination, *source, 0, 0b1010);
    const TRetainPtr<TWaveModel> version = destination->currentModel();
    EXPECT_EQ(*version->channelLists[1], *source->versionManager().history().front().version->segmentLists[0]);
    EXPECT_EQ(*version->channelLists[3], *source->versionManager().history().front().version->segmentLists[2]);
    EXPECT_EQ(channelLength(*destination, 0), 100); // padded to the longest
    EXPECT_EQ(source->length(), 0);
}

TEST_F(WaveChannels, InsertingTakesOnlyChannelsBothDocumentsHave)
{
    const TRetainPtr<TWave> destination = open(2, 1000);
    const TRetainPtr<TWave> source = open(1, 100);
    TWave::insertChannelsFrom(*destination, *source, 500, 0b11);
    EXPECT_EQ(channelLength(*destination, 0), 1100);
    EXPECT_EQ(channelLength(*destination, 1), 1100); // the second channel is padded, not filled
    EXPECT_TRUE(destination->usesAudioFile(source->rootAudioFileAt(0)));
}

TEST_F(WaveChannels, ReplacingCutsTheSourceToTheMaximalLength)
{
    const TRetainPtr<TWave> destination = open(2, 1000);
    const TRetainPtr<TWave> source = open(2, 300);
    TWave::replaceChannelsFrom(*destination, *source, TAudioRange(TAudioRange::TRange{100, 199}, 0b10), 50);
    EXPECT_EQ(channelLength(*destination, 0), 1000);
    EXPECT_EQ(channelLength(*destination, 1), 950); // 100 frames out, 50 in
}

TEST_F(WaveChannels, AudioPropertiesMapChannels)
{
    struct Case {
        const char* name;
        int32_t from;
        int32_t to;
        QList<int32_t> sourceOf; // the old channel each new channel copies
    };
    const Case cases[] = {
        {"stereo to mono", 2, 1, {0}},
        {"mono to stereo", 1, 2, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TRetainPtr<TWave> wave = open(c.from, 200);
        const TRetainPtr<TWaveModel> before = wave->currentModel();
        wave->setAudioProperties(TSamplePattern(kFormatInt16, c.to, 44100));
        const TRetainPtr<TWaveModel> after = wave->currentModel();
        EXPECT_EQ(after->audioFormat.channelLayout.channelCount, c.to);
        for (int32_t i = 0; i < c.sourceOf.size(); ++i)
            EXPECT_EQ(*after->channelLists[i], *before->channelLists[c.sourceOf[i]]);
        EXPECT_EQ(wave->versionManager().history().size(), 2);
        EXPECT_EQ(wave->versionManager().history().back().undoText, QStringLiteral("Audio Properties Changed"));
    }
}

TEST_F(WaveChannels, UnchangedAudioPropertiesLeaveNoUndoEntry)
{
    const TRetainPtr<TWave> wave = open(2, 200);
    wave->setAudioProperties(wave->audioFormat());
    EXPECT_EQ(wave->versionManager().history().size(), 1);
    TSamplePattern faster = wave->audioFormat();
    faster.sampleRate = 48000;
    wave->setAudioProperties(faster);
    EXPECT_EQ(wave->audioFormat().sampleRate, 48000);
    EXPECT_EQ(wave->length(), 200); // not resampled
    EXPECT_EQ(wave->versionManager().history().size(), 2);
}

TEST_F(WaveChannels, BwfTimeReferenceChangesOnlyWhenDifferent)
{
    const TRetainPtr<TWave> wave = open(2, 100);
    EXPECT_EQ(wave->bwfTimeReference(), -1);
    {
        TScopedWaveMutationTracker use(*wave, false);
        wave->writableModel().metadata.chunks.chunks.append(MakeMetadataChunk("bext", QByteArray(602, '\0')));
    }
    EXPECT_EQ(wave->bwfTimeReference(), 0);
    EXPECT_TRUE(wave->setBwfTimeReference(0x1'0000'0005));
    EXPECT_EQ(wave->bwfTimeReference(), 0x1'0000'0005);
    EXPECT_FALSE(wave->setBwfTimeReference(0x1'0000'0005));
    EXPECT_EQ(wave->versionManager().history().size(), 2);

    {
        TScopedWaveMutationTracker use(*wave, false);
        wave->writableModel().metadata.kind = kFileTypeAiff;
    }
    EXPECT_EQ(wave->bwfTimeReference(), -1);
    EXPECT_FALSE(wave->setBwfTimeReference(7));

    // A damaged chunk too short for the field reads as none.
    {
        TScopedWaveMutationTracker use(*wave, false);
        wave->writableModel().metadata.kind = kFileTypeWave;
        wave->writableModel().metadata.chunks.chunks = {MakeMetadataChunk("bext", QByteArray(40, '\0'))};
    }
    EXPECT_EQ(wave->bwfTimeReference(), -1);
    EXPECT_FALSE(wave->setBwfTimeReference(7));
}

TEST_F(WaveChannels, VersionSnapshotIsKeptPerRequester)
{
    const TRetainPtr<TWave> wave = open(2, 100);
    const TRetainPtr<TWaveModel> first = wave->versionSnapshot(1);
    EXPECT_NE(first.get(), wave->currentModel().get()); // a private copy
    EXPECT_EQ(first->channelLists[0].get(), wave->currentModel()->channelLists[0].get()); // lists shared
    EXPECT_EQ(wave->versionSnapshot(1).get(), first.get());
    EXPECT_NE(wave->versionSnapshot(2).get(), first.get());
    const TRetainPtr<TWaveModel> second = wave->versionSnapshot(2);
    wave->dropVersionSnapshot(1); // another key: kept
    EXPECT_EQ(wave->versionSnapshot(2).get(), second.get());
    wave->dropVersionSnapshot(0);
    EXPECT_NE(wave->versionSnapshot(2).get(), second.get());
}

class TStepControl final : public IWaveCursorControl
{
public:
    int64_t framesForSteps(int64_t steps) const override { return steps * 10; }
    void centreOn(int64_t position) override { centred = position; }
    void keepVisible(int64_t position, int32_t margin, bool towardsRight) override
    {
        shown = position;
        shownMargin = margin;
        right = towardsRight;
    }
    int64_t centred = -1;
    int64_t shown = -1;
    int32_t shownMargin = 0;
    bool right = false;
};

TEST_F(WaveChannels, StepsStopJustAfterTheLastFrameAndAtZero)
{
    const TRetainPtr<TWave> wave = open(2, 100);
    TStepControl control;
    wave->setCursorPosition(95);
    wave->moveCursorRight(control, 3, false);
    EXPECT_EQ(wave->cursorPosition(), 100);
    EXPECT_EQ(control.shown, 100);
    EXPECT_EQ(control.shownMargin, 20);
    EXPECT_TRUE(control.right);
    wave->moveCursorLeft(control, 50, true);
    EXPECT_EQ(wave->cursorPosition(), 0);
    EXPECT_EQ(control.centred, 0);

    TWave::setCursorControlLookup([&control](TWave&) { return &control; });
    wave->moveCursorBySteps(2);
    EXPECT_EQ(wave->cursorPosition(), 20);
    TWave::setCursorControlLookup({});
}

TEST_F(WaveChannels, UntitledCopyHoldsTheAudioWithoutTheFile)
{
    const TRetainPtr<TWave> over = open(2, 300);
    const std::shared_ptr<TAudioFile> file = over->rootAudioFile(0);
    const TRetainPtr<TWave> copy = TWave::createFromAudioFile(nullptr, file, {}, BUntitledCopy(true));
    EXPECT_FALSE(copy->hasFilePath());
    EXPECT_EQ(copy->length(), 300);
    EXPECT_TRUE(copy->usesAudioFile(file.get()));
    EXPECT_NE(copy->rootAudioFile(0), file);
    EXPECT_EQ(*copy->currentModel()->channelLists[1], *over->currentModel()->channelLists[1]);
}

TEST_F(WaveChannels, MemoryAndTemporaryDocuments)
{
    auto memory = std::make_unique<TMemoryFile>(4 * 250); // 250 stereo 16-bit frames
    const TRetainPtr<TWave> fromMemory =
        TWave::createFromMemory(nullptr, std::move(memory), TSamplePattern(kFormatInt16, 2, 44100), BUntitledCopy(false));
    EXPECT_EQ(fromMemory->length(), 250);
    EXPECT_EQ(fromMemory->channelMask(), 0b11u);

    const TRetainPtr<TWave> temporary =
        TWave::createTemporary(nullptr, m_folder.filePath(QStringLiteral("t")), 10, 2, 44100, 16);
    EXPECT_EQ(temporary->untitledBaseName(), QStringLiteral("$temp"));
}

} // namespace
