#include "source/wave_view/sample_attributes_tool_window.h"

#include "source/wave/wave.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave_view/sample_attributes_pitch.h"

#include "foundation/files/memory_file.h"
#include "foundation/numbers/midi_note_text.h"
#include "lib.qtx/source/mainwindow/dock_factories_tool_windows.h"
#include "tests/support/modal_script.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// One stereo audio file of a second, focused in a panel of its own.
class SampleAttributesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_wave = TWave::createFromMemory(nullptr, std::make_unique<TMemoryFile>(4 * 44100),
                                         TSamplePattern(kFormatInt16, 2, 44100), BUntitledCopy(false));
        ASSERT_TRUE(m_wave);
        m_panel = std::make_unique<TSampleAttributesToolWindow>();
        m_panel->_OnNewFocusedDocument(nullptr, m_wave.get());
    }
    void TearDown() override { SampleAttributesHooks() = m_savedHooks; }

    const TSampleAttributesForm& form() const { return m_panel->form(); }
    std::shared_ptr<const TSamplerMetaData> stored() const { return m_wave->currentModel()->samplerData; }
    int historySize() const { return int(m_wave->versionManager().history().size()); }
    QString lastUndoText() const { return m_wave->versionManager().history().back().undoText; }
    static int noteOf(const QComboBox* combo) { return combo->currentData().toInt(); }
    static void selectNote(QComboBox* combo, int note) { combo->setCurrentIndex(combo->findData(note)); }
    void create() const { form().m_create->click(); }

    TSampleAttributesHooks m_savedHooks = SampleAttributesHooks();
    TRetainPtr<TWave> m_wave;
    std::unique_ptr<TSampleAttributesToolWindow> m_panel;
};

} // namespace

TEST_F(SampleAttributesTest, FileWithoutAttributesOffersCreate)
{
    EXPECT_EQ(stored(), nullptr);
    EXPECT_FALSE(form().m_samplerMetaData->isEnabled());
    EXPECT_EQ(form().m_create->text(), QStringLiteral("Create"));
    EXPECT_TRUE(form().m_create->isEnabled());

    // Without a focused audio file there is nothing to create.
    m_panel->_OnNewFocusedDocument(m_wave.get(), nullptr);
    EXPECT_FALSE(form().m_create->isEnabled());
    create();
    EXPECT_EQ(m_panel->document(), nullptr);
    EXPECT_EQ(stored(), nullptr);
}

TEST_F(SampleAttributesTest, CreateAndRemoveAreUndoableSteps)
{
    QSignalSpy keys(m_wave.get(), &TWave::signalUpdatedMusicKey);
    create();
    ASSERT_NE(stored(), nullptr);
    EXPECT_EQ(*stored(), TSamplerMetaData());
    EXPECT_EQ(lastUndoText(), QStringLiteral("Sample Attributes Added"));
    EXPECT_EQ(keys.count(), 1);
    EXPECT_EQ(form().m_create->text(), QStringLiteral("Remove"));
    EXPECT_TRUE(form().m_samplerMetaData->isEnabled());
    const struct
    {
        const char* name;
        int shown;
        int expected;
    } defaults[] = {
        {"key", noteOf(form().m_sampleKey), 72},      {"low key", noteOf(form().m_lowKey), 0},
        {"high key", noteOf(form().m_highKey), 127},  {"detune", form().m_sampleDetune->value(), 0},
        {"low velocity", form().m_lowVelocity->value(), 1},
        {"high velocity", form().m_highVelocity->value(), 127},
        {"gain", form().m_gain->value(), 0},
    };
    for (const auto& field : defaults)
        EXPECT_EQ(field.shown, field.expected) << field.name;

    // Undo brings the panel back to "Create" by itself.
    ASSERT_TRUE(m_wave->versionManager().undo());
    EXPECT_EQ(stored(), nullptr);
    EXPECT_EQ(form().m_create->text(), QStringLiteral("Create"));
    EXPECT_FALSE(form().m_samplerMetaData->isEnabled());
    ASSERT_TRUE(m_wave->versionManager().redo());
    EXPECT_EQ(form().m_create->text(), QStringLiteral("Remove"));

    create(); // now removes
    EXPECT_EQ(stored(), nullptr);
    EXPECT_EQ(lastUndoText(), QStringLiteral("Sample Attributes Removed"));
    EXPECT_EQ(form().m_create->text(), QStringLiteral("Create"));
    ASSERT_TRUE(m_wave->versionManager().undo());
    ASSERT_NE(stored(), nullptr);
    EXPECT_EQ(form().m_create->text(), QStringLiteral("Remove"));
}

