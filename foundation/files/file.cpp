#include "foundation/files/file.h"

#include "foundation/containers/object_id.h"
#include "foundation/files/file_texts.h"
#include "foundation/logging/log_categories.h"
#include "foundation/paths/cache_file_naming.h"
#include "foundation/file_buffers/cached_block.h"
#include "foundation/system/exception.h"
#include "foundation/files/file_events.h"
#include "foundation/folders/file_operations.h"
#include "foundation/file_buffers/file_read_cache.h"
#include "foundation/folders/file_stamp.h"
#include "foundation/file_buffers/parallel_writer_thread.h"
#include "foundation/paths/path.h"
#include "foundation/paths/path_validity.h"
#include "foundation/system/system_error.h"
#include "foundation/files/system_file_linux.h"
#include "foundation/paths/system_path_linux.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QLoggingCategory>
#include <QtCore/QRecursiveMutex>
#include <QtCore/QThread>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <mutex>

#include <unistd.h>

namespace {

constexpr int kOpenAttempts = 2;
constexpr unsigned long kSharingRetryMilliseconds = 100;

// The first failed seek of the process is worth a warning; later ones are not.
std::atomic<bool> g_seekFailureWarned{false};

QDateTime FromNanoseconds(int64_t nanoseconds)
{
    int64_t milliseconds = nanoseconds / 1000000;
    if (nanoseconds % 1000000 < 0)
        --milliseconds;
    return QDateTime::fromMSecsSinceEpoch(milliseconds);
}

bool ToNanoseconds(const QDateTime* time, int64_t& nanoseconds)
{
    if (!time || !time->isValid())
        return false;
    nanoseconds = time->toMSecsSinceEpoch() * 1000000;
    return true;
}

} // namespace

TFile::TGlobalFileNotifier::TGlobalFileNotifier() : TEventPublisher(QByteArrayLiteral("GlobalFileNotifier"), 1) {}

TFile::TGlobalFileNotifier& TFile::TGlobalFileNotifier::instance()
{
    static TGlobalFileNotifier notifier;
    return notifier;
}

namespace {

// Made during static initialisation, so that it exists before main and
// before any thread closes a file.
[[maybe_unused]] const TFile::TGlobalFileNotifier& g_globalFileNotifier = TFile::TGlobalFileNotifier::instance();

} // namespace

TFile::TFile() = default;

TFile::TFile(const QString& path, TFileOpenMode mode)
{
    open(path, mode);
}

TFile::TFile(const TFileStamp& source, const TCacheFileNaming& naming, TFileOpenMode mode)
{
    openCacheFile(source, naming, mode);
}

TFile::~TFile()
{
    close(false);
    m_readCache.reset();
    m_readBlock.reset();
}

void TFile::waitForParallelWrites()
{
    // The writer uses the handle of every buffer it holds of this file.
    if (m_pendingWrites.load() > 0)
        m_writesDone.wait();
}

void TFile::setParallelWriteFailure(const TException& failure)
{
    if (!m_parallelWriteFailure)
        m_parallelWriteFailure = std::make_unique<TException>(failure);
}

void TFile::reset()
{
    waitForParallelWrites();
    m_pendingWrites.store(0);
    m_writesDone.set();
    m_parallelWriteFailure.reset();
    if (m_fd >= 0) {
        // Opened again without a close: the old handle must not leak, and
        // its cached bytes belong to the old opening.
        CloseSystemFile(m_fd);
        m_id = 0;
        if (m_readCache) {
            m_readCache->stop();
            m_readCache.reset();
        }
    }
    m_fd = -1;
    m_flags = TFileOpenMode();
    m_position = 0;
    m_readBlock.reset();
    m_blockSize = kBlockSize;
}

bool TFile::openCacheFile(const TFileStamp& source, const TCacheFileNaming& naming, TFileOpenMode mode)
{
    mode.clear(DeleteOnClose).clear(DeleteAfterClose);
    return open(naming.cachePath(source, false), mode);
}

