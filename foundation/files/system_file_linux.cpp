#include "foundation/files/system_file_linux.h"

#include "foundation/folders/file_operations.h"
#include "foundation/paths/path.h"
#include "foundation/system/system_error.h"
#include "foundation/paths/system_path_linux.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

// The four share marks sit at the top of the offset range, where no file
// data can be.
constexpr off_t kShareMarkBase = off_t(LLONG_MAX - 16);
enum EShareMark : off_t { kHasReadAccess = 0, kHasWriteAccess = 1, kDeniesRead = 2, kDeniesWrite = 3 };

struct flock ShareMarkLock(EShareMark mark, short type)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kShareMarkBase + mark;
    lock.l_len = 1;
    return lock; // l_pid stays 0, as open-file-description locks need
}

enum class EShareCheck { Passed, Violation, Unsupported };

// Whether a handle of another open file description holds the mark.
EShareCheck MarkHeldElsewhere(int fd, EShareMark mark)
{
    struct flock probe = ShareMarkLock(mark, F_WRLCK);
    if (::fcntl(fd, F_OFD_GETLK, &probe) != 0)
        return EShareCheck::Unsupported;
    return probe.l_type == F_UNLCK ? EShareCheck::Passed : EShareCheck::Violation;
}

EShareCheck PlaceMark(int fd, EShareMark mark)
{
    struct flock lock = ShareMarkLock(mark, F_RDLCK);
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
        return EShareCheck::Passed;
    return errno == EAGAIN || errno == EACCES ? EShareCheck::Violation : EShareCheck::Unsupported;
}

// Marks first, checks after: of two conflicting openers that run at the same
// time, the one that checks last sees the other's mark, so they never both
// succeed. A descriptor that cannot hold read locks (write-only) skips the
// marks and only checks.
EShareCheck CheckSharing(int fd, const TCreateFileParameters& parameters, bool canMark)
{
    const bool reads = parameters.access & kGenericRead;
    const bool writes = parameters.access & kGenericWrite;
    const bool deniesRead = !(parameters.shareMode & kShareRead);
    const bool deniesWrite = !(parameters.shareMode & kShareWrite);
    const std::pair<bool, EShareMark> marks[] = {
        {reads, kHasReadAccess}, {writes, kHasWriteAccess}, {deniesRead, kDeniesRead}, {deniesWrite, kDeniesWrite}};
    if (canMark) {
        for (const auto& [wanted, mark] : marks) {
            if (!wanted)
                continue;
            const EShareCheck placed = PlaceMark(fd, mark);
            if (placed != EShareCheck::Passed)
                return placed;
        }
    }
    const std::pair<bool, EShareMark> checks[] = {
        {reads, kDeniesRead}, {writes, kDeniesWrite}, {deniesRead, kHasReadAccess}, {deniesWrite, kHasWriteAccess}};
    for (const auto& [wanted, mark] : checks) {
        if (!wanted)
            continue;
        const EShareCheck held = MarkHeldElsewhere(fd, mark);
        if (held != EShareCheck::Passed)
            return held;
    }
    return EShareCheck::Passed;
}

int64_t OpenErrorCode(const TPath& path, int errnoValue)
{
    // Both a missing file and a missing folder give ENOENT here; the codes
    // tell them apart as callers know them.
    if (errnoValue == ENOENT && !PathExists(TPath::parentPath(path), kPathFolder))
        return kErrorPathNotFound;
    return SystemErrorFromErrno(errnoValue);
}

} // namespace

int OpenSystemFile(const TPath& path, const TCreateFileParameters& parameters, int64_t& error)
{
    error = kErrorSuccess;
    const bool reads = parameters.access & kGenericRead;
    const bool writes = parameters.access & kGenericWrite;
    if (!reads && !writes) {
        error = kErrorInvalidParameter;
        return -1;
    }
    const bool create = parameters.disposition == kCreateAlways;
    // Not O_TRUNC: the contents go only once the share check has passed.
    // O_NONBLOCK keeps a FIFO from blocking the opener; it is cleared below.
    int flags = O_CLOEXEC | O_NONBLOCK | (create ? O_CREAT : 0);
    const QByteArray name = SystemPathBytes(path);
    // A write-only handle is opened for reading too where the system allows,
    // so that it can hold the read locks of its share marks; the file object
    // refuses the reads that its flags do not allow. A handle that only
    // reads opens read-only, so that closing it tells no watcher of a change.
    int fd = ::open(name.constData(), flags | (reads && !writes ? O_RDONLY : O_RDWR), 0666);
    bool canMark = true;
    if (fd < 0 && !reads && errno == EACCES) {
        fd = ::open(name.constData(), flags | O_WRONLY, 0666);
        canMark = false;
    }
    if (fd < 0) {
        error = OpenErrorCode(path, errno);
        return -1;
    }

    const auto fail = [&](int64_t code) {
        ::close(fd);
        error = code;
        return -1;
    };
    struct stat status;
    if (::fstat(fd, &status) != 0)
        return fail(LastSystemError());
    if (S_ISDIR(status.st_mode))
        return fail(kErrorAccessDenied);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    if (CheckSharing(fd, parameters, canMark) == EShareCheck::Violation)
        return fail(kErrorSharingViolation);
    if (create && status.st_size != 0 && ::ftruncate(fd, 0) != 0)
        return fail(LastSystemError());
    if (parameters.flagsAndAttributes & kFlagRandomAccess)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    if (parameters.flagsAndAttributes & kFlagSequentialScan)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return fd;
}

