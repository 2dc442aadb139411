#include "foundation/tasks/deferred_transaction.h"

#include "foundation/system/elapsed_time.h"
#include "foundation/tasks/master_timer.h"

TDeferredTransaction::~TDeferredTransaction()
{
    flush();
    m_subscription.disconnect();
}

bool TDeferredTransaction::isPending(const TTransactionInfo& info, const QByteArray& key) const
{
    return m_pending && m_pending->info().id == info.id && m_pending->key() == key;
}

void TDeferredTransaction::schedule(TMasterTimer& timer, std::unique_ptr<ATransaction> transaction, int64_t delay,
                                    std::function<void()> completion)
{
    if (!transaction)
        return;
    if (isPending(transaction->info(), transaction->key())) {
        transaction->disable();
        transaction.reset();
        m_due = DueTime(ElapsedNanoseconds(), delay);
        return;
    }
    if (m_pending)
        fire();
    m_pending = std::move(transaction);
    m_due = DueTime(ElapsedNanoseconds(), delay);
    m_completion = std::move(completion);
    if (!m_subscription.isConnected())
        m_subscription = timer.rateGroup(5).observeWith([this] { checkDue(ElapsedNanoseconds()); });
}

void TDeferredTransaction::flush()
{
    // Whatever the due time: a saturated one is never passed.
    if (m_pending)
        fireAndUnsubscribe();
}

void TDeferredTransaction::checkDue(int64_t now)
{
    if (m_pending && now > m_due)
        fireAndUnsubscribe();
}

void TDeferredTransaction::fireAndUnsubscribe()
{
    fire();
    // The completion or the commit may have scheduled the next one, which
    // still needs the timer.
    if (!m_pending)
        m_subscription.disconnect();
}

void TDeferredTransaction::fire()
{
    std::unique_ptr<ATransaction> pending = std::move(m_pending);
    std::function<void()> completion = std::move(m_completion);
    m_completion = nullptr;
    if (completion)
        completion();
    pending.reset();
}
