#pragma once

// IAudioQueue: how the elements of an audio queue, the device layer and the
// monitoring window talk to the queue that runs them.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <memory>

class QObject;
class TQueueTapList;
class TSpontaneousPipelineList;
struct TEventSpontaneousAudioBlock;

// A position pair of the queue's history: a stream position and what it maps to.
struct TPositionPair
{
    int64_t key = 0;
    int64_t value = 0;

    friend bool operator==(const TPositionPair&, const TPositionPair&) = default;
};

// The codes of notify.
enum class EOwnerCode : int32_t {
    Rearrange = 1,
    PushThrough = 2,
    ProcessingLatency = 3,
    LatencyBefore = 4,
    SpeedInformation = 5,
    MetaRecord = 6,
    Context = 7, // writes the context's address
    ContextOptions = 8, // writes the context's options word
    TakeSharedRecord = 9,
    GiveSharedRecord = 10,
    ApplyMeteredWanted = 11,
    RestartHostedPlugin = 12,
    SetFlag13 = 13,
    GetFlag13 = 14,
    ForcedSpeakerMap = 15,
};

class IAudioQueue
{
public:
    virtual ~IAudioQueue() = default;

    virtual int64_t notify(int32_t code, void* pointer, int64_t value) = 0;
    // The log name of the queue ("PQ" or "RQ" and the session id).
    virtual QByteArray queueName() const = 0;
    virtual void sessionKey(int64_t& key) const = 0;
    // The playback queue's pipelines; null for every other queue.
    virtual TSpontaneousPipelineList* spontaneousPipelines() = 0;
    // One producer thread per queue; false when the ring is full.
    virtual bool pushSpontaneousAudioBlock(TEventSpontaneousAudioBlock&& event) = 0;
    virtual bool pushDeleteSpontaneousPipeline(int64_t pipelineId) = 0;
    // The key's owner for the current pass: true when it was free or is this owner's.
    virtual bool claimKey(int64_t key, const void* owner) = 0;
    virtual bool hasError() const = 0;
    virtual int32_t status() const = 0;
    virtual uint8_t playSessionNumber() const = 0;
    // Any thread.
    virtual void addPositionOffset(int32_t delta) = 0;
    virtual void setPassMark(int32_t mark) = 0;
    virtual void clearPassFlag() = 0;
    // Any thread.
    virtual int32_t positionOffset() const = 0;
    virtual int32_t pushPosition(const TPositionPair& pair) = 0;
    virtual TPositionPair findPosition(int64_t key) const = 0;
    // The consumers of the played signal; null when the queue has none.
    virtual std::shared_ptr<TQueueTapList> taps() { return {}; }
};

// The status texts of the monitoring window: 1 "Suspended", 2 "Media
// Streaming", 3 "Live Streaming", every other value "Nil".
QString QueueStatusText(int32_t status);

// A process-wide 8-bit counter that never answers 0: 1 follows 255.
uint8_t NextPlaySessionNumber();

// Posts a new event of a type registered at run time to the object.
void PostEventToObject(QObject* object, int eventType);
