#include "foundation/events/subject.h"

#include "foundation/logging/log_categories.h"
#include "foundation/system/exception_text.h"

#include <QtCore/QString>

TSubjectBase::~TSubjectBase()
{
    clear();
    for (const TDeferredDelete& pending : m_deferredDeletes)
        pending.deleter(pending.copy);
}

int64_t TSubjectBase::observerCount() const
{
    int64_t count = 0;
    for (const TObserverEntry& entry : m_entries)
        count += entry.invoker != nullptr;
    return count;
}

void TSubjectBase::compact()
{
    m_needsCompaction = false;
    int64_t write = 0;
    for (int64_t read = 0; read < m_entries.size(); ++read) {
        TObserverEntry& entry = m_entries[read];
        if (!entry.connection.connection())
            continue;
        if (read != write) {
            TObserverEntry& target = m_entries[write];
            target.context = entry.context;
            target.invoker = entry.invoker;
            target.connection = std::move(entry.connection);
            target.connection.connection()->index = int32_t(write);
        }
        ++write;
    }
    while (m_entries.size() > write) {
        m_entries[m_entries.size() - 1].connection.release();
        m_entries.removeLast();
    }
}

void TSubjectBase::clear()
{
    // Each release deletes a connection, whose destructor empties its entry.
    for (int64_t i = 0; i < m_entries.size(); ++i) {
        m_entries[i].connection.release();
        m_entries[i].connection.clear();
    }
    m_entries.clear();
    m_needsCompaction = false;
}

void TSubjectBase::deleteWhenIdle(void* copy, void (*deleter)(void*))
{
    m_deferredDeletes.emplaceBack(TDeferredDelete{copy, deleter});
}

void TSubjectBase::endOutermostNotification()
{
    m_notifying = false;
    if (m_needsCompaction)
        compact();
    if (!m_deferredDeletes.isEmpty()) {
        TFlexVector<TDeferredDelete> pending;
        pending.swap(m_deferredDeletes);
        for (const TDeferredDelete& entry : pending)
            entry.deleter(entry.copy);
    }
}

void TSubjectBase::ReportObserverException()
{
    qCWarning(LogException).noquote()
        << QStringLiteral("An observer let an exception escape; the notification ends: %1").arg(CurrentExceptionText());
}