void CloseSystemFile(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

int64_t ReadSystemFile(int fd, void* data, int64_t size, int64_t offset, int64_t& error)
{
    error = kErrorSuccess;
    auto* bytes = static_cast<char*>(data);
    int64_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, bytes + done, size_t(size - done), off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = LastSystemError();
            return -1;
        }
        if (n == 0)
            break; // end of the file
        done += n;
    }
    return done;
}

int64_t WriteSystemFile(int fd, const void* data, int64_t size, int64_t offset, int64_t& error)
{
    error = kErrorSuccess;
    const auto* bytes = static_cast<const char*>(data);
    int64_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, bytes + done, size_t(size - done), off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = LastSystemError();
            break;
        }
        if (n == 0) {
            error = kErrorDiskFull; // the system took nothing without saying why
            break;
        }
        done += n;
    }
    return done;
}

int64_t SystemFileSize(int fd, int64_t& error)
{
    struct stat status;
    if (::fstat(fd, &status) != 0) {
        error = LastSystemError();
        return -1;
    }
    error = kErrorSuccess;
    return status.st_size;
}

bool SetSystemFileSize(int fd, int64_t size, int64_t& error)
{
    const int64_t current = SystemFileSize(fd, error);
    if (current < 0)
        return false;
    if (size < 0) {
        error = kErrorInvalidParameter;
        return false;
    }
    if (size > current) {
        const int result = ::posix_fallocate(fd, off_t(current), off_t(size - current));
        if (result != 0) {
            error = SystemErrorFromErrno(result);
            return false;
        }
        return true;
    }
    if (size < current && ::ftruncate(fd, off_t(size)) != 0) {
        error = LastSystemError();
        return false;
    }
    return true;
}

bool GetSystemFileTimes(int fd, TSystemFileTimes& times, int64_t& error)
{
    struct statx status;
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &status) != 0) {
        error = LastSystemError();
        return false;
    }
    const auto nanoseconds = [](const struct statx_timestamp& stamp) {
        return int64_t(stamp.tv_sec) * 1000000000 + stamp.tv_nsec;
    };
    times.created = (status.stx_mask & STATX_BTIME) ? nanoseconds(status.stx_btime) : -1;
    times.lastAccess = nanoseconds(status.stx_atime);
    times.lastWrite = nanoseconds(status.stx_mtime);
    error = kErrorSuccess;
    return true;
}

bool SetSystemFileTimes(int fd, const int64_t* lastAccess, const int64_t* lastWrite, int64_t& error)
{
    const auto stamp = [](const int64_t* nanoseconds) {
        struct timespec time = {};
        if (!nanoseconds) {
            time.tv_nsec = UTIME_OMIT;
            return time;
        }
        // Floor division, so that times before 1970 stay right.
        int64_t seconds = *nanoseconds / 1000000000;
        int64_t rest = *nanoseconds % 1000000000;
        if (rest < 0) {
            rest += 1000000000;
            --seconds;
        }
        time.tv_sec = time_t(seconds);
        time.tv_nsec = long(rest);
        return time;
    };
    const struct timespec times[2] = {stamp(lastAccess), stamp(lastWrite)};
    if (::futimens(fd, times) != 0) {
        error = LastSystemError();
        return false;
    }
    error = kErrorSuccess;
    return true;
}

void* MapSystemFile(int fd, uint64_t length, bool writable, int64_t& error)
{
    if (length == 0 || length > uint64_t(SIZE_MAX)) {
        error = kErrorInvalidParameter;
        return nullptr;
    }
    void* base = ::mmap(nullptr, size_t(length), PROT_READ | (writable ? PROT_WRITE : 0), MAP_SHARED, fd, 0);
    if (base == MAP_FAILED) {
        error = LastSystemError();
        return nullptr;
    }
    error = kErrorSuccess;
    return base;
}

void UnmapSystemFile(void* base, uint64_t length)
{
    if (base)
        ::munmap(base, size_t(length));
}
