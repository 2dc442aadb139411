#include "source/wave/wave.h"
#include "source/wave/wave_transaction_kinds.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/markers/marker_file.h"

#include "tests/support/test_wav_files.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace WaveFiles;

class WaveMarkerFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TAudioFileOpenOptions options;
        options.path = WriteWav(m_folder.filePath(QStringLiteral("m.wav")), 2, 2000);
        m_file = OpenAudioFile(options);
        ASSERT_TRUE(m_file);
        m_wave = TWave::createFromAudioFile(nullptr, m_file);
    }

    QString markerPath() const { return m_folder.filePath(QStringLiteral("m.mrk")); }

    void writeMarkerFile() const
    {
        TMarkerSequence markers;
        markers.insertMarker(TRetainPtr<TMarker>(new TMarker(QStringLiteral("a"), {}, 1500, kMarkerGeneric, 0, 0)));
        ASSERT_TRUE(WriteMarkerFile(markers, m_file->pathText()));
    }

    QTemporaryDir m_folder;
    std::shared_ptr<TAudioFile> m_file;
    TRetainPtr<TWave> m_wave;
};

TEST_F(WaveMarkerFile, SettingUpTheAudioAgainReadsTheMarkerFile)
{
    writeMarkerFile();
    m_wave->replaceRootFiles({m_file});
    const TRetainPtr<TMarkerSequence> markers = m_wave->rawMarkers();
    ASSERT_EQ(markers->count(), 1);
    EXPECT_EQ(markers->at(0).name(), QStringLiteral("a"));
    EXPECT_EQ(markers->at(0).position(), 1500);
}

TEST_F(WaveMarkerFile, ReleaseDeletesTheMarkerFileAsItsFlagsSay)
{
    struct Case
    {
        const char* what;
        bool first;
        bool second;
        bool montageDiscarding;
        bool deleted;
    };
    const Case cases[] = {
        {"no flag", false, false, true, false},
        {"first flag alone", true, false, false, false},
        {"first flag while a montage is discarded", true, false, true, true},
        {"second flag", false, true, false, true},
    };
    for (const Case& c : cases) {
        SetUp();
        writeMarkerFile();
        m_wave->setDeleteMarkerFileOnRelease(c.first);
        m_wave->setDiscardMarkerFile(c.second);
        if (c.montageDiscarding)
            ++MontageDiscardCounter();
        m_wave->releaseData();
        if (c.montageDiscarding)
            --MontageDiscardCounter();
        EXPECT_EQ(!QFile::exists(markerPath()), c.deleted) << c.what;
    }
}

TEST_F(WaveMarkerFile, ResetClearsTheFirstMarkerFileFlag)
{
    writeMarkerFile();
    m_wave->setDeleteMarkerFileOnRelease(true);
    m_wave->resetEditState();
    ++MontageDiscardCounter();
    m_wave->releaseData();
    --MontageDiscardCounter();
    EXPECT_TRUE(QFile::exists(markerPath()));
}

class WaveRestoringMemento : public TWave
{
public:
    using TWave::TWave;
    bool doc_restoreMemento(const TDocMementoPtr& memento) override
    {
        if (!accept)
            return false;
        (void)memento;
        waveEditState().cursor = 1234;
        return true;
    }
    bool accept = false;
};

TEST(WaveEditStateReset, ARestoredMementoKeepsItsStateElseTheDefaults)
{
    const TRetainPtr<WaveRestoringMemento> wave(new WaveRestoringMemento(nullptr));
    const auto memento = std::make_shared<ADocMemento>();
    for (const bool accept : {false, true}) {
        wave->accept = accept;
        wave->waveEditState().cursor = 77;
        wave->waveEditState().selectionFirst = 10;
        wave->waveEditState().selectionLast = 20;
        wave->waveEditState().focusedChannels = 0b100;
        wave->resetEditState(memento);
        EXPECT_EQ(wave->waveEditState().cursor, accept ? 1234 : 0) << accept;
        EXPECT_EQ(wave->waveEditState().selectionLast, accept ? 20 : -1) << accept;
        EXPECT_EQ(wave->waveEditState().focusedChannels, accept ? 0b100u : 0b11u) << accept;
    }
}

