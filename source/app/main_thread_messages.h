#pragma once

// The application's main-thread messages: work that a worker thread
// finishes but that must touch documents, windows or the user. Every message
// here owns itself (deleted right after it ran); they may be built and
// filled on any thread and run on the main thread only.
//
// An open that arrives while another open is running (a modal question of
// the first one turns the event loop) waits in the pending-open list; the
// application's 10 Hz hook re-posts the waiting requests one by one, at
// most one a second, in arrival order.
//
// The start and the end of a rendering queue (TMessOnStartOfBackgroundQueue,
// TMessOnEndOfBackgroundQueue) are the audio engine's messages, which posts
// them; what they do on the main thread is the program's: its runners are
// installed as the program loads.

#include "foundation/tasks/main_thread_message.h"
#include "source/audio_engine/system_plugins/background_queue_messages.h"
#include "source/shared/flex_vector.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <cstdint>
#include <functional>
#include <memory>

// Nearly every poster uses the high event priority.
constexpr int kMessagePriorityHigh = 1;
constexpr int kMessagePriorityNormal = 0;

class TMessOpenWaveFile : public AMainThreadTaskMessage
{
public:
    TMessOpenWaveFile(const QString& path, const QVariant& location);
    void execute() override;

    QString path;
    QVariant location; // the document layer's dock location; invalid: none
    // After opening, the document's master-section routing becomes 1.
    bool setRouting = false;
};

// A request waiting for the running open to end; keeps its routing setting.
struct TPendingOpen
{
    QString path;
    QVariant location;
    bool setRouting = false;
};

// Main thread only.
int OpenInProgressCount();
QList<TPendingOpen>& PendingOpens();
// The 10 Hz step: when a request waits and more than 1000 ms passed since
// the last one was taken (lastTaken, ms on the process clock), posts the
// first one again. Whether it posted.
bool RepostPendingOpen(int64_t now, int64_t& lastTaken);
constexpr int64_t kPendingOpenIntervalMs = 1000;

// Positions of a montage scaled to another rate: value * toRate / fromRate,
// in 64-bit integers, multiplying first.
int64_t RescaleFramePosition(int64_t position, int64_t toRate, int64_t fromRate);

// Carriers of the montage tools: they post and execute them, through the
// executor their layer installs. (The stop of a playback is the engine's
// own message, posted and run by the engine.)
class TMessOnMontageStretchingEnd : public AMainThreadTaskMessage
{
public:
    TMessOnMontageStretchingEnd();
    void execute() override;
    static std::function<void(TMessOnMontageStretchingEnd&)>& executor();

    int64_t value = 0;
};

class TMessOnMontageMetaNormalizerEnd : public AMainThreadTaskMessage
{
public:
    TMessOnMontageMetaNormalizerEnd();
    void execute() override;
    static std::function<void(TMessOnMontageMetaNormalizerEnd&)>& executor();

    void* source = nullptr;
    TFlexVector<int64_t> items;
    uint8_t results[28] = {};
    std::shared_ptr<void> payload;
    int64_t value = 0;
};
