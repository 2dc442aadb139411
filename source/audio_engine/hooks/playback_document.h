#pragma once

// What the engine needs of the documents it plays and renders. Audio files
// and montages live above the engine; their common document base
// implements IPlaybackDocument, and their marker sequence IMarkerSequence.
// Documents are counted: the engine holds them through TRetainPtr, and the
// last release hands the deletion to the main thread (the document's own
// rule). Main thread unless said otherwise.

#include "audio_types/sample_pattern.h"
#include "audio_types/speaker_map.h"

#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QObject;
class TPlayModeSettings;
class TReadMapSystem;
class TPlaybackRequest;
template <typename TSample>
class AAudioInputStreamer;

using TFrameRange = std::pair<int64_t, int64_t>; // first and second frame

// The markers of a document as the read map builder asks them. A search
// takes two type masks (bit n for type n); a marker counts when its type
// bit is in both.
class IMarkerSequence
{
public:
    virtual ~IMarkerSequence() = default;

    virtual bool isEmpty() const = 0;
    virtual std::optional<int64_t> lastMarkerAtOrBefore(int64_t frame, int32_t mask, int32_t typeMask) const = 0;
    virtual std::optional<int64_t> lastMarkerBefore(int64_t frame, int32_t mask, int32_t typeMask) const = 0;
    virtual std::optional<int64_t> nextMarkerAfter(int64_t frame, int32_t mask, int32_t typeMask) const = 0;
    // -1 without markers.
    virtual int64_t lastMarkerPosition() const = 0;
    // Pairs of start and end frames.
    virtual QList<TFrameRange> exclusionRanges() const = 0;
    virtual QList<TFrameRange> loopRanges() const = 0;
};

// The transport bar's options of a document's view.
struct TTransportOptions
{
    int32_t loopCount = 0;
    bool loopActive = false;
    bool returnToStartAfterStandard = false;
    bool returnToStartAfterOther = false;
    bool loopExit = false;
};

// The selection's channels of an audio file (which channels play).
struct TChannelSelection
{
    uint64_t mask = ~uint64_t(0);
};

// The arguments of createInputStreamer.
struct TStreamerArguments
{
    std::array<uint8_t, 8> options{};
    void* host = nullptr; // the queue that reads
    const TPlayModeSettings* settings = nullptr;
    const TReadMapSystem* readMap = nullptr; // the start context's, or null
    int64_t anchor = 0;
    int64_t startFrame = 0;
    int64_t* playValue = nullptr;
    bool restarting = false;
    QVariant variant;
    QVariant value;
    std::array<uint8_t, 2> flags{};
    uint8_t mode = 0;
};

enum class EDocumentType : int32_t {
    Other = 0,
    Wave = 1, // an audio file
    AudioMontage = 2,
};

class IPlaybackDocument
{
public:
    // Counting, so that TRetainPtr holds documents.
    virtual void retainDocument() = 0;
    virtual void releaseDocument() = 0;
    void retain() { retainDocument(); }
    static void release(IPlaybackDocument* document)
    {
        if (document)
            document->releaseDocument();
    }

    virtual int64_t uniqueId() const = 0;
    virtual EDocumentType documentType() const = 0;
    // The file behind the document; empty when it has none.
    virtual QString filePath() const { return {}; }
    // Connects the document's signalAboutToBeDestroyed.
    virtual QMetaObject::Connection connectAboutToBeDestroyed(QObject* context, std::function<void()> slot) = 0;

    // The material.
    virtual TSamplePattern audioFormat() const = 0;
    virtual TSpeakerMap::Ptr speakerMap() const = 0;
    virtual uint64_t channelMask() const = 0;
    virtual int64_t length() const = 0;
    virtual int64_t extentLength() const { return length(); }
    virtual int64_t cursorPosition() const = 0;
    // The selection range (first, last); empty when last < first.
    virtual TFrameRange selection() const = 0;
    virtual const IMarkerSequence* markers() const = 0;
    // -1: every type.
    virtual int32_t markerTypeMask() const { return -1; }
    virtual TPlayModeSettings playModeSettings() const = 0;
    // Tempo, time signature and frame rate for a queue; none: 120, 4/4, 25.
    virtual bool timeBase(double& /*tempo*/, int32_t& /*numerator*/, int32_t& /*denominator*/,
                          int64_t& /*frameRate*/) const
    {
        return false;
    }
    // The int64 field that receives the read position of a new read map system.
    virtual int64_t* playValue() = 0;
    virtual bool hasView() const = 0;
    // The transport options of the document's view; none without a view.
    virtual std::optional<TTransportOptions> transportOptions() const { return std::nullopt; }

    // Playback.
    virtual bool isBeingPlayed() const = 0;
    virtual bool play(const TPlaybackRequest& request) = 0;
    virtual void replay(std::function<void()> callback) = 0;
    // May throw.
    virtual std::shared_ptr<AAudioInputStreamer<double>> createInputStreamer(const TStreamerArguments& arguments) = 0;
    virtual void attachInputStreamer(const std::shared_ptr<AAudioInputStreamer<double>>& /*streamer*/) {}
    virtual void streamerCreated() {}
    virtual void onPlaybackStopped(int64_t anchor, int64_t stopPosition, bool restarting, bool fromStopMessage,
                                   bool returnToAnchor, bool keepCursor) = 0;
    // The anchor remembered for a start kind, or the frame.
    virtual int64_t pendingAnchor(int32_t /*startKind*/, int64_t frame) const { return frame; }
    virtual void clearPendingAnchor() {}
    // The document's own update of a running play range with the transport
    // bar's settings.
    virtual void updateRunningPlayRange() {}

    // Audio files.
    virtual uint64_t audibleChannelMask(const TChannelSelection& selection) const { return selection.mask & channelMask(); }
    virtual uint64_t mutedChannelMask(const TChannelSelection& selection) const
    {
        return channelMask() & ~audibleChannelMask(selection);
    }
    virtual int32_t channelRouting() const { return 0; }
    virtual void setPlaybackAudibleMask(uint64_t /*mask*/) {}

    // Montages.
    virtual bool hasArmedTracks() const { return false; }
    virtual bool hasRunningTrackRecording() const { return false; }
    virtual int32_t recordingTrackCount() const { return 0; }
    // False when refused (the montage tells the user why).
    virtual bool startRecordings(int64_t /*frame*/) { return true; }
    // Returns whether at least one task was asked to stop.
    virtual bool requestStopAllRecordingTasks() { return false; }

protected:
    virtual ~IPlaybackDocument() = default;
};
