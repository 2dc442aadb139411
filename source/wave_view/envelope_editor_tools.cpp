#include "source/wave_view/envelope_editor_tools.h"

#include "source/wave_view/wave_scene_pointer.h"

#include "lib.qtx/source/application/input_events.h"
#include "lib.qtx/source/widgets/rubber_band.h"

#include <QtGui/QMouseEvent>

#include <algorithm>
#include <cmath>

namespace {

// Pixels around a point's centre that its box reaches; points further than
// the scan distance cannot hold the pointer.
constexpr int kEnvelopeToolScanDistance = 9;
constexpr double kEnvelopeToolSegmentDistance = 6.0;

QRect EnvelopeToolPointBox(int x, int y)
{
    return QRect(x - 4, y - 4, 9, 9);
}

bool EnvelopeToolIsEnd(const TEnvelopePoint& point)
{
    return (point.flags & kSectionBits) != 0;
}

void EnvelopeToolSetSelected(TEnvelopePoint& point, bool selected)
{
    if (selected)
        point.flags |= kPointSelected;
    else
        point.flags &= ~uint32_t(kPointSelected);
}

} // namespace

// ------------------------------------------------------------ scene side

TEnvelopeHit TWaveEnvelopeScene::hitTest(QPoint position) const
{
    TEnvelopeHit hit;
    if (!isActive() || m_relayout || !m_envelopes)
        return hit;
    const int px = position.x();
    const int py = position.y();
    for (const TRetainPtr<TEnvelope>& slot : std::as_const(*m_envelopes)) {
        const TEnvelope* envelope = slot.get();
        if (!envelope)
            continue;
        const TEnvelopeRenderState* state = m_viewContext.curves.findState(envelope->uid);
        if (state && !state->visible)
            continue;
        const TWaveEnvelopePointCache::TEntry* entry =
            const_cast<TWaveEnvelopePointCache&>(m_viewContext.screenPoints).find(envelope->uid);
        if (!entry || entry->start < 0)
            continue;

        bool found = false;
        for (size_t k = 0; k < entry->lower.size(); ++k) {
            const int index = entry->start + int(k);
            if (index >= envelope->points.size())
                break;
            const int x = int(std::lround(entry->lower[k].x()));
            const int y = int(std::lround(entry->lower[k].y()));
            if (x - px >= kEnvelopeToolScanDistance)
                break;
            if (px - x > kEnvelopeToolScanDistance)
                continue;
            if (!envelope->isPointPickable(envelope->points[index]))
                continue;
            if (px < x - 4 || px >= x + 5 || py < y - 4 || py >= y + 5)
                continue;
            hit.kind = TEnvelopeHit::kPoint;
            hit.pointIndex = index;
            hit.envelopeId = envelope->objectId();
            hit.hitBox = EnvelopeToolPointBox(x, y);
            found = true;
            if (px < x)
                break;
        }
        if (found)
            return hit;

        const bool curved = state && state->shaped && entry->upper.size() >= 2;
        const std::vector<QPointF>& line = curved ? entry->upper : entry->lower;
        const auto right = std::find_if(line.begin(), line.end(), [px](const QPointF& p) { return p.x() >= px; });
        if (right == line.begin() || right == line.end())
            continue;
        const QPointF a = *(right - 1);
        const QPointF b = *right;
        const QPointF d = b - a;
        const double length = std::hypot(d.x(), d.y());
        if (length <= 0.0)
            continue;
        const QPointF p(px, py);
        const double distance = std::abs(d.x() * (p.y() - a.y()) - d.y() * (p.x() - a.x())) / length;
        if (distance > kEnvelopeToolSegmentDistance)
            continue;
        if (py < std::min(a.y(), b.y()) - kEnvelopeToolSegmentDistance
            || py > std::max(a.y(), b.y()) + kEnvelopeToolSegmentDistance)
            continue;
        int start = -1;
        if (curved) {
            const double rightPosition = double(sampleAtX(int(std::lround(b.x()))));
            for (int i = 0; i < envelope->points.size() && envelope->points[i].position <= rightPosition; ++i)
                start = i;
        } else {
            start = entry->start + int(right - line.begin()) - 1;
        }
        if (start < 0 || start >= envelope->points.size())
            continue;
        const double t = ((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / (length * length);
        const QPointF foot = a + d * t;
        hit.kind = TEnvelopeHit::kSegment;
        hit.pointIndex = start;
        hit.envelopeId = envelope->objectId();
        hit.foot = QPoint(int(std::lround(foot.x())), int(std::lround(foot.y())));
        return hit;
    }
    return hit;
}

TEnvelopePointerInfo TWaveEnvelopeScene::pointerInfo(QPoint position) const
{
    TEnvelopePointerInfo info;
    if (!rect().contains(position))
        return info;
    info.kind = TEnvelopePointerInfo::kScene;
    if (!isActive())
        return info;
    info.position = sampleAtX(position.x());
    info.value = float(valueMap().valueAt(position.y()));
    const TEnvelopeHit hit = hitTest(position);
    if (hit.kind == TEnvelopeHit::kNothing)
        return info;
    const int index = envelopeIndexOf(hit.envelopeId);
    const TEnvelope* envelope = index >= 0 ? (*m_envelopes)[index].get() : nullptr;
    if (!envelope || hit.pointIndex < 0 || hit.pointIndex >= envelope->points.size())
        return info;
    info.pointIndex = hit.pointIndex;
    info.envelopeId = hit.envelopeId;
    info.hitBox = hit.hitBox;
    info.foot = hit.foot;
    const Qt::KeyboardModifiers modifiers = GetAsyncKeyboardModifiers();
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const TEnvelopePoint& point = envelope->points[hit.pointIndex];
    const uint32_t flags = point.flags;
    if (hit.kind == TEnvelopeHit::kPoint) {
        info.kind = TEnvelopePointerInfo::kPoint;
        if ((flags & kPointPositionLock) || ((flags & kPointSoftPositionLock) && !ctrl))
            info.cursor = "arrow_envelope_drag_vertical 32";
        else if ((flags & kPointLevelLock) || ((flags & kPointSoftLevelLock) && !ctrl))
            info.cursor = "arrow_envelope_drag_horizontal 32";
        else
            info.cursor = "arrow_envelope_drag_cross 32";
    } else {
        info.kind = TEnvelopePointerInfo::kSegment;
        if (!envelope->isSectionEditable(point))
            info.cursor = "arrow_envelope_drag_vertical 32";
        else if (shift)
            info.cursor = "arrow_envelope_drag_horizontal 32";
        else if (ctrl)
            info.cursor = "arrow_envelope_drag_vertical 32";
        else
            info.cursor = "arrow_envelope_drag_vertical_focus 32";
    }
    return info;
}

void TWaveEnvelopeScene::customEvent(QEvent* event)
{
    if (event->type() != EvMouseActionChance::eventType()) {
        QFrame::customEvent(event);
        return;
    }
    auto* chance = static_cast<EvMouseActionChance*>(event);
    event->accept();
    if (!isActive())
        return;
    const TEnvelopePointerInfo info = pointerInfo(chance->position);
    if (info.kind == TEnvelopePointerInfo::kPoint || info.kind == TEnvelopePointerInfo::kSegment) {
        chance->action = new TCurveControlAction(this, chance->position, info);
        return;
    }
    _DeselectPoints();
    chance->action = new TEnvelopeControlRubberAction(this, chance->position);
}

void TWaveEnvelopeScene::mouseMoveEvent(QMouseEvent* event)
{
    QFrame::mouseMoveEvent(event);
    const TEnvelopePointerInfo info = pointerInfo(event->position().toPoint());
    if (info.cursor)
        setCursor(TWaveHitCursor::named(info.cursor).cursor());
    else
        unsetCursor();
    showPointerInfo(info);
}

void TWaveEnvelopeScene::leaveEvent(QEvent* event)
{
    QFrame::leaveEvent(event);
    showPointerInfo(TEnvelopePointerInfo());
}

// ------------------------------------------------------------ curve tool

TCurveControlAction::TCurveControlAction(TWaveEnvelopeScene* scene, QPoint position, const TEnvelopePointerInfo& info)
    : TMouseAction(position, info.kind == TEnvelopePointerInfo::kPoint ? 0 : -1)
    , m_scene(scene)
    , m_footX(info.foot.x())
    , m_layout(scene->layout())
    , m_info(info)
    , m_pointIndex(info.pointIndex)
    , m_envelopeId(info.envelopeId)
    , m_onPoint(info.kind == TEnvelopePointerInfo::kPoint)
    , m_onSegment(info.kind == TEnvelopePointerInfo::kSegment)
{
    if (scene->envelopes())
        m_listBefore = *scene->envelopes();
    if (const TEnvelope* envelope = currentEnvelope()) {
        m_selectionCopy = TRetainPtr<TEnvelope>(new TEnvelope(*envelope));
        m_workingCopy = TRetainPtr<TEnvelope>(new TEnvelope(*envelope));
    }
}

TCurveControlAction::~TCurveControlAction()
{
    if (m_scene)
        emit m_scene->signalEnvelopeChange();
}

const TEnvelope* TCurveControlAction::currentEnvelope() const
{
    if (!m_scene)
        return nullptr;
    const int index = m_scene->envelopeIndexOf(m_envelopeId);
    return index >= 0 ? (*m_scene->envelopes())[index].get() : nullptr;
}

TEnvelope* TCurveControlAction::writableEnvelope() const
{
    if (!m_scene)
        return nullptr;
    return m_scene->writableEnvelope(m_scene->envelopeIndexOf(m_envelopeId));
}

void TCurveControlAction::onPress()
{
    if (!m_scene || !currentEnvelope() || !m_workingCopy)
        return;
    TEnvelope* envelope = writableEnvelope();
    if (!envelope || m_pointIndex < 0 || m_pointIndex >= envelope->points.size())
        return;
    if (clickCount() >= 1) {
        pressTwice(*envelope);
        return;
    }
    bool repaint = true;
    if (m_onPoint)
        pressOnPoint(*envelope);
    else
        repaint = pressOnSegment(*envelope);
    m_workingCopy = TRetainPtr<TEnvelope>(new TEnvelope(*envelope));
    if (repaint) {
        m_scene->markForRepaint();
        m_scene->repaint();
    }
}

void TCurveControlAction::pressTwice(TEnvelope& envelope)
{
    m_doubleClicked = true;
    TEnvelopeRenderCache& curves = m_scene->viewContext().curves;
    if (m_onPoint) {
        TEnvelopePoint& point = envelope.points[m_pointIndex];
        if (EnvelopeToolIsEnd(point)) {
            point.level = 1.0f;
            envelope.render(curves);
        } else {
            envelope.deletePoint(curves, m_pointIndex);
        }
    } else {
        envelope.insertPointOnCurve(curves, m_scene->lastSampleAtX(m_footX), -1.0f);
    }
    m_scene->markForRepaint();
    m_scene->repaint();
}

void TCurveControlAction::pressOnPoint(TEnvelope& envelope)
{
    TEnvelopePoint& point = envelope.points[m_pointIndex];
    const int mods = modifiers();
    if (mods & Qt::ControlModifier) {
        point.flags ^= kPointSelected;
    } else if (mods & Qt::ShiftModifier) {
        selectRunTo(envelope);
    } else {
        m_wasSelected = point.flags & kPointSelected;
        if (!m_wasSelected) {
            envelope.setAllSelected(false);
            EnvelopeToolSetSelected(envelope.points[m_pointIndex], true);
            m_selectedHere = true;
        }
    }
}

// From the point to the nearest selected point on the left (else on the
// right), both included; the direct neighbours do not end the search.
void TCurveControlAction::selectRunTo(TEnvelope& envelope) const
{
    const int count = envelope.points.size();
    const int firstSearched = envelope.hasFades() ? 1 : 0;
    const int lastSearched = envelope.hasFades() ? count - 2 : count - 1;
    int found = -1;
    for (int i = m_pointIndex - 2; i >= firstSearched && found < 0; --i) {
        if (envelope.points[i].flags & kPointSelected)
            found = i;
    }
    for (int i = m_pointIndex + 2; i <= lastSearched && found < 0; ++i) {
        if (envelope.points[i].flags & kPointSelected)
            found = i;
    }
    if (found < 0)
        found = m_pointIndex;
    for (int i = std::min(found, m_pointIndex); i <= std::max(found, m_pointIndex); ++i)
        EnvelopeToolSetSelected(envelope.points[i], true);
}

bool TCurveControlAction::pressOnSegment(TEnvelope& envelope)
{
    const int next = m_pointIndex + 1;
    const bool hasEnd = next < envelope.points.size();
    const int mods = modifiers();
    if (hasEnd && (mods & (Qt::ControlModifier | Qt::ShiftModifier))) {
        envelope.setAllSelected(false);
        EnvelopeToolSetSelected(envelope.points[m_pointIndex], true);
        EnvelopeToolSetSelected(envelope.points[next], true);
        m_bothEnds = true;
        m_restoreSelection = true;
        return true;
    }
    if (hasEnd && (envelope.points[m_pointIndex].flags & kPointSelected)
        && (envelope.points[next].flags & kPointSelected)) {
        m_bothEnds = true;
        m_restoreSelection = true;
        return true;
    }
    m_restoreSelection = true;
    return false;
}

void TCurveControlAction::onMove()
{
    if (!m_scene)
        return;
    const QPoint current = currentPosition();
    if (isDragging() && m_workingCopy && currentEnvelope()) {
        TEnvelope* envelope = writableEnvelope();
        envelope->points = m_workingCopy->points;
        TEnvelopeRenderCache& curves = m_scene->viewContext().curves;

        const TWaveZoning& zoning = m_layout.zoning;
        double top = zoning.top;
        double half = 0.0;
        if (zoning.laneCount() <= 1) {
            half = (zoning.laneCount() == 1 ? zoning.lanes[0].height : zoning.bottom - zoning.top) / 2.0;
        } else {
            half = (zoning.bottom - top) / 2.0;
            if (zoning.laneCount() == 2 && envelope->isChannelBound()) {
                half /= 2.0;
                if (envelope->channelIndex() == 1)
                    top += zoning.lanes[0].height;
            }
        }
        if (half <= 0.0)
            half = 1.0;
        const QPoint start = pressPosition();
        const double dv = -(current.y() - start.y()) / half;
        const double nowFactor = 2.0 - (current.y() - top) / half;
        const double startFactor = 2.0 - (start.y() - top) / half;
        const double ratio = nowFactor <= 0.0 || startFactor <= 0.0 ? 0.0 : nowFactor / startFactor;
        // Gain curves scale, so silence stays silence.
        const bool multiply = ratio != 0.0 && m_scene->scaleKind() == TWaveEnvelopeScene::Gain;
        float levelChange = float(multiply ? ratio : dv);
        const float noLevelChange = multiply ? 1.0f : 0.0f;

        const int dx = current.x() - start.x();
        int64_t ds = m_scene->zoom().pixelsToSamples(std::abs(dx));
        if (dx < 0)
            ds = -ds;
        const int mods = modifiers();
        const bool ctrl = mods & Qt::ControlModifier;
        const bool shift = mods & Qt::ShiftModifier;
        const int64_t lastPosition = std::max<int64_t>(0, m_scene->shownRange().length() - 1);

        bool moved = false;
        if (m_onPoint || m_bothEnds) {
            const bool several = envelope->countSelected(false) > 1;
            if (m_bothEnds) {
                if (!shift)
                    ds = 0;
                else
                    levelChange = noLevelChange;
                const auto [positions, levels] =
                    envelope->moveSelectedPoints(curves, lastPosition, ds, levelChange, multiply);
                moved = positions || levels;
            } else if (several) {
                if (shift && ctrl)
                    ds = 0;
                else if (shift)
                    levelChange = noLevelChange;
                const auto [positions, levels] =
                    envelope->moveSelectedPoints(curves, lastPosition, ds, levelChange, multiply);
                moved = positions || levels;
            } else {
                moved = envelope->movePoint(curves, lastPosition, m_pointIndex, shift && ctrl ? 0 : ds, levelChange,
                                            multiply, ctrl, nullptr, nullptr, 0);
            }
        } else {
            envelope->setAllSelected(true);
            if (current.y() != start.y())
                envelope->changeSustainLevel(curves, levelChange, multiply);
            else
                envelope->render(curves);
            moved = true;
        }
        if (moved) {
            m_scene->markForRepaint();
            m_scene->repaint();
        }
    }
    if (m_scene)
        m_scene->showPointerInfo(m_scene->pointerInfo(current));
}

int TCurveControlAction::onRelease()
{
    const bool handled = m_doubleClicked || wasDragging();
    if (!m_scene || !currentEnvelope())
        return handled ? kEnd : kKeepWaiting;
    bool selectionChanged = false;
    if (m_restoreSelection && m_selectionCopy) {
        TEnvelope* envelope = writableEnvelope();
        if (envelope->points.size() != m_selectionCopy->points.size()) {
            selectionChanged |= envelope->setAllSelected(false);
        } else {
            for (int i = 0; i < envelope->points.size(); ++i) {
                const uint32_t now = envelope->points[i].flags & kPointSelected;
                if (now != (m_selectionCopy->points[i].flags & kPointSelected)) {
                    envelope->points[i].flags ^= kPointSelected;
                    selectionChanged = true;
                }
            }
        }
    }
    if (handled ? m_selectedHere : m_wasSelected)
        selectionChanged |= writableEnvelope()->setAllSelected(false);
    if (selectionChanged) {
        m_scene->markForRepaint();
        m_scene->repaint();
    }

    TEnvelopeList after = m_listBefore;
    const int index = m_scene->envelopeIndexOf(m_envelopeId);
    for (TRetainPtr<TEnvelope>& slot : after) {
        if (slot && slot->objectId() == m_envelopeId)
            slot = (*m_scene->envelopes())[index];
    }
    if (!SameEnvelopeLists(after, m_listBefore)) {
        const TEnvelopeMemento current(after);
        m_scene->pushIfChanged(new TEnvelopeMemento(m_listBefore), current);
    }
    return handled ? kEnd : kKeepWaiting;
}

// ------------------------------------------------------------ rectangle tool

TEnvelopeControlRubberAction::TEnvelopeControlRubberAction(TWaveEnvelopeScene* scene, QPoint position)
    : TMouseAction(position, 0)
    , m_scene(scene)
{
}

TEnvelopeControlRubberAction::~TEnvelopeControlRubberAction()
{
    if (m_scene)
        emit m_scene->signalEnvelopeChange();
    delete m_band.data();
}

void TEnvelopeControlRubberAction::onPress()
{
    overrideCursors().push(TWaveHitCursor::named("arrow_rect 32").cursor());
}

void TEnvelopeControlRubberAction::onMove()
{
    if (!m_scene || !m_scene->envelopes())
        return;
    m_rect = QRect(pressPosition(), currentPosition()).normalized().intersected(m_scene->layout().area);
    TEnvelopeViewContext& context = m_scene->viewContext();
    bool changed = false;
    TEnvelopeList& envelopes = *m_scene->envelopes();
    for (int e = 0; e < envelopes.size(); ++e) {
        const TEnvelope* envelope = envelopes[e].get();
        if (!envelope)
            continue;
        // The wanted selection first, so that an unchanged envelope stays shared.
        std::vector<bool> wanted(size_t(envelope->points.size()), false);
        if (const TWaveEnvelopePointCache::TEntry* entry = context.screenPoints.find(envelope->uid);
            entry && entry->start >= 0 && !m_rect.isEmpty()) {
            for (size_t k = 0; k < entry->lower.size(); ++k) {
                const int index = entry->start + int(k);
                if (index >= envelope->points.size())
                    break;
                if (envelope->hasFades() && (index == 0 || index == envelope->points.size() - 1))
                    continue;
                const QRect box = EnvelopeToolPointBox(int(std::lround(entry->lower[k].x())),
                                                       int(std::lround(entry->lower[k].y())));
                if (box.intersects(m_rect))
                    wanted[size_t(index)] = true;
            }
        }
        bool differs = false;
        for (int i = 0; i < envelope->points.size() && !differs; ++i)
            differs = bool(envelope->points[i].flags & kPointSelected) != wanted[size_t(i)];
        if (!differs)
            continue;
        TEnvelope* writable = m_scene->writableEnvelope(e);
        for (int i = 0; i < writable->points.size(); ++i)
            EnvelopeToolSetSelected(writable->points[i], wanted[size_t(i)]);
        changed = true;
    }
    if (changed) {
        m_scene->markForRepaint();
        m_scene->repaint();
    }
    m_band = ShowRubberBand(m_band.data(), m_scene, m_rect, context.darkBackground ? 1 : 0, false);
}

int TEnvelopeControlRubberAction::onRelease()
{
    overrideCursors().pop();
    return kEnd;
}
