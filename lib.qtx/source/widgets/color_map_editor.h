#pragma once

// TColorMapEditor: edits a colour map, an ordered set of stops (a position
// in the owner's unit and a colour) that the spectral displays turn values
// into colours with. From top to bottom: the position labels, one
// draggable handle per stop and the gradient strip. The end stops never
// move and cannot be deleted; a process-wide clipboard copies whole maps
// between editors. Main thread only.

#include "lib.qtx/source/dialogs/painting/fills.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QMenu;
class TColorGroove;
class TColorHandle;
class TColorHandleArea;
class TLabelArea;

using TColorMap = QList<TGradientStop>;

// Same entries, position and colour alike, in the same order.
bool SameColorMap(const TColorMap& a, const TColorMap& b);

class TColorMapEditor : public QWidget
{
    Q_OBJECT

public:
    using TLabelFormatter = std::function<QString(double position)>;
    // Adds items to a handle's context menu (menu, handle index, is last).
    using TMenuExtender = std::function<void(QMenu& menu, int index, bool isLast)>;

    struct TPositionRange
    {
        double lowest = 0.0;
        double highest = 0.0;
        bool valid = false;
    };

    // The unused pixels at either end of the handle area and the groove.
    static constexpr int kSpanInset = 6;

    explicit TColorMapEditor(QWidget* parent = nullptr);
    ~TColorMapEditor() override;

    // One entry per handle, by ascending position.
    TColorMap colorMap() const;
    // A map of fewer than two stops, with a position that is not a finite
    // number, or equal to the one shown changes nothing.
    void setColorMap(const TColorMap& map, bool silent);
    std::optional<double> positionAt(int index) const;
    // Leaves the handle list unsorted until the next drag or addHandle.
    void setHandlePosition(int index, double position);
    void addHandle(const QColor& color, const QPoint& pointInGroove);
    void removeHandle(int index);

    QString labelFor(double position, int decimals) const;
    void setLabelFormatter(TLabelFormatter formatter) { m_labelFormatter = std::move(formatter); }
    void setMenuExtender(TMenuExtender extender) { m_menuExtender = std::move(extender); }
    const TMenuExtender& menuExtender() const { return m_menuExtender; }
    void setLabelsShown(bool shown);
    bool labelsShown() const { return m_labelsShown; }

    void notifyColorMapChanged(bool silent);
    double positionFromPixel(const TColorHandle* handle) const;
    void placeHandle(TColorHandle* handle);
    void editColorHandleColor(TColorHandle* handle);

    static TPositionRange positionRange(const TColorMap& map);
    // Decimals of the labels: 2 for a range up to 1, 1 up to 10, else 0.
    static int labelDecimals(const TColorMap& map);
    // The process-wide clipboard of whole maps; empty at start.
    static TColorMap& clipboard();

    const QList<TColorHandle*>& handles() const { return m_handles; }
    TColorGroove* groove() const { return m_groove; }
    TColorHandleArea* handleArea() const { return m_handleArea; }
    TLabelArea* labelArea() const { return m_labelArea; }
    // S: the pixels between the two ends of the span.
    int span() const;

signals:
    void signalUpdatedColorGroove();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TColorHandleArea;
    void sortHandles();
    TColorHandle* newHandle(double position, const QColor& color);

    TLabelFormatter m_labelFormatter;
    TMenuExtender m_menuExtender;
    QList<TColorHandle*> m_handles;
    TColorGroove* m_groove = nullptr;
    TColorHandleArea* m_handleArea = nullptr;
    TLabelArea* m_labelArea = nullptr;
    bool m_labelsShown = true;
};

// One stop: an 8 x 12 box pointing down to the groove.
class TColorHandle : public QWidget
{
    Q_OBJECT

public:
    TColorHandle(TColorMapEditor* editor, double position, const QColor& color, QWidget* parent);

    double position() const { return m_position; }
    // Also the tool tip.
    void setPosition(double position);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TColorMapEditor* m_editor = nullptr;
    double m_position = 0.0;
    QColor m_color;
};

class TColorHandleArea : public QWidget
{
    Q_OBJECT

public:
    explicit TColorHandleArea(TColorMapEditor* editor);

    // The first handle in list order under the point; without ends the
    // first and the last handle are skipped; -1 when none.
    int handleIndexAt(const QPoint& point, bool includeEnds) const;
    // Nothing for an index without handle.
    void openColorHandleMenu(int index);
    TColorHandle* draggedHandle() const { return m_dragged; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QMenu* buildColorHandleMenu(int index);

    TColorMapEditor* m_editor = nullptr;
    QPointer<TColorHandle> m_dragged;
    int m_grabOffset = 0;
};

// The strip painted with the map's gradient.
class TColorGroove : public QWidget
{
    Q_OBJECT

public:
    explicit TColorGroove(TColorMapEditor* editor);

    void regenerateImage();
    const QImage& image() const { return m_image; }
    // The rectangle the gradient image covers.
    QRect imageRect() const;
    void createHandleAt(const QPoint& point);
    void openMenu(const QPoint& point);
    // The groove's menu, filled; the caller runs and deletes it.
    QMenu* buildMenu(const QPoint& point);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    TColorMapEditor* m_editor = nullptr;
    QImage m_image;
};

// The position labels above the handles.
class TLabelArea : public QWidget
{
    Q_OBJECT

public:
    explicit TLabelArea(TColorMapEditor* editor);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TColorMapEditor* m_editor = nullptr;
};
