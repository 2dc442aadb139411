#pragma once

// A named, manual-reset event shared by the processes of one user: POSIX
// shared memory holding a robust process-shared mutex, a futex word,
// a signalled flag and a generation count.
//
// set wakes every process and thread waiting at that moment (each sees the
// generation change); a set with nobody waiting stays signalled until the
// next waiter resets it. The object's name carries the user id and it is
// created with mode 0600; an object of that name owned by someone else, or
// open to others, is refused. Every system wait is bounded; a long wait is a
// loop of one-second waits.
//
// The block counts its users in all processes; the last one to close it
// removes the name, so nothing is left in /dev/shm (only a process that
// dies with the event open leaves its count, and so the name, behind). A set
// that nobody holds open is lost, as with the system events this stands in
// for.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Halvorn {

class NamedEvent
{
public:
    // Null when the name is empty or too long, or the object cannot be
    // created, opened or trusted.
    static std::unique_ptr<NamedEvent> open(std::string_view name);
    ~NamedEvent();

    NamedEvent(const NamedEvent&) = delete;
    NamedEvent& operator=(const NamedEvent&) = delete;

    bool set();
    // Waits until the event is set (before or during the wait), then resets
    // it. A negative timeout waits without limit; false on time-out or error.
    bool waitAndReset(int timeoutMs = -1);

    // "/kz-<uid>-<name>", bytes other than letters, digits, '.', '_' and '-'
    // written as "%XX"; empty when the result would be too long.
    static std::string systemName(std::string_view name);

private:
    struct Shared;
    NamedEvent(Shared* shared, std::string objectName);
    // One try; retry is set when the name went away under it.
    static std::unique_ptr<NamedEvent> openOnce(const std::string& objectName, bool& retry);
    bool lock();

    Shared* m_shared;
    std::string m_objectName;
};

} // namespace Halvorn
