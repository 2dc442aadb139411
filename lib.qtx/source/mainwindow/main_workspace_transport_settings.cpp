#include "lib.qtx/source/mainwindow/main_workspace_transport_settings.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/auto_setting.h"

namespace {

class TAutoSetting_Transport : public TAutoSetting
{
public:
    TAutoSetting_Transport()
        : TAutoSetting(102, "Transport", 7)
    {
    }

    void read(TArchiveDeserializer& reader) override
    {
        values.showPlaybackRange = reader.readBool(values.showPlaybackRange, "ShowPlaybackRange");
        values.showPlaybackAnchor = reader.readBool(values.showPlaybackAnchor, "ShowPlaybackAnchor");
        values.showPlaybackRollTimes = reader.readBool(values.showPlaybackRollTimes, "ShowPlaybackRollTimes");
        values.showTransportExtension = reader.readBool(values.showTransportExtension, "ShowTransportExtension");
    }

    void write(TArchiveSerializer& writer) override
    {
        writer.writeBool(values.showPlaybackRange, "ShowPlaybackRange");
        writer.writeBool(values.showPlaybackAnchor, "ShowPlaybackAnchor");
        writer.writeBool(values.showPlaybackRollTimes, "ShowPlaybackRollTimes");
        writer.writeBool(values.showTransportExtension, "ShowTransportExtension");
    }

    TTransportSettings values;
};

// At namespace scope, so that it is registered before the settings load.
TAutoSetting_Transport gTransportSettingsGroup;

} // namespace

TTransportSettings& TransportSettings()
{
    return gTransportSettingsGroup.values;
}

void TransportSettingsChanged()
{
    gTransportSettingsGroup.modified = true;
}
