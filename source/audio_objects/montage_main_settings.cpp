#include "source/audio_objects/montage_main_settings.h"

#include "source/audio_objects/audio_object.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/auto_setting.h"

namespace {

constexpr char kMontageMainMarkersFollowKey[] = "markersFollowPlayback";

bool g_montageMainMarkersFollow = false;

class TAutoSetting_AudioMontageMain final : public TAutoSetting
{
public:
    TAutoSetting_AudioMontageMain()
        : TAutoSetting(200, "AudioMontageMain", 7)
    {
    }
    void read(TArchiveDeserializer& reader) override { ReadMontageMainSettings(reader); }
    void write(TArchiveSerializer& writer) override { WriteMontageMainSettings(writer); }
};

TAutoSetting_AudioMontageMain montageMainGroup;

} // namespace

bool MarkersFollowPlayback()
{
    return g_montageMainMarkersFollow;
}

void SetMarkersFollowPlayback(bool on)
{
    if (g_montageMainMarkersFollow == on)
        return;
    g_montageMainMarkersFollow = on;
    montageMainGroup.modified = true;
}

void ReadMontageMainSettings(TArchiveDeserializer& reader)
{
    g_montageMainMarkersFollow = reader.readBool(g_montageMainMarkersFollow, kMontageMainMarkersFollowKey);
}

void WriteMontageMainSettings(TArchiveSerializer& writer)
{
    writer.writeBool(g_montageMainMarkersFollow, kMontageMainMarkersFollowKey);
}

void InstallMarkersFollowPlaybackQuery()
{
    SetFollowPlaybackQuery(&MarkersFollowPlayback);
}
