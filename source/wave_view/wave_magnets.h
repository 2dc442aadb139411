#pragma once

// The snap targets of an audio-file view: the magnets that the editing
// tools jump to when the pointer comes near them. The first five records
// are fixed (start of file, cursor, the two selection edges, end of file)
// and refreshed from the view state; the painters append the others
// (ruler marks, markers, transients) while they paint, and remove them
// again before the next paint. A tool asks for the best magnet near the
// pointer and hands it to TWaveMagneticAction. Main thread only.

#include "lib.qtx/source/widgets/audio_controls/time_ruler_format.h"

#include <QtCore/QFlags>
#include <QtCore/QRect>
#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

// One bit each; the values are stored in the preferences ("MagnetFlags2").
enum class EMagnetKind : int32_t {
    TimeRulerMark = 0x1,
    Marker = 0x2,
    RightSelectionEdge = 0x4,
    LeftSelectionEdge = 0x8,
    Cursor = 0x10,
    FileStart = 0x100,
    SecondMarker = 0x200,
    FileEnd = 0x800,
    Drop = 0x1000, // only as the dragged kind of a query
    EditIndicator = 0x2000,
    Transient = 0x8000,
    Release = 0x10000,
};
Q_DECLARE_FLAGS(TMagnetKinds, EMagnetKind)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMagnetKinds)

// The name a snap hint shows for a kind; empty for an unnamed kind.
QString MagnetKindName(EMagnetKind kind);

// The kinds a dragged kind may snap to (before the preferences limit them).
TMagnetKinds MagnetTargetsOfDraggedKind(EMagnetKind dragged);

struct TWaveMagnet
{
    int64_t position = -1; // frame; negative: inactive
    EMagnetKind kind{};
    int32_t channel = -1; // -1: every channel
    // The pixel rectangle of the target; x1 is its x.
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
    const void* owner = nullptr; // lets a tool leave its own item out

    bool isActive() const { return position >= 0; }
    QRect rect() const { return QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)); }
    bool operator==(const TWaveMagnet&) const = default;
};

// What a painter or a view registers magnets in; the montage has its own.
class AMagnetArray
{
public:
    virtual ~AMagnetArray() = default;

    // Brings the fixed records of those kinds up to the view, then removes
    // the appended ones of those kinds (only the owner's when onlyOwner is
    // set).
    virtual void refreshMagnets(TMagnetKinds kinds, bool onlyOwner, const void* owner) = 0;
    // Appends a record for every channel.
    virtual void addMagnet(EMagnetKind kind, int64_t position, const QRect& rect, const void* owner) = 0;
};

// The view state the fixed records follow.
struct TWaveMagnetView
{
    int64_t firstVisible = 0;
    int64_t lastVisible = -1;
    TTimelineZoom zoom;
    QRect area; // the lanes
    int64_t length = 0;
    int64_t cursor = -1; // -1: no cursor shown
    int64_t selectionFirst = 0;
    int64_t selectionLast = -1; // before first: no selection
};

// One (dragged kind, pointer x) pair of a query.
struct TMagnetQuery
{
    EMagnetKind dragged{};
    int32_t x = 0;
};

struct TMagnetMatch
{
    TWaveMagnet magnet;
    int32_t record = -1; // its index in the array's records
    int32_t query = 0; // which pair won: 0 or 1
    int32_t distance = 0; // pixels from the pointer
    bool channelMatched = false; // the record covers the lane's channel
};

class TWaveMagnetArray final : public AMagnetArray
{
public:
    static constexpr int32_t kFixedCount = 5;
    // How far from the pointer a target still attracts.
    static constexpr int32_t kCatchDistance = 4;
    static constexpr int32_t kMaxCandidates = 40;

    TWaveMagnetArray();

    // The fixed records follow this view from the next refresh on.
    void setView(const TWaveMagnetView& view) { m_view = view; }
    const TWaveMagnetView& view() const { return m_view; }

    void refreshMagnets(TMagnetKinds kinds, bool onlyOwner, const void* owner) override;
    void addMagnet(EMagnetKind kind, int64_t position, const QRect& rect, const void* owner) override;

    // The best magnet near the pointer, or none. laneChannel -1: the
    // pointer is over no lane. Reads "UseWaveUserMagnets" and "MagnetFlags2".
    std::optional<TMagnetMatch> findBest(const TMagnetQuery& query, const void* excludedOwner, int32_t laneChannel,
                                         TMagnetKinds allowed) const;
    // Two pairs (a dragged range's two edges): the better of the two answers.
    std::optional<TMagnetMatch> findBest(const TMagnetQuery& first, const TMagnetQuery& second,
                                         const void* excludedOwner, int32_t laneChannel, TMagnetKinds allowed) const;

    const std::vector<TWaveMagnet>& records() const { return m_records; }
    // Kinds appended since their last refresh.
    TMagnetKinds waitingKinds() const { return m_waiting; }

private:
    void refreshFixed(TMagnetKinds kinds);

    std::vector<TWaveMagnet> m_records;
    TWaveMagnetView m_view;
    TMagnetKinds m_waiting;
};

// The magnet an item snaps to, or null: side A (kindA at xA) and side B
// (kindB at xB, the other edge of a dragged range), a side with kind 0 left
// out. On equal distance side B wins unless side A's kind is higher;
// sideBWon tells which side won. The answer points into the array's records.
const TWaveMagnet* FindMagnet(const TWaveMagnetArray& array, EMagnetKind kindA, int32_t xA, EMagnetKind kindB,
                              int32_t xB, const void* excludedOwner, int32_t channel, TMagnetKinds allowed,
                              bool* sideBWon = nullptr);
