#include "source/audio_process/process_window.h"

#include "source/audio_process/process_errors.h"
#include "source/audio_process/process_presets.h"

#include "source/wave/wave.h"
#include "source/wave_view/wave_notification_center.h"

#include "foundation/system/exception.h"
#include "lib.qtx/source/dialogs/base/dialog_buttons.h"
#include "lib.qtx/source/dialogs/preset_box.h"
#include "lib.qtx/source/mainwindow/main_workspace.h"

#include <QtWidgets/QDialogButtonBox>

namespace {

// Where the presets of a process command appear in the audio-file window's menus.
constexpr const char* kProcessPresetMenuBar = "MenuBarWave";
constexpr int32_t kProcessPresetMenuPosition = 23;
constexpr int32_t kProcessPresetMenuFlag = 1;

} // namespace

TPresetBox* MakeProcessPresetBox(QWidget* parent)
{
    auto* box = new TPresetBox(parent);
    box->setObjectName(QStringLiteral("m_presetBox"));
    box->setProperty("TempPresetsAllowed", true);
    return box;
}

QDialogButtonBox* MakeProcessButtonBox(QWidget* parent)
{
    auto* box = new QDialogButtonBox(parent);
    box->setObjectName(QStringLiteral("m_buttonBox"));
    box->setOrientation(Qt::Horizontal);
    box->setStandardButtons(QDialogButtonBox::Apply | QDialogButtonBox::Close | QDialogButtonBox::Help);
    return box;
}

TPresetCommandBinding ProcessPresetMenuBinding(const QByteArray& presetCommand)
{
    TPresetCommandBinding binding;
    binding.commandKey = presetCommand;
    if (TMainWorkspace* workspace = TMainWorkspace::instance())
        binding.registry = workspace->actionRegistry();
    binding.menuKey = kProcessPresetMenuBar;
    binding.options = kProcessPresetMenuPosition;
    binding.second = kProcessPresetMenuFlag;
    return binding;
}

TProcessWindow::TProcessWindow(QWidget* parent, EProcessWindowOpening opening)
    : TWaveBaseDialog(parent, false)
    , m_opening(opening)
{
    // The base already makes a Tool window; its flags keep the dialog layer's adjustments.
    setModeless();
}

TProcessWindow::~TProcessWindow() = default;

void TProcessWindow::setUpProcessWindow(const TSetUp& setUp)
{
    setWindowTitle(setUp.title);
    if (m_opening == EProcessWindowOpening::WindowCommand && setUp.buttonBox)
        HideCloseButton(setUp.buttonBox);
    setupButtonBox(setUp.buttonBox, 0, false);
    if (setUp.presetBox) {
        ConnectPresetBox(setUp.presetBox, this, setUp.configuration, true);
        // The box keeps the binding only while the preset-shortcut option is on.
        setUp.presetBox->setShortcutInfo(ProcessPresetMenuBinding(setUp.presetCommand));
    }
    for (QObject* spinBox : setUp.spinBoxes)
        connectSpinBoxChange(spinBox);
    for (QObject* comboBox : setUp.comboBoxes)
        connectComboBoxChange(comboBox);
    {
        const ScopedUpdate update(*this);
        updateFromPreset();
    }
    _CheckCanApply();
}

void TProcessWindow::presetLoaded(ETypePreset type, FPresetLoadContexts context)
{
    TWaveBaseDialog::presetLoaded(type, context);
    // Filling the widgets notifies nothing; a loaded preset can change what Apply may do.
    _CheckCanApply();
}

TWave* TProcessWindow::activeDocument()
{
    TWaveNotificationCenter* centre = GetWaveNotificationCenter();
    return centre ? centre->activeDocument() : nullptr;
}

void TProcessWindow::_Apply()
{
    TWave* document = activeDocument();
    if (!document || (applyNeedsCanApply() && !canApply()))
        return;
    updatePreset();
    try {
        runProcess(*document, ActiveProcessStereoMode());
    } catch (const TException& error) {
        if (error.message.isEmpty())
            return; // cancelled by the user
        LogProcessError(error);
    }
    _CheckCanApply();
}
