#include "source/wave_view/wave_magnets.h"

#include "source/wave/wave_options.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr TMagnetKinds kWaveMagnetMarkerTargets = EMagnetKind::TimeRulerMark | EMagnetKind::Marker
    | EMagnetKind::RightSelectionEdge | EMagnetKind::LeftSelectionEdge | EMagnetKind::Cursor | EMagnetKind::FileStart
    | EMagnetKind::FileEnd | EMagnetKind::EditIndicator | EMagnetKind::Transient | EMagnetKind::Release;

// The fixed records, in their order.
constexpr EMagnetKind kWaveMagnetFixedKinds[TWaveMagnetArray::kFixedCount] = {
    EMagnetKind::FileStart, EMagnetKind::Cursor, EMagnetKind::LeftSelectionEdge, EMagnetKind::RightSelectionEdge,
    EMagnetKind::FileEnd};

// Within one side: a record of the lane's channel, then the nearer, then the
// higher kind; the earlier record keeps a full tie.
bool WaveMagnetBetter(const TMagnetMatch& candidate, const TMagnetMatch& best)
{
    if (candidate.channelMatched != best.channelMatched)
        return candidate.channelMatched;
    if (candidate.distance != best.distance)
        return candidate.distance < best.distance;
    return int32_t(candidate.magnet.kind) > int32_t(best.magnet.kind);
}

// The first pixel of a frame, or when lastPixel is set and the view is
// zoomed in, the last of the pixels the frame spans.
int32_t WaveMagnetFrameX(const TWaveMagnetView& view, int64_t frame, bool lastPixel)
{
    const double offset = double(frame - view.firstVisible);
    int64_t x = view.zoom.samplesToPixels(offset);
    if (lastPixel && view.zoom.samplesPerPixelRatio() < 1.0)
        x = view.zoom.samplesToPixels(offset + 1.0) - 1;
    // Far off-screen records only need to stay out of reach.
    return int32_t(std::clamp<int64_t>(view.area.left() + x, -20000, 20000));
}

} // namespace

QString MagnetKindName(EMagnetKind kind)
{
    switch (kind) {
    case EMagnetKind::TimeRulerMark:
        return QCoreApplication::translate("Audio", "Time", "-> Time ruler mark");
    case EMagnetKind::Marker:
    case EMagnetKind::SecondMarker:
        return QCoreApplication::translate("Audio", "Marker");
    case EMagnetKind::RightSelectionEdge:
        return QCoreApplication::translate("Audio", "Right Selection Edge");
    case EMagnetKind::LeftSelectionEdge:
        return QCoreApplication::translate("Audio", "Left Selection Edge");
    case EMagnetKind::Cursor:
        return QCoreApplication::translate("Audio", "Cursor");
    case EMagnetKind::FileStart:
        return QCoreApplication::translate("Audio", "Start of file");
    case EMagnetKind::FileEnd:
        return QCoreApplication::translate("Audio", "End of file");
    case EMagnetKind::EditIndicator:
        return QCoreApplication::translate("Audio", "Edit Indicator");
    case EMagnetKind::Transient:
        return QCoreApplication::translate("Audio", "Transient");
    case EMagnetKind::Release:
        return QCoreApplication::translate("Audio", "Release");
    case EMagnetKind::Drop:
        break;
    }
    return {};
}

TMagnetKinds MagnetTargetsOfDraggedKind(EMagnetKind dragged)
{
    switch (dragged) {
    case EMagnetKind::Marker:
        return kWaveMagnetMarkerTargets;
    case EMagnetKind::RightSelectionEdge:
        return EMagnetKind::TimeRulerMark | EMagnetKind::Marker | EMagnetKind::FileEnd | EMagnetKind::EditIndicator
            | EMagnetKind::Transient | EMagnetKind::Release;
    case EMagnetKind::LeftSelectionEdge:
        return EMagnetKind::TimeRulerMark | EMagnetKind::Marker | EMagnetKind::FileStart | EMagnetKind::FileEnd
            | EMagnetKind::EditIndicator | EMagnetKind::Transient | EMagnetKind::Release;
    case EMagnetKind::Cursor: {
        TMagnetKinds kinds = kWaveMagnetMarkerTargets;
        kinds.setFlag(EMagnetKind::Cursor, false);
        return kinds;
    }
    case EMagnetKind::Drop:
        return TMagnetKinds::fromInt(~int32_t(EMagnetKind::Drop));
    default:
        return {};
    }
}

TWaveMagnetArray::TWaveMagnetArray()
{
    m_records.reserve(64);
    for (const EMagnetKind kind : kWaveMagnetFixedKinds) {
        TWaveMagnet record;
        record.kind = kind;
        m_records.push_back(record);
    }
}

void TWaveMagnetArray::addMagnet(EMagnetKind kind, int64_t position, const QRect& rect, const void* owner)
{
    TWaveMagnet record;
    record.position = position;
    record.kind = kind;
    record.channel = -1;
    record.x1 = rect.left();
    record.y1 = rect.top();
    record.x2 = rect.left() + rect.width();
    record.y2 = rect.top() + rect.height();
    record.owner = owner;
    m_records.push_back(record);
    m_waiting |= kind;
}

