#pragma once

// The pointer side of the audio-file display scene: what lies under the
// pointer (TWaveHitInfo with its zone bits) and which pointer cursor shows
// there, which mouse tool a press starts, and the requests of cue-point
// detection. The decisions are plain functions over the inputs the scene
// gathers, so that they read without a widget; the scene's member functions
// (hitTest, createMouseAction, menus, tool tips, drops) call them. Main
// thread only, except the cue-point detector hook, which runs on a worker.

#include "source/markers/marker.h"
#include "source/markers/marker_sequence.h"
#include "source/shared/retain_ptr.h"
#include "source/audio_objects/views/marker_strip.h"

#include "lib.qtx/source/application/delayed_call.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QCursor>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QMenu;
class QMimeData;
class QPainter;
class QWidget;
class TMouseAction;
class TWave;
class TWaveControl;
class TWaveMagneticAction;
class TWaveScene;
class TWaveModel;
class TWaveZoning;

// Zone bits of TWaveHitInfo::flags.
enum EWaveHitZone : int32_t {
    kHitLaneFirst = 0x1,        // a single channel's lane, or the first of a stereo pair
    kHitLaneSecond = 0x2,       // the second channel's lane of a stereo pair
    kHitLowerHalf = 0x4,        // below the lane's middle line
    kHitUpperHalf = 0x8,        // on or above it
    kHitInSelection = 0x10,     // inside the selection, on an edited channel
    kHitSelectionStart = 0x20,
    kHitSelectionEnd = 0x40,
    kHitChannelTop = 0x80,      // top edge of the selected channel range
    kHitChannelBottom = 0x100,  // bottom edge of it
    kHitTimeRuler = 0x200,
    kHitMarkerBar = 0x400,      // the marker line of the ruler band
    kHitMovableMarker = 0x800,  // a marker's own rectangle
    kHitOtherMarker = 0x1000,   // beside it: the rectangle 33 columns wide
    kHitRangeBoxStart = 0x2000, // overview: the main view's frame, left edge
    kHitRangeBoxEnd = 0x4000,
    kHitRangeBoxInside = 0x8000,
    kHitEditCursor = 0x10000,
    kHitLeftOfView = 0x20000,
    kHitRightOfView = 0x40000,
};
inline constexpr int32_t kHitLaneBits = kHitLaneFirst | kHitLaneSecond | kHitLowerHalf | kHitUpperHalf;
inline constexpr int32_t kHitRangeBoxBits = kHitRangeBoxStart | kHitRangeBoxEnd | kHitRangeBoxInside;

// A pointer cursor of a hit: a Qt shape or one of the application's named
// cursors ("insert 32"); unset stands for the scene's default cursor.
class TWaveHitCursor
{
public:
    TWaveHitCursor() = default;
    static TWaveHitCursor shape(Qt::CursorShape shape);
    // name must be a string literal (it is kept as a pointer).
    static TWaveHitCursor named(const char* name);

    bool isSet() const { return m_set; }
    bool isNamed() const { return m_name != nullptr; }
    Qt::CursorShape cursorShape() const { return m_shape; }
    // Empty for a shape or an unset cursor.
    QString name() const;
    // The named cursor from the application's cursor art; the arrow when unset.
    QCursor cursor() const;
    bool operator==(const TWaveHitCursor& other) const;

private:
    Qt::CursorShape m_shape = Qt::ArrowCursor;
    const char* m_name = nullptr;
    bool m_set = false;
};

struct TWaveHitInfo
{
    int32_t flags = 0;
    // The speaker record of the lane's channel: group number, position in
    // the group, first channel of the group, group size, one byte each from
    // the low byte; 0 when no lane was hit.
    int32_t lane = 0;
    int32_t channel = -1;
    TWaveHitCursor cursor;
    TRetainPtr<TMarker> marker;
    QRect markerRect; // the marker's hit entry

    int32_t groupSize() const { return (lane >> 24) & 0xff; }
    int32_t groupFirstChannel() const { return (lane >> 16) & 0xff; }
    int32_t groupPosition() const { return (lane >> 8) & 0xff; }
};

// What the hit test reads of the scene, its control and its document;
// columns are widget pixels, already converted from frames.
struct TWaveHitInputs
{
    const TWaveZoning* zoning = nullptr;
    int32_t width = 0; // of the widget
    int32_t channelCount = 0;
    bool overview = false;
    int32_t activeTool = 0; // 0 range, 1 play, 2 zoom, 3 pencil
    int32_t displayType = 0;
    int32_t timeRulerHeightMode = 1; // 2: marker line above the time ruler
    bool midSide = false;
    bool allChannelsTogether = false;
    Qt::KeyboardModifiers modifiers;
    // While a button is held the running tool may own the cursor.
    bool toolCursorActive = false;

    bool hasSelection = false;
    int64_t selectionStartX = 0; // first column of the first selected frame
    int64_t selectionEndX = -1;  // last column of the last selected frame
    uint64_t editChannels = 0;
    uint64_t fileChannels = 0;

    bool cursorShown = false;
    int64_t cursorX = 0;
    int32_t cursorWidth = 1;

    // Overview only: the columns of the main view's visible range.
    bool hasMainFrame = false;
    int64_t mainFirstX = 0;
    int64_t mainLastX = -1;

    const TMarkerStripHits* markerHits = nullptr;
    const TMarkerSequence* markers = nullptr;
};

// The zones, channel and cursor at a point. The cursor choice is skipped
// (left unset) while another choice is under way on the same inputs: see
// TWaveScene's re-entrancy counter.
TWaveHitInfo WaveHitTest(const TWaveHitInputs& inputs, QPoint point, bool chooseCursor = true);

