#pragma once

// Painting beyond boxes and frames for the waveform and montage scenes,
// meters, analysis displays and the style: polylines from the thread's
// scratch record, vertical line sets, dpi scaling, the progress overlay,
// text runs, the marching-ants selection and cached triangle glyphs.
// The caches are used from the GUI thread only.

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QPointF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QPixmap>

#include <cstdint>

class QPainter;
class QRect;
class QWidget;

struct TLineStyle
{
    int penStyle = Qt::SolidLine; // a Qt::PenStyle
    double width = 1.0;
};

struct TTextRow
{
    int32_t x = 0;
    int32_t y = 0;
    QString text;
};

void DrawTextRows(QPainter* painter, const TTextRow* rows, int count, int yOffset);
// coordinates holds 2 x count floats (x, y pairs); uses the first point list
// of the calling thread's scratch record.
void DrawScratchPolyline(QPainter* painter, const float* coordinates, int count);
// One drawPolyline for a cosmetic pen, else one drawLine per segment (wide
// pens joined by drawPolyline would miter at sharp peaks).
void DrawPolyline(QPainter* painter, const QPointF* points, int count);
// The spline through the points sampled at count evenly spaced x from the
// first to the last point; result is filled and a shared copy returned.
QList<QPointF> ResamplePointList(const QList<QPointF>& points, int count, QList<QPointF>& result);
bool IsDrawableRun(const QList<QPointF>& points, int first, int count);

// The logical dpi of the widget's screen, else of the primary screen (then
// cached for the process), 96 with Qt::AA_Use96Dpi or without screen.
int LogicalDpi(const QWidget* widget);
double ScaleByDpi(double length, const QWidget* widget);
int ScaleByDpiRounded(int length, const QWidget* widget);

// A progress bar of the text's size centred in the rectangle; fraction 0..1.
void DrawProgressOverlay(QPainter* painter, const QRect& rect, const QString& text, float fraction);
// A line from box top to box bottom - 1 at every x in [minimum, maximum];
// lines is the caller's reused list.
void DrawVerticalLines(QPainter* painter, const QList<int>& xPositions, const QRect& box, int minimum, int maximum,
                       const QColor& color, const TLineStyle& style, QList<QPointF>& lines);
// Dotted lines alias badly at fractional ratios: they become half-width dashes.
TLineStyle AdjustLineStyleForRatio(double devicePixelRatio, const TLineStyle& style);
// Dashes crawl as the GUI tick counter advances between repaints.
void DrawMarchingAntsRect(QPainter* painter, const QRect& rect);
// (pointing down, pointing up), 16 x 16 logical pixels, cached per ratio and colour.
QPair<QPixmap, QPixmap> GetTriangleGlyphs(double devicePixelRatio, const QColor& color);
