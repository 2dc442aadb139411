#pragma once

// What every drag of the program and many drop targets share: TDrag, a
// QDrag with a half transparent picture of a widget area or a pixmap; the
// memory of the widget that started the current drag and of the drop action
// the keyboard chose; a drag run that survives exceptions; and drops
// finished later on the event loop with a copy of their event, so that a
// drop target may open dialogs without blocking the source. Two item-view
// helpers live here too. Main thread only: the state is not protected.

#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QVariant>
#include <QtGui/QDrag>
#include <QtGui/QPixmap>

class QAbstractItemModel;
class QAbstractItemView;
class QDropEvent;
class QMimeData;
class QWidget;

struct TDragImage
{
    // Scale modes: keep the size, small limits, limits from the source's window.
    static constexpr int kKeepSize = 0;
    static constexpr int kSmallLimits = 1;
    static constexpr int kWindowLimits = 2;

    explicit TDragImage(QWidget* source);
    TDragImage(QWidget* source, const QRect& area, int scaleMode, double opacity);
    TDragImage(QWidget* source, const QPixmap& pixmap, double opacity);

    QPixmap pixmap;
    QWidget* source = nullptr;
    QRect area;
    double opacity = 0.5;
    int scaleMode = kSmallLimits;
};

class TDrag : public QDrag
{
    Q_OBJECT

public:
    // The source becomes the drag source and the recorded action is reset;
    // takes the mime data.
    TDrag(const TDragImage& image, QMimeData* mimeData);
    // Forgets the drag source and tells the GUI application the drag ended.
    ~TDrag() override;

    // The size a picture of base size gets for a scale mode; the width of
    // the source's window only counts for kWindowLimits.
    static QSize pictureSize(QSize base, int scaleMode, int sourceWindowWidth);
    static QPoint pictureHotSpot(QSize pictureSize) { return QPoint(-24, pictureSize.height() / 2 - 32); }
};

// Records the application's drag start time and runs the drag; an
// exception meanwhile is swallowed and gives Qt::IgnoreAction.
Qt::DropAction ExecDrag(QDrag* drag, Qt::DropActions supported, Qt::DropAction defaultAction);

// The widget that started the current drag; null when it is gone or none.
QWidget* DragSource();

// For drag-enter and drag-move handlers: an accepted event's action, with
// Ctrl alone choosing a copy and Shift a move where allowed.
void RecordDropAction(QDropEvent* event);
Qt::DropAction LastDropAction();
// Accepted with no action: the drop happens and does nothing.
void RefuseDrop(QDropEvent* event);
bool IsCtrlAltHeld(Qt::KeyboardModifiers modifiers);
// The widget's window, or the main window's without a widget.
void ActivateWindowOf(QWidget* widget);

// Widget grabs for drag pictures in progress.
int DragGrabCount();
// Lowers the grab count, for a grab that ends early.
void EndGrab();

// A drop that a target finishes later: its slot
// "_postedDropEvent(TMimeDataPtr)" gets a deferred copy of the payload that
// carries its own copy of the drop event.
class TDeferredDrop
{
public:
    TDeferredDrop(QObject* target, QDropEvent* event) : target(target), event(event) {}

    // Without a recorded action nothing happens. Otherwise the copy is
    // posted (unless the payload already is a deferred copy) and the event
    // accepted. True when posted.
    bool post();
    void decline();

    QObject* target = nullptr;
    QDropEvent* event = nullptr;
};

// False only for a payload that already is a deferred copy.
bool MayPostDrop(const TDeferredDrop& drop);

// For an item model's headerData (tool tip and What's This roles): shows
// the text with the section's What's This as a rich tool tip at the cursor
// and returns an invalid variant, so the view shows no tool tip itself.
QVariant ShowHeaderHelpTip(QAbstractItemModel* model, int section, Qt::Orientation orientation, const QString& text);
void ClearCurrentIndex(QAbstractItemView* view);

// The widgets' drop hooks (record the action, post a deferred drop) served
// by the functions above.
void InstallDragSupportHooks();
