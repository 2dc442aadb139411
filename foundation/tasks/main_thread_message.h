#pragma once

// Main-thread task messages: work that another thread hands to the main
// thread, where documents and windows live. Posted on the main thread a
// message runs at once; from any other thread it joins one process-wide
// list and one EvExecuteMainThreadTaskMessages event goes to the
// application, whose handler runs the whole list in posting order.

#include <QtCore/QEvent>

#include <cstdint>

class TThreadEvent;

class AMainThreadTaskMessage
{
public:
    // autoDelete 1: the message owns itself and is deleted right after it
    // ran; any other value: the poster owns it.
    explicit AMainThreadTaskMessage(int32_t autoDelete)
        : autoDelete(autoDelete)
    {
    }
    AMainThreadTaskMessage(const AMainThreadTaskMessage&) = delete;
    AMainThreadTaskMessage& operator=(const AMainThreadTaskMessage&) = delete;
    virtual ~AMainThreadTaskMessage() = default;

    // The work, on the main thread.
    virtual void execute() = 0;

    int32_t reserved = 0;
    // Set by a poster that waits; signalled once the message has run, also
    // when execute threw.
    TThreadEvent* completionEvent = nullptr;
    int32_t autoDelete;
};

class EvExecuteMainThreadTaskMessages : public QEvent
{
public:
    EvExecuteMainThreadTaskMessages();
    ~EvExecuteMainThreadTaskMessages() override;

    // Registered with Qt on first use; any thread.
    static QEvent::Type registeredType();
};

// priority: the Qt event priority (1 high, used by nearly every poster; 0 normal).
void PostMainThreadTaskMessage(AMainThreadTaskMessage* message, int priority);
// Appends to the pending list and posts one event; any thread.
void QueueMainThreadTaskMessage(AMainThreadTaskMessage* message, int priority);
// Runs the pending list, messages added meanwhile included. Main thread only;
// a call from inside a running message returns at once. An exception from a
// message leaves it, and the next event runs the rest.
void ExecutePendingMainThreadTaskMessages();
// Runs one message: execute, then the completion event, then the deletion of
// a self-owning message. These two also happen when execute throws; the
// exception then goes on to the caller.
void ExecuteMainThreadTaskMessage(AMainThreadTaskMessage* message);

// For a poster that needs the work done before it goes on: runs the message
// at once on the main thread; on any other thread posts it with priority 1
// and blocks until it has run. The message must have autoDelete 0.
void PostMainThreadTaskMessageAndWait(AMainThreadTaskMessage& message);
