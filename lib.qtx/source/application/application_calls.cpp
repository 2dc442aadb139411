// Deferred calls of the application core: the coalescing lists behind
// callAsap and the execution of posted deliveries.

#include "lib.qtx/source/application/application.h"
#include "lib.qtx/source/application/delayed_call.h"

#include <QtCore/QThread>

namespace {

void InvokeSlot(QObject* target, const QByteArray& member)
{
    // A name the target lacks is reported by Qt as a warning; the batch goes on.
    QMetaObject::invokeMethod(target, member.constData(), Qt::DirectConnection);
}

} // namespace

void TApplication::callAsap(QObject* target, const char* slotName, int delayCode)
{
    const QMutexLocker lock(&callMutex);
    const TPostedCall call{target, QByteArray(slotName)};
    TPostedCallDriver* driver = nullptr;
    if (delayCode != 0) {
        if (delayedCalls.contains(call))
            return;
        delayedCalls.append(call);
        driver = new TPostedCallDriver(this, "_ExecuteOneCall", call);
    } else {
        if (asapCalls.contains(call))
            return;
        asapCalls.append(call);
        if (asapCalls.size() != 1)
            return;
        driver = new TPostedCallDriver(this, "_ExecuteAsapCalls", TPostedCall{});
    }
    if (QThread::currentThread() != thread()) {
        // The driver's timer must live in the main thread: a worker thread
        // may run no event loop at all, and its timer would never fire.
        driver->moveToThread(thread());
        QMetaObject::invokeMethod(
            driver, [driver, delayCode] { driver->schedule(delayCode); }, Qt::QueuedConnection);
        return;
    }
    driver->schedule(delayCode);
}

void TApplication::_ExecuteAsapCalls()
{
    const QMutexLocker lock(&callMutex);
    QList<TPostedCall> batch;
    batch.swap(asapCalls);
    asapCalls.reserve(batch.capacity());
    for (const TPostedCall& call : std::as_const(batch)) {
        if (QObject* target = call.target.data())
            InvokeSlot(target, call.member);
    }
}

void TApplication::_ExecuteOneCall(TPostedCall call)
{
    const QMutexLocker lock(&callMutex);
    QObject* target = call.target.data();
    if (target == nullptr) {
        delayedCalls.removeIf([](const TPostedCall& entry) { return entry.target.isNull(); });
        return;
    }
    const qsizetype index = delayedCalls.indexOf(call);
    if (index >= 0)
        delayedCalls.removeAt(index);
    InvokeSlot(target, call.member);
}

void TApplication::purgeDelayedCalls()
{
    const QMutexLocker lock(&callMutex);
    delayedCalls.removeIf([](const TPostedCall& entry) { return entry.target.isNull(); });
}

void TApplication::purgeAsapCalls()
{
    const QMutexLocker lock(&callMutex);
    asapCalls.removeIf([](const TPostedCall& entry) { return entry.target.isNull(); });
}

int TApplication::waitingAsapCallCount() const
{
    const QMutexLocker lock(&callMutex);
    return int(asapCalls.size());
}

int TApplication::waitingDelayedCallCount() const
{
    const QMutexLocker lock(&callMutex);
    return int(delayedCalls.size());
}

void TApplication::_HandlePostedCall(const TAsynchroProcedure& proc)
{
    auto* work = static_cast<IAsynchroExecution*>(proc.arguments.value(0).value<void*>());
    if (work == nullptr)
        return;
    work->execute();
    delete work;
}

void TApplication::postDelivery(IAsynchroExecution* work)
{
    auto* procedure = new TAsynchroProcedure(this, "_HandlePostedCall", nullptr,
                                             QVariantList{QVariant::fromValue(static_cast<void*>(work))});
    if (QThread::currentThread() != thread())
        procedure->moveToThread(thread());
    procedure->schedule(0);
}
