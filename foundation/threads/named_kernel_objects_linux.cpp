#include "foundation/threads/named_kernel_objects_linux.h"

#include <cerrno>
#include <ctime>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

std::string PerUserObjectName(const std::string& prefix, const char* suffix)
{
    return "/" + prefix + "-" + std::to_string(geteuid()) + "-" + suffix;
}

bool TNamedSemaphore::open(const std::string& name)
{
    close();
    sem_t* semaphore = sem_open(name.c_str(), 0);
    if (semaphore == SEM_FAILED)
        return false;
    m_semaphore = semaphore;
    return true;
}

void TNamedSemaphore::close()
{
    if (m_semaphore) {
        sem_close(m_semaphore);
        m_semaphore = nullptr;
    }
}

bool TNamedSemaphore::wait(int timeoutMs)
{
    if (!m_semaphore)
        return false;
    if (timeoutMs <= 0) {
        while (sem_trywait(m_semaphore) != 0) {
            if (errno != EINTR)
                return false;
        }
        return true;
    }
    timespec deadline{};
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += timeoutMs / 1000;
    deadline.tv_nsec += long(timeoutMs % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        ++deadline.tv_sec;
        deadline.tv_nsec -= 1000000000L;
    }
    while (sem_timedwait(m_semaphore, &deadline) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

void TNamedSemaphore::post()
{
    if (m_semaphore)
        sem_post(m_semaphore);
}

bool TNamedSharedMemory::open(const std::string& name, std::size_t size)
{
    close();
    const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Whoever made the block must be this user, and nobody else may look in.
    struct stat status{};
    bool usable = fstat(fd, &status) == 0 && status.st_uid == geteuid() && (status.st_mode & 077) == 0;
    if (usable && std::size_t(status.st_size) < size)
        usable = ftruncate(fd, off_t(size)) == 0;
    void* data = usable ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    ::close(fd); // the mapping keeps the block
    if (data == MAP_FAILED)
        return false;
    m_data = static_cast<unsigned char*>(data);
    m_size = size;
    return true;
}

void TNamedSharedMemory::close()
{
    if (m_data) {
        munmap(m_data, m_size);
        m_data = nullptr;
        m_size = 0;
    }
}
