#include "source/audio_files/file_life/file_life_log.h"

#include "source/audio_files/audio_file_hooks.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/files/file_events.h"
#include "foundation/files/file_open_mode.h"
#include "foundation/folders/file_operations.h"
#include "foundation/folders/temp_folders.h"
#include "foundation/paths/path.h"
#include "foundation/settings/auto_setting.h"
#include "foundation/settings/settings_folder.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

constexpr const char* kLifeLogRootName = "AudioFileLogEntry";
// A damaged count must not make the reader walk billions of absent entries.
constexpr qint32 kMaxEntries = 100000;
// Below this many entries a look-up walks the list.
constexpr size_t kLinearLookup = 8;

struct TLog
{
    TLog() { entries.reserve(300); }
    std::vector<TFileLifeEntry> entries; // sorted by path
    std::unique_ptr<std::recursive_mutex> mutex;
    int32_t reentry = 0;
};

TLog& Log()
{
    static TLog log;
    return log;
}

// Paths of this platform compare as the file system does: case-sensitively.
bool Less(const QString& a, const QString& b)
{
    return a < b;
}

std::vector<TFileLifeEntry>::iterator Find(const QString& path)
{
    auto& entries = Log().entries;
    if (entries.size() <= kLinearLookup)
        return std::find_if(entries.begin(), entries.end(), [&](const TFileLifeEntry& e) { return e.path == path; });
    auto it = std::lower_bound(entries.begin(), entries.end(), path,
                               [](const TFileLifeEntry& e, const QString& p) { return Less(e.path, p); });
    return it != entries.end() && it->path == path ? it : entries.end();
}

void InsertOrReplace(TFileLifeEntry entry)
{
    auto& entries = Log().entries;
    auto it = std::lower_bound(entries.begin(), entries.end(), entry.path,
                               [](const TFileLifeEntry& e, const QString& p) { return Less(e.path, p); });
    if (it != entries.end() && it->path == entry.path)
        *it = std::move(entry);
    else
        entries.insert(it, std::move(entry));
}

// Null before start-up finished and after exit: then nothing is locked.
class TLogLock
{
public:
    TLogLock()
    {
        if (std::recursive_mutex* mutex = Log().mutex.get())
            m_lock = std::unique_lock(*mutex);
    }

private:
    std::unique_lock<std::recursive_mutex> m_lock;
};

QString Normalised(const QString& path)
{
    return QDir::cleanPath(TPath(path).toSystemPath());
}

void DeleteSilently(const QString& path)
{
    DeleteFileWithMessage(TPath(path), false, 0);
}

bool IsBelow(const QString& path, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString base = QDir::cleanPath(folder) + u'/';
    return path.startsWith(base);
}

void ReadLogFile(const QString& path)
{
    try {
        TArchiveDeserializer reader(0, path, true, false);
        if (reader.archiveName() != kLifeLogRootName)
            return;
        Log().entries.clear();
        TArchiveReadSection state(reader, "sta");
        std::optional<TArchiveReadSection> older;
        if (!state.exists())
            older.emplace(reader, "cfg");
        const qint32 count = std::clamp(reader.readInt(0, "cnt"), 0, kMaxEntries);
        for (qint32 i = 0; i < count; ++i) {
            TFileLifeEntry entry;
            entry.state = kStateUnknown;
            entry.fromLogFile = true;
            {
                TArchiveReadSection key(reader, TArchiveKey("key", i));
                if (!key.exists())
                    continue;
                entry.path = Normalised(QString::fromUtf8(reader.readCString(QByteArray(), "str")));
            }
            if (entry.path.isEmpty() || entry.path == u".")
                continue;
            {
                TArchiveReadSection value(reader, TArchiveKey("val", i));
                if (value.exists()) {
                    entry.state = reader.readInt(kStateUnknown, "con");
                    try {
                        TSamplePattern format = kDefaultSamplePattern;
                        if (format.readFrom(reader, "sp") && format.bytesPerFrame() > 0)
                            entry.format = format;
                    } catch (...) {
                        // A damaged format keeps the default; the path is still worth keeping.
                    }
                    entry.deleteWhenUnused = reader.readBool(false, "dcl");
                }
            }
            InsertOrReplace(std::move(entry));
        }
    } catch (...) {
        qWarning().noquote() << "Can't stream from file" << path;
    }
}

