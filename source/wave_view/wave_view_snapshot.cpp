#include "source/wave_view/wave_view_snapshot.h"

#include "source/wave/wave.h"
#include "source/wave/wave_memento.h"
#include "source/wave/wave_version_manager.h"
#include "source/wave_view/wave_control.h"
#include "source/wave_view/wave_scene.h"
#include "source/wave_view/wave_view.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"

#include <QtCore/QtEndian>

#include <cmath>

namespace {

constexpr char kWaveSnapshotOpKey[] = "TOp_ApplyWaveControlSnapshot";
constexpr char kWaveSnapshotOpImKey[] = "TOp_ApplyWaveControlSnapshotIM";
// Bit 7 keeps the runs of the normal class out of the operation log.
constexpr int32_t kWaveSnapshotNotLogged = 0x80;

// A frame range is one 16-byte value: first, then last, little-endian.
void WaveSnapshotWriteRange(TArchiveSerializer& writer, const char* key, int64_t first, int64_t last)
{
    uchar bytes[16];
    qToLittleEndian<qint64>(first, bytes);
    qToLittleEndian<qint64>(last, bytes + 8);
    writer.writeRaw(bytes, sizeof bytes, key);
}

// A value of another size is damage: the range keeps its current frames.
void WaveSnapshotReadRange(TArchiveDeserializer& reader, const char* key, int64_t& first, int64_t& last)
{
    const QByteArray bytes = reader.readBytes(QByteArray(), key);
    if (bytes.size() != 16)
        return;
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    first = qFromLittleEndian<qint64>(data);
    last = qFromLittleEndian<qint64>(data + 8);
}

bool WaveSnapshotIsWaveformType(int32_t type)
{
    return type == kWaveformDisplay || type == kRainbowDisplay;
}

// The apply mask a partial restore stands for.
uint32_t WaveSnapshotPartialMask(const TWaveViewSnapshot& snapshot)
{
    uint32_t mask = 0;
    if (snapshot.restoreSelection)
        mask |= TWaveViewSnapshot::kSelectionPart;
    if (snapshot.restoreVisibleRange)
        mask |= TWaveViewSnapshot::kVisibleRangePart | TWaveViewSnapshot::kVerticalPart;
    if (snapshot.restoreCursor)
        mask |= TWaveViewSnapshot::kCursorPart;
    return mask;
}

// Restores the control's flag also when applying throws.
class TWaveSnapshotApplying
{
public:
    explicit TWaveSnapshotApplying(TWaveControl& control)
        : m_control(control)
        , m_was(control.isApplyingSnapshot())
    {
        m_control.setApplyingSnapshot(true);
    }
    ~TWaveSnapshotApplying() { m_control.setApplyingSnapshot(m_was); }

    TWaveSnapshotApplying(const TWaveSnapshotApplying&) = delete;
    TWaveSnapshotApplying& operator=(const TWaveSnapshotApplying&) = delete;

private:
    TWaveControl& m_control;
    bool m_was;
};

TWaveControl* WaveSnapshotMainControl(TWave& document)
{
    TWaveView* view = TWaveView::viewOf(&document);
    return view ? view->mainControl() : nullptr;
}

} // namespace

// ---------------------------------------------------------------- snapshot

void TWaveViewSnapshot::write(TArchiveSerializer& writer) const
{
    writer.writeInt(sampleRate, "sr");
    writer.writeInt(displayType, "dty");
    writer.writeInt64(cursor, "car");
    writer.writeUInt64(channelMask, "cac");
    writer.writeDouble(verticalZoom, "yzo");
    writer.writeDouble(verticalPosition, "vlp");
    WaveSnapshotWriteRange(writer, "sel", selectionFirst, selectionLast);
    WaveSnapshotWriteRange(writer, "vfr", visibleFirst, visibleLast);
    writer.writeString(name, "Nam");
    writer.writeBool(restoreVisibleRange, "rvi");
    writer.writeBool(restoreCursor, "rca");
    writer.writeBool(restoreSelection, "rse");
    writer.writeInt(kind, "con");
}

void TWaveViewSnapshot::read(TArchiveDeserializer& reader)
{
    sampleRate = std::max(0, reader.readInt(0, "sr"));
    displayType = reader.readInt(displayType, "dty");
    cursor = reader.readInt64(cursor, "car");
    channelMask = reader.readUInt64(channelMask, "cac");
    verticalZoom = reader.readDouble(verticalZoom, "yzo");
    verticalPosition = reader.readDouble(verticalPosition, "vlp");
    WaveSnapshotReadRange(reader, "sel", selectionFirst, selectionLast);
    WaveSnapshotReadRange(reader, "vfr", visibleFirst, visibleLast);
    name = reader.readString(reader.readString(QString(), "nam"), "Nam");
    restoreVisibleRange = reader.readBool(restoreVisibleRange, "rvi");
    restoreCursor = reader.readBool(restoreCursor, "rca");
    restoreSelection = reader.readBool(restoreSelection, "rse");
    kind = reader.readInt(kPartialRestore, "con");
}