void TWaveMagnetArray::refreshFixed(TMagnetKinds kinds)
{
    const TWaveMagnetView& v = m_view;
    const auto visible = [&v](int64_t frame) { return frame >= v.firstVisible && frame <= v.lastVisible; };
    const bool selection = v.selectionLast >= v.selectionFirst;
    for (int32_t i = 0; i < kFixedCount; ++i) {
        TWaveMagnet& record = m_records[size_t(i)];
        if (!kinds.testFlag(record.kind))
            continue;
        int64_t position = -1;
        bool lastPixel = false;
        switch (record.kind) {
        case EMagnetKind::FileStart:
            // Only while nothing of the file lies left of the view.
            position = v.firstVisible == 0 ? 0 : -1;
            break;
        case EMagnetKind::Cursor:
            position = v.cursor >= 0 && visible(v.cursor) ? v.cursor : -1;
            break;
        case EMagnetKind::LeftSelectionEdge:
            position = selection && visible(v.selectionFirst) ? v.selectionFirst : -1;
            break;
        case EMagnetKind::RightSelectionEdge:
            // The edge lies after the last selected frame; it counts while
            // that frame is on screen.
            position = selection && visible(v.selectionLast) ? v.selectionLast + 1 : -1;
            break;
        case EMagnetKind::FileEnd:
            position = v.length > 0 && visible(v.length - 1) ? v.length : -1;
            lastPixel = true;
            break;
        default:
            break;
        }
        record.position = position;
        record.channel = -1;
        const int32_t x = position < 0 ? 0 : WaveMagnetFrameX(v, position, lastPixel);
        record.x1 = x;
        record.y1 = v.area.top();
        record.x2 = x + 1;
        record.y2 = v.area.top() + v.area.height();
        record.owner = nullptr;
    }
}

void TWaveMagnetArray::refreshMagnets(TMagnetKinds kinds, bool onlyOwner, const void* owner)
{
    refreshFixed(kinds);
    m_records.erase(std::remove_if(m_records.begin() + kFixedCount, m_records.end(),
                                   [&](const TWaveMagnet& record) {
                                       return kinds.testFlag(record.kind) && (!onlyOwner || record.owner == owner);
                                   }),
                    m_records.end());
    m_waiting &= ~kinds;
}

std::optional<TMagnetMatch> TWaveMagnetArray::findBest(const TMagnetQuery& query, const void* excludedOwner,
                                                       int32_t laneChannel, TMagnetKinds allowed) const
{
    const Wave::TPreferences& preferences = Wave::Preferences();
    if (!preferences.useWaveUserMagnets)
        return std::nullopt;
    allowed &= TMagnetKinds::fromInt(preferences.magnetFlags);
    allowed &= MagnetTargetsOfDraggedKind(query.dragged);
    if (!allowed)
        return std::nullopt;

    std::optional<TMagnetMatch> best;
    int32_t candidates = 0;
    for (size_t i = 0; i < m_records.size(); ++i) {
        const TWaveMagnet& record = m_records[i];
        if (!record.isActive() || int32_t(record.kind) == 0 || !allowed.testFlag(record.kind))
            continue;
        if (excludedOwner && record.owner == excludedOwner)
            continue;
        const int64_t distance = std::abs(int64_t(record.x1) - int64_t(query.x));
        if (distance > kCatchDistance)
            continue;
        if (++candidates > kMaxCandidates)
            break;
        // Every record here covers every channel, so the lane rarely decides.
        const bool matched = laneChannel < 0 || record.channel < 0 || record.channel == laneChannel;
        const TMagnetMatch match{record, int32_t(i), 0, int32_t(distance), matched};
        if (!best || WaveMagnetBetter(match, *best))
            best = match;
    }
    return best;
}

std::optional<TMagnetMatch> TWaveMagnetArray::findBest(const TMagnetQuery& first, const TMagnetQuery& second,
                                                       const void* excludedOwner, int32_t laneChannel,
                                                       TMagnetKinds allowed) const
{
    std::optional<TMagnetMatch> a = findBest(first, excludedOwner, laneChannel, allowed);
    std::optional<TMagnetMatch> b = findBest(second, excludedOwner, laneChannel, allowed);
    if (b)
        b->query = 1;
    if (!a || !b)
        return a ? a : b;
    if (a->distance != b->distance)
        return a->distance < b->distance ? a : b;
    return int32_t(b->magnet.kind) >= int32_t(a->magnet.kind) ? b : a;
}

const TWaveMagnet* FindMagnet(const TWaveMagnetArray& array, EMagnetKind kindA, int32_t xA, EMagnetKind kindB,
                              int32_t xB, const void* excludedOwner, int32_t channel, TMagnetKinds allowed,
                              bool* sideBWon)
{
    // A side of kind 0 has no attracting kinds and so finds nothing.
    const std::optional<TMagnetMatch> match =
        array.findBest(TMagnetQuery{kindA, xA}, TMagnetQuery{kindB, xB}, excludedOwner, channel, allowed);
    if (sideBWon)
        *sideBWon = match && match->query == 1;
    return match ? &array.records()[size_t(match->record)] : nullptr;
}
