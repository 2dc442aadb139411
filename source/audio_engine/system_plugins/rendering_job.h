#pragma once

// What the rendering elements of the engine read of a rendering job. The
// rendering subsystem above the engine fills the job and follows it through
// its controller; the end of a job reaches it on the main thread as a
// TMessOnEndOfBackgroundQueue, handed to the handler it installs.

#include "foundation/tasks/main_thread_message.h"
#include "foundation/threads/thread.h"
#include "source/audio_engine/opcode_pack.h"
#include "source/shared/retain_ptr.h"
#include "source/shared/shared_record.h"

#include <QtCore/QStringList>

#include <atomic>
#include <cstdint>
#include <functional>

class APlugin;

// The controller of a rendering job: the queue it runs, its cancel flag and
// its progress.
class TAudioQueueController
{
public:
    TThreadSessionId queue;
    std::atomic<bool> cancelled{false};
    std::atomic<int64_t> progress{0};
    int64_t total = 0;
    QString taskName;
};

// The rendering job record as the engine's elements see it. It travels as
// the opcode pack of the job's germs; it has no parameters of its own.
class TRenderingOpcodePack : public AOpcodePack
{
public:
    TRenderingOpcodePack()
        : AOpcodePack(-1)
    {
    }

    TOpcodePackHeader* clone() const override { return nullptr; }
    void assign(const TOpcodePackHeader&) override {}
    bool hasParameter(int32_t) const override { return false; }
    QString parameterTitle(int32_t) const override { return {}; }
    const char* parameterKey(int32_t) const override { return nullptr; }
    void parameterInfo(int32_t, TOpcodeParameterInfo&) const override {}

    // The last system element constructed with the job.
    APlugin* elementSlot = nullptr;
    TAudioQueueController* controller = nullptr;
    QString outputName;
};

// The end of a rendering queue's job, on the main thread.
class TMessOnEndOfBackgroundQueue final : public AMainThreadTaskMessage
{
public:
    TMessOnEndOfBackgroundQueue()
        : AMainThreadTaskMessage(1)
    {
    }

    // Hands the message to the installed handler; nothing without one.
    void execute() override;

    QStringList texts; // the output names
    TRetainPtr<SharedRecord> readMap; // the queue's shared record
    TRenderingOpcodePack* job = nullptr;
    bool success = false;
};

using TBackgroundQueueEndHandler = std::function<void(TMessOnEndOfBackgroundQueue&)>;
// Main thread; an empty handler removes it.
void SetBackgroundQueueEndHandler(TBackgroundQueueEndHandler handler);
