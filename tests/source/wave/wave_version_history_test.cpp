#include "source/wave/wave.h"
#include "source/wave/wave_options.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave/wave_version_manager.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "lib.qtx/source/dialogs/settings/scoped_state_tags.h"
#include "tests/support/test_wav_files.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace WaveFiles;

// One step of a history case: an edit of a kind and key, or a move in the history.
struct TWaveHistoryStep
{
    enum EWhat { Edit, SelectOnly, Undo, Redo } what = Edit;
    const TTransactionInfo* kind = nullptr;
    QByteArray key;
};

TWaveHistoryStep WaveHistoryEdit(const TTransactionInfo& kind, const char* key = "")
{
    return {TWaveHistoryStep::Edit, &kind, QByteArray(key)};
}

class WaveVersionHistory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_preferences = Wave::HistoryPreferences();
        open();
    }
    void open()
    {
        m_edits = 0;
        TAudioFileOpenOptions options;
        options.path = WriteWav(m_folder.filePath(QStringLiteral("history.wav")), 2, 1000);
        m_wave = TWave::createFromAudioFile(nullptr, OpenAudioFile(options));
        ASSERT_TRUE(m_wave);
    }
    void TearDown() override { Wave::HistoryPreferences() = m_preferences; }

    // Every edit changes the audio: one more frame of the first channel silenced.
    void run(const TWaveHistoryStep& step)
    {
        TWaveVersionManager& versions = m_wave->versionManager();
        switch (step.what) {
        case TWaveHistoryStep::Edit: {
            TScopedWaveTransaction transaction(*m_wave, *step.kind, step.key);
            m_wave->writableChannelSegments(0)->silenceRange(m_edits, m_edits);
            ++m_edits;
            break;
        }
        case TWaveHistoryStep::SelectOnly: {
            TScopedWaveTransaction transaction(*m_wave, WaveKinds::kCut);
            m_wave->waveEditState().selectionFirst = 10;
            m_wave->waveEditState().selectionLast = 20;
            break;
        }
        case TWaveHistoryStep::Undo:
            versions.undo();
            break;
        case TWaveHistoryStep::Redo:
            versions.redo();
            break;
        }
    }
    // "text@current" per entry, the current one marked with "*".
    std::vector<std::string> entries() const
    {
        std::vector<std::string> texts;
        const TWaveVersionManager& versions = m_wave->versionManager();
        for (qsizetype i = 0; i < versions.history().size(); ++i) {
            std::string text = versions.history()[i].undoText.toStdString();
            if (i == versions.historyPosition())
                text += '*';
            texts.push_back(text);
        }
        return texts;
    }

    Wave::THistoryPreferences m_preferences;
    QTemporaryDir m_folder;
    TRetainPtr<TWave> m_wave;
    int64_t m_edits = 0;
};

