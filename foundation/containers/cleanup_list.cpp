#include "foundation/containers/cleanup_list.h"

#include <exception>
#include <stdexcept>

void TCleanupList::add(std::function<void()> callable)
{
    if (!callable)
        throw std::invalid_argument("TCleanupList::add: empty callable");
    if (!m_callables)
        m_callables = std::make_unique<std::vector<std::function<void()>>>();
    m_callables->push_back(std::move(callable));
}

void RunCleanupList(TCleanupList& list)
{
    // Taken out first: a callable may add to the list of a new owner, and
    // whatever happens the list ends empty.
    std::unique_ptr<std::vector<std::function<void()>>> callables = std::move(list.m_callables);
    if (!callables)
        return;
    std::exception_ptr failure;
    for (auto it = callables->rbegin(); it != callables->rend(); ++it) {
        try {
            (*it)();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    callables.reset();
    if (failure)
        std::rethrow_exception(failure);
}

void ClearCleanupList(TCleanupList& list)
{
    list.m_callables.reset();
}