// The log rule of closings and deletions.
void ApplyLogRule(const QString& path, int event)
{
    const std::optional<TFileLifeEntry> entry = FileLifeLog::takeEntry(path);
    if (!entry)
        return;
    const bool remove = event == kFileDeleted || (event == kFileClosed && entry->deleteWhenUnused);
    if (remove && event == kFileClosed && (!entry->fromLogFile || FileLifeLog::isProgramFile(path)))
        DeleteSilently(path);
}

void OnFileEvent(const TPath& path, int event, const TPackedFileOpenFlags& flags)
{
    const TFileOpenMode mode(flags);
    const bool writing = mode.has(EOpenFlag::Write) || mode.has(EOpenFlag::ReadWrite) || mode.has(EOpenFlag::Create);
    FileLifeLog::handleFileEvent(path.toSystemPath(), event, writing);
}

class TAutoSetting___audioFileLogMutex final : public TAutoSetting
{
public:
    TAutoSetting___audioFileLogMutex()
        : TAutoSetting(200, "__audioFileLogMutex", 1)
    {
    }
    void saveHook(bool, TArchiveSerializer*) override { FileLifeLog::endLog(); }
};

TAutoSetting___audioFileLogMutex audioFileLogMutexGroup;

} // namespace

TFileLifeLogHooks& FileLifeLogHooks()
{
    static TFileLifeLogHooks hooks;
    return hooks;
}

