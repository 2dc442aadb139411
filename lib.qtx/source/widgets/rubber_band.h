#pragma once

// The rectangles that mouse actions show while the user drags: TRubberBand,
// a marching-ants rectangle, and TRubberBandEx, one that is drawn, moved and
// resized by its corners and edges inside bounds (the spectrum editor's zoom
// rectangle). Children of the view; main thread only.

#include "foundation/curves/int_rect.h"

#include <QtGui/QPen>
#include <QtWidgets/QWidget>

#include <optional>

class TRubberBand : public QWidget
{
public:
    // 0 dark-red dashes over a darkening fill; 1 silver dashes over black
    // and a lightening fill; 2 and above the outlines alone.
    TRubberBand(QWidget* parent, int style);
    ~TRubberBand() override;

    int bandStyle() const { return m_style; }
    int dashOffset() const { return m_dashOffset; }
    // Kept for the owner.
    bool ownerFlag() const { return m_ownerFlag; }
    void setOwnerFlag(bool flag) { m_ownerFlag = flag; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    int m_style = 0;
    QPen m_dashedPen;
    QPen m_solidPen;
    int m_dashOffset = 0;
    int m_timer = 0;
    bool m_ownerFlag = false;
};

// Creates a band when none is given; geometry one pixel wider and higher
// than the rectangle; shown and repainted.
TRubberBand* ShowRubberBand(TRubberBand* band, QWidget* parent, const QRect& rect, int style, bool ownerFlag);

class TRubberBandEx : public TRubberBand
{
public:
    enum EGrab : int {
        GrabNew = -1,
        GrabMove = 1,
        GrabTopLeft = 2,
        GrabTopRight = 3,
        GrabBottomRight = 4,
        GrabBottomLeft = 5,
        GrabTop = 6,
        GrabRight = 7,
        GrabBottom = 8,
        GrabLeft = 9,
    };
    // Constraint bits.
    static constexpr int kFullWidth = 0x1;
    static constexpr int kFullHeight = 0x2;
    // Full-extent modes of DragTo.
    static constexpr int kExtentNone = 0;
    static constexpr int kExtentWidth = 1;
    static constexpr int kExtentHeight = 2;

    // Rectangles with exclusive right and bottom; bounds default to the
    // parent's rectangle and, when given, also serve as extra bounds.
    TRubberBandEx(QWidget* parent, int style, int constraints, const TIntRect& start, int grab,
                  std::optional<TIntRect> bounds = std::nullopt);

    void BeginGrab(const QPoint& point);
    void DragTo(const QPoint& point, int extentMode);

    // The band's rectangle now.
    TIntRect rectangle() const { return m_current; }
    TIntRect bounds() const { return m_bounds; }

private:
    TIntRect constrained(TIntRect rect) const;
    void apply(const TIntRect& rect);

    int m_grab = GrabNew;
    // The rectangle when the grab began; every drag is computed from it.
    TIntRect m_start;
    TIntRect m_current;
    QPoint m_anchor;
    int m_constraints = 0;
    TIntRect m_bounds;
    TIntRect m_extraBounds;
};
