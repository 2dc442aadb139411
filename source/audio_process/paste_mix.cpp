#include "source/audio_process/paste_mix.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/auto_setting.h"

namespace {

class TAutoSetting_AudioProcessMisc final : public TAutoSetting
{
public:
    TAutoSetting_AudioProcessMisc()
        : TAutoSetting(200, "AudioProcessMisc", 7)
    {
    }
    // A missing key reads as its first-start value, not as the value in memory.
    void read(TArchiveDeserializer& reader) override
    {
        TPasteMixSettings& settings = PasteMixSettings();
        settings.invertClipboard = reader.readBool(false, "invertClipboard");
        settings.invertDest = reader.readBool(false, "invertDest");
        settings.mixDestGain = reader.readFloat(1.0f, "mixDestGain");
        settings.mixClipboardGain = reader.readFloat(1.0f, "mixClipboardGain");
    }
    void write(TArchiveSerializer& writer) override
    {
        const TPasteMixSettings& settings = PasteMixSettings();
        writer.writeBool(settings.invertClipboard, "invertClipboard");
        writer.writeBool(settings.invertDest, "invertDest");
        writer.writeFloat(settings.mixDestGain, "mixDestGain");
        writer.writeFloat(settings.mixClipboardGain, "mixClipboardGain");
    }
};

TAutoSetting_AudioProcessMisc pasteMixSettingsGroup;

} // namespace

TPasteMixSettings& PasteMixSettings()
{
    static TPasteMixSettings settings;
    return settings;
}

TPasteMixGains PasteMixSignedGains(const TPasteMixSettings& settings)
{
    TPasteMixGains gains;
    gains.clipboard = settings.invertClipboard ? -settings.mixClipboardGain : settings.mixClipboardGain;
    gains.destination = settings.invertDest ? -settings.mixDestGain : settings.mixDestGain;
    return gains;
}
