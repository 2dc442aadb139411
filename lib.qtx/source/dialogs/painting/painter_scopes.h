#pragma once

// Scoped painter state, scoped update suspension, and the per-thread scratch
// record that spares paint code from allocating: item delegates, menus,
// meter panes and the waveform and montage scenes resize and refill its
// arrays instead of making new ones on every paint. Everything runs on the
// thread that paints; a thread's record never goes to another thread.

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QRectF>

#include <cstdint>

class QPainter;
class QWidget;

// save() at the start and restore() at the end, when enabled; a null
// painter is left alone.
class TScopedPainterState
{
public:
    TScopedPainterState(QPainter* painter, bool enabled = true);
    ~TScopedPainterState();
    TScopedPainterState(const TScopedPainterState&) = delete;
    TScopedPainterState& operator=(const TScopedPainterState&) = delete;

private:
    QPainter* m_painter;
    bool m_saved = false;
};

// Switches off the widget's updates for the scope when they were on.
class TScopedUpdatesDisabled
{
public:
    explicit TScopedUpdatesDisabled(QWidget* widget);
    ~TScopedUpdatesDisabled();
    TScopedUpdatesDisabled(const TScopedUpdatesDisabled&) = delete;
    TScopedUpdatesDisabled& operator=(const TScopedUpdatesDisabled&) = delete;

private:
    QPointer<QWidget> m_widget;
};

// A list with the number of its entries in use.
struct TScratchList
{
    QList<double> values;
    int32_t used = 0;
};

// One per thread; the arrays keep their capacity between paints. Which
// array serves which painting is the painting code's choice, except the
// first point list, which DrawScratchPolyline uses.
struct TDrawScratch
{
    int32_t mark = 0;
    int32_t stride = 4;
    QList<double> lists[3];
    QList<QPointF> pointLists[2];
    QList<double> moreLists[3];
    QList<QRectF> rects;
    TScratchList records[2];
};

// The calling thread's record, made at its first request and deleted when
// the thread ends.
TDrawScratch& GetThreadDrawScratch();