namespace WaveSnapshot {

uint32_t snapshotDifference(const TWaveViewSnapshot& a, const TWaveViewSnapshot& b)
{
    uint32_t mask = 0;
    if (a.selectionFirst != b.selectionFirst || a.selectionLast != b.selectionLast)
        mask |= TWaveViewSnapshot::kSelectionPart;
    if (a.cursor != b.cursor)
        mask |= TWaveViewSnapshot::kCursorPart;
    if (a.visibleFirst != b.visibleFirst || a.visibleLast != b.visibleLast)
        mask |= TWaveViewSnapshot::kVisibleRangePart;
    if (!(a.verticalZoom == b.verticalZoom) || !(a.verticalPosition == b.verticalPosition))
        mask |= TWaveViewSnapshot::kVerticalPart;
    return mask;
}

bool snapshotEquals(const TWaveViewSnapshot& a, const TWaveViewSnapshot& b)
{
    return a.displayType == b.displayType && a.cursor == b.cursor && a.channelMask == b.channelMask
        && a.verticalZoom == b.verticalZoom && a.verticalPosition == b.verticalPosition
        && a.selectionFirst == b.selectionFirst && a.selectionLast == b.selectionLast
        && a.visibleFirst == b.visibleFirst && a.visibleLast == b.visibleLast && a.kind == b.kind;
}

void writeSnapshot(TArchiveSerializer& writer, TArchiveKey key, const TWaveViewSnapshot& snapshot)
{
    const TArchiveWriteSection section(writer, key);
    snapshot.write(writer);
}

bool readSnapshot(TArchiveDeserializer& reader, TArchiveKey key, TWaveViewSnapshot& snapshot)
{
    const TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    snapshot.read(reader);
    return true;
}

int64_t convertFrame(int64_t frame, int32_t fromRate, int32_t toRate)
{
    if (fromRate <= 0 || toRate <= 0 || fromRate == toRate)
        return frame;
    return int64_t(std::llround(double(frame) * (double(toRate) / double(fromRate))));
}

TWaveViewSnapshotPtr captureSnapshot(const TWaveControl& control, bool restoreSelection, int32_t kind)
{
    auto snapshot = std::make_shared<TWaveViewSnapshot>();
    const TWaveScene* scene = control.scene();
    snapshot->displayType = scene->displayType();
    snapshot->visibleFirst = scene->firstVisibleFrame();
    snapshot->visibleLast = scene->lastVisibleFrame();
    snapshot->verticalZoom = control.verticalZoomFactor();
    snapshot->verticalPosition = control.verticalPosition();
    snapshot->kind = kind;
    snapshot->restoreVisibleRange = true;
    snapshot->restoreCursor = true;
    snapshot->restoreSelection = true;
    if (const TWave* document = control.document()) {
        const TAudioEditState& state = *document->editState();
        snapshot->cursor = state.cursor;
        snapshot->channelMask = document->editChannelMask();
        snapshot->sampleRate = document->audioFormat().sampleRate;
        snapshot->selectionFirst = state.selectionFirst;
        snapshot->selectionLast = state.selectionLast;
        if (!restoreSelection) {
            const bool empty = state.selectionLast < state.selectionFirst;
            snapshot->restoreSelection = !empty;
            if (empty) {
                snapshot->selectionFirst = 0;
                snapshot->selectionLast = document->length() - 1;
            }
        }
    }
    return snapshot;
}

void applySnapshot(TWaveControl& control, const TWaveViewSnapshot& snapshot, uint32_t mask)
{
    const TWaveSnapshotApplying applying(control);
    TWaveScene* scene = control.scene();
    TWave* document = control.document();
    const int32_t rate = document ? document->audioFormat().sampleRate : 0;
    const auto convert = [&](int64_t frame) { return convertFrame(frame, snapshot.sampleRate, rate); };
    // An empty range stays as it is.
    const auto convertRange = [&](int64_t first, int64_t last) -> std::pair<int64_t, int64_t> {
        if (last < first)
            return {first, last};
        return {convert(first), convert(last)};
    };
    // The scene has no spectral selection mode yet: selections always apply.
    if ((mask & TWaveViewSnapshot::kSelectionPart) && document) {
        document->setSelectedRange(convertRange(snapshot.selectionFirst, snapshot.selectionLast),
                                   snapshot.channelMask, BUserAction(false));
    }
    if (mask & TWaveViewSnapshot::kVisibleRangePart) {
        const auto [first, last] = convertRange(snapshot.visibleFirst, snapshot.visibleLast);
        scene->setVisibleRange(first, last, true);
        control.followLinked();
    }
    if ((mask & TWaveViewSnapshot::kVerticalPart) && !control.automaticVerticalZoom()
        && WaveSnapshotIsWaveformType(scene->displayType()) && WaveSnapshotIsWaveformType(snapshot.displayType)) {
        control.setVerticalZoom(snapshot.verticalZoom);
        control.setVerticalPosition(snapshot.verticalPosition);
    }
    if ((mask & TWaveViewSnapshot::kCursorPart) && document) {
        document->setCursor(snapshot.channelMask, convert(snapshot.cursor), true, BUserAction(false));
        if (TWaveView* view = control.waveView())
            TAudioObjectView::restartCursorBlink(view, true);
    }
    scene->update();
}

TWaveViewSnapshotPtr captureDocumentView(TWave& document)
{
    TWaveControl* control = WaveSnapshotMainControl(document);
    return control ? captureSnapshot(*control, true, TWaveViewSnapshot::kViewState) : nullptr;
}

void applyToDocumentView(TWave& document, const TWaveViewSnapshotPtr& snapshot, uint32_t mask)
{
    TWaveControl* control = WaveSnapshotMainControl(document);
    if (control && snapshot)
        applySnapshot(*control, *snapshot, mask);
}

TWaveViewSnapshotPtr latestDocumentView(TWave& document)
{
    TWaveControl* control = WaveSnapshotMainControl(document);
    return control ? control->latestSnapshot() : nullptr;
}

TWaveViewSnapshotPtr captureDocumentViewPartial(TWave& document, int32_t kind)
{
    TWaveControl* control = WaveSnapshotMainControl(document);
    return control ? captureSnapshot(*control, true, kind) : nullptr;
}

void beginNavigationStep(TWaveControl& control, bool restart, bool immediate)
{
    if (control.isOverview() || control.isApplyingSnapshot())
        return;
    TWaveControl::TNavigationStep& step = control.navigationStep();
    if (restart && step.pending) {
        step.nesting = 1;
        endNavigationStep(control);
    }
    if (!step.pending) {
        TWaveViewSnapshotPtr before = captureSnapshot(control, true, TWaveViewSnapshot::kNavigationStep);
        if (immediate)
            step.pending = std::make_unique<TOp_ApplyWaveControlSnapshotIM>(&control, std::move(before));
        else
            step.pending = std::make_unique<TOp_ApplyWaveControlSnapshot>(&control, std::move(before));
        step.nesting = 0;
    }
    ++step.nesting;
}

void endNavigationStep(TWaveControl& control)
{
    if (control.isOverview())
        return;
    TWaveControl::TNavigationStep& step = control.navigationStep();
    if (!control.isApplyingSnapshot() && step.pending) {
        if (step.nesting > 0)
            --step.nesting;
        if (step.nesting == 0) {
            std::unique_ptr<TOp_ApplyWaveControlSnapshot> pending = std::move(step.pending);
            const TWaveViewSnapshotPtr now = captureSnapshot(control, true, TWaveViewSnapshot::kNavigationStep);
            if (!snapshotEquals(*now, *pending->snapshot()) && control.executeOperation(pending.release()))
                emit control.signalNavigationEvent();
        }
    }
    control.setLatestSnapshot(captureSnapshot(control, true, TWaveViewSnapshot::kViewState));
}

} // namespace WaveSnapshot

