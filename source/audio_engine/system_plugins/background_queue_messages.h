#pragma once

// The start and the end of a rendering queue's job, handed to the main
// thread. The engine makes, fills and posts them; what they do there
// belongs to the program above it, which installs the runners at start.
// Without a runner a message does nothing.

#include "foundation/tasks/main_thread_message.h"
#include "source/shared/retain_ptr.h"
#include "source/shared/shared_record.h"

#include <QtCore/QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class QObject;
class TRenderingOpcodePack;

class TMessOnStartOfBackgroundQueue final : public AMainThreadTaskMessage
{
public:
    // Only the low byte of noCount is read: set, the job's document
    // registers the queue with the value 0.
    explicit TMessOnStartOfBackgroundQueue(uint64_t noCount = 0);
    // Main thread: hands the message to the installed runner.
    void execute() override;

    uint64_t noCount;
    // The job's task controller of the layer above; not owned.
    QObject* controller = nullptr;
    // From the first pass on the messages carry the job.
    TRenderingOpcodePack* job = nullptr;
};

class TMessOnEndOfBackgroundQueue final : public AMainThreadTaskMessage
{
public:
    TMessOnEndOfBackgroundQueue();
    // Main thread: hands the message to the installed runner.
    void execute() override;

    // What the output tasks report of the written files; the nil output's
    // output name.
    QStringList files;
    // The job's task controller, owned from here on: the runner lets it go,
    // and it is deleted once nobody else holds it.
    std::shared_ptr<QObject> controller;
    // The queue's shared record.
    TRetainPtr<SharedRecord> result;
    TRenderingOpcodePack* job = nullptr;
    // Every output task of the queue finished.
    bool success = false;
};

using TBackgroundQueueStartHandler = std::function<void(TMessOnStartOfBackgroundQueue&)>;
using TBackgroundQueueEndHandler = std::function<void(TMessOnEndOfBackgroundQueue&)>;
// Main thread; an empty handler removes it.
void SetBackgroundQueueStartHandler(TBackgroundQueueStartHandler handler);
void SetBackgroundQueueEndHandler(TBackgroundQueueEndHandler handler);
