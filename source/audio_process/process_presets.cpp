#include "source/audio_process/process_presets.h"

#include "source/audio_process/bleep_censor.h"
#include "source/audio_process/gain.h"
#include "source/audio_process/level_envelope.h"
#include "source/audio_process/level_normalizer.h"
#include "source/audio_process/loudness_normalizer.h"
#include "source/audio_process/pitch_bend.h"
#include "source/audio_process/pitch_correction.h"
#include "source/audio_process/silence_generator.h"
#include "source/audio_process/time_stretch.h"

#include "source/audio_objects/selection_ranges.h"
#include "source/wave/wave.h"
#include "source/wave_view/wave_control.h"
#include "source/wave_view/wave_notification_center.h"
#include "source/wave_view/wave_view.h"

#include "lib.qtx/source/dialogs/preset.h"
#include "lib.qtx/source/dialogs/save_preset_dialog.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace {

// The purpose under which a busy document refuses a change.
constexpr int kProcessBusyPurposeModify = 1;

} // namespace

TProcessPresetRegistration::TProcessPresetRegistration(const QByteArray& windowCommand,
                                                       const QByteArray& presetCommand,
                                                       const char* configurationClass, TFactory factory)
    : TAutoSetting(kProcessPresetSortKey, groupName(windowCommand, configurationClass).constData(), 4)
    , m_windowCommand(windowCommand)
    , m_presetCommand(presetCommand)
    , m_factory(std::move(factory))
{
}

QByteArray TProcessPresetRegistration::groupName(const QByteArray& windowCommand, const char* configurationClass)
{
    return QByteArrayLiteral("AutoRegisterPreset") + windowCommand + QByteArray(configurationClass);
}

void TProcessPresetRegistration::loadHook(TArchiveDeserializer*)
{
    // Both entries are made by the registry: a later window command with the
    // same preset command takes the preset command's entry over.
    RegisterPresetCommand(m_windowCommand, TPresetCommandEntry{m_presetCommand, m_factory});
}

void TProcessPresetRegistration::saveHook(bool, TArchiveSerializer*) {}

void RegisterProcessPresets()
{
    // In the order of the registration table; each row is made once.
    (void)GainPresetRegistration();
    (void)LevelEnvelopePresetRegistration();
    (void)LoudnessNormalizerPresetRegistration();
    (void)NormalizerPresetRegistration();
    (void)TimeStretchPresetRegistration();
    (void)SilencePresetRegistration();
    (void)BleepCensorPresetRegistration();
    (void)PitchBendPresetRegistration();
    (void)PitchCorrectionPresetRegistration();
    (void)ClipPitchCorrectionPresetRegistration();
}

std::optional<TAudioRange> ProcessRunRange(TWave& document)
{
    if (document.doc_isBusy(true, kProcessBusyPurposeModify))
        return std::nullopt;
    return GetProcessRange(document);
}

int32_t ActiveProcessStereoMode()
{
    const TWaveView* view = GetWaveNotificationCenter()->activeView();
    const TWaveControl* control = view ? view->mainControl() : nullptr;
    return control && control->midSideDisplay() ? 1 : 0;
}

bool RunExplicitPreset(TWave* document, int32_t stereoMode, const QString& path, APreset& configuration,
                       const std::function<void(TWave& document, int32_t stereoMode)>& run)
{
    if (!document || path.isEmpty())
        return false;
    QString native = QDir::toNativeSeparators(path);
    const QString suffix = QStringLiteral(".dat");
    if (!QFileInfo::exists(native) && !native.endsWith(suffix, Qt::CaseInsensitive))
        native += suffix;
    if (!configuration.ap_load(native, true, FPresetLoadContexts(kLoadByUser), true))
        return false;
    run(*document, stereoMode == 1 ? 1 : 0);
    return true;
}

bool RunExplicitPresetOnActiveFile(const QString& path, APreset& configuration,
                                   const std::function<void(TWave& document, int32_t stereoMode)>& run)
{
    return RunExplicitPreset(GetWaveNotificationCenter()->activeDocument(), ActiveProcessStereoMode(), path,
                             configuration, run);
}