// ------------------------------------------------------- navigation steps

TScopedNavigationStep::TScopedNavigationStep(TWaveControl* control, bool restart, bool immediate, bool skip)
    : m_control(skip ? nullptr : control)
{
    if (m_control)
        WaveSnapshot::beginNavigationStep(*m_control, restart, immediate);
}

TScopedNavigationStep::~TScopedNavigationStep()
{
    if (!m_control)
        return;
    try {
        WaveSnapshot::endNavigationStep(*m_control);
    } catch (...) {
        // A step that cannot be recorded is lost, not the view.
    }
}

// ------------------------------------------------------------- operations

const TOperationInfo& TOp_ApplyWaveControlSnapshot::operationInfo()
{
    static const TOperationInfo info(
        kWaveSnapshotOpKey, int64_t(sizeof kWaveSnapshotOpKey - 1),
        kWaveSnapshotNotLogged | TOperationInfo::kRecorded | TOperationInfo::kMergeWindow | TOperationInfo::kMergeable,
        QT_TRANSLATE_NOOP("Command", "Apply Snapshot"));
    return info;
}

const TOperationInfo& TOp_ApplyWaveControlSnapshotIM::operationInfo()
{
    static const TOperationInfo info(kWaveSnapshotOpImKey, int64_t(sizeof kWaveSnapshotOpImKey - 1),
                                     TOperationInfo::kRecorded | TOperationInfo::kMergeWindow
                                         | TOperationInfo::kMergeWithPredecessors,
                                     QT_TRANSLATE_NOOP("Command", "Apply Snapshot"));
    return info;
}

