#pragma once

// The orders that travel through the application's order queue, and their
// execution on the main thread.
//
// Three order types are executed; each is told apart by its process-wide
// type id. Any other order only carries a reference to an object that its
// sender has just replaced, so that the last release (and the object's
// destruction) happens on the main thread.
//
// Orders that must arrive (the end of a track recording, releases) are
// never dropped: a producer whose push fails keeps the order and pushes it
// again on a later cycle, so a full queue frees nothing on the producer's
// thread.

#include "foundation/containers/any.h"

#include <QtCore/QList>

#include <cstdint>
#include <functional>
#include <typeinfo>

class OrderQueue;
class QObject;

// A recording track reached its end: finish its recording task, or every one.
struct TStopTrackRecordingOrder
{
    void* task = nullptr; // the track-recording task; null with all
    bool all = false;
};

// A video thumbnail worker has new pictures for a document.
struct TProgessThumbnailEvent
{
    int64_t documentId = 0;
};

// The montage streamer switches the effects of a clip or a track.
struct TEventFxSwitching
{
    QObject* target = nullptr; // the clip or track object
    int64_t value = 0;
    int32_t value2 = 0;
    bool flag1 = false;
    bool flag2 = false;
};

// The executors of the order types; the layers that own each kind of work
// install theirs. An order without an executor is only destroyed.
class TOrderExecutors
{
public:
    using TExecutor = std::function<void(TAny& order)>;

    template <typename Order>
    void set(std::function<void(Order&)> executor)
    {
        set(typeid(Order), [executor = std::move(executor)](TAny& order) { executor(*order.get<Order>()); });
    }
    void set(const std::type_info& type, TExecutor executor);
    void clear();

    // Executes the order by its type id (main thread) and destroys it.
    void execute(TAny& order) const;

private:
    struct TEntry
    {
        int64_t typeId;
        TExecutor executor;
    };
    QList<TEntry> m_entries;
};
TOrderExecutors& OrderExecutors();

// Takes at most one order out and executes it; whether there was one.
bool ExecuteOnePendingOrder(OrderQueue& queue, const TOrderExecutors& executors);
// Until the queue is empty: the last drain of the shutdown.
int ExecuteAllPendingOrders(OrderQueue& queue, const TOrderExecutors& executors);
