#pragma once

// TSampleAttributesToolWindow: the dockable panel that edits the sampler
// attributes of the focused audio file: the key that plays the sample at
// its own pitch, a detune, the key and velocity ranges of a key map and
// the sample player's gain. It creates and removes the attributes and sets
// key and detune from the pitch of the selected audio. Every change is an
// undoable edit of the document; the attributes live in its current
// version. Main thread only.

#include "source/wave/wave.h"

#include "lib.qtx/source/docking/tool_window.h"

#include <QtCore/QPointer>

#include <cstdint>
#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QToolButton;

// What the panel needs of the processing layer above it.
struct TSampleAttributesHooks
{
    // The pitch in Hz of the document's selection in the channels; 0 or
    // below when none is found. Without it nothing is detected.
    std::function<double(TWave& wave, uint64_t channels)> detectPitch;
};
TSampleAttributesHooks& SampleAttributesHooks();

// The pitch of the selection; with an empty selection the user is told to
// select a range, and the answer is -1.
double DetectSelectionPitch(TWave& wave, uint64_t channels);

// The form of the panel, built in code.
class TSampleAttributesForm
{
public:
    void setupUi(QWidget* window);

    QToolButton* m_create = nullptr;
    QToolButton* m_help = nullptr;
    QScrollArea* m_samplerMetaData = nullptr;
    QGroupBox* m_tune = nullptr;
    QComboBox* m_sampleKey = nullptr;
    QSpinBox* m_sampleDetune = nullptr;
    QPushButton* m_autoDetect = nullptr;
    QGroupBox* m_keyRange = nullptr;
    QComboBox* m_highKey = nullptr;
    QComboBox* m_lowKey = nullptr;
    QGroupBox* m_velocityRange = nullptr;
    QSpinBox* m_highVelocity = nullptr;
    QSpinBox* m_lowVelocity = nullptr;
    QGroupBox* m_gainGroup = nullptr;
    QSpinBox* m_gain = nullptr;
};

class TSampleAttributesToolWindow : public TToolWindow
{
    Q_OBJECT

public:
    explicit TSampleAttributesToolWindow(QWidget* parent = nullptr);
    ~TSampleAttributesToolWindow() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Fills the controls from the focused file's current version.
    void loadFromDocument();
    // Reloads the panel, if there is one, after a version of a file became
    // current (undo, redo, restore).
    static void refresh();

    const TSampleAttributesForm& form() const { return *m_form; }
    TWave* document() const { return m_wave; }

    void _OnNewFocusedDocument(TDocument* oldDocument, TDocument* newDocument) override;

public slots:
    void _Help() override;

private slots:
    void _InitMidiNoteCombos();
    void _DetectPitch();
    void _Create();
    void _SaveData();

private:
    void setDocument(TWave* wave);

    std::unique_ptr<TSampleAttributesForm> m_form;
    QPointer<TWave> m_wave;
    // Above 0 while the controls are filled: their changes are no edits.
    int32_t m_loading = 0;
};

// Puts the panel in place of the empty "SampleAttributesWindow" tool
// window of the main workspace's panel factory; other keys go on to the
// hook installed before. The program calls it once at start-up.
void InstallSampleAttributesToolWindow();
