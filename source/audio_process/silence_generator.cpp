#include "source/audio_process/silence_generator.h"

#include "source/audio_process/invert_mute.h"
#include "source/audio_process/process_errors.h"
#include "source/audio_process/process_presets.h"
#include "source/audio_process/range_edits.h"
#include "source/audio_process/range_read_write.h"
#include "source/audio_process/silence_generator_dialog.h"

#include "source/audio_objects/selection_ranges.h"
#include "source/wave/wave.h"
#include "source/wave/wave_document_info.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave/wave_version_manager.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/mainwindow/main_workspace.h"
#include "lib.qtx/source/widgets/window_activation.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kSilenceWindowCommand = "ActSilence";
constexpr const char* kSilencePresetCommand = "ActExplicitSilence";
// Older presets stored the length as frames at this rate.
constexpr double kSilenceLegacyRate = 44100.0;

QString SilenceGeneratorText(const char* text)
{
    return QCoreApplication::translate("Silence", text);
}

// Seconds to frames, halves away from zero.
int64_t SilenceSecondsToFrames(double seconds, int32_t sampleRate)
{
    return int64_t(std::llround(seconds * double(sampleRate)));
}

} // namespace

// ---- TSilenceConfig

TSilenceConfig::TSilenceConfig()
    : APreset("Silence", "Presets/Silence")
{
    ap_setDefaultValues(kDefaultsFromDialog, 0);
}

TSilenceConfig::TSilenceConfig(const TSilenceConfig& other) = default;
TSilenceConfig& TSilenceConfig::operator=(const TSilenceConfig& other) = default;
TSilenceConfig::~TSilenceConfig() = default;

int TSilenceConfig::ap_compare(const APreset& other, int) const
{
    const auto* preset = dynamic_cast<const TSilenceConfig*>(&other);
    if (!preset)
        return 1;
    const bool same = duration == preset->duration && asSelection == preset->asSelection
                      && crossfade == preset->crossfade && fadeTimeMs == preset->fadeTimeMs
                      && silenceType == preset->silenceType && ambienceFile == preset->ambienceFile
                      && ambienceGain == preset->ambienceGain && destination == preset->destination;
    return same ? 0 : 1;
}

std::unique_ptr<APreset> TSilenceConfig::ap_clone() const
{
    return std::make_unique<TSilenceConfig>(*this);
}

std::unique_ptr<APreset> TSilenceConfig::ap_createDefault(int* kind) const
{
    if (kind)
        *kind = 0;
    return std::make_unique<TSilenceConfig>();
}

bool TSilenceConfig::ap_setDefaultValues(EDefaultValues, int)
{
    duration = 1.0;
    asSelection = false;
    crossfade = true;
    fadeTimeMs = 10;
    silenceType = 0;
    ambienceFile.clear();
    ambienceGain = 1.0f;
    destination = kSilenceReplace;
    return true;
}

void TSilenceConfig::ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const
{
    const TArchiveWriteSection section(writer, key);
    writeCommon(writer, TArchiveKey("bas", key.extra));
    writer.writeDouble(duration, TArchiveKey("dur"));
    writer.writeBool(asSelection, TArchiveKey("sel"));
    writer.writeBool(crossfade, TArchiveKey("cfa"));
    writer.writeInt(fadeTimeMs, TArchiveKey("fad"));
    writer.writeInt(silenceType, TArchiveKey("typ"));
    writer.writeString(ambienceFile, TArchiveKey("fil"));
    writer.writeFloat(ambienceGain, TArchiveKey("gai"));
    writer.writeInt(destination, TArchiveKey("emo"));
}

bool TSilenceConfig::ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key)
{
    const TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    readCommon(reader, TArchiveKey("bas", key.extra));
    duration = reader.readDouble(-1.0, TArchiveKey("dur"));
    if (duration < 0.0) {
        const int64_t frames = reader.readInt64(-1, TArchiveKey("fra"));
        duration = frames < 0 ? 1.0 : double(frames) / kSilenceLegacyRate;
    }
    asSelection = reader.readBool(asSelection, TArchiveKey("sel"));
    crossfade = reader.readBool(crossfade, TArchiveKey("cfa"));
    fadeTimeMs = reader.readInt(fadeTimeMs, TArchiveKey("fad"));
    silenceType = reader.readInt(silenceType, TArchiveKey("typ"));
    ambienceFile = reader.readString(ambienceFile, TArchiveKey("fil"));
    ambienceGain = reader.readFloat(ambienceGain, TArchiveKey("gai"));
    destination = reader.readInt(destination, TArchiveKey("emo"));
    return true;
}

TSilenceBlockSettings TSilenceConfig::blockSettings() const
{
    TSilenceBlockSettings settings;
    settings.crossfade = crossfade;
    settings.fadeTimeMs = fadeTimeMs;
    settings.silenceType = silenceType;
    settings.ambienceFile = ambienceFile;
    settings.ambienceGain = ambienceGain;
    return settings;
}

APreset* NewSilenceConfig()
{
    return new TSilenceConfig();
}