// The pointer cursor by the active tool, for a hit in a lane.
TWaveHitCursor WaveToolCursor(const TWaveHitInputs& inputs, const TWaveHitInfo& hit);

// 0 for a single channel; for a pair 1 (first channel alone), 2 (second
// alone) or 3 (both), from the lane bits.
int32_t WavePairPart(int32_t hitFlags, int32_t groupSize);

// The channels a hit stands for; defaultMask when none (channels from 64 on
// cannot be named in a mask).
uint64_t WaveChannelsForHit(const TWaveHitInfo& hit, uint64_t defaultMask);

struct TWaveChannelSelection
{
    int64_t mask = 0;
    int8_t group = -1;
    int32_t pairPart = 0;
};
TWaveChannelSelection WaveChannelSelectionFor(const TWaveHitInfo& hit);

// --- the tool a press starts ---

enum class EWaveSceneTool : int32_t {
    None,
    SelectRange,            // parameter: the tool (0 range, 2 zoom)
    MoveMarker,
    SlideWave,
    TimeRuler,
    TimeQuantizedSelection,
    PlayTool,
    DrawWave,
    MoveSelection,
    DragSelection,
    VerticalSelection,      // parameter: kHitChannelTop or kHitChannelBottom
    CursorMove,
    ZoomSpectrum,
};

struct TWaveToolChoice
{
    EWaveSceneTool tool = EWaveSceneTool::None;
    int32_t parameter = 0;
    // The hit the tool gets (the middle button rewrites its zones).
    int32_t flags = 0;
    bool operator==(const TWaveToolChoice&) const = default;
};

struct TWaveToolInputs
{
    int32_t activeTool = 0;
    int32_t timeRulerHeightMode = 1;
    bool allChannelsTogether = false;
    bool spectral = false;
};

// First match wins; the right button starts no tool (it opens a menu).
TWaveToolChoice ChooseWaveSceneTool(const TWaveHitInfo& hit, Qt::MouseButton button,
                                    Qt::KeyboardModifiers modifiers, const TWaveToolInputs& inputs);
// Constructs the mouse tool of a choice for the scene; null for none.
TMouseAction* CreateWaveSceneTool(TWaveScene& scene, const TWaveToolChoice& choice, const TWaveHitInfo& hit,
                                  QPoint position, Qt::KeyboardModifiers modifiers);

// --- texts ---

// The hover text of a marker: its position (in the scene's time format),
// behind the name and " (" when there is a name, and up to 200 characters
// of its comment on a new line. Plain text.
QString WaveMarkerHoverText(const TMarker& marker, const QString& positionText);
// The name of a marker made from dropped text: at most 50 characters.
QString WaveDropMarkerName(const QString& text);

// The point moved to the feature on the axes the drag directions ask for
// (0x1, 0x4: time; 0x10, 0x40: frequency), each only within 8 pixels.
QPoint WaveSpectralSnapPoint(QPoint point, QPoint feature, int32_t flags);

// --- cue points ---

struct TWaveCuePointRequest
{
    int64_t position = 0;
    int32_t stereoMode = 0; // 0 left/right, 1 mid/side
    bool transients = false; // "MagnetFlags2" bit 15
    bool releases = false;   // bit 16
    // Cue points kept on each side of the position, read on the main thread
    // (the detector's settings are not the worker's to read).
    int32_t count = 2;
};

struct TWaveCuePoints
{
    std::vector<int64_t> transients;
    std::vector<int64_t> releases;
    bool operator==(const TWaveCuePoints&) const = default;
    bool empty() const { return transients.empty() && releases.empty(); }
};

// What the scene's pointer side asks of higher layers and of the audio
// processes; the program installs them. A missing entry does nothing (or
// answers no).
struct TWaveScenePointerHooks
{
    // Finds the cue points around the request's position in an immutable
    // version. Runs on "BackgroundTasksThreadPool".
    std::function<TWaveCuePoints(const TRetainPtr<TWaveModel>& version, const TWaveCuePointRequest& request)>
        detectCuePoints;
    // The number of cue points kept on each side; main thread. Without it: 2.
    std::function<int32_t()> cuePointCount;
    // Audio in the payload that can be pasted into the document.
    std::function<bool(const QMimeData* mime, const TWave& document)> canPasteMimeData;
    // Pastes dropped audio, audio files or regions at the frame.
    std::function<void(const QMimeData* mime, Qt::KeyboardModifiers modifiers, TWave& document, uint64_t channels,
                       int64_t frame, bool snapToZeroCrossing)>
        pasteMimeData;
    // The spectral feature (a peak, an edge of the spectral image) nearest
    // to the point, in scene pixels; none without one.
    std::function<std::optional<QPoint>(const TWaveScene& scene, QPoint point)> findSpectralFeature;
    // The markers tool window ("MarkersWindow") of the active workspace;
    // without it the workspace's own markers window shows.
    std::function<void()> showMarkersWindow;
    // A registered pop-up menu of the main workspace, for the widget.
    std::function<void(const QByteArray& menuName, QWidget* widget, QPoint globalPosition)> showRegisteredPopupMenu;
    // The editing control's own context menu.
    std::function<void(TWaveControl* control, QPoint globalPosition)> showControlContextMenu;
    // The workspace's marker synchronisation learns of a selected marker.
    std::function<void(TWave& document, TMarkerId marker)> synchroniseMarker;
    // Runs a context menu at the point; without it the menu executes modally.
    std::function<void(QMenu* menu, QPoint globalPosition)> execMenu;
    // Asks for one line of text; without it a modal input dialog asks.
    std::function<bool(QWidget* parent, const QString& title, const QString& label, QString& text)> askText;
};
TWaveScenePointerHooks& WaveScenePointerHooks();
