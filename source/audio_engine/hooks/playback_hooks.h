#pragma once

// What the global playback asks of the editors above the engine: documents
// by id and the active ones, the document under the mouse, the transport
// bar, the video playback and the program's transport owner. The editors
// install their implementation at start-up. Without one there are no
// documents to find, nothing is active, and every notice goes nowhere.
// Main thread.

#include "source/audio_engine/hooks/playback_document.h"

#include <QtCore/QFlags>

#include <cstdint>
#include <memory>

class TReadMapSystem;
namespace Transport {
class IAnchor;
}

// How a play command chooses its range.
enum class EPlayRangeOption : uint32_t {
    Range = 1, // the selection
    PreRoll = 2,
    PostRoll = 4,
    AtMouse = 16, // the object under the mouse, from the frame under it
};
Q_DECLARE_FLAGS(TPlayRangeOptions, EPlayRangeOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPlayRangeOptions)

class IPlaybackHooks
{
public:
    virtual ~IPlaybackHooks() = default;

    // The document framework.
    virtual IPlaybackDocument* findDocument(int64_t /*id*/) const { return nullptr; }
    virtual bool knowsDocument(const IPlaybackDocument* document) const
    {
        return document && findDocument(document->uniqueId()) == document;
    }
    virtual void selectInFileGroup(IPlaybackDocument* /*document*/) {}

    // The audio objects of the views.
    virtual IPlaybackDocument* activeAudioObject() const { return nullptr; }
    virtual IPlaybackDocument* activeOrLastAudioObject() const { return activeAudioObject(); }
    // The audio file of the active audio-file view, or null.
    virtual IPlaybackDocument* activeWaveViewDocument() const { return nullptr; }
    // The document and frame under the mouse over a waveform or montage display.
    virtual bool playTargetAtMouse(IPlaybackDocument*& /*document*/, int64_t& /*frame*/) const { return false; }
    // The selection, or the cursor when pre- or post-roll ask for it, with
    // the rolls applied; {0, -1} when there is nothing to play.
    virtual TFrameRange playRangeFor(IPlaybackDocument* document, TPlayRangeOptions options) const;

    // The transport bar.
    virtual bool transportBarLoopDecision(IPlaybackDocument* /*document*/) const { return false; }
    virtual void refreshTransportBarPlayRange() {}

    // The video playback: false when there is none.
    virtual bool setVideoPlayback(double /*startSeconds*/, double /*endSeconds*/, bool /*loop*/) { return false; }

    // The program's transport owner; it gives its transport the anchor.
    virtual void startTransportOwner(const std::shared_ptr<Transport::IAnchor>& /*anchor*/) {}
    virtual void shutDownTransportOwner() {}
    virtual void setMontageReadMap(int64_t /*documentId*/, const TReadMapSystem& /*system*/) {}
    virtual void moveMontageTo(int64_t /*documentId*/, int64_t /*frame*/) {}
};

// Null restores the default. Written at start-up.
void InstallPlaybackHooks(IPlaybackHooks* hooks);
IPlaybackHooks& PlaybackHooks();
