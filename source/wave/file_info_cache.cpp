#include "source/wave/file_info_cache.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/folders/file_operations.h"
#include "foundation/folders/temp_folders.h"
#include "foundation/paths/path.h"
#include "foundation/paths/path_suffix.h"
#include "foundation/system/elapsed_time.h"
#include "source/audio_files/audio_file.h"
#include "source/audio_files/formats/file_format_entry.h"
#include "source/audio_files/formats/file_format_registry.h"
#include "source/audio_files/formats/file_type_ids.h"
#include "source/audio_files/open_file_registry.h"
#include "source/audio_files/opening/audio_file_opener.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QSet>

#include <memory>

namespace {

const QByteArray kFileInfoCacheRoot = QByteArrayLiteral("FileInfoReg2");
const QString kFileInfoCacheName = QStringLiteral("FileInfoCache.dat");
constexpr qint32 kFileInfoCacheBinary = 0;
constexpr int64_t kFileInfoQuietMs = 10000;

struct TFileInfoCacheState
{
    QHash<QString, TFolderFileInfo> folders;
    QSet<QString> changed;
    int64_t lastChange = 0;
    std::function<int64_t()> clock;
    TMontageFormatReader montageReader;
};

TFileInfoCacheState& FileInfoCacheState()
{
    static TFileInfoCacheState state;
    return state;
}

int64_t FileInfoCacheNow()
{
    const TFileInfoCacheState& state = FileInfoCacheState();
    return state.clock ? state.clock() : ElapsedMilliseconds();
}

QString FileInfoFolderKey(const QString& folder)
{
    return QDir::cleanPath(QDir(folder).absolutePath());
}

int64_t FileInfoModifiedMs(const QFileInfo& file)
{
    return file.lastModified().toMSecsSinceEpoch();
}

void FileInfoMarkChanged(const QString& folderKey)
{
    TFileInfoCacheState& state = FileInfoCacheState();
    state.changed.insert(folderKey);
    state.lastChange = FileInfoCacheNow();
}

void WriteFileInfoEntry(TArchiveSerializer& writer, const TCachedAudioFileInfo& info)
{
    writer.writeString(info.fileName, "tit");
    writer.writeInt64(info.modificationTime, "tm");
    writer.writeString(info.formatName, "typ");
    writer.writeInt(info.channels, "cha");
    writer.writeInt(info.sampleRate, "st");
    writer.writeInt64(info.frames, "nfr");
    writer.writeInt(info.bitRate, "br");
    writer.writeInt(info.bitDepth, "bd");
    writer.writeBool(info.variableBitRate, "vbr");
    writer.writeBool(info.unreadable, "unk");
}

TCachedAudioFileInfo ReadFileInfoEntry(TArchiveDeserializer& reader)
{
    TCachedAudioFileInfo info;
    info.fileName = reader.readString(QString(), "tit");
    info.modificationTime = reader.readInt64(0, "tm");
    info.formatName = reader.readString(QString(), "typ");
    info.channels = reader.readInt(0, "cha");
    info.sampleRate = reader.readInt(0, "st");
    info.frames = reader.readInt64(0, "nfr");
    info.bitRate = reader.readInt(0, "br");
    info.bitDepth = reader.readInt(0, "bd");
    info.variableBitRate = reader.readBool(false, "vbr");
    info.unreadable = reader.readBool(false, "unk");
    return info;
}

// A stored name must name a file inside the folder, nothing elsewhere.
bool IsPlainFileInfoName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

// The entries of the cache file; false when there is no readable cache file.
bool ReadFileInfoCacheFile(const QString& path, QList<TCachedAudioFileInfo>& entries)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return false;
    try {
        TArchiveDeserializer reader(kFileInfoCacheBinary, path, true, false);
        if (!reader.hasData() || reader.archiveName() != kFileInfoCacheRoot)
            return false;
        const bool current = reader.hasKey("sta");
        TArchiveReadSection section(reader, current ? "sta" : "cfg");
        if (!section.exists())
            return false;
        const char* countKey = reader.hasKey("cnt") ? "cnt" : "Siz";
        const char* itemKey = reader.hasKey("cnt") ? "itm" : "E";
        const qint32 count = reader.readInt(0, countKey);
        // Every entry takes more than a byte: a larger count is damage.
        if (count < 0 || count > file.size())
            return false;
        for (qint32 i = 0; i < count; ++i) {
            TArchiveReadSection item(reader, TArchiveKey(itemKey, i));
            if (item.exists())
                entries.append(ReadFileInfoEntry(reader));
        }
        return true;
    } catch (...) {
        return false; // unreadable: as if there were none
    }
}

