#pragma once

// A cleanup list: callables that run, last added first, when their owner
// goes away (each settings group keeps one). The storage is made when the
// first callable is added. One thread: the owner's.

#include <functional>
#include <memory>
#include <vector>

class TCleanupList
{
public:
    TCleanupList() = default;
    TCleanupList(TCleanupList&&) noexcept = default;
    TCleanupList& operator=(TCleanupList&&) noexcept = default;
    TCleanupList(const TCleanupList&) = delete;
    TCleanupList& operator=(const TCleanupList&) = delete;
    // Destroys what is left without calling it: the owner decides whether
    // to run the list.
    ~TCleanupList() = default;

    // An empty callable is refused with std::invalid_argument: it could
    // only fail when the list runs, leaving the callables before it undone.
    void add(std::function<void()> callable);

    bool isEmpty() const { return !m_callables || m_callables->empty(); }
    size_t size() const { return m_callables ? m_callables->size() : 0; }

private:
    friend void RunCleanupList(TCleanupList& list);
    friend void ClearCleanupList(TCleanupList& list);

    std::unique_ptr<std::vector<std::function<void()>>> m_callables;
};

// Calls every callable from the last to the first, then destroys them all
// and frees the storage. When one throws, the list is still emptied and the
// exception passes on after the remaining callables ran.
void RunCleanupList(TCleanupList& list);
// Destroys the callables without calling them.
void ClearCleanupList(TCleanupList& list);
