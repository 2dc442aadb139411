#include "lib.qtx/source/documents/settings/import_options.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/paths/path.h"
#include "foundation/settings/auto_setting.h"
#include "foundation/settings/settings_folder.h"
#include "platform/secrets/secret_store.h"

#include <QtCore/QStandardPaths>

namespace {

constexpr int kSortKey = 200;
constexpr int kGlobalSettingsKind = 7;

// A stored password text: a marked reference, an older clear value, or empty.
QString ReadPassword(TArchiveDeserializer& reader, const QString& current)
{
    return UnprotectSecret(reader.readString(current, "password"));
}

// Never the password itself: a marked reference, or nothing when no store
// could keep it (the warning is logged by the store).
void WritePassword(TArchiveSerializer& writer, const QString& purpose, const QString& password)
{
    writer.writeString(ProtectSecret(purpose, password), "password");
}

class TAutoSetting_ImportFileOptions final : public TAutoSetting
{
public:
    TAutoSetting_ImportFileOptions()
        : TAutoSetting(kSortKey, "ImportFileOptions", kGlobalSettingsKind)
    {
    }
    void read(TArchiveDeserializer& reader) override
    {
        if (!reader.hasKey("ImportFileOptions"))
            return;
        const TArchiveReadSection section(reader, "ImportFileOptions");
        if (!section.exists())
            return;
        TImportFileOptions& options = ImportFileOptions();
        options.copy = reader.readBool(options.copy, "cpy");
        options.subFolder = reader.readString(options.subFolder, "sub");
    }
    void write(TArchiveSerializer& writer) override
    {
        const TImportFileOptions& options = ImportFileOptions();
        const TArchiveWriteSection section(writer, "ImportFileOptions");
        writer.writeBool(options.copy, "cpy");
        writer.writeString(options.subFolder, "sub");
    }
};

class TAutoSetting_ClipMediaType final : public TAutoSetting
{
public:
    TAutoSetting_ClipMediaType()
        : TAutoSetting(kSortKey, "ClipMediaType", kGlobalSettingsKind)
    {
    }
    void read(TArchiveDeserializer& reader) override
    {
        ClipMediaType() = reader.readInt(ClipMediaType(), "ClipMediaType") | 0x1;
    }
    void write(TArchiveSerializer& writer) override { writer.writeInt(ClipMediaType(), "ClipMediaType"); }
};

class TAutoSetting_ProjectCreateBackupDialog final : public TAutoSetting
{
public:
    TAutoSetting_ProjectCreateBackupDialog()
        : TAutoSetting(kSortKey, "ProjectCreateBackupDialog", kGlobalSettingsKind)
    {
    }
    void read(TArchiveDeserializer& reader) override
    {
        TProjectCreateBackupOptions& options = ProjectCreateBackupOptions();
        options.folder = reader.readPath(TPath(options.folder), "folder").text();
        if (options.folder.isEmpty())
            options.folder = DefaultProjectsFolder();
        options.type = reader.readInt(options.type, "Type");
        options.compressionLevel = reader.readInt(options.compressionLevel, "CompressionLevel");
        options.usePassword = reader.readBool(options.usePassword, "usePassword");
        options.showPassword = reader.readBool(options.showPassword, "showPassword");
        options.password = ReadPassword(reader, options.password);
        options.verifyArchive = reader.readBool(options.verifyArchive, "verifyArchive");
        options.copyUnusedFiles = reader.readBool(options.copyUnusedFiles, "copyUnusedFiles");
    }
    void write(TArchiveSerializer& writer) override
    {
        const TProjectCreateBackupOptions& options = ProjectCreateBackupOptions();
        writer.writeString(options.folder, "folder");
        writer.writeInt(options.type, "Type");
        writer.writeInt(options.compressionLevel, "CompressionLevel");
        writer.writeBool(options.usePassword, "usePassword");
        writer.writeBool(options.showPassword, "showPassword");
        WritePassword(writer, QStringLiteral("ProjectCreateBackupDialog/password"), options.password);
        writer.writeBool(options.verifyArchive, "verifyArchive");
        writer.writeBool(options.copyUnusedFiles, "copyUnusedFiles");
    }
};

class TAutoSetting_ProjectConsolidateDialog final : public TAutoSetting
{
public:
    TAutoSetting_ProjectConsolidateDialog()
        : TAutoSetting(kSortKey, "ProjectConsolidateDialog", kGlobalSettingsKind)
    {
    }
    void read(TArchiveDeserializer& reader) override
    {
        TProjectConsolidateOptions& options = ProjectConsolidateOptions();
        options.copyExternalFiles = reader.readBool(options.copyExternalFiles, "CopyExternalFiles");
        options.deleteUnusedFiles = reader.readBool(options.deleteUnusedFiles, "DeleteUnusedFiles");
        options.deleteAfterCopy = reader.readBool(options.deleteAfterCopy, "DeleteAfterCopy");
    }
    void write(TArchiveSerializer& writer) override
    {
        const TProjectConsolidateOptions& options = ProjectConsolidateOptions();
        writer.writeBool(options.copyExternalFiles, "CopyExternalFiles");
        writer.writeBool(options.deleteUnusedFiles, "DeleteUnusedFiles");
        writer.writeBool(options.deleteAfterCopy, "DeleteAfterCopy");
    }
};

class TAutoSetting_UnzipDialog final : public TAutoSetting
{
public:
    TAutoSetting_UnzipDialog()
        : TAutoSetting(kSortKey, "UnzipDialog", kGlobalSettingsKind)
    {
    }
    void read(TArchiveDeserializer& reader) override
    {
        TUnzipOptions& options = UnzipOptions();
        options.usePassword = reader.readBool(options.usePassword, "usePassword");
        options.showPassword = reader.readBool(options.showPassword, "showPassword");
        options.password = ReadPassword(reader, options.password);
    }
    void write(TArchiveSerializer& writer) override
    {
        const TUnzipOptions& options = UnzipOptions();
        writer.writeBool(options.usePassword, "usePassword");
        writer.writeBool(options.showPassword, "showPassword");
        WritePassword(writer, QStringLiteral("UnzipDialog/password"), options.password);
    }
};

TAutoSetting_ImportFileOptions gImportFileOptionsGroup;
TAutoSetting_ClipMediaType gClipMediaTypeGroup;
TAutoSetting_ProjectCreateBackupDialog gProjectCreateBackupDialogGroup;
TAutoSetting_ProjectConsolidateDialog gProjectConsolidateDialogGroup;
TAutoSetting_UnzipDialog gUnzipDialogGroup;

} // namespace

TImportFileOptions& ImportFileOptions()
{
    static TImportFileOptions options;
    return options;
}

int32_t& ClipMediaType()
{
    static int32_t mask = kDefaultClipMediaType;
    return mask;
}

TProjectCreateBackupOptions& ProjectCreateBackupOptions()
{
    static TProjectCreateBackupOptions options;
    return options;
}

TProjectConsolidateOptions& ProjectConsolidateOptions()
{
    static TProjectConsolidateOptions options;
    return options;
}

TUnzipOptions& UnzipOptions()
{
    static TUnzipOptions options;
    return options;
}

QString DefaultProjectsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return TPath(documents, SettingsFolderName(), QStringLiteral("Projects")).text();
}
