#pragma once

// AVersionManager: the bookkeeping of a document's version manager (the base
// of the audio-file and montage version managers) that scoped transactions
// rely on: the nesting depth of transactions, the count of open mutations
// with a notification on the first and the last, and calls that run once,
// when the outermost transaction ends. Main thread only.

#include <QtCore/QByteArray>

#include <cstdint>
#include <functional>
#include <vector>

// What identifies a deferred call: the id of the call site and a name.
// Ordered by id, then by the name's bytes.
struct TTransactionCallKey
{
    int64_t id = 0;
    QByteArray name;

    friend bool operator==(const TTransactionCallKey&, const TTransactionCallKey&) = default;
    friend bool operator<(const TTransactionCallKey& a, const TTransactionCallKey& b)
    {
        return a.id != b.id ? a.id < b.id : a.name < b.name;
    }
};

class AVersionManager
{
public:
    AVersionManager() = default;
    AVersionManager(const AVersionManager&) = delete;
    AVersionManager& operator=(const AVersionManager&) = delete;
    virtual ~AVersionManager();

    // Tells onTransactionBegin, then counts the transaction.
    void beginTransaction(int64_t id, const QByteArray& name);
    // When the outermost transaction ends, runs the queued calls in key order.
    // The depth is already 0 while they run, so a call requested through
    // CallNowOrAtTransactionEnd from inside one runs at once.
    void endTransaction();
    bool inTransaction() const { return m_depth >= 1; }
    bool isOutermostTransaction() const { return m_depth == 1; }
    int32_t transactionDepth() const { return m_depth; }

    // With notify, the first mutation calls onFirstMutation.
    void beginMutation(bool notify);
    // With notify, the end of the last mutation calls onLastMutationEnd.
    void endMutation(void* subject, bool notify);
    int32_t mutationCount() const { return m_mutations; }

    bool hasQueuedCall(const TTransactionCallKey& key) const;
    // The first request for a key wins; later ones change nothing.
    void queueCallAtTransactionEnd(const TTransactionCallKey& key, std::function<void()> function);
    int32_t queuedCallCount() const { return int32_t(m_queue.size()); }

protected:
    // The derived managers open an undo step and track the edit here.
    virtual void onTransactionBegin(int64_t id, const QByteArray& name);
    virtual void onFirstMutation(bool notify);
    virtual void onLastMutationEnd(void* subject, bool notify);

private:
    struct TEntry
    {
        TTransactionCallKey key;
        std::function<void()> function;
    };

    // The entry's index, or -1.
    qsizetype find(const TTransactionCallKey& key) const;
    void runQueue();

    int32_t m_depth = 0;
    int32_t m_mutations = 0;
    std::vector<TEntry> m_queue; // sorted by key
};

// The id of one call site, taken once on first use; requests from the same
// site with the same name coalesce. Keep one static per call site:
//     static TTransactionCallSite site;
class TTransactionCallSite
{
public:
    constexpr TTransactionCallSite() = default;
    int64_t id();

private:
    int64_t m_id = 0;
};

// Runs the function now when no transaction is open on the manager;
// otherwise queues it for the end of the outermost transaction.
template <typename F>
void CallNowOrAtTransactionEnd(AVersionManager& manager, TTransactionCallSite& site, const QByteArray& name, F&& function)
{
    if (!manager.inTransaction()) {
        function();
        return;
    }
    manager.queueCallAtTransactionEnd({site.id(), name}, std::function<void()>(std::forward<F>(function)));
}
