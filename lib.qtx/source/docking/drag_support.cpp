#include "lib.qtx/source/docking/drag_support.h"

#include "foundation/system/elapsed_time.h"
#include "lib.qtx/source/application/delayed_call.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/input_state.h"
#include "lib.qtx/source/documents/mime_data.h"
#include "lib.qtx/source/style/tooltips/rich_tool_tip.h"
#include "lib.qtx/source/widgets/pixmap_transforms.h"
#include "lib.qtx/source/widgets/widget_hooks.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QPointer>
#include <QtGui/QCursor>
#include <QtGui/QDropEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <memory>

namespace {

struct TDragState
{
    QPointer<QWidget> source;
    Qt::DropAction recordedAction = Qt::IgnoreAction;
    int grabCount = 0;
};

TDragState& DragState()
{
    static TDragState state;
    return state;
}

// Raised while a widget is grabbed for a drag picture.
class TDragGrabScope
{
public:
    TDragGrabScope() { ++DragState().grabCount; }
    ~TDragGrabScope() { EndGrab(); }
    TDragGrabScope(const TDragGrabScope&) = delete;
    TDragGrabScope& operator=(const TDragGrabScope&) = delete;
};

} // namespace

TDragImage::TDragImage(QWidget* source)
    : source(source)
{
}

TDragImage::TDragImage(QWidget* source, const QRect& area, int scaleMode, double opacity)
    : source(source)
    , area(area)
    , opacity(opacity)
    , scaleMode(scaleMode)
{
}

TDragImage::TDragImage(QWidget* source, const QPixmap& pixmap, double opacity)
    : pixmap(pixmap)
    , source(source)
    , opacity(opacity)
{
}

QSize TDrag::pictureSize(QSize base, int scaleMode, int sourceWindowWidth)
{
    if (scaleMode == TDragImage::kKeepSize)
        return base;
    int smallest = 200;
    int largest = 300;
    if (scaleMode != TDragImage::kSmallLimits) {
        smallest = std::min(sourceWindowWidth / 4, 300);
        largest = 500;
    }
    if (base.width() <= 0 || base.height() <= 0)
        base = QSize(1, 1);
    QSize size = base;
    if (base.width() >= smallest || base.height() >= smallest) {
        // The box grows until the picture is no longer thin on either side.
        size = QSize(0, 0);
        for (int box = smallest; (size.width() < smallest || size.height() < smallest) && box < largest; box += 10)
            size = base.scaled(box, box, Qt::KeepAspectRatio);
    }
    return QSize(std::max(size.width(), 10), std::max(size.height(), 10));
}

TDrag::TDrag(const TDragImage& image, QMimeData* mimeData)
    : QDrag(image.source)
{
    DragState().source = image.source;
    DragState().recordedAction = Qt::IgnoreAction;
    if (image.area.isValid() || !image.pixmap.isNull()) {
        TDragGrabScope grabbing;
        QPixmap picture = image.pixmap;
        if (image.area.isValid() && image.source)
            picture = image.source->grab(image.area);
        if (image.scaleMode != TDragImage::kKeepSize) {
            const QSize base = image.pixmap.isNull() ? image.area.size() : image.pixmap.size();
            const QWidget* window = image.source ? image.source->window() : nullptr;
            const QSize size = pictureSize(base, image.scaleMode, window ? window->width() : 0);
            if (!picture.isNull())
                picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            setHotSpot(pictureHotSpot(size));
        }
        if (image.opacity != 1.0)
            picture = PixmapWithOpacity(picture, image.opacity);
        setPixmap(picture);
    }
    if (mimeData)
        setMimeData(mimeData);
}

TDrag::~TDrag()
{
    DragState().source.clear();
    if (TGuiApplication* application = TheGuiApplication())
        emit application->signalEndDragging();
}

Qt::DropAction ExecDrag(QDrag* drag, Qt::DropActions supported, Qt::DropAction defaultAction)
{
    SetDragStartTime(ElapsedMilliseconds());
    if (!drag)
        return Qt::IgnoreAction;
    try {
        return drag->exec(supported, defaultAction);
    } catch (...) {
        // A drop target that throws must not take the source down with it.
        return Qt::IgnoreAction;
    }
}

QWidget* DragSource()
{
    return DragState().source.data();
}

void RecordDropAction(QDropEvent* event)
{
    if (!event || !event->isAccepted())
        return;
    Qt::DropAction action = event->dropAction();
    const Qt::KeyboardModifiers chord = event->modifiers()
                                        & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if ((event->possibleActions() & Qt::CopyAction) && chord == Qt::ControlModifier)
        action = Qt::CopyAction;
    if ((event->possibleActions() & Qt::MoveAction) && (chord & Qt::ShiftModifier))
        action = Qt::MoveAction;
    DragState().recordedAction = action;
}

Qt::DropAction LastDropAction()
{
    return DragState().recordedAction;
}

void RefuseDrop(QDropEvent* event)
{
    if (!event)
        return;
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

bool IsCtrlAltHeld(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ControlModifier) && (modifiers & Qt::AltModifier);
}

void ActivateWindowOf(QWidget* widget)
{
    QWidget* target = widget ? widget : ApplicationMainWindow();
    if (!target)
        return;
    if (QWidget* window = target->window())
        window->activateWindow();
}

int DragGrabCount()
{
    return DragState().grabCount;
}

void EndGrab()
{
    --DragState().grabCount;
}

bool MayPostDrop(const TDeferredDrop& drop)
{
    if (!drop.event)
        return false;
    const auto* payload = qobject_cast<const TMimeData*>(drop.event->mimeData());
    return !payload || payload->isLive();
}

bool TDeferredDrop::post()
{
    if (!event || LastDropAction() == Qt::IgnoreAction)
        return false;
    bool posted = false;
    if (MayPostDrop(*this)) {
        auto copy = std::make_shared<QDropEvent>(event->position(), event->possibleActions(), nullptr,
                                                 event->buttons(), event->modifiers(), QEvent::Drop);
        copy->setDropAction(LastDropAction());
        TMimeData* payload = nullptr;
        if (const auto* own = qobject_cast<const TMimeData*>(event->mimeData()))
            payload = own->clone();
        else if (event->mimeData())
            payload = new TMimeData(*event->mimeData());
        else
            payload = new TMimeData();
        TMimeData::attachDropEvent(payload, std::move(copy));
        posted = PostDropEvent(target, TMimeDataPtr(payload));
    }
    event->accept();
    return posted;
}

void TDeferredDrop::decline()
{
    if (event)
        event->setAccepted(false);
}

QVariant ShowHeaderHelpTip(QAbstractItemModel* model, int section, Qt::Orientation orientation, const QString& text)
{
    // headerData below may come back here for the same section.
    static bool showing = false;
    if (showing || !model)
        return {};
    showing = true;
    const QString whatsThis = model->headerData(section, orientation, Qt::WhatsThisRole).toString();
    showing = false;
    const QString shown = RichToolTipWithWhatsThis(text, whatsThis, 2);
    ShowRichToolTip(QCursor::pos(), shown, whatsThis, QIcon(), nullptr, false);
    return {};
}

void ClearCurrentIndex(QAbstractItemView* view)
{
    if (view)
        view->setCurrentIndex(QModelIndex());
}

void InstallDragSupportHooks()
{
    TWidgetUiHooks& hooks = WidgetUiHooks();
    hooks.recordDropAction = [](QDragEnterEvent* event) { RecordDropAction(event); };
    hooks.postDrop = [](QDropEvent* event, QObject* target) {
        TDeferredDrop drop(target, event);
        return drop.post();
    };
}
