#pragma once

// TWaveMagneticAction: the magnetic part of the editing tools of the
// audio-file window. A tool asks the view's magnet array for the best
// magnet near the pointer and hands it to snapPosition, which turns it into
// a frame position, shows an arrow hint naming the target and lets the
// scene show its snap guide over the lanes the operation would affect.
// The cursor, marker, selection, range and time-ruler tools derive from
// their mouse action and from this class; the scene makes one while audio
// is dragged over it. Main thread only.

#include "source/wave_view/wave_magnets.h"

#include "lib.qtx/source/widgets/popup_arrow.h"

#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <cstdint>

class TWaveZoning;

// What snapping needs of the display scene; the scene's snap indicator
// implements it.
class IWaveSnapScene
{
public:
    // The scene widget: mapping to global coordinates, repaints, lifetime.
    virtual QWidget* snapWidget() = 0;
    virtual const TWaveZoning& snapZoning() const = 0;
    // The frame at a widget x: the first frame the pixel covers, or its
    // last one for a right edge; never below 0.
    virtual int64_t snapFrameAtX(int32_t x, bool rightEdge) const = 0;
    // The snap indicator's guide x and channel mask (0: none); repaints.
    virtual void setSnapGuide(int32_t x, int64_t channelMask) = 0;
    // Clears the indicator's mask, repainting when it had one.
    virtual void clearSnapGuideMask() = 0;
    // Empties the indicator's drop marks, repainting when there were some.
    virtual void clearSnapDropMarks() = 0;
    virtual void repaintSnapView() = 0;

protected:
    ~IWaveSnapScene() = default;
};

// Frames and channels where a drop is not allowed (the dragged audio's own
// selection); empty by default.
struct TWaveNoDropZone
{
    QString name;
    int32_t kind = 11;
    int64_t first = 0;
    int64_t last = -1;
    int64_t channelMask = 0;
    uint8_t flag = 0;

    bool containsFrame(int64_t position) const { return first <= position && position <= last; }
};

class TWaveMagneticAction
{
public:
    // showIndicator: the scene's snap guide follows the position (the marker
    // tool and drops); channelCount: the channels a dragged item covers.
    TWaveMagneticAction(IWaveSnapScene* view, bool showIndicator, bool secondOption, int32_t channelCount = 0);
    virtual ~TWaveMagneticAction();
    TWaveMagneticAction(const TWaveMagneticAction&) = delete;
    TWaveMagneticAction& operator=(const TWaveMagneticAction&) = delete;

    void setPosition(int64_t position);

    // The frame for the pointer; with a magnet, the magnet's frame. lane is
    // the rectangle of the lane under the pointer; hintLifetime in ms (0:
    // until closed). insideZone, when given, says whether the position and
    // the channels under the pointer lie in the no-drop zone.
    int64_t snapPosition(QPoint pointer, const TWaveMagnet* magnet, bool rightSide, const QRect& lane,
                         int32_t hintLifetime, bool showChannels, bool* insideZone = nullptr);

    // Removes the snap guide, and the hint unless keepHint.
    void hideFeedback(bool keepHint);

    int64_t position() const { return m_position; }
    bool isPositionSet() const { return m_positionSet; }
    bool isSnapped() const { return m_snapped; }

    TWaveNoDropZone& noDropZone() { return m_zone; }
    const TWaveNoDropZone& noDropZone() const { return m_zone; }
    int32_t channelCount() const { return m_channelCount; }
    bool showsIndicator() const { return m_showIndicator; }
    bool secondOption() const { return m_secondOption; }
    void setCloseHintOnDestruction(bool close) { m_closeHintOnDestruction = close; }

    // The hint on screen (null when none) and the magnet it names.
    TPopupArrow* hint() const { return m_hint.data(); }
    const TWaveMagnet& shownMagnet() const { return m_shownMagnet; }

protected:
    // The scene while it lives, else null.
    IWaveSnapScene* liveView() const { return m_viewWidget ? m_view : nullptr; }

private:
    void closeHint();

    IWaveSnapScene* m_view = nullptr;
    QPointer<QWidget> m_viewWidget;
    QPointer<TPopupArrow> m_hint;
    TWaveMagnet m_shownMagnet;
    TWaveNoDropZone m_zone;
    int32_t m_channelCount = 0;
    bool m_snapped = false;
    bool m_showIndicator = false;
    bool m_secondOption = false;
    bool m_indicatorFlag = false;
    bool m_closeHintOnDestruction = true;
    int64_t m_position = 0;
    bool m_positionSet = false;
};
