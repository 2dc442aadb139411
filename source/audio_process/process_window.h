#pragma once

// TProcessWindow: what every process window with presets shares. The
// subclass builds its form (with MakeProcessPresetBox and
// MakeProcessButtonBox for the two common widgets), then calls
// setUpProcessWindow, which titles the window, hides the Close button when
// the window command opened it, wires the button box and its Apply state,
// binds the preset box to the configuration, hands the box the preset menu
// binding of the process's preset command, connects the value widgets and
// fills them.
//
// Apply copies the widgets into the configuration and runs the process on
// the active audio file with its window's channel display mode; a
// TException of the run goes to the application's error log. Main thread.

#include "source/wave_view/wave_base_dialog.h"

#include "lib.qtx/source/actions/custom_actions.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>

class APreset;
class QDialogButtonBox;
class QObject;
class QWidget;
class TPresetBox;
class TWave;

// How a process window came to be.
enum class EProcessWindowOpening : int32_t {
    WindowCommand = 0, // the "Act…" command: no Close button
    Hosted = 1,        // built by other code (tests, hosts): keeps its Close button
};

// The preset box of a process window: "m_presetBox" with temporary
// presets allowed.
TPresetBox* MakeProcessPresetBox(QWidget* parent);
// The horizontal button box "m_buttonBox" with Apply, Close and Help.
QDialogButtonBox* MakeProcessButtonBox(QWidget* parent);
// The binding that lists the presets of a preset command ("ActExplicitGain")
// in the audio-file window's menu bar: the main workspace's registry, menu
// "MenuBarWave", position 23, flag 1. The preset box takes it only while
// the application's preset-shortcut option is on.
TPresetCommandBinding ProcessPresetMenuBinding(const QByteArray& presetCommand);

class TProcessWindow : public TWaveBaseDialog
{
    Q_OBJECT

public:
    TProcessWindow(QWidget* parent, EProcessWindowOpening opening);
    ~TProcessWindow() override;

    EProcessWindowOpening opening() const { return m_opening; }

    // Apply: with an active audio file (and can-apply, where the process
    // asks for it) the widgets go into the configuration and the process
    // runs on that file.
    void _Apply() override;

protected:
    struct TSetUp
    {
        QString title; // translated process name
        APreset* configuration = nullptr;
        QByteArray presetCommand; // "ActExplicit" + name
        TPresetBox* presetBox = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
        QList<QObject*> spinBoxes;  // signalNewValue(double)
        QList<QObject*> comboBoxes; // currentIndexChanged(int)
    };
    // Steps after the form exists; fills the widgets (updateFromPreset) and
    // sends the Apply state.
    void setUpProcessWindow(const TSetUp& setUp);

    void presetLoaded(ETypePreset type, FPresetLoadContexts context) override;

    // The process itself, on a document that is not busy-checked yet.
    virtual void runProcess(TWave& document, int32_t stereoMode) = 0;
    // Whether Apply also waits for can-apply (gain does).
    virtual bool applyNeedsCanApply() const { return false; }

    // The wave notification centre's active audio file; null when none.
    static TWave* activeDocument();

private:
    EProcessWindowOpening m_opening;
};
