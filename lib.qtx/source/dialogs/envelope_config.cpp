#include "lib.qtx/source/dialogs/envelope_config.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "lib.qtx/source/dialogs/montage_services.h"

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
    IMontageServices* const services = MontageServices();
    if (!services || !services->hasActiveMontage())
        return false;
    services->setExchangeLength(-1.0f);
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
    const bool ran = services->runClipCommand(command);
    // The commands leave the length at -1 when the clip has no such curve.
    const float length = services->exchangeLength();
    const bool placed = length >= 0.0f;
    if (placed) {
        // A copy with a new id, so that every taker holds a curve of its own.
        const TEnvelope& slot = services->clipboardEnvelope();
        TEnvelope copy;
        copy.assign(slot, TEnvelope::kKeepOwnId);
        copy.active = slot.active;
        TakeEnvelope(envelope, copy);
        timeMs = length;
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
