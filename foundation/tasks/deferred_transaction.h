#pragma once

// TDeferredTransaction commits an undo transaction only after a quiet
// period: repeated requests of the same kind and key are merged into the
// first one (its completion is kept, the newer transactions are disabled
// and dropped), and the merged transaction commits when no new request
// came for the delay. A request of another kind or key commits the pending
// one at once. The due time is checked by the master timer's 5 per second
// group. Main thread only.

#include "foundation/undo/transaction.h"
#include "foundation/events/connection.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <functional>
#include <memory>

class TMasterTimer;

class TDeferredTransaction
{
public:
    TDeferredTransaction() = default;
    // Commits what is pending (with its completion); nothing is lost.
    ~TDeferredTransaction();
    TDeferredTransaction(const TDeferredTransaction&) = delete;
    TDeferredTransaction& operator=(const TDeferredTransaction&) = delete;

    // delay in ns. A null transaction does nothing.
    void schedule(TMasterTimer& timer, std::unique_ptr<ATransaction> transaction, int64_t delay,
                  std::function<void()> completion);
    // A transaction of that kind and key is pending.
    bool isPending(const TTransactionInfo& info, const QByteArray& key) const;
    bool hasPending() const { return m_pending != nullptr; }
    // Commits the pending transaction now.
    void flush();
    // Commits the pending transaction when now (ns on the process clock) is
    // past its due time.
    void checkDue(int64_t now);
    int64_t due() const { return m_due; }

private:
    // Completion first, then the transaction's destructor commits it.
    void fire();
    void fireAndUnsubscribe();

    std::unique_ptr<ATransaction> m_pending;
    int64_t m_due = 0;
    std::function<void()> m_completion;
    TLatentSubjectConnection m_subscription;
};
