#include "lib.qtx/source/documents/settings/project_options.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/paths/path.h"
#include "foundation/settings/auto_setting.h"
#include "lib.qtx/source/documents/settings/import_options.h"

namespace {

class TAutoSetting_ProjectImportFileOptions final : public TAutoSetting
{
public:
    TAutoSetting_ProjectImportFileOptions()
        : TAutoSetting(200, "ProjectImportFileOptions", 7)
    {
    }
    void read(TArchiveDeserializer& reader) override
    {
        TProjectImportFileOptions& options = ProjectImportFileOptions();
        options.showCopyDialogAll = reader.readBool(options.showCopyDialogAll, "showCopyDialogAll");
        options.importFileOptions = reader.readBool(options.importFileOptions, "importFileOptions");
    }
    void write(TArchiveSerializer& writer) override
    {
        const TProjectImportFileOptions& options = ProjectImportFileOptions();
        writer.writeBool(options.showCopyDialogAll, "showCopyDialogAll");
        writer.writeBool(options.importFileOptions, "importFileOptions");
    }
};

class TAutoSetting_ProjectNameAndPathDialog final : public TAutoSetting
{
public:
    TAutoSetting_ProjectNameAndPathDialog()
        : TAutoSetting(200, "ProjectNameAndPathDialog", 7)
    {
    }
    void read(TArchiveDeserializer& reader) override
    {
        QString& folder = ProjectSpecificFolder();
        folder = reader.readPath(TPath(folder), "specificFolder").text();
        if (folder.isEmpty())
            folder = DefaultProjectsFolder();
    }
    void write(TArchiveSerializer& writer) override { writer.writeString(ProjectSpecificFolder(), "specificFolder"); }
};

TAutoSetting_ProjectImportFileOptions gProjectImportFileOptionsGroup;
TAutoSetting_ProjectNameAndPathDialog gProjectNameAndPathDialogGroup;

} // namespace

TProjectImportFileOptions& ProjectImportFileOptions()
{
    static TProjectImportFileOptions options;
    return options;
}

QString& ProjectSpecificFolder()
{
    static QString folder;
    return folder;
}