TEST_F(WaveVersionHistory, MergeRulesUndoAndRedo)
{
    using S = TWaveHistoryStep;
    const S undo{S::Undo, nullptr, {}}, redo{S::Redo, nullptr, {}}, selectOnly{S::SelectOnly, nullptr, {}};
    const auto cut = WaveHistoryEdit(WaveKinds::kCut);
    const auto attributes = WaveHistoryEdit(WaveKinds::kSampleAttributesChanged);
    const auto moveA = WaveHistoryEdit(WaveKinds::kMarkerPositionChanged, "markerA");
    const auto moveB = WaveHistoryEdit(WaveKinds::kMarkerPositionChanged, "markerB");
    const struct
    {
        const char* name;
        bool keepUndone;
        std::vector<S> steps;
        std::vector<std::string> entries;
    } cases[] = {
        {"a fresh file", false, {}, {"Initial Version*"}},
        {"policy 0 kinds stay apart", false, {cut, cut}, {"Initial Version", "Cut", "Cut*"}},
        {"policy 1 replaces the current step", false, {attributes, attributes},
         {"Initial Version", "Sample Attributes Changed*"}},
        {"policy 2 keeps a run of one key", false, {moveA, moveA, moveA},
         {"Initial Version", "Marker Position Changed", "Marker Position Changed", "Marker Position Changed*"}},
        {"another edit collapses the run to its last step", false, {moveA, moveA, moveA, cut},
         {"Initial Version", "Marker Position Changed", "Cut*"}},
        {"after the collapse the same key starts anew", false, {moveA, moveA, cut, moveA},
         {"Initial Version", "Marker Position Changed", "Cut", "Marker Position Changed*"}},
        {"two markers are two steps", false, {moveA, moveB},
         {"Initial Version", "Marker Position Changed", "Marker Position Changed*"}},
        {"a selection change records nothing", false, {cut, selectOnly}, {"Initial Version", "Cut*"}},
        {"undo and redo move the current entry", false, {cut, cut, undo, undo, redo},
         {"Initial Version", "Cut*", "Cut"}},
        {"undo stops at the initial version", false, {cut, undo, undo}, {"Initial Version*", "Cut"}},
        {"an edit after undo drops the undone steps", false, {cut, cut, undo, undo, attributes},
         {"Initial Version", "Sample Attributes Changed*"}},
        {"keeping undone versions appends after them", true, {cut, cut, undo, undo, attributes},
         {"Initial Version", "Cut", "Cut", "Sample Attributes Changed*"}},
        {"a run never swallows the initial version", false, {moveA, cut, undo, undo, moveA, moveA, cut},
         {"Initial Version", "Marker Position Changed", "Cut*"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        Wave::HistoryPreferences().keepUndoneInVersionHistory = c.keepUndone;
        for (const S& step : c.steps)
            run(step);
        EXPECT_EQ(entries(), c.entries);
        EXPECT_EQ(m_wave->versionManager().history().front().kindId, 1u) << "entry 0 is the initial version";
    }
}

TEST_F(WaveVersionHistory, NestedTransactionsRecordOnceUnderTheOutermostKind)
{
    {
        TScopedWaveTransaction outer(*m_wave, WaveKinds::kAudioProcessed);
        outer.setUndoTextOverride(QStringLiteral("New Error markers"));
        {
            TScopedWaveTransaction middle(*m_wave, WaveKinds::kCut);
            TScopedWaveTransaction inner(*m_wave, WaveKinds::kFadeIn);
            m_wave->writableChannelSegments(1)->silenceRange(0, 9);
            inner.commitNow();
            EXPECT_FALSE(inner.recorded()) << "a nested commit records nothing";
        }
        outer.commitNow();
        EXPECT_TRUE(outer.recorded());
    }
    ASSERT_EQ(m_wave->versionManager().history().size(), 2);
    EXPECT_EQ(m_wave->versionManager().history().back().undoText, QStringLiteral("New Error markers"));
    EXPECT_EQ(m_wave->versionManager().history().back().kindId, uint64_t(WaveKinds::kAudioProcessedId));

    // A cancelled edit stays in the model without an entry.
    {
        TScopedWaveTransaction cancelled(*m_wave, WaveKinds::kCut);
        m_wave->writableChannelSegments(1)->silenceRange(20, 29);
        cancelled.cancel();
    }
    EXPECT_EQ(m_wave->versionManager().history().size(), 2);
}

TEST_F(WaveVersionHistory, ASelectionChangeIsAnnouncedButNotRecorded)
{
    QSignalSpy selection(m_wave.get(), &TWave::signalUpdatedSelectedRange);
    TScopedWaveTransaction transaction(*m_wave, WaveKinds::kCut);
    m_wave->waveEditState().selectionFirst = 100;
    m_wave->waveEditState().selectionLast = 200;
    transaction.commitNow();
    EXPECT_FALSE(transaction.recorded());
    EXPECT_EQ(selection.count(), 1);
}

TEST_F(WaveVersionHistory, ModifiedFollowsTheSavedVersion)
{
    TWaveVersionManager& versions = m_wave->versionManager();
    EXPECT_FALSE(m_wave->doc_isModified()) << "a freshly opened file";
    run(WaveHistoryEdit(WaveKinds::kCut));
    EXPECT_TRUE(m_wave->doc_isModified());
    versions.undo();
    EXPECT_FALSE(m_wave->doc_isModified()) << "back at the initial version";
    versions.redo();
    versions.markCurrentAsSaved();
    EXPECT_EQ(versions.savedVersionIndex(), 1);
    run(WaveHistoryEdit(WaveKinds::kCut));
    versions.undo();
    versions.undo();
    EXPECT_TRUE(versions.deleteVersion(versions.idAtRow(1)));
    EXPECT_EQ(versions.savedVersionIndex(), -1);
    EXPECT_TRUE(m_wave->doc_isModified()) << "the saved version is gone";
    EXPECT_FALSE(versions.deleteVersion(versions.idAtRow(versions.historyPosition()))) << "not the current one";

    // A version recorded while the file itself is written counts as saved.
    {
        const TScopedStateTag<kWaveSaveTransaction_tag> saving;
        run(WaveHistoryEdit(WaveKinds::kMetadataChanged));
    }
    EXPECT_FALSE(m_wave->doc_isModified());
}

TEST_F(WaveVersionHistory, RestoringAcrossRatesMovesTheCursor)
{
    m_wave->setCursorPosition(44100);
    m_wave->versionManager().setupHistory();
    QSignalSpy rate(m_wave.get(), &TWave::signalUpdatedSampleRate);
    {
        TScopedWaveTransaction transaction(*m_wave, WaveKinds::kAudioPropertiesChanged);
        m_wave->writableAudioFormat().sampleRate = 48000;
    }
    EXPECT_EQ(rate.count(), 1);
    EXPECT_EQ(m_wave->cursorPosition(), 48000) << "the same time at the new rate";
    ASSERT_TRUE(m_wave->versionManager().undo());
    EXPECT_EQ(rate.count(), 2);
    EXPECT_EQ(m_wave->audioFormat().sampleRate, 44100);
    EXPECT_EQ(m_wave->cursorPosition(), 44100);

    // An empty version has rate 0: the cursor keeps its frame, nothing divides by 0.
    const TRetainPtr<TWave> empty = TWave::createEmpty(nullptr, TSamplePattern(0x8105, 2, 0));
    {
        TScopedWaveTransaction transaction(*empty, WaveKinds::kAudioPropertiesChanged);
        empty->writableAudioFormat().sampleRate = 44100;
    }
    empty->setCursorPosition(0);
    EXPECT_TRUE(empty->versionManager().undo());
    EXPECT_EQ(empty->cursorPosition(), 0);
}

} // namespace
