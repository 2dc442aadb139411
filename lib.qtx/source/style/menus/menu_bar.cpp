#include "lib.qtx/source/style/menus/menu_bar.h"

#include "lib.qtx/source/style/menus/menu.h"

#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/application/object_properties.h"

#include <QtGui/QKeyEvent>

namespace {

// The windows are told by name: their classes live in layers above this one.
void TellMenuBarOwner(QObject* owner, QMenu* menu, const QByteArray& key)
{
    if (!owner || owner->metaObject()->indexOfMethod("menuAdded(QMenu*,QByteArray)") < 0)
        return;
    QMetaObject::invokeMethod(owner, "menuAdded", Qt::DirectConnection, Q_ARG(QMenu*, menu), Q_ARG(QByteArray, key));
}

} // namespace

TMenuBar::TMenuBar(QWidget* parent, bool mainWindow)
    : QMenuBar(parent)
    , m_mainWindow(mainWindow)
{
    SetFlagProperty(this, "_cm_StopLayoutPropagation");
}

QMenu* TMenuBar::findMenu(const QByteArray& key) const
{
    return m_menus.value(key, nullptr);
}

bool TMenuBar::event(QEvent* event)
{
    if (m_mainWindow && event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Down) {
            event->accept();
            return true;
        }
    }
    return QMenuBar::event(event);
}

void AddMenuToMenuBar(TMenuBar* bar, TMenu* menu, const QByteArray& key)
{
    if (!bar || !menu)
        return;
    bar->m_menus.insert(key, menu);
    bar->addMenu(menu)->setMenuRole(QAction::NoRole);
    if (menu->kind() == TMenu::MainMenuBarMenu) {
        TellMenuBarOwner(ActionsMainWindow(), menu, key);
        return;
    }
    QWidget* parent = bar->parentWidget();
    if (parent && (parent->inherits("TMainWindow") || parent->inherits("TToolWindow")))
        TellMenuBarOwner(parent, menu, key);
}

void TWindowsMenuBar::_activate()
{
    if (QWidget* parent = parentWidget())
        parent->activateWindow();
}
