#pragma once

// The edits that take audio out of a file, move it or bring it in from
// elsewhere: copy to the audio clipboard, cut, delete, smooth delete, crop,
// moving and nudging a range, and drops of documents, files and regions.
// Each works on the per-channel segment lists of the document's version and
// is one undo step under its own name; only the crossfades of the smooth
// delete compute samples. The commands of the editing control, the script
// object and the window's mouse and drop handling call them. Main thread.

#include "source/audio_objects/audio_range.h"
#include "source/audio_process/paste_operations.h"
#include "source/shared/retain_ptr.h"

#include "lib.qtx/source/docking/dock_location.h"

#include <QtCore/QStringList>

#include <cstdint>
#include <functional>
#include <optional>

class QMimeData;
class QWidget;
class TWave;

// What the audio clipboard remembers of the last copy besides its document,
// so that other editors can paste it as a reference to the source file.
struct TClipboardRegion
{
    QStringList filePaths; // the source media's files
    int32_t layoutCode = 0;
    int32_t channelCount = 0;
    int64_t first = 0;
    int64_t last = -1;
    uint64_t channelMask = 0;
    int64_t mediaValue = 0;
    int64_t mediaValue2 = 0;

    bool isEmpty() const { return last < first; }
};

// What the edits ask of the program beyond this library; the program fills
// them at start. The clipboard's announcements go through the object of
// WaveViewHooks().audioClipboard.
struct TRangeEditHooks
{
    // The audio clipboard's document; null when it holds none. Without it
    // nothing is on the clipboard and copies do nothing.
    std::function<TWave*()> clipboardDocument;
    // The clipboard takes the document as its copied audio.
    std::function<void(const TRetainPtr<TWave>& document)> setClipboardDocument;
    // The clipboard releases its documents and forgets its region.
    std::function<void()> emptyClipboard;
    // The clipboard's region of the last copy; an empty region resets it.
    std::function<void(const TClipboardRegion& region)> setClipboardRegion;
    // The montage's region record of a range of the document's media;
    // without it the record is made here from the media's files and layout.
    std::function<TClipboardRegion(TWave& source, const TAudioRange& range)> createRegionRecord;
    // The application blocks drops at the moment; without it: never.
    std::function<bool()> dropsBlocked;
    // The position snapped to the document's magnets, within 0..limit;
    // without it the position stays.
    std::function<int64_t(TWave& document, int64_t position, uint64_t channelMask, int64_t limit)> snapToMagnets;
    // Opens a dropped file as an audio-file document; without it the
    // document manager opens it without a window.
    std::function<TRetainPtr<TWave>(const QString& localFile, QWidget* window)> openAudioFile;
};
TRangeEditHooks& RangeEditHooks();

// The clipboard document, and whether the wave is that document.
TWave* ClipboardDocument();
bool IsClipboardDocument(const TWave* wave);

// The range of the source becomes the clipboard's audio, with the markers
// from first to last + 1 moved to 0; with recordRegion the clipboard also
// remembers the range of the source's media.
void CopyRangeToClipboard(TWave* source, const TAudioRange& range, bool recordRegion);
// The selection on the edit channels copied; {0, -1, 0} when nothing was
// (no selection, or the wave is the clipboard).
TAudioRange CopySelectionToClipboard(TWave* wave);
// Copy and delete of the selection as one "Cut" step; smooth crossfades
// across the cut. Nothing for the clipboard document or a busy wave.
void CutSelection(TWave* wave, bool smooth);
// The range leaves the masked channels ("Audio Range Deleted"); with every
// channel its markers go and later ones move back. False, with the mid/side
// message, for one channel in mid/side mode, and for an empty range.
bool DeleteAudioRange(TWave* wave, const TAudioRange& range, int32_t midSideMode);
// The range leaves the masked channels, which end range-length frames
// shorter, with a crossfade of the audio on both sides of the cut over the
// default fade time ("Smooth Delete"); a plain delete when there is no room
// for a crossfade.
void SmoothDeleteAudioRange(TWave* wave, const TAudioRange& range, int32_t midSideMode);
// Only the selection stays ("Audio Range Cropped"), with short fades at the
// new ends when crossfading is on. Nothing for a busy wave, no selection or
// one channel in mid/side mode.
void CropToSelection(TWave* wave, int32_t midSideMode);
// The delete command: a smooth or plain delete of the selection on the edit
// channels. Nothing for a busy wave or without a selection.
void RemoveSelectedAudio(TWave* wave, bool smooth, int32_t midSideMode);
// The range taken out of its channels and put in again at the target
// ("Audio Range Moved"); the result is selected.
void MoveAudioRange(TWave* wave, const TAudioRange& range, const TPasteTarget& target);
// The range of the first two channels moves to newPosition, overwriting
// what is there and leaving silence behind ("Audio Nudged"); the result is
// selected. Channels above the second stay.
void NudgeAudioRange(TWave* wave, const TAudioRange& range, int64_t newPosition);

// The values of a drop action.
enum EAudioDropAction : int32_t {
    kAudioDropCopy = 1,
    kAudioDropMove = 2,
};

// A drop of the source's range onto the destination: copied, moved inside
// one file, or cut from another file and pasted. True when handled.
bool DropAudioIntoWave(TWave* source, int32_t dropAction, const TAudioRange& sourceRange, TWave* destination,
                       const TPasteTarget& target, bool snap);
// The drop handler of the audio-file window (destination set) and of the
// workspace (destination null: a new document of the range, merged to mono
// on request). Takes dragged audio-file documents, local file URLs and
// audio regions; a channel mask of ~0 means every channel. True when handled.
bool HandleAudioDrop(const QMimeData* data, int32_t dropAction, TWave* destination, uint64_t channelMask,
                     int64_t position, bool snap, QWidget* window, bool mergeToMono, bool fileDrop,
                     const std::optional<TDockLocation>& dockLocation);
// Document drag data that carries an audio-file document, other than exclude.
bool IsWaveDocumentDrag(const QMimeData* data, const TWave* exclude);
TWave* WaveFromDocumentDrag(const QMimeData* data);
