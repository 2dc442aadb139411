#pragma once

// Playback requests of an audio file. Every playback of an audio file goes
// through its document: TWave::startPlayback turns a request into a playback
// job for the engine, TWave::onPlaybackStopped moves the cursor and the view
// when playback stops, and PlayAudioFileRange opens a file and plays a range
// of it. The audio-file window lives above the document: what the stop asks
// of it goes through IWavePlaybackView, which the window installs.
// Main thread.

#include "source/audio_engine/hooks/playback_document.h"
#include "source/audio_engine/playback/global_playback.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QString>

#include <cstdint>
#include <functional>

class TAudioObject;
class TWave;

// The play commands that give their own start: while a scope of theirs is
// open on the calling thread (TTaskScope under PlayCommandScopeKey), a
// request's start is never replaced by the start guessed from user actions.
struct kCommandPlayFromAnchor_tag
{
};
struct kCommandPlayTillAnchor_tag
{
};
struct kCommandPlayRange_tag
{
};

template <typename Tag>
const void* PlayCommandScopeKey()
{
    static const char key = 0;
    return &key;
}

// The audio engine's play-request entry: it takes what it needs of the job.
// By default the global playback starts it; empty restores the default.
using TWavePlayRequestEntry = std::function<void(TPlaybackSetup& job)>;
void SetWavePlayRequestEntry(TWavePlayRequestEntry entry);

// What the end of a playback asks of an audio file's window.
class IWavePlaybackView
{
public:
    virtual ~IWavePlaybackView() = default;

    virtual bool isMainViewVisible() const = 0;
    // The scroll positions the main and overview controls remembered when
    // playback started; -1 for none.
    virtual int64_t rememberedMainScrollPosition() const = 0;
    virtual int64_t rememberedOverviewScrollPosition() const = 0;
    virtual void forgetRememberedScrollPositions() = 0;
    virtual void scrollMainControlTo(int64_t position) = 0;
    virtual void scrollOverviewControlTo(int64_t position) = 0;
    virtual void bringCursorIntoView() = 0;
};

// The window of a document with views; installed by the view layer.
using TWavePlaybackViewLookup = std::function<IWavePlaybackView*(TWave& wave)>;
void SetWavePlaybackViewLookup(TWavePlaybackViewLookup lookup);

// True while the main window is in the state in which the end of a
// playback is left alone; installed by the main window.
using TPlaybackStopSuppressedQuery = std::function<bool()>;
void SetPlaybackStopSuppressedQuery(TPlaybackStopSuppressedQuery query);

// Plays with the given settings: a request from the document's continue
// position (start -1) that may update the restart position and guess the start.
bool StartPlaybackWithSettings(TAudioObject& object, const TPlayModeSettings& settings);

// The range that callers of the document (select all, analysis) pass for
// "no range given".
inline constexpr TFrameRange kNoPlayRange{-1, 0};

// Flags of PlayAudioFileRange.
inline constexpr int32_t kPlayFileRangeWithLength = 0x1; // the whole range; else from its first frame on

// Opens a file as an audio-file document (an open document is reused);
// installed with the document type. Null when it cannot be opened.
using TWaveDocumentOpener = std::function<TRetainPtr<TWave>(const QString& path)>;
void SetWaveDocumentOpener(TWaveDocumentOpener opener);

// Opens the file as an audio-file document and plays the range (kNoPlayRange
// or an empty range: the file from its start). False when the path names no
// file, the file is no audio file or cannot be opened. The file that plays
// already goes on unless restartIfPlaying.
bool PlayAudioFileRange(const QString& path, bool restartIfPlaying, TFrameRange range, int32_t flags,
                        uint16_t masterSectionChoice);