namespace FileLifeLog {

QString logPath()
{
    return SettingsFolder().toSystemPath() + QStringLiteral("/Cache/AudioFileLog2.dat");
}

bool isProgramFile(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    const QString name = QFileInfo(clean).completeBaseName();
    if (name.startsWith(u'{') && name.endsWith(u'}'))
        return true;
    // A montage's data folder ("system.mon" and the like beside the montage).
    QStringList folders = clean.split(u'/', Qt::SkipEmptyParts);
    if (!folders.isEmpty())
        folders.removeLast();
    for (const QString& part : folders)
        if (part.endsWith(QStringLiteral(".mon")))
            return true;
    QString cache = ProgramCacheFolder().toSystemPath();
    if (const auto folder = AudioFileHooks().cacheFolder)
        if (IsBelow(clean, folder()))
            return true;
    return IsBelow(clean, cache) || IsBelow(clean, GetReliableGenericTempFolder().toSystemPath())
           || IsBelow(clean, QDir::tempPath());
}

void registerFile(const QString& path, bool save)
{
    TLogLock lock;
    const QString key = Normalised(path);
    if (Find(key) != Log().entries.end())
        return;
    InsertOrReplace({key, kProgramFile, kDefaultSamplePattern, false, false});
    if (save)
        saveLog();
}

void markForDeletion(const QString& path, bool save)
{
    TLogLock lock;
    const QString key = Normalised(path);
    auto it = Find(key);
    if (it == Log().entries.end())
        InsertOrReplace({key, kProgramFile, kDefaultSamplePattern, true, false});
    else
        it->deleteWhenUnused = true;
    if (save)
        saveLog();
}

void forgetFile(const QString& path, bool save)
{
    TLogLock lock;
    auto it = Find(Normalised(path));
    if (it == Log().entries.end())
        return;
    Log().entries.erase(it);
    if (save)
        saveLog();
}

std::optional<TFileLifeEntry> takeEntry(const QString& path)
{
    TLogLock lock;
    auto it = Find(Normalised(path));
    if (it == Log().entries.end())
        return std::nullopt;
    TFileLifeEntry entry = std::move(*it);
    Log().entries.erase(it);
    return entry;
}

bool saveLog()
{
    TLogLock lock;
    const QString path = logPath();
    try {
        if (!CreateDirectoryWithMessage(TPath(QFileInfo(path).absolutePath()), false))
            throw 0;
        TArchiveSerializer writer(0, kLifeLogRootName);
        const auto& entries = Log().entries;
        if (!entries.empty()) {
            TArchiveWriteSection state(writer, "sta");
            writer.writeInt(qint32(entries.size()), "cnt");
            for (qsizetype i = 0; i < qsizetype(entries.size()); ++i) {
                const TFileLifeEntry& entry = entries[size_t(i)];
                {
                    TArchiveWriteSection key(writer, TArchiveKey("key", qint32(i)));
                    writer.writeCString(QDir::fromNativeSeparators(entry.path).toUtf8(), "str");
                }
                TArchiveWriteSection value(writer, TArchiveKey("val", qint32(i)));
                writer.writeInt(entry.state, "con");
                entry.format.writeTo(writer, "sp");
                writer.writeBool(entry.deleteWhenUnused, "dcl");
            }
        }
        if (!writer.saveAs(path))
            throw 0;
        return true;
    } catch (...) {
        qWarning().noquote() << "Can't serialize to file" << path;
        return false;
    }
}

void cleanLogAtStart()
{
    const QString path = logPath();
    if (QFileInfo::exists(path)) {
        ReadLogFile(path);
        auto& entries = Log().entries;
        for (auto it = entries.begin(); it != entries.end();) {
            if (it->state == kProgramFile) {
                if (it->deleteWhenUnused && isProgramFile(it->path))
                    DeleteSilently(it->path);
                it = entries.erase(it);
            } else {
                ++it;
            }
        }
        DeleteSilently(path);
    }
    if (!Log().mutex)
        Log().mutex = std::make_unique<std::recursive_mutex>();
    SetFileEventHook(&OnFileEvent);
}

void offerLostRecordings()
{
    std::vector<TFileLifeEntry> lost;
    {
        TLogLock lock;
        for (const TFileLifeEntry& entry : Log().entries)
            if (entry.state == kLostRecording)
                lost.push_back(entry);
    }
    if (lost.empty())
        return;
    const TFileLifeLogHooks& hooks = FileLifeLogHooks();
    std::vector<QString> done;
    bool kept = false;
    for (const TFileLifeEntry& entry : lost) {
        const int64_t size = GetFileSizeWithMessage(TPath(entry.path), false);
        if (size <= 0) {
            if (size == 0 && isProgramFile(entry.path))
                DeleteSilently(entry.path);
            done.push_back(entry.path);
            continue;
        }
        if (!hooks.askRecovery) {
            kept = true;
            continue;
        }
        const QString text = QCoreApplication::translate(
            "Audio", "A lost recorded file has been found. Do you want to recover it?");
        if (hooks.askRecovery(text) == 1) {
            // A recording that could not be opened stays for the next start.
            if (hooks.openRecovered && hooks.openRecovered(entry.path, entry.format, size))
                done.push_back(entry.path);
            else
                kept = true;
        } else {
            // Kept for the next start: a recording is never thrown away on a Cancel.
            kept = true;
        }
    }
    {
        TLogLock lock;
        for (const QString& path : done) {
            auto it = Find(path);
            if (it != Log().entries.end())
                Log().entries.erase(it);
        }
    }
    if (kept)
        saveLog();
}

void handleFileEvent(const QString& path, int event, bool forWriting)
{
    TLog& log = Log();
    std::recursive_mutex* mutex = log.mutex.get();
    if (!mutex)
        return;
    std::lock_guard lock(*mutex);
    if (log.reentry > 0)
        return;
    ++log.reentry;
    const TFileLifeLogHooks& hooks = FileLifeLogHooks();
    const QString key = Normalised(path);
    switch (event) {
    case kFileOpened:
        if (hooks.fileOpened)
            hooks.fileOpened(key, forWriting);
        break;
    case kFileClosed:
        if (hooks.fileClosed)
            hooks.fileClosed(key, forWriting);
        ApplyLogRule(key, event);
        break;
    case kFileDeleted:
        ApplyLogRule(key, event);
        break;
    case kFileRenamed:
        if (hooks.fileRenamed)
            hooks.fileRenamed(key);
        break;
    default:
        break;
    }
    --log.reentry;
}

void endLog()
{
    TLog& log = Log();
    if (!log.mutex)
        return;
    DeleteSilently(logPath());
    std::unique_ptr<std::recursive_mutex> mutex;
    {
        std::lock_guard lock(*log.mutex);
        mutex = std::move(log.mutex);
    }
}

std::vector<TFileLifeEntry> entries()
{
    TLogLock lock;
    return Log().entries;
}

void resetForTests()
{
    TLog& log = Log();
    log.mutex.reset();
    log.entries.clear();
    log.reentry = 0;
    if (FileEventHook() == &OnFileEvent)
        SetFileEventHook(nullptr);
}

} // namespace FileLifeLog
