#include "lib.qtx/source/docking/tool_window.h"

#include "lib.qtx/source/docking/panel_frame.h"
#include "lib.qtx/source/docking/window_manager.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/global_key_store.h"
#include "lib.qtx/source/style/help/help_assistant.h"
#include "lib.qtx/source/style/menus/menu.h"

#include <QtCore/QEvent>
#include <QtCore/QVariant>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

namespace {

constexpr const char* kToolWindowStateKey = "sta";
constexpr const char* kToolWindowShortcutsProperty = "k_prop_alwaysVisibleToShortcuts";
constexpr const char* kToolWindowStopLayoutProperty = "_cm_StopLayoutPropagation";

// The edit area of the main window, when both exist: the tool windows follow
// its focused document.
QObject* ToolWindowEditArea()
{
    TWindowManager* manager = GetWindowManager();
    const auto& editArea = WindowManagerHooks().editArea;
    if (manager == nullptr || manager->mainWindow() == nullptr || !editArea)
        return nullptr;
    ACenter* center = editArea(manager->mainWindow());
    return center ? center->areaWidget() : nullptr;
}

} // namespace

TToolWindow::TToolWindow(QWidget* parent, const QByteArray& commandKey,
                         const TMenuCommandBarBuilder::TMenuReference& commandBarDescription,
                         const TToolWindowDescriptor& descriptor)
    : QMainWindow(parent)
    , APanel(this, descriptor.flags, descriptor.content.id)
    , m_builder(this, commandKey, 0, commandBarDescription, 0, descriptor.icon)
    , m_descriptor(descriptor)
{
    setProperty(kToolWindowShortcutsProperty, true);
    if (!(descriptor.flags & kDockPropagatesLayout))
        setProperty(kToolWindowStopLayoutProperty, true);
    if (QObject* editArea = ToolWindowEditArea()) {
        // The edit area lives in a higher layer: joined by its signal's name.
        const QByteArray signal = QMetaObject::normalizedSignature("signalNewFocusedDocument(TDocument*,TDocument*)");
        if (editArea->metaObject()->indexOfSignal(signal.constData()) >= 0)
            connect(editArea, SIGNAL(signalNewFocusedDocument(TDocument*, TDocument*)), this,
                    SLOT(_OnNewFocusedDocument(TDocument*, TDocument*)));
    }
}

TToolWindow::~TToolWindow() = default;

// ---------------------------------------------------------------- content

QString TToolWindow::contentText(int which) const
{
    return which == 1 ? m_descriptor.description : m_descriptor.caption;
}

QIcon TToolWindow::contentIcon() const
{
    return m_descriptor.icon;
}

QByteArray TToolWindow::saveContentState() const
{
    try {
        TArchiveSerializer writer(0, contentId().key);
        writeToolState(writer, kToolWindowStateKey);
        return writer.data();
    } catch (...) {
        return {};
    }
}

void TToolWindow::restoreContentState(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    try {
        TArchiveDeserializer reader(0, bytes, false, false);
        if (reader.archiveName() == contentId().key)
            readToolState(reader, kToolWindowStateKey);
    } catch (...) {
        qWarning().noquote() << "Can't stream from byte array" << QString::fromLatin1(contentId().key);
    }
}

void TToolWindow::writeToolState(TArchiveSerializer&, const char*) const
{
}

bool TToolWindow::readToolState(TArchiveDeserializer&, const char*)
{
    return true;
}

// ---------------------------------------------------------------- panel

QByteArray TToolWindow::HideCommandsKey(const QByteArray& contentKey)
{
    return contentKey + "HideCommands";
}

bool TToolWindow::commandsHidden() const
{
    return GetGlobalBool(HideCommandsKey(contentId().key));
}

void TToolWindow::setCommandsHidden(bool hidden)
{
    m_builder.setBarsVisible(!hidden);
    SetGlobalBool(HideCommandsKey(contentId().key), hidden);
}

int TToolWindow::dockState() const
{
    if (TPanelFrame* frame = PanelFrameOf(const_cast<TToolWindow*>(this)))
        return frame->isWindow() ? 3 : 2;
    return parentWidget() ? 1 : 0;
}

QSize TToolWindow::dockedSizeHint(QSize fallback) const
{
    if (dockState() != 1)
        return fallback;
    const QSize own = QMainWindow::sizeHint();
    TWindowManager* manager = GetWindowManager();
    if (manager && manager->IsDockingWithOrientationChange(const_cast<TToolWindow*>(this)))
        return own.transposed();
    return own;
}

void TToolWindow::setBestFocus()
{
    for (QAbstractItemView* view : findChildren<QAbstractItemView*>()) {
        if (view->isVisible() && view->model() && view->model()->rowCount() > 0) {
            view->setFocus();
            return;
        }
    }
    for (QTextEdit* edit : findChildren<QTextEdit*>()) {
        if (!edit->isReadOnly()) {
            edit->setFocus();
            return;
        }
    }
    for (QPlainTextEdit* edit : findChildren<QPlainTextEdit*>()) {
        if (!edit->isReadOnly()) {
            edit->setFocus();
            return;
        }
    }
}

// ---------------------------------------------------------------- slots

void TToolWindow::_SetBestFocus()
{
    if (auto* view = findChild<QAbstractItemView*>())
        view->setFocus();
    else if (auto* edit = findChild<QLineEdit*>())
        edit->setFocus();
    else
        setFocus();
}

void TToolWindow::_OnNewFocusedDocument(TDocument*, TDocument*)
{
}

void TToolWindow::_UpdateCurrentContents()
{
}

void TToolWindow::_Help()
{
    if (TAssistant* assistant = GetAssistant())
        assistant->ShowPage(objectName());
}

// ---------------------------------------------------------------- events

bool TToolWindow::event(QEvent* event)
{
    const bool result = QMainWindow::event(event);
    if (event->type() == QEvent::ParentChange) {
        const bool inFrame = qobject_cast<TPanelFrame*>(parentWidget()) != nullptr;
        // Only a docked window passes layout requests on to its dock space.
        setProperty(kToolWindowStopLayoutProperty, inFrame ? QVariant() : QVariant(true));
        emit signalNewDockStatus(!inFrame);
    }
    return result;
}

void TToolWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    emit signalVisibilityChange(true);
}

void TToolWindow::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    emit signalVisibilityChange(false);
}

void TToolWindow::mousePressEvent(QMouseEvent* event)
{
    QMainWindow::mousePressEvent(event);
    if (event->button() == Qt::RightButton && wantsTitleMenu()) {
        openTitleMenu(event->globalPosition().toPoint());
        event->accept();
    }
}

void TToolWindow::openTitleMenu(const QPoint& globalPosition)
{
    QMenuBar* bar = m_builder.menuBar();
    if (bar == nullptr)
        return;
    QList<QMenu*> menus;
    for (QAction* action : bar->actions()) {
        if (action->menu())
            menus.append(action->menu());
    }
    if (menus.isEmpty())
        return;
    if (menus.size() == 1) {
        menus.first()->popup(globalPosition);
        return;
    }
    auto* popup = new TMenu(TMenu::PopupMenu, this);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    for (QMenu* menu : std::as_const(menus))
        popup->addMenu(menu);
    popup->popup(globalPosition);
}