void WriteFileInfoCacheFile(const QString& folderKey, const TFolderFileInfo& folder)
{
    const QString path = FileInfoCachePath(folderKey);
    if (!CreateDirectoryWithMessage(TPath(QFileInfo(path).absolutePath()), false))
        return;
    TArchiveSerializer writer(kFileInfoCacheBinary, kFileInfoCacheRoot);
    {
        TArchiveWriteSection section(writer, "sta");
        writer.writeInt(qint32(folder.size()), "cnt");
        qint32 index = 0;
        for (const TCachedAudioFileInfo& info : folder) {
            TArchiveWriteSection item(writer, TArchiveKey("itm", index++));
            WriteFileInfoEntry(writer, info);
        }
    }
    (void)writer.saveAs(TPath(path).text()); // logs its own failure; the next change tries again
}

// The average over the audio data: compressed files give their real rate,
// PCM files rate x channels x bits.
int64_t FileInfoBitRate(const TAudioFile& file, int64_t fileSize)
{
    const int64_t frames = file.frameCount();
    const int64_t dataBytes = fileSize - file.dataOffset;
    if (frames <= 0 || dataBytes <= 0 || file.samplePattern.sampleRate <= 0)
        return 0;
    return int64_t(double(dataBytes) * 8.0 * file.samplePattern.sampleRate / double(frames) + 0.5);
}

void FileInfoFactsOf(const TAudioFile& file, int64_t fileSize, TAudioFileFacts& facts)
{
    facts.format = file.samplePattern;
    facts.frames = file.frameCount();
    const TFileFormatSpec& spec = file.formatSpec;
    facts.formatName = TypeName(spec.encodingType ? spec.encodingType : spec.fileType, spec.entry, file.waveHeader.get());
    facts.bitRate = FileInfoBitRate(file, fileSize);
    facts.compressed = IsCompressedType(spec.encodingType) || IsCompressedType(spec.fileType)
        || (spec.entry && (spec.entry->info.flags & kFioCompressed));
}

