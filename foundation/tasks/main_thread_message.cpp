#include "foundation/tasks/main_thread_message.h"

#include "foundation/events/event_type_id.h"
#include "foundation/logging/log_categories.h"
#include "foundation/threads/thread_context.h"
#include "foundation/threads/thread_event.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QList>
#include <QtCore/QMutex>

#include <atomic>
#include <cstdlib>
#include <typeinfo>

#include <cxxabi.h>

namespace {

struct TPendingMessages
{
    QRecursiveMutex mutex;
    QList<AMainThreadTaskMessage*> messages;
    // Main thread only.
    int32_t executing = 0;
};

// Never destroyed: a worker may still post while the process exits; messages
// left in it are not run.
TPendingMessages& Pending()
{
    static TPendingMessages* const pending = new TPendingMessages;
    return *pending;
}

[[maybe_unused]] const bool pendingMadeBeforeMain = (Pending(), true);

std::atomic<int> executeEventType{-1};

QByteArray ClassName(const AMainThreadTaskMessage& message)
{
    const char* mangled = typeid(message).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QByteArray name(status == 0 && demangled ? demangled : mangled);
    std::free(demangled);
    return name;
}

// Clears the re-entrancy guard however the pass ends.
class TExecutingGuard
{
public:
    explicit TExecutingGuard(int32_t& flag)
        : m_flag(flag)
    {
        m_flag = 1;
    }
    ~TExecutingGuard() { m_flag = 0; }
    TExecutingGuard(const TExecutingGuard&) = delete;
    TExecutingGuard& operator=(const TExecutingGuard&) = delete;

private:
    int32_t& m_flag;
};

AMainThreadTaskMessage* TakeFirst(TPendingMessages& pending)
{
    QMutexLocker lock(&pending.mutex);
    return pending.messages.isEmpty() ? nullptr : pending.messages.takeFirst();
}

// The waiter may go on (and destroy the message) as soon as the event is
// set, so autoDelete is read first and the message not touched afterwards.
void Complete(AMainThreadTaskMessage* message)
{
    const bool deleteIt = message->autoDelete == 1;
    if (TThreadEvent* event = message->completionEvent)
        event->set();
    if (deleteIt)
        delete message;
}

} // namespace

EvExecuteMainThreadTaskMessages::EvExecuteMainThreadTaskMessages()
    : QEvent(registeredType())
{
}

EvExecuteMainThreadTaskMessages::~EvExecuteMainThreadTaskMessages() = default;

QEvent::Type EvExecuteMainThreadTaskMessages::registeredType()
{
    return QEvent::Type(RegisterEventTypeOnce(executeEventType));
}

void PostMainThreadTaskMessage(AMainThreadTaskMessage* message, int priority)
{
    if (IsMainThread())
        ExecuteMainThreadTaskMessage(message);
    else
        QueueMainThreadTaskMessage(message, priority);
}

void QueueMainThreadTaskMessage(AMainThreadTaskMessage* message, int priority)
{
    TPendingMessages& pending = Pending();
    {
        QMutexLocker lock(&pending.mutex);
        pending.messages.append(message);
    }
    // One event per message; an event that finds the list empty does nothing.
    QCoreApplication::postEvent(QCoreApplication::instance(), new EvExecuteMainThreadTaskMessages, priority);
}

void ExecutePendingMainThreadTaskMessages()
{
    TPendingMessages& pending = Pending();
    // A message that runs a local event loop must not run the list again.
    if (pending.executing != 0)
        return;
    const TExecutingGuard guard(pending.executing);
    while (AMainThreadTaskMessage* message = TakeFirst(pending))
        ExecuteMainThreadTaskMessage(message);
}

void ExecuteMainThreadTaskMessage(AMainThreadTaskMessage* message)
{
    const bool logged = LogFlow().isInfoEnabled();
    QByteArray className;
    if (logged) {
        className = ClassName(*message);
        qCInfo(LogFlow).noquote() << "Will Process" << className;
    }
    try {
        message->execute();
    } catch (...) {
        // A poster waiting for this message must not block forever, and a
        // self-owning message is owned by nobody else.
        Complete(message);
        throw;
    }
    if (logged)
        qCInfo(LogFlow).noquote() << "Finished Processed" << className;
    Complete(message);
}

void PostMainThreadTaskMessageAndWait(AMainThreadTaskMessage& message)
{
    if (IsMainThread()) {
        ExecuteMainThreadTaskMessage(&message);
        return;
    }
    TThreadEvent done(false, false, false);
    message.completionEvent = &done;
    PostMainThreadTaskMessage(&message, 1);
    done.wait();
    message.completionEvent = nullptr;
}
