#include "source/audio_objects/views/default_marker_names.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/auto_setting.h"
#include "source/markers/marker.h"

#include <QtCore/QCoreApplication>

namespace {

constexpr const char* kDefaultMarkerNameKey = "DefMarkerName2";

TDefaultMarkerNamesPtr& DefaultMarkerNamesHolder()
{
    static TDefaultMarkerNamesPtr table;
    return table;
}

class TAutoSetting_MarkersUi final : public TAutoSetting
{
public:
    TAutoSetting_MarkersUi()
        : TAutoSetting(200, "MarkersUi", 7)
    {
    }
    void read(TArchiveDeserializer& reader) override { ReadMarkersUiSettings(reader); }
    void write(TArchiveSerializer& writer) override { WriteMarkersUiSettings(writer); }
};

TAutoSetting_MarkersUi markersUiGroup;

} // namespace

TDefaultMarkerNamesPtr DefaultMarkerNames()
{
    return DefaultMarkerNamesHolder();
}

void SetDefaultMarkerNames(TDefaultMarkerNamesPtr table)
{
    DefaultMarkerNamesHolder() = std::move(table);
}

void DetachDefaultMarkerNames(TDefaultMarkerNamesPtr& holder)
{
    if (!holder)
        holder = TDefaultMarkerNamesPtr(new TDefaultMarkerNames());
    else if (holder->referenceCount() > 1)
        holder = TDefaultMarkerNamesPtr(new TDefaultMarkerNames(*holder));
}

QString defaultMarkerName(int32_t type)
{
    const TDefaultMarkerNamesPtr table = DefaultMarkerNames();
    return table ? table->name(type) : QString();
}

TMarkersUiSettings& MarkersUiSettings()
{
    static TMarkersUiSettings settings;
    return settings;
}

void ReadMarkersUiSettings(TArchiveDeserializer& reader)
{
    const TMarkersUiSettings defaults;
    TMarkersUiSettings& settings = MarkersUiSettings();
    settings.regionStart = reader.readInt(defaults.regionStart, "regionStart");
    settings.lastMarkerType = reader.readInt(defaults.lastMarkerType, "lastMarkerType");
    settings.setEndMarkerName = reader.readBool(defaults.setEndMarkerName, "setEndMarkerName");
    settings.toggleStartEnd = reader.readBool(defaults.toggleStartEnd, "toggleStartEnd");
    settings.autoMarkerName = reader.readBool(defaults.autoMarkerName, "autoMarkerName");
    settings.exportMarkerName = reader.readBool(defaults.exportMarkerName, "exportMarkerName");
    settings.exportMarkerPosition = reader.readBool(defaults.exportMarkerPosition, "exportMarkerPosition");
    settings.exportRegionLength = reader.readBool(defaults.exportRegionLength, "exportRegionLength");
    settings.exportMarkerType = reader.readBool(defaults.exportMarkerType, "exportMarkerType");
    settings.exportMarkerComment = reader.readBool(defaults.exportMarkerComment, "exportMarkerComment");

    const QString fallback = QCoreApplication::translate("Audio", "Marker");
    TDefaultMarkerNamesPtr& table = DefaultMarkerNamesHolder();
    DetachDefaultMarkerNames(table);
    for (int32_t type = 0; type < kMarkerTypeCount; ++type)
        table->setName(type, reader.readString(fallback, TArchiveKey(kDefaultMarkerNameKey, type)));
}

void WriteMarkersUiSettings(TArchiveSerializer& writer)
{
    const TMarkersUiSettings& settings = MarkersUiSettings();
    writer.writeInt(settings.regionStart, "regionStart");
    writer.writeInt(settings.lastMarkerType, "lastMarkerType");
    writer.writeBool(settings.setEndMarkerName, "setEndMarkerName");
    writer.writeBool(settings.toggleStartEnd, "toggleStartEnd");
    writer.writeBool(settings.autoMarkerName, "autoMarkerName");
    writer.writeBool(settings.exportMarkerName, "exportMarkerName");
    writer.writeBool(settings.exportMarkerPosition, "exportMarkerPosition");
    writer.writeBool(settings.exportRegionLength, "exportRegionLength");
    writer.writeBool(settings.exportMarkerType, "exportMarkerType");
    writer.writeBool(settings.exportMarkerComment, "exportMarkerComment");
    const TDefaultMarkerNamesPtr table = DefaultMarkerNames();
    for (int32_t type = 0; type < kMarkerTypeCount; ++type)
        writer.writeString(table ? table->name(type) : QString(), TArchiveKey(kDefaultMarkerNameKey, type));
}
