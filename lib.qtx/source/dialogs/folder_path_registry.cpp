#include "lib.qtx/source/dialogs/folder_path_registry.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/folders/file_operations.h"
#include "foundation/logging/log_categories.h"
#include "foundation/logging/scoped_log.h"
#include "foundation/paths/path.h"
#include "foundation/settings/auto_setting.h"

#include <QtCore/QStandardPaths>

namespace {

constexpr int32_t kLoadPathsSortOrder = 102;
constexpr int32_t kLoadPathsSectionKind = 7;
// A damaged file stops the list here.
constexpr int32_t kMaxEntries = 10000;

TDocumentTypeFolderHandler& DocumentTypeFolderHandler()
{
    static TDocumentTypeFolderHandler handler;
    return handler;
}

EFolderContextKind KindOf(int kind)
{
    return EFolderContextKind(kind);
}

// Open for Save, Save for any other kind.
EFolderContextKind AlternateKind(EFolderContextKind kind)
{
    return kind == EFolderContextKind::Save ? EFolderContextKind::Open : EFolderContextKind::Save;
}

bool IsExistingFolder(const QString& path)
{
    return !path.isEmpty() && IsDirectory(TPath(path));
}

void AppendEntry(TFolderPathEntry entry)
{
    qCInfo(LogPaths) << "TFolderPathEntry::Added Folder Path in Registry" << entry.key << "Use" << entry.use
                     << FolderContextKindName(int(entry.kind)) << "KeepLastUsed" << entry.keepLastUsed
                     << "ChangeWithOther" << entry.changeWithOther << "UseForFileBrowser" << entry.useForFileBrowser
                     << "ResetWhenAppOpens" << entry.resetWhenAppOpens;
    qCInfo(LogPaths) << "TFolderPathEntry::Last Used:" << entry.lastUsedPath << "Startup:" << entry.startupPath;
    FolderPathRegistry().append(std::move(entry));
}

class TAutoSetting_LoadPaths final : public TAutoSetting
{
public:
    TAutoSetting_LoadPaths()
        : TAutoSetting(kLoadPathsSortOrder, "LoadPaths", kLoadPathsSectionKind)
    {
    }

    void read(TArchiveDeserializer& reader) override
    {
        const TScopedLogMarker marker(LogPaths(), "Loading Folder Paths from Registry");
        for (int32_t i = 0; i < kMaxEntries; ++i) {
            const TArchiveReadSection section(reader, TArchiveKey("Path", i));
            if (!section.exists())
                break;
            TFolderPathEntry entry;
            entry.key = reader.readBytes(QByteArray(), TArchiveKey("Key"));
            if (entry.key.isEmpty())
                break;
            entry.startupPath = reader.readString(QString(), TArchiveKey("InitPath"));
            entry.lastUsedPath = reader.readString(QString(), TArchiveKey("LuPath"));
            entry.kind = KindOf(reader.readInt(0, TArchiveKey("Context")));
            entry.keepLastUsed = reader.readBool(true, TArchiveKey("Keep"));
            entry.useForFileBrowser = reader.readBool(false, TArchiveKey("FileBrowser"));
            entry.changeWithOther = reader.readBool(true, TArchiveKey("ChangeAsOther"));
            entry.resetWhenAppOpens = reader.readBool(false, TArchiveKey("ResetApp"));
            if (entry.resetWhenAppOpens)
                entry.lastUsedPath = entry.startupPath;
            // An entry the program made already keeps its own values.
            if (!FindFolderPathEntry(entry.key, entry.kind))
                AppendEntry(std::move(entry));
        }
    }

    void write(TArchiveSerializer& writer) override
    {
        int32_t index = 0;
        for (const TFolderPathEntry& entry : std::as_const(FolderPathRegistry())) {
            // An empty key would end the list when reading.
            if (entry.key.isEmpty())
                continue;
            const TArchiveWriteSection section(writer, TArchiveKey("Path", index++));
            writer.writeBytes(entry.key, TArchiveKey("Key"));
            writer.writeString(entry.startupPath, TArchiveKey("InitPath"));
            writer.writeString(entry.lastUsedPath, TArchiveKey("LuPath"));
            writer.writeInt(int32_t(entry.kind), TArchiveKey("Context"));
            writer.writeBool(entry.keepLastUsed, TArchiveKey("Keep"));
            writer.writeBool(entry.useForFileBrowser, TArchiveKey("FileBrowser"));
            writer.writeBool(entry.changeWithOther, TArchiveKey("ChangeAsOther"));
            writer.writeBool(entry.resetWhenAppOpens, TArchiveKey("ResetApp"));
        }
    }
};

} // namespace

