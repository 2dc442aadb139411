#pragma once

// Named objects shared with another process of the same user: POSIX named
// semaphores (for the events and the presence mutex of another process) and
// named shared memory blocks. Names start with "/" and carry the user id, so
// that two users never meet; what this program creates gets mode 0600.

#include <semaphore.h>

#include <cstddef>
#include <string>

// The name prefix plus the user id and a suffix: "/<prefix>-<uid>-<suffix>".
std::string PerUserObjectName(const std::string& prefix, const char* suffix);

// An existing named semaphore, opened (never created); closed by the destructor.
class TNamedSemaphore
{
public:
    TNamedSemaphore() = default;
    ~TNamedSemaphore() { close(); }
    TNamedSemaphore(const TNamedSemaphore&) = delete;
    TNamedSemaphore& operator=(const TNamedSemaphore&) = delete;

    // False when no semaphore of that name exists or it cannot be opened.
    bool open(const std::string& name);
    void close();
    bool isOpen() const { return m_semaphore != nullptr; }

    // Waits at most timeoutMs (0: only takes a post already there).
    bool wait(int timeoutMs);
    void post();

private:
    sem_t* m_semaphore = nullptr;
};

// A named shared memory block of a fixed size, created when absent, mapped
// for reading and writing. Refused when the block belongs to another user or
// others may read it.
class TNamedSharedMemory
{
public:
    TNamedSharedMemory() = default;
    ~TNamedSharedMemory() { close(); }
    TNamedSharedMemory(const TNamedSharedMemory&) = delete;
    TNamedSharedMemory& operator=(const TNamedSharedMemory&) = delete;

    bool open(const std::string& name, std::size_t size);
    void close();
    bool isOpen() const { return m_data != nullptr; }
    unsigned char* data() const { return m_data; }

private:
    unsigned char* m_data = nullptr;
    std::size_t m_size = 0;
};