const TProcessPresetRegistration& SilencePresetRegistration()
{
    static const TProcessPresetRegistration registration(kSilenceWindowCommand, kSilencePresetCommand,
                                                         "TSilenceConfig", [] { return NewSilenceConfig(); });
    return registration;
}

// ---- The operation

bool ApplySilence(QWidget* parent, TWave* wave, const TSilenceConfig& config, bool quiet, int32_t editMode)
{
    if (!wave || wave->doc_isBusy(true, 1))
        return false;
    const int64_t length = wave->length();
    const int64_t cursor = wave->editState()->cursor;
    const TAudioRange selection = SelectedRange(*wave);
    const bool hasSelection = !selection.isEmpty();
    const int32_t sampleRate = wave->audioFormat().sampleRate;
    const int32_t destination = config.destination;

    int64_t count = 0;
    if (destination == kSilenceExtend) {
        if (length >= cursor)
            return false;
        count = cursor - length;
    } else if (destination == kSilenceReplace || destination == kSilenceInsert) {
        if (destination == kSilenceReplace && !hasSelection) {
            if (!quiet)
                ShowCriticalMessage(
                    SilenceGeneratorText("Make an audio selection in \"%1\".").arg(wave->doc_displayName(0)));
            return false;
        }
        count = config.asSelection && hasSelection ? selection.length()
                                                   : SilenceSecondsToFrames(config.duration, sampleRate);
    } else {
        return false;
    }
    if (count < 1)
        return false;

    int64_t first = length;
    if (destination == kSilenceInsert)
        first = std::min(cursor, length);
    else if (destination == kSilenceReplace)
        first = std::min(selection.first, length);
    const uint64_t mask = hasSelection ? selection.channelMask : wave->channelMask();
    const bool asBlock = config.crossfade || config.silenceType == 1;

    // The block refuses mid/side and unusable ambience files; both are
    // checked before the selection is resized, so a refusal changes nothing.
    if (asBlock && editMode == 1) {
        ShowMidSideModeMessage();
        return false;
    }
    if (config.silenceType == 1 && !OpenAmbienceFile(*wave, config.ambienceFile, 0))
        return false;

    TScopedWaveTransaction transaction(*wave, WaveKinds::kAudioSilenced);
    // What the file goes back to when a later step fails.
    const TRetainPtr<TWaveModel> before = wave->currentModel();
    bool changed = false;
    const auto restore = [&] {
        transaction.disable();
        if (changed) {
            CopyWaveVersionData(wave->writableModel(), *before);
            TWave::equalizeChannelLengths(wave->writableModel(), false);
        }
        return false;
    };
    try {
        if (destination == kSilenceReplace && selection.length() != count) {
            const int64_t selected = selection.length();
            changed = true;
            if (selected > count) {
                // count / 2 frames of the old selection stay before the cut.
                const int64_t from = first + count / 2;
                if (!DeleteAudioRange(wave, TAudioRange({from, from + (selected - count) - 1}, mask), editMode))
                    return restore();
            } else {
                const int64_t at = first + selected / 2;
                InsertSilence(*wave, TAudioRange({at, at + (count - selected) - 1}, mask), true);
            }
        }

        const TAudioRange region({first, first + count - 1}, mask);
        if (asBlock) {
            if (!InsertSilenceBlock(parent, *wave, region, config.blockSettings(), destination, editMode,
                                    &transaction))
                return restore();
        } else if (destination == kSilenceReplace) {
            changed = true;
            SilenceWaveRange(*wave, region);
        } else {
            changed = true;
            // Silence at the end of some channels would be dropped again when
            // the lengths are equalised; at the end every channel takes it,
            // which is what padding the others would give.
            const uint64_t insertMask = first >= wave->length() ? wave->channelMask() : mask;
            InsertSilence(*wave, TAudioRange(region.range(), insertMask), true);
        }
    } catch (const TException& error) {
        restore();
        LogProcessError(error);
        return false;
    }
    return true;
}

bool RunSilencePreset(QWidget* parent, TWave* wave, const QString& presetName, bool quiet, int32_t editMode)
{
    TSilenceConfig configuration;
    bool applied = false;
    (void)RunExplicitPreset(wave, editMode, presetName, configuration, [&](TWave& document, int32_t mode) {
        applied = ApplySilence(parent, &document, configuration, quiet, mode);
    });
    return applied;
}

void ShowSilenceDialog(QWidget* parent)
{
    QWidget* workspace = TMainWorkspace::instance();
    if (!workspace)
        workspace = parent;
    TSilenceDialog* dialog = workspace ? workspace->findChild<TSilenceDialog*>(QStringLiteral("Silence")) : nullptr;
    if (!dialog)
        dialog = new TSilenceDialog(workspace);
    dialog->show();
    BringWindowToFront(dialog, true);
}

bool RunExplicitSilencePreset(const QString& path)
{
    TSilenceConfig configuration;
    bool applied = false;
    (void)RunExplicitPresetOnActiveFile(path, configuration, [&](TWave& document, int32_t mode) {
        applied = ApplySilence(TMainWorkspace::instance(), &document, configuration, false, mode);
    });
    return applied;
}