bool TFile::open(const QString& path, TFileOpenMode mode)
{
    reset();
    m_flags = mode.withDefaults();
    m_path = path;
    bool builtMutex = false;
    if (m_flags.has(ThreadSafe) && !m_mutex) {
        m_mutex = std::make_unique<QRecursiveMutex>();
        builtMutex = true;
    }
    if (m_flags.has(BufferedRead))
        m_readBlock = TRetainPtr<TCachedBlock>(new TCachedBlock);

    const TPath filePath(m_path);
    const TCreateFileParameters parameters = CreateFileParameters(m_flags);
    int64_t code = kErrorSuccess;
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        m_fd = OpenSystemFile(filePath, parameters, code);
        if (m_fd >= 0 || code != kErrorSharingViolation)
            break;
        QThread::msleep(kSharingRetryMilliseconds);
    }

    if (m_fd >= 0) {
        m_id = NewUniqueId();
        if (logsAccess())
            logAccess("opened", name().toUtf8());
        SendFileEvent(filePath, kFileOpened, m_flags.bytes());
        if (m_flags.has(ReadAhead) && !m_readCache)
            m_readCache = std::make_unique<TFileReadCache>(*this, 0);
        if (m_flags.has(ParallelWrite))
            EnsureParallelWriterRunning();
        return true;
    }

    if (builtMutex)
        m_mutex.reset();
    m_readBlock.reset();
    if (LogPaths().isInfoEnabled())
        qCInfo(LogPaths).noquote() << "File could not open:" << name();
    const QString message = openFailureMessage(code);
    if (m_flags.has(NoThrow)) {
        if (!m_flags.has(Quiet))
            qCInfo(LogPaths).noquote() << message;
        return false;
    }
    RaiseException(TErrorPolicy{}, message, code);
    return false;
}

QString TFile::openFailureMessage(int64_t code) const
{
    const TPath filePath(m_path);
    const TPath folder = TPath::parentPath(filePath);
    // A bare name lies in the current folder, which exists.
    const bool folderMissing = !folder.isEmpty() && !PathExists(folder, kPathFolder);
    QString text;
    if (code == kErrorSharingViolation) {
        text = FileText("%1\nThis file could not be accessed. It is already in use by this application or another.");
    } else if (m_flags.has(Create)) {
        text = FileText("%1\nAn error occurred. This file could not be created.");
        if (folderMissing)
            text += u'\n' + FileText("The folder of this file does not exist.");
        else if (PathExists(filePath, kPathFileOrFolder))
            text += u'\n' + FileText("This file name is already in use. Use another file name.");
        else if (!IsValidPath(filePath, false, false))
            text += u'\n' + FileText("The file name contains invalid characters.");
        else if (!IsValidPath(filePath, false, true))
            text += u'\n'
                + FileText("The file name contains invalid characters. Make sure that there are no spaces at the "
                           "start or end of the file name.");
    } else {
        text = FileText("%1\nAn error occurred. This file could not be opened.");
        if (folderMissing)
            text += u'\n' + FileText("The folder of this file does not exist.");
        else if (!PathExists(filePath, kPathFileOrFolder))
            text += u'\n' + FileText("This file does not exist.");
    }
    return text.arg(name());
}

void TFile::close(bool keepMutex)
{
    closeHandle(keepMutex, true);
}

void TFile::closeHandle(bool keepMutex, bool deletePath)
{
    if (m_fd < 0)
        return;
    waitForParallelWrites();
    if (logsAccess())
        logAccess("close");
    m_id = 0;
    if (isTemporary()) {
        // Nothing of a temporary file's contents outlives the handle.
        int64_t code = kErrorSuccess;
        SetSystemFileSize(m_fd, 0, code);
        m_position = 0;
    }
    if (m_readCache) {
        m_readCache->stop();
        m_readCache.reset();
    }
    m_readBlock.reset();
    CloseSystemFile(m_fd);
    m_fd = -1;
    const TPath filePath(m_path);
    if (deletePath && m_flags.has(DeleteOnClose))
        ::unlink(SystemPathBytes(filePath).constData()); // the system's own deletion, no file event
    SendFileEvent(filePath, kFileClosed, m_flags.bytes());
    if (deletePath && m_flags.has(DeleteAfterClose))
        DeleteFileWithMessage(filePath, false, 1);
    if (m_mutex && !keepMutex)
        m_mutex.reset();
    TGlobalFileNotifier::instance().publishEvent(0, int64_t(reinterpret_cast<intptr_t>(this)));
}

int64_t TFile::size() const
{
    if (m_fd < 0)
        return -1;
    int64_t code = kErrorSuccess;
    return SystemFileSize(m_fd, code);
}

QString TFile::name() const
{
    return TPath(m_path).toSystemPath();
}

