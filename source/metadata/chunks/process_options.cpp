#include "source/metadata/chunks/process_options.h"

#include "source/metadata/metadata_hooks.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/logging/log_categories.h"
#include "foundation/system/exception.h"

#include <QtCore/QHash>

#include <mutex>

namespace {

constexpr const char* kArchiveName = "MetaDataProcess";
constexpr TArchiveKey kSectionKey("sta", 3, 0);

// Archive keys by flag, and the order they are written in (flag 8 before 7).
constexpr const char* kOptionKeys[TMetadataOptions::kCount] = {"128", "RPG", "md5", "ixm", "cmk",
                                                               "usi", "umi", "oot", "otm"};
constexpr int kWriteOrder[TMetadataOptions::kCount] = {0, 1, 2, 3, 4, 5, 6, 8, 7};

struct TDefaultMetaDataCache
{
    std::mutex mutex;
    QHash<int32_t, QByteArray> lists;
};

TDefaultMetaDataCache& Cache()
{
    static TDefaultMetaDataCache cache;
    return cache;
}

} // namespace

QByteArray WriteProcessOptionsArchive(const TMetaDataProcessOptions& options)
{
    try {
        TArchiveSerializer writer(0, kArchiveName);
        {
            TArchiveWriteSection section(writer, kSectionKey);
            for (int flag : kWriteOrder)
                writer.writeBool(options.flags[size_t(flag)] ? 1 : 0, TArchiveKey(kOptionKeys[flag], 3, 0));
        }
        return writer.data();
    } catch (const TException&) {
        return {};
    } catch (const std::bad_alloc&) {
        return {};
    }
}

bool ReadProcessOptionsArchive(const QByteArray& bytes, TMetaDataProcessOptions& options)
{
    if (bytes.isEmpty())
        return false;
    try {
        TArchiveDeserializer reader(0, bytes, false, false);
        if (reader.archiveName() != kArchiveName)
            return false;
        TArchiveReadSection section(reader, kSectionKey);
        if (!section.exists())
            return false;
        for (int flag = 0; flag < TMetadataOptions::kCount; ++flag) {
            bool& value = options.flags[size_t(flag)];
            value = reader.readBool(value, TArchiveKey(kOptionKeys[flag], 3, 0));
        }
        return true;
    } catch (const TException&) {
        qCWarning(LogRiff).noquote() << "Can't stream from byte array" << kArchiveName;
        return false;
    }
}

bool IsDefaultProcessOptions(const TMetaDataProcessOptions& options)
{
    return options == TMetaDataProcessOptions();
}

void CombineProcessOptions(TMetaDataProcessOptions& target, const TMetaDataProcessOptions& source)
{
    for (int flag = 0; flag < TMetadataOptions::kCount; ++flag)
        target.flags[size_t(flag)] = target.flags[size_t(flag)] || source.flags[size_t(flag)];
}

QByteArray DefaultMetaDataChunkList(int32_t fileType)
{
    TDefaultMetaDataCache& cache = Cache();
    {
        std::lock_guard lock(cache.mutex);
        const auto found = cache.lists.constFind(fileType);
        if (found != cache.lists.constEnd())
            return *found;
    }
    // Loaded outside the lock: reading the stored preset touches the disk.
    QByteArray list;
    if (const auto load = MetaDataHooks().loadDefaultMetaData) {
        if (std::optional<QByteArray> stored = load(fileType))
            list = *stored;
    }
    std::lock_guard lock(cache.mutex);
    // A list loaded meanwhile by another thread wins, so that all callers see one.
    return *cache.lists.insert(fileType, cache.lists.value(fileType, list));
}

void ClearDefaultMetaDataCache()
{
    TDefaultMetaDataCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    cache.lists.clear();
}