TOp_ApplyWaveControlSnapshot::TOp_ApplyWaveControlSnapshot(TWaveControl* control, TWaveViewSnapshotPtr snapshot)
    : TOp_ApplyWaveControlSnapshot(operationInfo(), control, std::move(snapshot))
{
}

TOp_ApplyWaveControlSnapshot::TOp_ApplyWaveControlSnapshot(const TOperationInfo& info, TWaveControl* control,
                                                           TWaveViewSnapshotPtr snapshot)
    : TOperation(info, control)
    , m_snapshot(snapshot ? std::move(snapshot) : std::make_shared<TWaveViewSnapshot>())
    , m_control(control)
{
}

void TOp_ApplyWaveControlSnapshot::apply(int)
{
    if (!m_control)
        return;
    TWaveViewSnapshotPtr current = WaveSnapshot::captureSnapshot(*m_control, true, m_snapshot->kind);
    const uint32_t mask = m_snapshot->kind == TWaveViewSnapshot::kPartialRestore
                              ? WaveSnapshotPartialMask(*m_snapshot)
                              : TWaveViewSnapshot::kAllParts;
    WaveSnapshot::applySnapshot(*m_control, *m_snapshot, mask);
    // The next call swaps back.
    m_snapshot = std::move(current);
}

void TOp_ApplyWaveControlSnapshot::undo(int mode)
{
    apply(mode);
}

bool TOp_ApplyWaveControlSnapshot::execute()
{
    using namespace WaveSnapshot;
    bool decided = false;
    if (m_snapshot->kind == TWaveViewSnapshot::kNavigationStep && m_control) {
        if (m_presetMask) {
            m_differenceMask = m_presetMask;
            decided = true;
        } else if (const auto* last = dynamic_cast<const TOp_ApplyWaveControlSnapshot*>(m_control->lastDoneOperation())) {
            m_differenceMask = snapshotDifference(*last->m_snapshot, *m_snapshot);
            decided = true;
        }
    }
    if (!decided)
        m_differenceMask = m_control ? snapshotDifference(*captureSnapshot(*m_control, true, m_snapshot->kind), *m_snapshot) : 0;
    if (m_differenceMask == 0)
        return false;
    // A partial restore never merges.
    if (m_snapshot->kind == TWaveViewSnapshot::kPartialRestore)
        m_differenceMask = 0;
    return true;
}

bool TOp_ApplyWaveControlSnapshot::mergeWith(TOperation& older)
{
    auto* previous = dynamic_cast<TOp_ApplyWaveControlSnapshot*>(&older);
    if (!previous || previous->m_differenceMask != m_differenceMask
        || m_snapshot->kind == TWaveViewSnapshot::kPartialRestore)
        return false;
    m_snapshot = previous->m_snapshot;
    return true;
}

TOp_ApplyWaveControlSnapshotIM::TOp_ApplyWaveControlSnapshotIM(TWaveControl* control, TWaveViewSnapshotPtr snapshot)
    : TOp_ApplyWaveControlSnapshot(operationInfo(), control, std::move(snapshot))
{
}

// ------------------------------------------------------------------ hooks

void InstallWaveViewSnapshotHooks()
{
    TWaveViewSnapshotHooks& history = WaveViewSnapshotHooks();
    history.take = [](TWave& wave) { return WaveSnapshot::captureDocumentView(wave); };
    history.lastNavigation = [](TWave& wave) { return WaveSnapshot::latestDocumentView(wave); };
    history.apply = [](TWave& wave, const TWaveViewSnapshotPtr& snapshot, int32_t parts) {
        WaveSnapshot::applyToDocumentView(wave, snapshot, uint32_t(parts));
    };
    TWaveMementoHooks& memento = WaveMementoHooks();
    memento.writeSnapshot = [](const TWaveViewSnapshot& snapshot, TArchiveSerializer& writer) {
        snapshot.write(writer);
    };
    memento.readSnapshot = [](TArchiveDeserializer& reader) -> TWaveViewSnapshotPtr {
        auto snapshot = std::make_shared<TWaveViewSnapshot>();
        snapshot->read(reader);
        return snapshot;
    };
}
