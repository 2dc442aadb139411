#include "lib.qtx/source/dialogs/reports/table_exporter_settings.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/auto_setting.h"

namespace {

class TAutoSetting_TableExporterDialog final : public TAutoSetting
{
public:
    TAutoSetting_TableExporterDialog()
        : TAutoSetting(102, "TableExporterDialog", 7)
    {
    }

    void read(TArchiveDeserializer& reader) override
    {
        const TArchiveReadSection section(reader, TArchiveKey("teo"));
        if (!section.exists())
            return;
        TTableExporterSettings& settings = TableExporterSettings();
        settings.tft = reader.readInt(settings.tft, TArchiveKey("tft"));
        // Older files hold the text as UTF-8 under "com".
        settings.comment = reader.readStringOrLegacy(settings.comment, TArchiveKey("Com"), TArchiveKey("com"));
        settings.fne = reader.readInt(settings.fne, TArchiveKey("fne"));
        settings.tab = reader.readBool(settings.tab, TArchiveKey("tab"));
        settings.fli = reader.readBool(settings.fli, TArchiveKey("fli"));
        settings.medium.read(reader, TArchiveKey("med"));
    }

    void write(TArchiveSerializer& writer) override
    {
        const TArchiveWriteSection section(writer, TArchiveKey("teo"));
        const TTableExporterSettings& settings = TableExporterSettings();
        writer.writeInt(settings.tft, TArchiveKey("tft"));
        writer.writeString(settings.comment, TArchiveKey("Com"));
        writer.writeInt(settings.fne, TArchiveKey("fne"));
        writer.writeBool(settings.tab, TArchiveKey("tab"));
        writer.writeBool(settings.fli, TArchiveKey("fli"));
        settings.medium.write(writer, TArchiveKey("med"));
    }
};

// Registers while static objects are built, like every group.
[[maybe_unused]] TAutoSetting& gTableExporterDialog = TableExporterDialogGroup();

} // namespace

TTableExporterSettings& TableExporterSettings()
{
    static TTableExporterSettings settings;
    return settings;
}

TAutoSetting& TableExporterDialogGroup()
{
    static TAutoSetting_TableExporterDialog group;
    return group;
}