TEST_F(SampleAttributesTest, EachControlWritesItsFieldAndOnlyTheKeyAnnouncesAKeyChange)
{
    const struct
    {
        const char* name;
        std::function<void(const TSampleAttributesForm&)> change;
        std::function<int(const TSamplerMetaData&)> field;
        int expected;
        int keySignals;
    } cases[] = {
        {"key", [](const TSampleAttributesForm& f) { selectNote(f.m_sampleKey, 60); },
         [](const TSamplerMetaData& d) { return d.unityNote; }, 60, 1},
        {"detune", [](const TSampleAttributesForm& f) { f.m_sampleDetune->setValue(-20); },
         [](const TSamplerMetaData& d) { return d.fineTuneCents; }, -20, 0},
        {"low key", [](const TSampleAttributesForm& f) { selectNote(f.m_lowKey, 36); },
         [](const TSamplerMetaData& d) { return d.lowNote; }, 36, 0},
        {"high key", [](const TSampleAttributesForm& f) { selectNote(f.m_highKey, 96); },
         [](const TSamplerMetaData& d) { return d.highNote; }, 96, 0},
        {"low velocity", [](const TSampleAttributesForm& f) { f.m_lowVelocity->setValue(10); },
         [](const TSamplerMetaData& d) { return d.lowVelocity; }, 10, 0},
        {"high velocity", [](const TSampleAttributesForm& f) { f.m_highVelocity->setValue(100); },
         [](const TSamplerMetaData& d) { return d.highVelocity; }, 100, 0},
        {"gain", [](const TSampleAttributesForm& f) { f.m_gain->setValue(-6); },
         [](const TSamplerMetaData& d) { return d.gain; }, -6, 0},
    };
    for (const auto& testCase : cases) {
        SetUp();
        create();
        ASSERT_NE(stored(), nullptr) << testCase.name;
        // The loops of the record are left as they were.
        TSamplerMetaData withLoop = *stored();
        withLoop.loops[0].start = 100;
        withLoop.loops[0].end = 200;
        {
            TScopedWaveTransaction transaction(*m_wave, WaveKinds::kMetadataChanged);
            transaction.writableModel().samplerData = std::make_shared<const TSamplerMetaData>(withLoop);
        }
        QSignalSpy keys(m_wave.get(), &TWave::signalUpdatedMusicKey);
        const int before = historySize();
        testCase.change(form());
        EXPECT_EQ(testCase.field(*stored()), testCase.expected) << testCase.name;
        EXPECT_EQ(stored()->loops[0].start, 100) << testCase.name;
        EXPECT_EQ(historySize(), before + 1) << testCase.name;
        EXPECT_EQ(lastUndoText(), QStringLiteral("Sample Attributes Changed")) << testCase.name;
        EXPECT_EQ(keys.count(), testCase.keySignals) << testCase.name;
        ASSERT_TRUE(m_wave->versionManager().undo()) << testCase.name;
        EXPECT_EQ(*stored(), withLoop) << testCase.name;
    }
}

TEST_F(SampleAttributesTest, SeveralEditsInARowAreOneUndoStep)
{
    create();
    const int afterCreate = historySize();
    for (int gain : {1, 2, 3, 4})
        form().m_gain->setValue(gain);
    EXPECT_EQ(stored()->gain, 4);
    EXPECT_EQ(historySize(), afterCreate + 1);
    ASSERT_TRUE(m_wave->versionManager().undo());
    EXPECT_EQ(stored()->gain, 0);
    EXPECT_EQ(form().m_gain->value(), 0);
}

TEST_F(SampleAttributesTest, OutOfRangeValuesAreNotStored)
{
    create();
    form().m_gain->setValue(500);
    form().m_lowVelocity->setValue(-3);
    form().m_sampleDetune->setValue(99);
    EXPECT_EQ(stored()->gain, 127);
    EXPECT_EQ(stored()->lowVelocity, 0);
    EXPECT_EQ(stored()->fineTuneCents, 50);
    EXPECT_EQ(form().m_highKey->findData(0), -1) << "the high key starts at 1";

    // A note the combos do not offer, as a damaged file may carry, stays as
    // it was when another field is edited.
    TSamplerMetaData damaged = *stored();
    damaged.unityNote = 200;
    {
        TScopedWaveTransaction transaction(*m_wave, WaveKinds::kMetadataChanged);
        transaction.writableModel().samplerData = std::make_shared<const TSamplerMetaData>(damaged);
    }
    m_panel->loadFromDocument();
    EXPECT_EQ(form().m_sampleKey->currentIndex(), -1);
    form().m_gain->setValue(-1);
    EXPECT_EQ(stored()->gain, -1);
    EXPECT_EQ(stored()->unityNote, 200);
}

TEST_F(SampleAttributesTest, UnchangedValuesRecordNothing)
{
    create();
    const int before = historySize();
    QMetaObject::invokeMethod(m_panel.get(), "_SaveData");
    EXPECT_EQ(historySize(), before);
}

