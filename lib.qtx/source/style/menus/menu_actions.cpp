#include "lib.qtx/source/style/menus/menu_actions.h"

#include "lib.qtx/source/style/icons/named_icon.h"
#include "lib.qtx/source/style/menus/menu.h"

#include "lib.qtx/source/actions/action.h"

#include <QtCore/QPointer>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

namespace {

QPointer<QWidget> gMenuActionsCurrentOwner;

// The owner of a running ShowWidgetMenusPopup; nested calls restore theirs.
class TMenusOwnerScope
{
public:
    explicit TMenusOwnerScope(QWidget* owner)
        : m_previous(gMenuActionsCurrentOwner)
    {
        gMenuActionsCurrentOwner = owner;
    }
    ~TMenusOwnerScope() { gMenuActionsCurrentOwner = m_previous; }
    TMenusOwnerScope(const TMenusOwnerScope&) = delete;
    TMenusOwnerScope& operator=(const TMenusOwnerScope&) = delete;

private:
    QPointer<QWidget> m_previous;
};

template <typename Matches>
QAction* FindMenuActionWhere(QWidget* widget, bool recursive, const Matches& matches)
{
    if (!widget)
        return nullptr;
    for (QAction* action : widget->actions()) {
        if (recursive) {
            if (auto* sub = qobject_cast<TMenu*>(action->menu())) {
                if (QAction* found = FindMenuActionWhere(sub, true, matches))
                    return found;
            }
        }
        if (const QVariant data = action->data(); data.isValid() && matches(data))
            return action;
    }
    return nullptr;
}

TAction* NewSeparator(QWidget* widget, const QString& text)
{
    auto* action = new TAction(text, widget);
    action->setSeparator(true);
    return action;
}

} // namespace

QAction* AddActionToWidget(QWidget* widget, QAction* action)
{
    if (action && widget)
        widget->addAction(action);
    return action;
}

TAction* AddTextAction(QWidget* widget, const QString& text)
{
    auto* action = new TAction(text, widget);
    AddActionToWidget(widget, action);
    return action;
}

TAction* AddTextActionWithData(QWidget* widget, const QString& text, unsigned data)
{
    TAction* action = AddTextAction(widget, text);
    action->setData(data);
    return action;
}

TAction* AddIconAction(QWidget* widget, const QIcon& icon, const QString& text)
{
    auto* action = new TAction(icon, text, widget);
    AddActionToWidget(widget, action);
    return action;
}

TAction* AddIconActionWithData(QWidget* widget, const QIcon& icon, const QString& text, unsigned data)
{
    TAction* action = AddIconAction(widget, icon, text);
    action->setData(data);
    return action;
}

TAction* AddTextActionWithHandler(QWidget* widget, const QString& text, std::function<void()> handler,
                                  QObject* context)
{
    TAction* action = AddTextAction(widget, text);
    if (handler)
        action->setCallback(std::move(handler), context);
    return action;
}

TAction* AddIconActionWithHandler(QWidget* widget, const QIcon& icon, const QString& text,
                                  std::function<void()> handler, QObject* context)
{
    TAction* action = AddIconAction(widget, icon, text);
    if (handler)
        action->setCallback(std::move(handler), context);
    return action;
}

TAction* AddSeparator(QWidget* widget)
{
    if (!widget)
        return nullptr;
    const QList<QAction*> actions = widget->actions();
    if (!actions.isEmpty() && actions.last()->isSeparator())
        return nullptr;
    TAction* action = NewSeparator(widget, QString());
    widget->addAction(action);
    return action;
}

TAction* AddTextSeparator(QWidget* widget, const QString& text)
{
    TAction* action = NewSeparator(widget, text);
    AddActionToWidget(widget, action);
    return action;
}

TAction* InsertTextSeparator(QWidget* widget, QAction* before, const QString& text)
{
    TAction* action = NewSeparator(widget, text);
    if (widget)
        widget->insertAction(before, action);
    return action;
}

QAction* NewSeparatorAction(QObject* parent)
{
    auto* action = new QAction(parent);
    action->setSeparator(true);
    return action;
}

QAction* AddSubMenuAction(QWidget* widget, QMenu* menu)
{
    if (!widget || !menu)
        return nullptr;
    QAction* action = menu->menuAction();
    widget->addAction(action);
    action->setMenuRole(QAction::NoRole);
    return action;
}

TAction* AddPasteAction(QWidget* widget, const QString& text, const char* objectName)
{
    TAction* action = AddIconAction(widget, GetNamedIcon("paste 16"), text);
    action->setObjectName(QLatin1String(objectName));
    return action;
}

TMenu* FindSubMenuByName(QWidget* widget, const QString& name)
{
    if (!widget)
        return nullptr;
    for (QAction* action : widget->actions()) {
        auto* sub = qobject_cast<TMenu*>(action->menu());
        if (!sub)
            continue;
        if (sub->objectName() == name)
            return sub;
        if (TMenu* found = FindSubMenuByName(sub, name))
            return found;
    }
    return nullptr;
}

QAction* FindActionByIntData(QWidget* widget, int value, bool recursive)
{
    return FindMenuActionWhere(widget, recursive, [value](const QVariant& data) { return data.toInt() == value; });
}

QAction* FindActionByKeyData(QWidget* widget, const QByteArray& value, bool recursive)
{
    return FindMenuActionWhere(widget, recursive,
                               [&value](const QVariant& data) { return data.toByteArray() == value; });
}

QAction* NextActionOf(QWidget* widget, QAction* action)
{
    if (!widget)
        return nullptr;
    const QList<QAction*> actions = widget->actions();
    const qsizetype index = actions.indexOf(action);
    return index >= 0 && index + 1 < actions.size() ? actions[index + 1] : nullptr;
}

QPoint MenuPopupPosition(QWidget* widget)
{
    return widget ? widget->mapToGlobal(widget->rect().bottomLeft()) : QCursor::pos();
}

void PopupOnPrimaryScreen(QMenu* menu)
{
    if (!menu)
        return;
    QPoint pos = QCursor::pos();
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        const QRect available = primary->availableGeometry();
        if (!available.contains(pos))
            pos = available.center() - QPoint(100, available.height() / 4);
    }
    menu->popup(pos);
}

bool ShowWidgetMenusPopup(QWidget* widget, QWidget* owner, const QPoint& pos)
{
    if (!widget)
        return false;
    const TMenusOwnerScope scope(owner);
    const QPoint global = owner ? owner->mapToGlobal(pos) : pos;
    const QList<QAction*> actions = widget->actions();
    if (actions.size() == 1 && actions.first()->menu()) {
        QMenu* menu = actions.first()->menu();
        if (auto* own = qobject_cast<TMenu*>(menu))
            own->exec(global);
        else
            menu->exec(global);
        return true;
    }
    QMenu holder;
    for (QAction* action : actions) {
        if (action->menu()) {
            action->setMenuRole(QAction::NoRole);
            holder.addAction(action);
        }
    }
    holder.exec(global);
    return true;
}

QWidget* CurrentMenusOwner()
{
    return gMenuActionsCurrentOwner.data();
}

int StandardEditEntries(bool full)
{
    return full ? 63 : 53;
}
