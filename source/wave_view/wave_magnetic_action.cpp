#include "source/wave_view/wave_magnetic_action.h"

#include "source/wave_view/wave_lanes.h"

#include "lib.qtx/source/widgets/popup_arrow.h"

#include <QtWidgets/QWidget>

namespace {

// The hint sits this far above the pointer, or below it near a lane's top.
constexpr int32_t kMagneticHintOffset = 30;

bool MagneticHintDiffers(const TWaveMagnet& shown, const TWaveMagnet& magnet)
{
    return shown.kind != magnet.kind || shown.x1 != magnet.x1 || shown.y1 != magnet.y1 || shown.x2 != magnet.x2
        || shown.y2 != magnet.y2;
}

bool MagneticInsideLane(const QRect& lane, int32_t y)
{
    return lane.top() <= y && y < lane.top() + lane.height();
}

} // namespace

TWaveMagneticAction::TWaveMagneticAction(IWaveSnapScene* view, bool showIndicator, bool secondOption,
                                         int32_t channelCount)
    : m_view(view)
    , m_viewWidget(view ? view->snapWidget() : nullptr)
    , m_channelCount(channelCount)
    , m_showIndicator(showIndicator)
    , m_secondOption(secondOption)
{
    m_shownMagnet.kind = EMagnetKind{};
    m_shownMagnet.channel = -1;
}

TWaveMagneticAction::~TWaveMagneticAction()
{
    hideFeedback(!m_closeHintOnDestruction);
    if (IWaveSnapScene* view = liveView())
        view->clearSnapDropMarks();
}

void TWaveMagneticAction::setPosition(int64_t position)
{
    m_position = position;
    m_positionSet = true;
}

int64_t TWaveMagneticAction::snapPosition(QPoint pointer, const TWaveMagnet* magnet, bool rightSide,
                                          const QRect& lane, int32_t hintLifetime, bool showChannels,
                                          bool* insideZone)
{
    IWaveSnapScene* view = liveView();
    if (!view)
        return m_position;
    const TWaveZoning& zoning = view->snapZoning();
    int32_t indicatorX = pointer.x();
    int64_t mask = 0;
    bool inFrames = false;
    if (magnet) {
        m_position = magnet->position;
        indicatorX = magnet->x1;
        inFrames = m_zone.containsFrame(m_position);
        mask = zoning.channelMaskAt(pointer, m_channelCount, inFrames);
        m_snapped = true;
        const bool outside = !inFrames || (mask & ~m_zone.channelMask) != 0;
        if (!m_hint || MagneticHintDiffers(m_shownMagnet, *magnet)) {
            closeHint();
            int32_t y = pointer.y() - kMagneticHintOffset;
            if (!MagneticInsideLane(lane, y)) {
                y = pointer.y() + kMagneticHintOffset;
                if (!MagneticInsideLane(lane, y))
                    y = (magnet->y1 + magnet->y2) / 2;
            }
            const int32_t side = rightSide ? 1 : 0;
            const QPoint target = view->snapWidget()->mapToGlobal(QPoint(magnet->x1 + 2 * side - 1, y));
            if (outside) {
                m_hint = ShowPopupArrow(MagnetKindName(magnet->kind),
                                        rightSide ? TPopupArrow::kTipLeft : TPopupArrow::kTipRight, target,
                                        hintLifetime, true, false, true);
            }
            m_shownMagnet = *magnet;
        }
    } else {
        closeHint();
        m_position = view->snapFrameAtX(pointer.x(), rightSide);
        inFrames = m_zone.containsFrame(m_position);
        mask = zoning.channelMaskAt(pointer, m_channelCount, inFrames);
        m_snapped = false;
    }
    // A drop lands where the last snap put it.
    m_positionSet = true;
    const bool inZone = inFrames && (mask & ~m_zone.channelMask) == 0;
    if (m_showIndicator) {
        view->setSnapGuide(indicatorX, inZone ? 0 : (showChannels ? mask : -1));
        m_indicatorFlag = true;
        view->repaintSnapView();
    }
    if (insideZone)
        *insideZone = inZone;
    return m_position;
}

void TWaveMagneticAction::hideFeedback(bool keepHint)
{
    if (m_showIndicator) {
        if (IWaveSnapScene* view = liveView()) {
            view->clearSnapGuideMask();
            view->repaintSnapView();
        }
        m_indicatorFlag = false;
    }
    if (!keepHint)
        closeHint();
}

void TWaveMagneticAction::closeHint()
{
    ClosePopupArrow(m_hint);
    m_hint.clear();
}