QByteArray FolderContextKindName(int kind)
{
    switch (kind) {
    case int(EFolderContextKind::Open):
        return QByteArrayLiteral("Open");
    case int(EFolderContextKind::Save):
        return QByteArrayLiteral("Save");
    case int(EFolderContextKind::OpenSave):
        return QByteArrayLiteral("OpenSave");
    default:
        return QByteArray();
    }
}

QList<TFolderPathEntry>& FolderPathRegistry()
{
    static QList<TFolderPathEntry> registry;
    return registry;
}

TFolderPathEntry* FindFolderPathEntry(const QByteArray& key, EFolderContextKind kind)
{
    for (TFolderPathEntry& entry : FolderPathRegistry()) {
        if (entry.kind == kind && entry.key == key)
            return &entry;
    }
    return nullptr;
}

QString GetRegisteredFolderPath(const char* key, int kind, const QString& defaultFolder)
{
    const TScopedLogMarker marker(LogPaths(),
                                  QStringLiteral("GetRegisteredFolderPath for context %1")
                                      .arg(QString::fromLatin1(FolderContextKindName(kind))));
    const QByteArray keyBytes(key ? key : "");
    QString result;
    if (const TFolderPathEntry* entry = FindFolderPathEntry(keyBytes, KindOf(kind))) {
        result = entry->lastUsedPath;
        qCInfo(LogPaths) << "Found for requested context:" << result << "Exist" << IsExistingFolder(result);
    }
    if (result.isEmpty()) {
        if (const TFolderPathEntry* entry = FindFolderPathEntry(keyBytes, AlternateKind(KindOf(kind)))) {
            result = entry->lastUsedPath;
            qCInfo(LogPaths) << "Found for alternate context:" << result << "Exist" << IsExistingFolder(result);
        }
    }
    if (!IsExistingFolder(result)) {
        if (!defaultFolder.isEmpty()) {
            result = defaultFolder;
            CreateDirectoryWithMessage(TPath(result), false);
            qCInfo(LogPaths) << "Fall back on default path:" << result;
        } else {
            qCWarning(LogPaths) << "No Default Path Specified";
        }
    }
    return result;
}

QString GetRegisteredFolderPathOrDocuments(const char* key, int kind)
{
    return GetRegisteredFolderPath(key, kind, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

void RegisterFolderPath(const char* key, int kind, const QString& folder)
{
    const QByteArray keyBytes(key ? key : "");
    const EFolderContextKind passKinds[2] = {KindOf(kind), AlternateKind(KindOf(kind))};
    for (int pass = 0; pass < 2; ++pass) {
        const EFolderContextKind passKind = passKinds[pass];
        if (const TDocumentTypeFolderHandler& handler = DocumentTypeFolderHandler();
            handler && handler(keyBytes, passKind != EFolderContextKind::Open, folder))
            return;
        TFolderPathEntry* entry = FindFolderPathEntry(keyBytes, passKind);
        if (pass == 0) {
            if (!entry) {
                TFolderPathEntry added;
                added.key = keyBytes;
                added.kind = passKind;
                added.lastUsedPath = folder;
                AppendEntry(std::move(added));
                return;
            }
            if (entry->keepLastUsed) {
                entry->lastUsedPath = folder;
                qCInfo(LogPaths) << "RegisterFolderPath > Update Last Used:" << entry->key
                                 << FolderContextKindName(int(passKind)) << folder;
            }
        } else if (entry && entry->changeWithOther) {
            entry->lastUsedPath = folder;
        }
    }
}

void SetDocumentTypeFolderHandler(TDocumentTypeFolderHandler handler)
{
    DocumentTypeFolderHandler() = std::move(handler);
}

TAutoSetting& LoadPathsGroup()
{
    static TAutoSetting_LoadPaths group;
    return group;
}
