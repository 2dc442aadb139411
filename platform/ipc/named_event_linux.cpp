#include "platform/ipc/named_event_linux.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <thread>
#include <utility>

namespace Halvorn {

namespace {

constexpr uint32_t kReadyMagic = 0x4B5A4546; // "KZEF"
constexpr int kSliceMs = 1000;
// A creator that has not finished initialising after this long has died.
constexpr int kInitialisationWaitMs = 1000;
constexpr size_t kMaximumNameLength = 250;
constexpr int kOpenAttempts = 100;

int64_t monotonicMs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Waits on a word in shared memory. A futex keeps no state in user space,
// so a process that dies while waiting or waking leaves nothing held (a
// process-shared condition variable does).
void futexWait(std::atomic<uint32_t>* word, uint32_t expected, int milliseconds)
{
    timespec relative {};
    relative.tv_sec = milliseconds / 1000;
    relative.tv_nsec = long(milliseconds % 1000) * 1000000L;
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAIT, expected, &relative, nullptr, 0);
}

void futexWakeAll(std::atomic<uint32_t>* word)
{
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

} // namespace

struct NamedEvent::Shared
{
    std::atomic<uint32_t> ready; // kReadyMagic once the creator has initialised the rest
    pthread_mutex_t mutex;
    // Bumped after every set, outside the lock; waiters sleep on it.
    std::atomic<uint32_t> wakeWord;
    uint64_t generation;
    uint32_t signalled;
    // Under the mutex: the openings of all processes, and whether the last
    // one has removed the name. An opener that finds a removed block holds
    // one that nobody can find any more, and opens the name again.
    uint32_t users;
    uint32_t removed;
};

std::string NamedEvent::systemName(std::string_view name)
{
    if (name.empty())
        return {};
    std::string result = "/kz-" + std::to_string(geteuid()) + "-";
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || byte == '.'
            || byte == '_' || byte == '-') {
            result += c;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            result += escaped;
        }
    }
    return result.size() > kMaximumNameLength ? std::string() : result;
}

std::unique_ptr<NamedEvent> NamedEvent::open(std::string_view name)
{
    const std::string objectName = systemName(name);
    if (objectName.empty())
        return nullptr;
    // Each retry follows a last user's removal; more than a few in a row
    // means something else is wrong.
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        bool retry = false;
        std::unique_ptr<NamedEvent> event = openOnce(objectName, retry);
        if (event || !retry)
            return event;
    }
    return nullptr;
}

std::unique_ptr<NamedEvent> NamedEvent::openOnce(const std::string& objectName, bool& retry)
{
    retry = false;
    bool creator = true;
    int fd = shm_open(objectName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0 && errno == EEXIST) {
        creator = false;
        fd = shm_open(objectName.c_str(), O_RDWR | O_CLOEXEC, 0);
        // Removed between the two calls: the next attempt creates it.
        retry = fd < 0 && errno == ENOENT;
    }
    if (fd < 0)
        return nullptr;

    struct stat status {};
    bool usable = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid()
                  && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
    if (usable && creator) {
        // The umask may have narrowed the mode; it must not have widened it.
        usable = ftruncate(fd, sizeof(Shared)) == 0;
    } else if (usable) {
        const int64_t giveUp = monotonicMs() + kInitialisationWaitMs;
        while (usable && status.st_size < off_t(sizeof(Shared))) {
            if (monotonicMs() > giveUp || fstat(fd, &status) != 0)
                usable = false;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void* memory = usable ? mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    ::close(fd);
    if (memory == MAP_FAILED) {
        // A block this call made and cannot use would stay for good.
        if (creator)
            shm_unlink(objectName.c_str());
        return nullptr;
    }
    auto* shared = static_cast<Shared*>(memory);

    if (creator) {
        pthread_mutexattr_t mutexAttributes;
        pthread_mutexattr_init(&mutexAttributes);
        pthread_mutexattr_setpshared(&mutexAttributes, PTHREAD_PROCESS_SHARED);
        // A process that dies holding the lock must not block the others.
        pthread_mutexattr_setrobust(&mutexAttributes, PTHREAD_MUTEX_ROBUST);
        pthread_mutex_init(&shared->mutex, &mutexAttributes);
        pthread_mutexattr_destroy(&mutexAttributes);
        shared->wakeWord.store(0, std::memory_order_relaxed);
        shared->generation = 0;
        shared->signalled = 0;
        shared->users = 1;
        shared->removed = 0;
        shared->ready.store(kReadyMagic, std::memory_order_release);
        return std::unique_ptr<NamedEvent>(new NamedEvent(shared, objectName));
    }

    const int64_t giveUp = monotonicMs() + kInitialisationWaitMs;
    while (shared->ready.load(std::memory_order_acquire) != kReadyMagic) {
        if (monotonicMs() > giveUp) {
            munmap(memory, sizeof(Shared));
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    auto event = std::unique_ptr<NamedEvent>(new NamedEvent(shared, objectName));
    if (!event->lock()) {
        event->m_shared = nullptr;
        munmap(memory, sizeof(Shared));
        return nullptr;
    }
    retry = shared->removed != 0;
    if (!retry)
        ++shared->users;
    pthread_mutex_unlock(&shared->mutex);
    if (retry) {
        event->m_shared = nullptr; // never counted: nothing to give back
        munmap(memory, sizeof(Shared));
        return nullptr;
    }
    return event;
}

NamedEvent::NamedEvent(Shared* shared, std::string objectName)
    : m_shared(shared)
    , m_objectName(std::move(objectName))
{
}

NamedEvent::~NamedEvent()
{
    if (!m_shared)
        return;
    // The last user removes the name while it holds the lock, so that an
    // opener that already mapped the block sees the removal and starts over.
    if (lock()) {
        if (m_shared->users > 0)
            --m_shared->users;
        if (m_shared->users == 0 && !m_shared->removed) {
            m_shared->removed = 1;
            shm_unlink(m_objectName.c_str());
        }
        pthread_mutex_unlock(&m_shared->mutex);
    }
    munmap(m_shared, sizeof(Shared));
}

bool NamedEvent::lock()
{
    const int result = pthread_mutex_lock(&m_shared->mutex);
    if (result == EOWNERDEAD) {
        // The flag and count are plain words, never half written.
        pthread_mutex_consistent(&m_shared->mutex);
        return true;
    }
    return result == 0;
}

bool NamedEvent::set()
{
    if (!lock())
        return false;
    m_shared->signalled = 1;
    ++m_shared->generation;
    pthread_mutex_unlock(&m_shared->mutex);
    m_shared->wakeWord.fetch_add(1, std::memory_order_release);
    futexWakeAll(&m_shared->wakeWord);
    return true;
}

bool NamedEvent::waitAndReset(int timeoutMs)
{
    const int64_t giveUp = timeoutMs < 0 ? INT64_MAX : monotonicMs() + timeoutMs;
    if (!lock())
        return false;
    const uint64_t seen = m_shared->generation;
    for (;;) {
        if (m_shared->signalled || m_shared->generation != seen) {
            m_shared->signalled = 0;
            pthread_mutex_unlock(&m_shared->mutex);
            return true;
        }
        // Read under the lock: a set after this check bumps the word after
        // it, so the sleep below returns at once.
        const uint32_t word = m_shared->wakeWord.load(std::memory_order_acquire);
        pthread_mutex_unlock(&m_shared->mutex);
        const int64_t left = giveUp - monotonicMs();
        if (left <= 0)
            return false;
        futexWait(&m_shared->wakeWord, word, int(std::min<int64_t>(left, kSliceMs)));
        if (!lock())
            return false;
    }
}

} // namespace Halvorn