TEST(WaveEditStateReset, TheDocumentItselfRestoresNoMementoYet)
{
    const TRetainPtr<TWave> wave(new TWave(nullptr));
    wave->waveEditState().cursor = 77;
    wave->resetEditState(std::make_shared<ADocMemento>());
    EXPECT_EQ(wave->waveEditState().cursor, 0);
    EXPECT_EQ(wave->waveEditState().selectionLast, -1);
    EXPECT_EQ(wave->currentModel()->channelLists.size(), 2);
    EXPECT_TRUE(wave->currentModel()->rootFiles.isEmpty());
}

} // namespace

namespace {

TEST_F(WaveMarkerFile, ATransactionCommitsRepairedRangePairs)
{
    TMarkerId start = 0;
    {
        TScopedWaveTransaction edit(*m_wave, WaveKinds::kAudioProcessed);
        // A start whose end was never made: no link and no unpaired flag.
        start = m_wave->writableMarkers().insertMarker(new TMarker({}, {}, 100, kMarkerRegionStart, 0, 0))->id();
    }
    const TRetainPtr<TMarkerSequence> markers = m_wave->rawMarkers();
    EXPECT_TRUE(markers->checkRangePairs());
    EXPECT_NE(markers->findById(start).marker->flags() & kMarkerUnpaired, 0);
    EXPECT_EQ(m_wave->versionManager().history().back().version->markers.get(), markers.get());
}

TEST_F(WaveMarkerFile, AnEditThatLeavesTheMarkersAloneChecksNothing)
{
    // A broken list that the edit does not touch stays as it was read.
    TRetainPtr<TMarkerSequence> broken(new TMarkerSequence());
    broken->sort();
    broken->insertMarker(new TMarker({}, {}, 100, kMarkerRegionStart, 0, 0));
    {
        TScopedWaveMutationTracker use(*m_wave, false);
        m_wave->writableMarkersField() = broken;
    }
    {
        TScopedWaveTransaction edit(*m_wave, WaveKinds::kAudioProcessed);
        m_wave->waveEditState().cursor = 10;
    }
    EXPECT_EQ(m_wave->rawMarkers().get(), broken.get());
    EXPECT_FALSE(broken->checkRangePairs());
}

} // namespace

namespace {

TEST_F(WaveMarkerFile, ARangeCopyKeepsCopiedPairsLinked)
{
    TMarkerSequence& markers = m_wave->writableMarkers();
    const TRetainPtr<TMarker> start = markers.insertMarker(new TMarker({}, {}, 300, kMarkerRegionStart, 0, 0));
    const TRetainPtr<TMarker> end = markers.insertMarker(new TMarker({}, {}, 400, kMarkerRegionEnd, 0, 0));
    markers.insertMarker(new TMarker({}, {}, 1200, kMarkerLoopEnd, 0, 0))->setLeftLinkId(start->id());
    start->setRightLinkId(end->id());
    end->setLeftLinkId(start->id());

    const TRetainPtr<TWave> copy = TWave::createCopyOfRange(nullptr, {}, *m_wave, TAudioRange({250, 1000}, 0b11), false);
    const TRetainPtr<TMarkerSequence> copied = copy->rawMarkers();
    ASSERT_EQ(copied->count(), 2);
    EXPECT_EQ(copied->at(0).position(), 50);
    EXPECT_NE(copied->at(0).id(), start->id());
    EXPECT_EQ(copied->at(0).rightLinkId(), copied->at(1).id());
    EXPECT_EQ(copied->at(1).leftLinkId(), copied->at(0).id());
}

} // namespace
