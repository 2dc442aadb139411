#pragma once

// The delivery of a finished rendering or process: the rendered file goes
// back over the rendered range of its source, is pasted into another open
// audio file, or becomes a new document, with its markers carried across
// and rescaled when the length changed, inside undo transactions. Main
// thread; the rendering has finished writing the file.

#include "source/markers/marker_sequence.h"
#include "source/shared/retain_ptr.h"

#include "lib.qtx/source/docking/dock_location.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <functional>
#include <memory>
#include <utility>

class QObject;
class TAudioFile;
class TScopedWaveTransaction;
class TWave;

// An open audio file that receives the rendered audio as a paste, or a
// montage that receives the new document as a clip.
struct TRenderedAudioDestination
{
    TRetainPtr<TWave> wave;
    QPointer<QObject> montage;
    int64_t position = -1; // below 0: the destination's edit cursor
    bool addRegionMarkers = false;
    bool moveCursorAfter = false;
    int64_t cursorOffset = 0;
};

// The finishing request of a rendering, by role.
struct TRenderedAudioRequest
{
    std::shared_ptr<TAudioFile> renderedFile;
    TRetainPtr<TWave> source;
    int64_t first = 0; // the rendered range of the source
    int64_t last = -1;
    // Source ranges rendered one after the other into the one file.
    QList<std::pair<int64_t, int64_t>> regions;
    std::pair<int64_t, int64_t> earlierSelection{0, -1};
    // The target channel of each rendered channel; empty: channel i to channel i.
    QList<int32_t> channelAssignment;
    // The one channel edited when the view shows mid/side and both channels
    // of the pair were rendered; the selection returns to it alone. -1: none.
    int32_t midSideEditChannel = -1;
    TRetainPtr<TMarkerSequence> markers;
    bool inPlace = false;
    bool withUndo = true;
    bool openResult = true;
    int32_t routingValue = 2; // 0: the result gets the alternative routing
    int32_t markerMode = 2; // 0 rescale, 9 never
    bool exclusionFlag = false;
    QString title; // the undo text
    // The transaction opened when the rendering started and its document,
    // which is then the in-place target.
    TScopedWaveTransaction* openTransaction = nullptr;
    TRetainPtr<TWave> openTransactionDocument;
    TRenderedAudioDestination destination;
    std::optional<TDockLocation> dockLocation; // of a new document's window
};

// What the delivery asks of the program; installed at start-up.
struct TRenderedAudioDeliveryHooks
{
    // Puts a new document into the project and the workspace, at the dock
    // location when one is given; false when it cannot be shown (it is then
    // released). Without it new documents are returned unplaced. Rendered
    // and processed results both arrive here.
    std::function<bool(const TRetainPtr<TWave>& document, const std::optional<TDockLocation>& location)>
        placeDocument;
    // Shows the range in the document's editing control with a 10 % margin.
    std::function<void(TWave& document, int64_t first, int64_t last)> showRange;
    // Adds the new document to the montage as a clip described by the
    // destination and resets the montage's first view. Without it a montage
    // destination receives nothing; the document is still placed.
    std::function<void(QObject& montage, TWave& document, const TRenderedAudioDestination& destination)>
        insertIntoMontage;
};
TRenderedAudioDeliveryHooks& RenderedAudioDeliveryHooks();

// The document that received the audio: the in-place target or the new
// document; null after a paste into a destination and when a new document
// cannot be shown.
TRetainPtr<TWave> DeliverRenderedAudio(const TRenderedAudioRequest& request);