bool IsFileInfoExcludedSuffix(const QString& suffix)
{
    static const QString excluded[] = {QStringLiteral("raw"), QStringLiteral("bin"), QStringLiteral("txt"),
                                       QStringLiteral("$$$")};
    for (const QString& name : excluded) {
        if (suffix.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

void SetFileInfoCacheClock(std::function<int64_t()> clock)
{
    FileInfoCacheState().clock = std::move(clock);
}

void SetMontageFormatReader(TMontageFormatReader reader)
{
    FileInfoCacheState().montageReader = std::move(reader);
}

QString FileInfoCachePath(const QString& folder)
{
    QString mirror = FileInfoFolderKey(folder);
    while (mirror.startsWith(QLatin1Char('/')))
        mirror.remove(0, 1);
    QString path = GetReliableGenericTempFolder().toSystemPath();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    if (!mirror.isEmpty())
        path += mirror + QLatin1Char('/');
    return path + kFileInfoCacheName;
}

TFolderFileInfo LoadFolderFileInfoCache(const QString& folder)
{
    const QString folderKey = FileInfoFolderKey(folder);
    QList<TCachedAudioFileInfo> entries;
    TFolderFileInfo result;
    if (!ReadFileInfoCacheFile(FileInfoCachePath(folderKey), entries))
        return result;
    const QDir dir(folderKey);
    bool dropped = false;
    for (TCachedAudioFileInfo& info : entries) {
        if (IsPlainFileInfoName(info.fileName) && QFileInfo(dir.filePath(info.fileName)).isFile())
            result.insert(info.fileName, std::move(info));
        else
            dropped = true;
    }
    FileInfoCacheState().folders.insert(folderKey, result);
    if (dropped) {
        FileInfoMarkChanged(folderKey);
        FlushFileInfoCache(false);
    }
    return result;
}

TCachedAudioFileInfo LookupCachedFileInfo(const QFileInfo& file)
{
    const QString folderKey = FileInfoFolderKey(file.absolutePath());
    TFileInfoCacheState& state = FileInfoCacheState();
    if (!state.folders.contains(folderKey))
        LoadFolderFileInfoCache(folderKey);
    const auto folder = state.folders.constFind(folderKey);
    if (folder == state.folders.cend())
        return {};
    const auto entry = folder->constFind(file.fileName());
    if (entry == folder->cend() || !entry->isValid() || entry->modificationTime != FileInfoModifiedMs(file))
        return {};
    return *entry;
}

void StoreCachedFileInfo(const QFileInfo& file, const TCachedAudioFileInfo& info)
{
    TCachedAudioFileInfo stored = info;
    stored.modificationTime = FileInfoModifiedMs(file);
    stored.fileName = file.fileName();
    const QString folderKey = FileInfoFolderKey(file.absolutePath());
    FileInfoCacheState().folders[folderKey].insert(stored.fileName, stored);
    FileInfoMarkChanged(folderKey);
}

void RemoveCachedFileInfo(const QString& filePath)
{
    const QFileInfo file(filePath);
    const QString folderKey = FileInfoFolderKey(file.absolutePath());
    TFileInfoCacheState& state = FileInfoCacheState();
    const auto folder = state.folders.find(folderKey);
    if (folder != state.folders.end() && folder->remove(file.fileName()) > 0)
        FileInfoMarkChanged(folderKey);
}

void FlushFileInfoCache(bool force)
{
    TFileInfoCacheState& state = FileInfoCacheState();
    if (state.changed.isEmpty())
        return;
    if (!force && FileInfoCacheNow() - state.lastChange <= kFileInfoQuietMs)
        return;
    for (const QString& folderKey : std::as_const(state.changed))
        WriteFileInfoCacheFile(folderKey, state.folders.value(folderKey));
    state.changed.clear();
    state.lastChange = FileInfoCacheNow();
}

void ForgetFileInfoCache()
{
    TFileInfoCacheState& state = FileInfoCacheState();
    state.folders.clear();
    state.changed.clear();
    state.lastChange = 0;
}

bool GetAudioFileInfo(const QString& path, TAudioFileFacts& facts, bool& error)
{
    error = false;
    const int64_t fileSize = QFileInfo(path).size();
    if (const std::shared_ptr<TAudioFile> open = OpenFileRegistry::findOpenFile(path)) {
        FileInfoFactsOf(*open, fileSize, facts);
        return true;
    }
    try {
        const auto file = std::make_shared<TAudioFile>();
        ReadAudioHeader(*file, nullptr, path, false, false, nullptr, 1, nullptr, nullptr, false);
        FileInfoFactsOf(*file, fileSize, facts);
        return true;
    } catch (...) {
        error = true; // damaged or not audio after all
        return false;
    }
}

TCachedAudioFileInfo GetCachedAudioFileInfo(const QFileInfo& fileInfo)
{
    QFileInfo file(fileInfo);
    file.refresh();
    if (!file.exists() || !file.isFile() || file.size() == 0)
        return {};
    const TCachedAudioFileInfo cached = LookupCachedFileInfo(file);
    if (cached.isValid())
        return cached;

    TCachedAudioFileInfo info;
    // A fresh entry answers as it will from the cache later.
    info.fileName = file.fileName();
    info.modificationTime = FileInfoModifiedMs(file);
    const QString path = file.absoluteFilePath();
    const QString suffix = ExtractFileSuffix(path, AllSuffixes);
    if (suffix.compare(QLatin1String("mon"), Qt::CaseInsensitive) == 0) {
        const TMontageFormatReader& reader = FileInfoCacheState().montageReader;
        int32_t rate = 0;
        int32_t channels = 0;
        if (reader && reader(path, rate, channels) && rate > 0) {
            info.channels = channels;
            info.sampleRate = rate;
            info.bitDepth = -32;
        } else {
            info.unreadable = true;
        }
        StoreCachedFileInfo(file, info);
        return info;
    }
    const bool known = TypeForSuffix(suffix) != 0 || !ExtractFileSuffix(path, AudioSuffixFilter()).isEmpty();
    if (suffix.isEmpty() || IsFileInfoExcludedSuffix(suffix) || !known)
        return {};

    TAudioFileFacts facts;
    bool error = false;
    if (GetAudioFileInfo(path, facts, error)) {
        info.sampleRate = facts.format.sampleRate;
        info.channels = facts.format.channelLayout.channelCount;
        info.frames = facts.frames;
        info.formatName = facts.formatName;
        info.bitDepth = facts.format.signedBitDepth();
        info.bitRate = int32_t(facts.compressed ? facts.bitRate / 1000 : facts.bitRate);
        info.variableBitRate = facts.compressed && facts.variableBitRate;
    }
    info.unreadable = error;
    if (info.isValid())
        StoreCachedFileInfo(file, info);
    return info;
}
