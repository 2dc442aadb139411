#pragma once

// TWaveViewSnapshot: what an editing control shows of its audio file
// (display type, cursor, selection, visible range, edit channel mask,
// vertical zoom and position, sample rate). Snapshots are shared read-only
// through TWaveViewSnapshotPtr; change a copy. They make up the navigation
// history of each editing control (one "Apply Snapshot" operation per
// step in the control's own queue), the view states the version history
// keeps with each version, and the named views of the document's memento.
// Main thread only.

#include "foundation/undo/operation.h"

#include <QtCore/QString>

#include <cstdint>
#include <memory>

class TArchiveDeserializer;
class TArchiveSerializer;
class TWave;
class TWaveControl;
struct TArchiveKey;

class TWaveViewSnapshot;
using TWaveViewSnapshotPtr = std::shared_ptr<const TWaveViewSnapshot>;

class TWaveViewSnapshot
{
public:
    enum EKind : int32_t {
        kNavigationStep = 0,
        // Only the parts whose restore flag is set are applied.
        kPartialRestore = 1,
        // The view state of an edit transaction or of a document state.
        kViewState = 2,
    };

    // Parts of an apply mask and of a difference.
    static constexpr uint32_t kSelectionPart = 2;
    static constexpr uint32_t kCursorPart = 4;
    static constexpr uint32_t kVisibleRangePart = 8;
    static constexpr uint32_t kVerticalPart = 16;
    static constexpr uint32_t kAllParts = ~uint32_t(0);

    int32_t displayType = 0; // EWaveRepresentation
    int64_t cursor = 0;
    int64_t selectionFirst = 0;
    int64_t selectionLast = -1; // before first: empty
    int64_t visibleFirst = 0;
    int64_t visibleLast = 100;
    uint64_t channelMask = 0;
    QString name;
    double verticalZoom = 1.0;
    // Centre of the vertical scroll bar as a fraction of its range.
    double verticalPosition = 1.0;
    int32_t sampleRate = 0; // of the file when taken; 0: unknown
    bool restoreVisibleRange = false;
    bool restoreCursor = false;
    bool restoreSelection = false;
    int32_t kind = kNavigationStep;

    // Into the open section, tags "sr", "dty", "car", "cac", "yzo", "vlp",
    // "sel", "vfr", "Nam", "rvi", "rca", "rse", "con" in this order.
    void write(TArchiveSerializer& writer) const;
    // From the open section. Missing: rate 0, kind 1 (partial), empty name;
    // other fields keep their values. "nam" is read as the name too.
    void read(TArchiveDeserializer& reader);
};

namespace WaveSnapshot {

// The parts (kSelectionPart...) in which two snapshots differ; doubles
// compare for equality, so NaN always differs.
uint32_t snapshotDifference(const TWaveViewSnapshot& a, const TWaveViewSnapshot& b);
// Name, sample rate and restore flags are not compared.
bool snapshotEquals(const TWaveViewSnapshot& a, const TWaveViewSnapshot& b);
// The snapshot as a section under the key.
void writeSnapshot(TArchiveSerializer& writer, TArchiveKey key, const TWaveViewSnapshot& snapshot);
// False, snapshot unchanged, when there is no section under the key.
bool readSnapshot(TArchiveDeserializer& reader, TArchiveKey key, TWaveViewSnapshot& snapshot);

// A frame taken at fromRate as a frame at toRate, rounded half away from
// zero; unchanged when either rate is not positive or they are equal.
int64_t convertFrame(int64_t frame, int32_t fromRate, int32_t toRate);

// The control and its document as they are now. Restore visible range and
// cursor are set; restore selection is set when asked, else only with a
// selection (an empty one is then stored as the whole file).
TWaveViewSnapshotPtr captureSnapshot(const TWaveControl& control, bool restoreSelection, int32_t kind);
// Applies the parts of the mask, converting frames to the document's rate.
void applySnapshot(TWaveControl& control, const TWaveViewSnapshot& snapshot, uint32_t mask);

// The main control of the document's window; nothing (null) without one.
TWaveViewSnapshotPtr captureDocumentView(TWave& document);
void applyToDocumentView(TWave& document, const TWaveViewSnapshotPtr& snapshot, uint32_t mask);
TWaveViewSnapshotPtr latestDocumentView(TWave& document);
TWaveViewSnapshotPtr captureDocumentViewPartial(TWave& document, int32_t kind);

// Navigation steps of a control; nested steps only count. Nothing happens
// in the overview control or while a snapshot is being applied.
void beginNavigationStep(TWaveControl& control, bool restart, bool immediate);
void endNavigationStep(TWaveControl& control);

} // namespace WaveSnapshot

// One navigation step while it lives; skip makes it do nothing.
class TScopedNavigationStep
{
public:
    explicit TScopedNavigationStep(TWaveControl* control, bool restart = false, bool immediate = false,
                                   bool skip = false);
    ~TScopedNavigationStep();

    TScopedNavigationStep(const TScopedNavigationStep&) = delete;
    TScopedNavigationStep& operator=(const TScopedNavigationStep&) = delete;

private:
    TWaveControl* m_control;
};

// One entry of a control's navigation history: executing it swaps the
// control's state with the stored snapshot, so undo and redo both execute.
class TOp_ApplyWaveControlSnapshot : public TOperation
{
public:
    static const TOperationInfo& operationInfo();

    TOp_ApplyWaveControlSnapshot(TWaveControl* control, TWaveViewSnapshotPtr snapshot);

    const TWaveViewSnapshotPtr& snapshot() const { return m_snapshot; }
    uint32_t differenceMask() const { return m_differenceMask; }
    // 0: none, the difference is computed when the operation is submitted.
    void setPresetMask(uint32_t mask) { m_presetMask = mask; }

    // Swaps the control's state with the stored snapshot.
    void apply(int mode) override;
    void undo(int mode) override;
    // The first run when submitted: false (dropped) when nothing changed.
    bool execute() override;
    // Only with the same difference mask and not for partial restores; the
    // merged entry goes back to where the older one started.
    bool mergeWith(TOperation& older) override;

protected:
    TOp_ApplyWaveControlSnapshot(const TOperationInfo& info, TWaveControl* control, TWaveViewSnapshotPtr snapshot);

private:
    TWaveViewSnapshotPtr m_snapshot;
    TWaveControl* m_control;
    uint32_t m_differenceMask = 0;
    uint32_t m_presetMask = 0;
};

// The immediate variant: merges as soon as it runs (cursor moves).
class TOp_ApplyWaveControlSnapshotIM : public TOp_ApplyWaveControlSnapshot
{
public:
    static const TOperationInfo& operationInfo();

    TOp_ApplyWaveControlSnapshotIM(TWaveControl* control, TWaveViewSnapshotPtr snapshot);
};

// Fills the snapshot hooks of the version history and of the memento.
void InstallWaveViewSnapshotHooks();
