#include "source/app/audio_connections_preset.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"

namespace {

// The configuration writes and reads its fields itself and asks the store
// for the common ones in between; this is the preset they belong to.
const TAudioConnectionsPreset* writingPreset = nullptr;
TAudioConnectionsPreset* readingPreset = nullptr;

template <typename T>
class TActivePresetScope
{
public:
    TActivePresetScope(T*& slot, T* preset)
        : m_slot(slot)
        , m_previous(slot)
    {
        m_slot = preset;
    }
    ~TActivePresetScope() { m_slot = m_previous; }
    TActivePresetScope(const TActivePresetScope&) = delete;
    TActivePresetScope& operator=(const TActivePresetScope&) = delete;

private:
    T*& m_slot;
    T* m_previous;
};

std::unique_ptr<TAudioConnectionsPresetStore>& ProgramStore()
{
    static std::unique_ptr<TAudioConnectionsPresetStore> store;
    return store;
}

} // namespace

TAudioConnectionsPreset::TAudioConnectionsPreset()
    : APreset(kAudioConnectionsPresetKey, kAudioConnectionsPresetFolder)
{
}

TAudioConnectionsPreset::TAudioConnectionsPreset(const TAudioConnectionsConfig& value)
    : APreset(kAudioConnectionsPresetKey, kAudioConnectionsPresetFolder)
    , TAudioConnectionsConfig(value)
{
}

int TAudioConnectionsPreset::ap_compare(const APreset& other, int) const
{
    const auto* preset = dynamic_cast<const TAudioConnectionsPreset*>(&other);
    return preset ? int(differs(*preset)) : 2;
}

std::unique_ptr<APreset> TAudioConnectionsPreset::ap_clone() const
{
    return std::make_unique<TAudioConnectionsPreset>(*this);
}

std::unique_ptr<APreset> TAudioConnectionsPreset::ap_createDefault(int* kind) const
{
    if (kind)
        *kind = 0;
    auto preset = std::make_unique<TAudioConnectionsPreset>();
    preset->setCustomRoot(customRoot());
    return preset;
}

bool TAudioConnectionsPreset::ap_setDefaultValues(EDefaultValues, int)
{
    setDefaultValues();
    return true;
}

void TAudioConnectionsPreset::ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const
{
    const TActivePresetScope<const TAudioConnectionsPreset> scope(writingPreset, this);
    writeTo(writer, key);
}

bool TAudioConnectionsPreset::ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key)
{
    const TActivePresetScope<TAudioConnectionsPreset> scope(readingPreset, this);
    return readFrom(reader, key);
}

TAudioConnectionsPresetStore::TAudioConnectionsPresetStore(const QString& customRoot)
    : m_customRoot(customRoot)
{
}

TAudioConnectionsPreset TAudioConnectionsPresetStore::makePreset(const TAudioConnectionsConfig& value) const
{
    TAudioConnectionsPreset preset(value);
    if (!m_customRoot.isEmpty())
        preset.setCustomRoot(m_customRoot);
    return preset;
}

void TAudioConnectionsPresetStore::writeCommon(const TAudioConnectionsConfig&, TArchiveSerializer& writer,
                                               int32_t extra)
{
    const TArchiveKey key("bas", extra);
    if (writingPreset) {
        writingPreset->writeCommon(writer, key);
        return;
    }
    TAudioConnectionsPreset().writeCommon(writer, key);
}

void TAudioConnectionsPresetStore::readCommon(TAudioConnectionsConfig& config, TArchiveDeserializer& reader,
                                              int32_t extra)
{
    // Only a preset has fields to take them; the configuration's own reading
    // goes on either way.
    if (readingPreset && static_cast<TAudioConnectionsConfig*>(readingPreset) == &config)
        readingPreset->readCommon(reader, TArchiveKey("bas", extra));
}

bool TAudioConnectionsPresetStore::loadCurrentState(TAudioConnectionsConfig& config)
{
    // Read into a preset of its own: a file that breaks off half-way must
    // not leave half of its values in the configuration.
    TAudioConnectionsPreset preset = makePreset(config);
    if (!preset.loadLastState(false, QString()))
        return false;
    config = static_cast<const TAudioConnectionsConfig&>(preset);
    return true;
}

bool TAudioConnectionsPresetStore::saveUnderDefaultName(const TAudioConnectionsConfig& config)
{
    TAudioConnectionsPreset preset = makePreset(config);
    return preset.saveLastState(nullptr, QString());
}

void InstallAudioConnectionsPresets()
{
    std::unique_ptr<TAudioConnectionsPresetStore>& store = ProgramStore();
    if (!store)
        store = std::make_unique<TAudioConnectionsPresetStore>();
    InstallAudioConnectionsPresetStore(store.get());
}

void RemoveAudioConnectionsPresets()
{
    if (AudioConnectionsPresetStore() == ProgramStore().get())
        InstallAudioConnectionsPresetStore(nullptr);
    ProgramStore().reset();
}