int64_t TFile::seek(int64_t distance, int origin, bool raise)
{
    int64_t code = kErrorSuccess;
    int64_t target = -1;
    if (m_fd < 0) {
        code = kErrorInvalidHandle;
    } else {
        int64_t base = origin == 0 ? 0 : origin == 1 ? m_position : SystemFileSize(m_fd, code);
        if (base >= 0) {
            if ((distance > 0 && base > std::numeric_limits<int64_t>::max() - distance) || base + distance < 0)
                code = kErrorInvalidParameter; // before the start, or beyond what a position can hold
            else
                target = base + distance;
        }
    }
    if (target >= 0) {
        m_position = target;
        return target;
    }
    if (!g_seekFailureWarned.exchange(true))
        qCWarning(LogUnexpected).noquote() << MakeFunctionLineText("seek", 1230);
    if (raise)
        RaiseException(TErrorPolicy{},
                       FileText("The program was unable to seek properly in the file. If this problem persists, "
                                "please check the integrity of the disk, it might be damaged."),
                       code);
    return -1;
}

void TFile::resize(int64_t newSize)
{
    int64_t code = kErrorInvalidHandle;
    if (seek(newSize, 0, false) >= 0) {
        m_position = newSize;
        SetSystemFileSize(m_fd, newSize, code);
    }
    if (size() != newSize) {
        const TPath filePath(m_path);
        ReportDiskFull(code, filePath);
        RaiseException(TErrorPolicy{}, FileText("An error occurred. The file could not be resized."), code);
    }
}

void TFile::commitSize(int64_t newSize, const TFileCommit& commit)
{
    if (size() != newSize)
        resize(newSize);
    if (!commit.close)
        return;
    TFileOpenMode reopenFlags = commit.useFlags ? commit.flags : m_flags;
    m_flags.clear(DeleteAfterClose);
    close(false);
    if (commit.reopen) {
        reopenFlags.clear(Create);
        open(m_path, reopenFlags);
    }
}

bool TFile::replaceWith(const QString& otherPath)
{
    std::unique_lock<QRecursiveMutex> lock;
    if (m_mutex)
        lock = std::unique_lock<QRecursiveMutex>(*m_mutex);

    // One rename puts the other file in place, so that no moment exists
    // without a file at the path and a failure leaves everything as it was.
    const TPath filePath(m_path);
    const TPath other(otherPath);
    if (::rename(SystemPathBytes(other).constData(), SystemPathBytes(filePath).constData()) == 0) {
        SendFileEvent(filePath, kFileRenamed);
    } else if (errno == EXDEV) {
        // Another file system: copied through a temporary file beside the
        // target and renamed over it, then the other file goes.
        if (!CopyFileWithMessage(other, filePath, true, 0, false))
            return false;
        DeleteFileWithMessage(other, false, 1);
    } else {
        return false;
    }
    // The handle still refers to the replaced contents: closed without
    // deleting what now lies at the path, and reopened without Create, which
    // would empty the new contents.
    const TFileOpenMode flags = TFileOpenMode(m_flags).clear(Create);
    closeHandle(true, false);
    return open(m_path, flags);
}

bool TFile::fileTimes(QDateTime* creation, QDateTime* lastWrite) const
{
    TSystemFileTimes times;
    int64_t code = kErrorSuccess;
    if (m_fd < 0 || !GetSystemFileTimes(m_fd, times, code))
        return false;
    if (creation && times.created >= 0)
        *creation = FromNanoseconds(times.created);
    if (lastWrite)
        *lastWrite = FromNanoseconds(times.lastWrite);
    return true;
}

bool TFile::setFileTimes(const QDateTime* creation, const QDateTime* lastAccess, const QDateTime* lastWrite)
{
    Q_UNUSED(creation); // no system call sets it here
    if (m_fd < 0)
        return false;
    int64_t access = 0;
    int64_t write = 0;
    const bool setAccess = ToNanoseconds(lastAccess, access);
    const bool setWrite = ToNanoseconds(lastWrite, write);
    int64_t code = kErrorSuccess;
    return SetSystemFileTimes(m_fd, setAccess ? &access : nullptr, setWrite ? &write : nullptr, code);
}

bool TFile::isTemporary() const noexcept
{
    return m_flags.has(DeleteOnClose) || m_flags.has(DeleteAfterClose);
}

bool TFile::takeDeleteAfterClose() noexcept
{
    const bool was = m_flags.has(DeleteAfterClose);
    m_flags.clear(DeleteAfterClose);
    return was;
}

void TFile::logAccess(const char* text) const
{
    if (LogFileSystem().isInfoEnabled())
        qCInfo(LogFileSystem).noquote() << FormatIdText(m_id) << text;
}

void TFile::logAccess(const char* text, const QByteArray& detail) const
{
    if (LogFileSystem().isInfoEnabled())
        qCInfo(LogFileSystem).noquote() << FormatIdText(m_id) << text << detail;
}
