#include "lib.qtx/source/documents/history/recent_folders.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/folders/file_operations.h"
#include "foundation/logging/log_categories.h"
#include "foundation/paths/path.h"
#include "foundation/settings/settings_folder.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/application/gui_application.h"

#include <algorithm>
#include <exception>

namespace {

constexpr char kFolderRoot[] = "FolderRegistry";
// A folder list is a few kilobytes; anything far larger is not ours.
constexpr int64_t kMaxRecentFoldersSize = 16 * 1024 * 1024;
constexpr int32_t kMaxRegistryFolders = 100000;

} // namespace

QStringList& recentFolders()
{
    // A function-local static: its first construction is thread-safe.
    static QStringList folders;
    return folders;
}

QString RecentFoldersCachePath()
{
    return TPath(ProgramCacheFolder().text(), QStringLiteral("lru_folder_paths.dat")).text();
}

void AddRecentFolder(const QString& path, bool isFolder)
{
    TPath folder(path);
    if (!isFolder && !folder.isEmpty() && PathExists(folder, 0) && !IsDirectory(folder))
        folder = TPath::parentPath(folder.text());
    if (folder.isEmpty() || !IsDirectory(folder))
        return;
    qCInfo(LogPaths).noquote() << "AddRecentFolder" << folder.toNativeText();
    QString text = folder.text();
    while (!text.isEmpty() && TPath::isSeparator(text.back()))
        text.chop(1);
    if (text.isEmpty())
        return;

    QStringList& folders = recentFolders();
    const qsizetype known = folders.indexOf(text);
    if (known >= 0)
        folders.removeAt(known);
    folders.prepend(text);
    // Above a lowered limit the list shrinks by one entry per addition (the
    // new one's place and one more), not at once.
    const qsizetype limit = std::max(FileHistorySettings().nRecentFolders, 0);
    for (int removed = 0; removed < 2 && folders.size() > limit; ++removed)
        folders.removeLast();
    if (TGuiApplication* application = TheGuiApplication())
        emit application->signalNewRecentFolder();
}

void readFolderRegistry(QStringList& list, const QString& file)
{
    const int64_t size = GetFileSizeWithMessage(TPath(file), false);
    if (size <= 0 || size > kMaxRecentFoldersSize)
        return;
    try {
        TArchiveDeserializer reader(0, file, true, false);
        if (!reader.hasData() || reader.archiveName() != kFolderRoot)
            return;
        const char* sectionKey = reader.hasKey("sta") ? "sta" : "cfg";
        if (!reader.hasKey(sectionKey))
            return;
        QStringList folders;
        const TArchiveReadSection state(reader, sectionKey);
        if (!state.exists())
            return;
        if (reader.hasKey("its")) {
            const TArchiveReadSection items(reader, "its");
            int32_t count = reader.readInt(0, "cnt");
            const char* itemKey = "itm";
            if (count <= 0) {
                count = reader.readInt(0, "Siz");
                itemKey = "E";
            }
            count = std::min(count, kMaxRegistryFolders);
            for (int32_t i = 0; i < count; ++i) {
                const TArchiveReadSection item(reader, TArchiveKey(itemKey, i));
                if (!item.exists())
                    continue;
                QString folder = QString::fromUtf8(reader.readCString(QByteArray(), "str"));
                folder.replace(u'/', u'\\');
                if (!folder.isEmpty())
                    folders.append(folder);
            }
        }
        list = folders;
    } catch (const TException& error) {
        qCInfo(LogPaths).noquote() << "Recent folders not read:" << TPath::nativeText(file) << error.message;
    } catch (const std::exception&) {
        qCInfo(LogPaths).noquote() << "Recent folders not read:" << TPath::nativeText(file);
    }
}

bool writeFolderRegistry(const QStringList& list, const QString& file)
{
    try {
        if (!CreateDirectoryWithMessage(TPath::parentPath(file), false))
            return false;
        TArchiveSerializer writer(0, kFolderRoot, file);
        {
            const TArchiveWriteSection state(writer, "sta");
            if (!list.isEmpty()) {
                const TArchiveWriteSection items(writer, "its");
                writer.writeInt(int32_t(list.size()), "cnt");
                for (qsizetype i = 0; i < list.size(); ++i) {
                    const TArchiveWriteSection item(writer, TArchiveKey("itm", int32_t(i)));
                    QString folder = list[i];
                    folder.replace(u'\\', u'/');
                    writer.writeCString(folder.toUtf8(), "str");
                }
            }
        }
        // saveAs writes a temporary file and renames it over the old one.
        return writer.saveAs(file);
    } catch (const TException& error) {
        qCInfo(LogPaths).noquote() << "Recent folders not written:" << TPath::nativeText(file) << error.message;
        return false;
    }
}
