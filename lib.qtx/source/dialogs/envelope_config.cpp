#include "lib.qtx/source/dialogs/envelope_config.h"

#include "foundation/settings/archive_deserializer.h"
#include "foundation/settings/archive_serializer.h"
#include "source/montage/active_montage.h"
#include "source/montage/clip_commands.h"
#include "source/montage/montage_clipboard.h"

namespace {

constexpr char kClassKey[] = "AudioClipEnvelope";
constexpr char kDefaultFolder[] = "Presets/Audio Clip Envelopes";

// Points, id and settings; the envelope's own assign leaves active alone.
void TakeEnvelope(TEnvelope& target, const TEnvelope& source)
{
    target.assign(source, TEnvelope::kKeepSourceId);
    target.active = source.active;
}

} // namespace

TEnvelopeConfig::TEnvelopeConfig()
    : APreset(kClassKey, kDefaultFolder)
{
}

TEnvelopeConfig::TEnvelopeConfig(QAnyStringView storageFolder)
    : APreset(kClassKey, storageFolder)
{
}

TEnvelopeConfig::TEnvelopeConfig(const TEnvelopeConfig& source)
    : APreset(source)
{
    *this = source;
}

TEnvelopeConfig& TEnvelopeConfig::operator=(const TEnvelopeConfig& source)
{
    if (this == &source)
        return *this;
    const QString classFolder = this->classFolder(0);
    const QString projectClassFolder = this->classFolder(1);
    APreset::operator=(source);
    setClassFolder(0, classFolder);
    setClassFolder(1, projectClassFolder);
    TakeEnvelope(envelope, source.envelope);
    timeMs = source.timeMs;
    kind = source.kind;
    return *this;
}

TEnvelopeConfig::~TEnvelopeConfig() = default;

int TEnvelopeConfig::ap_compare(const APreset& other, int flags) const
{
    (void)flags;
    const auto* config = dynamic_cast<const TEnvelopeConfig*>(&other);
    if (!config)
        return 1;
    if (!envelope.isEqual(config->envelope))
        return 1;
    // A NaN length never equals anything.
    if (!(timeMs == config->timeMs))
        return 1;
    return kind != config->kind ? 1 : 0;
}

std::unique_ptr<APreset> TEnvelopeConfig::ap_clone() const
{
    return std::make_unique<TEnvelopeConfig>(*this);
}

std::unique_ptr<APreset> TEnvelopeConfig::ap_createDefault(int* kind) const
{
    if (kind)
        *kind = 0;
    return std::make_unique<TEnvelopeConfig>();
}

bool TEnvelopeConfig::ap_setDefaultValues(EDefaultValues kind, int extra)
{
    (void)kind;
    (void)extra;
    const TEnvelopeConfig defaults;
    *this = defaults;
    return true;
}

bool TEnvelopeConfig::ap_isModified(int* state)
{
    (void)state;
    return false;
}

bool TEnvelopeConfig::ap_canSave(QWidget* parent, const QString& path, FPresetLoadContexts context)
{
    (void)parent;
    (void)path;
    (void)context;
    TMontage* const montage = ActiveMontage();
    if (!montage)
        return false;
    TMontageClipboard& clipboard = MontageClipboard();
    clipboard.presetEnvelopeLength = -1.0f;
    QByteArray command;
    switch (kind) {
    case kPresetFadeIn:
        command = "ActSaveFadeInPreset";
        break;
    case kPresetFadeOut:
        command = "ActSaveFadeOutPreset";
        break;
    case kPresetClipEnvelope:
        command = "ActSaveEnvelopePreset";
        break;
    default:
        return false;
    }
    const bool ran = RunClipCommand(*montage, command);
    // The commands leave the length at -1 when the clip has no such curve.
    const bool placed = clipboard.presetEnvelopeLength >= 0.0f;
    if (placed) {
        const TEnvelope copy = ClipboardPresetEnvelope();
        TakeEnvelope(envelope, copy);
        timeMs = clipboard.presetEnvelopeLength;
    }
    return ran && placed;
}

void TEnvelopeConfig::ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const
{
    TArchiveWriteSection section(writer, key);
    writeCommon(writer, TArchiveKey("bas", key.extra));
    envelope.writeTo(writer, TArchiveKey("env"));
    writer.writeFloat(timeMs, TArchiveKey("tim"));
}

bool TEnvelopeConfig::ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key)
{
    TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    // Each part keeps its value when its key is absent; only the section's
    // presence is the result.
    readCommon(reader, TArchiveKey("bas", key.extra));
    envelope.readFrom(reader, TArchiveKey("env"));
    timeMs = reader.readFloat(timeMs, TArchiveKey("tim"));
    return true;
}