TEST_F(SampleAttributesTest, DetectionSetsKeyAndDetuneFromTheSelection)
{
    const double halfSemitoneAbove = 440.0 * std::pow(2.0, 50.0 / 1200.0);
    const struct
    {
        const char* name;
        double frequency;
        int key;
        int detune;
    } cases[] = {
        {"reference pitch", 440.0, 69, 0},
        {"half a semitone above", halfSemitoneAbove, 69, 50},
        {"an octave below", 220.0, 57, 0},
        {"nothing found", 0.0, 72, 0},
    };
    for (const auto& testCase : cases) {
        SetUp();
        create();
        m_wave->setSelectedRange({100, 4099}, 0, BUserAction(true));
        uint64_t askedChannels = 0;
        SampleAttributesHooks().detectPitch = [&](TWave&, uint64_t channels) {
            askedChannels = channels;
            return testCase.frequency;
        };
        form().m_autoDetect->click();
        EXPECT_EQ(askedChannels, 3u) << testCase.name;
        EXPECT_EQ(stored()->unityNote, testCase.key) << testCase.name;
        EXPECT_EQ(stored()->fineTuneCents, testCase.detune) << testCase.name;
        EXPECT_EQ(noteOf(form().m_sampleKey), testCase.key) << testCase.name;
    }
}

TEST_F(SampleAttributesTest, DetectionWithoutSelectionAsksForOne)
{
    create();
    bool asked = false;
    SampleAttributesHooks().detectPitch = [&](TWave&, uint64_t) {
        asked = true;
        return 440.0;
    };
    TModalScript script({TModalScript::button(QMessageBox::Ok)});
    form().m_autoDetect->click();
    EXPECT_EQ(script.shown(), 1);
    EXPECT_FALSE(asked);
    EXPECT_EQ(stored()->unityNote, 72);
}

TEST_F(SampleAttributesTest, NoteFormatChangeKeepsTheSelectedNotes)
{
    create();
    selectNote(form().m_sampleKey, 61);
    const TMidiNoteNaming saved = MidiNoteNaming();
    const QString before = form().m_sampleKey->currentText();
    const int historyBefore = historySize();
    MidiNoteNaming().seq = MidiNoteNaming().seq == 1 ? 0 : 1;
    QMetaObject::invokeMethod(m_panel.get(), "_InitMidiNoteCombos");
    EXPECT_EQ(noteOf(form().m_sampleKey), 61);
    EXPECT_EQ(noteOf(form().m_lowKey), 0);
    EXPECT_EQ(noteOf(form().m_highKey), 127);
    EXPECT_NE(form().m_sampleKey->currentText(), before);
    EXPECT_EQ(historySize(), historyBefore) << "refilling the combos is no edit";
    MidiNoteNaming() = saved;
}

TEST_F(SampleAttributesTest, PanelIsTheSampleAttributesToolWindow)
{
    EXPECT_EQ(m_panel->objectName(), QStringLiteral("SampleAttributes"));
    EXPECT_GE(m_panel->minimumSizeHint().width(), 250);
    EXPECT_GE(m_panel->minimumSizeHint().height(), 150);

    const TToolWindowHooks saved = ToolWindowHooks();
    ToolWindowHooks().createToolWindow = [](const QByteArray& key) -> TToolWindow* {
        return key == "Other" ? new TToolWindow(nullptr, {}, {}, {}) : nullptr;
    };
    InstallSampleAttributesToolWindow();
    std::unique_ptr<TToolWindow> made(ToolWindowHooks().createToolWindow("SampleAttributesWindow"));
    EXPECT_NE(qobject_cast<TSampleAttributesToolWindow*>(made.get()), nullptr);
    std::unique_ptr<TToolWindow> other(ToolWindowHooks().createToolWindow("Other"));
    EXPECT_NE(other, nullptr) << "other keys go on to the hook before";
    ToolWindowHooks() = saved;

    // The static refresh reaches the newest panel, and none once it is gone.
    made.reset();
    TSampleAttributesToolWindow::refresh();
    SetUp();
    create();
    {
        TScopedWaveTransaction transaction(*m_wave, WaveKinds::kMetadataChanged);
        transaction.writableModel().samplerData.reset();
    }
    TSampleAttributesToolWindow::refresh();
    EXPECT_EQ(form().m_create->text(), QStringLiteral("Create"));
}

TEST(SampleAttributesPitch, FrequencyToNote)
{
    const struct
    {
        double frequency;
        int pitchClass;
        int octave;
        int cents;
        int midiNote;
    } cases[] = {
        {440.0, 9, 3, 0, 69},
        {440.0 * std::pow(2.0, 50.0 / 1200.0), 9, 3, 50, 69},  // halfway up: the lower note, +50
        {440.0 * std::pow(2.0, -50.0 / 1200.0), 8, 3, 50, 68}, // halfway down: the note below, +50
        {440.0 * std::pow(2.0, 49.0 / 1200.0), 9, 3, 49, 69},
        {261.6255653, 0, 3, 0, 60},
        {880.0, 9, 4, 0, 81},
        {27.5, 9, -1, 0, 21},
        {0.0, 9, 3, 0, 69}, // no frequency: the reference
    };
    for (const auto& testCase : cases) {
        const TMusicalNote note = FrequencyToNote(testCase.frequency, 440.0);
        EXPECT_EQ(note.pitchClass, testCase.pitchClass) << testCase.frequency;
        EXPECT_EQ(note.octave, testCase.octave) << testCase.frequency;
        EXPECT_EQ(note.cents, testCase.cents) << testCase.frequency;
        EXPECT_EQ(note.midiNote(), testCase.midiNote) << testCase.frequency;
    }
}
