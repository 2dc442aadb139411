#include "source/audio_objects/views/audio_object_view.h"
#include "source/audio_objects/views/navigation_state.h"

#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/style/menus/menu.h"
#include "lib.qtx/source/widgets/widget_helpers.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QToolButton>

namespace {

constexpr char kNavSyncMenuName[] = "NavigationSyncMenu";

// The main workspace's pending state and whether it is being applied.
struct TNavSyncPublishing
{
    TNavigationStatePtr pending;
    bool applying = false;
};

TNavSyncPublishing& NavSyncPublishing()
{
    static TNavSyncPublishing publishing;
    return publishing;
}

void NavSyncApplyPending()
{
    TNavSyncPublishing& publishing = NavSyncPublishing();
    if (!publishing.pending || publishing.applying)
        return;
    publishing.applying = true;
    const TNavigationStatePtr state = publishing.pending;
    for (TAudioObjectView* view : AllAudioObjectViews())
        view->applyNavigationState(*state);
    publishing.pending.reset();
    publishing.applying = false;
}

// The navigation menu of the main window, made once and shared by every view.
TMenu* NavSyncMenu()
{
    static QPointer<TMenu> withoutWindow;
    QWidget* window = ActionsMainWindow();
    TMenu* menu = window ? window->findChild<TMenu*>(QLatin1String(kNavSyncMenuName), Qt::FindDirectChildrenOnly)
                         : withoutWindow.data();
    if (menu)
        return menu;
    menu = new TMenu(TMenu::PopupMenu, window);
    menu->setObjectName(QLatin1String(kNavSyncMenuName));
    if (!window)
        withoutWindow = menu;
    TActionRegistry* registry = MainWindowRegistry();
    auto addAction = [menu, registry](const char* key) {
        if (TAction* action = registry ? registry->action(TActionKey(key)) : nullptr)
            menu->addAction(action);
    };
    addAction("ActNavigationSync");
    addAction("ActNavigationSyncBroadcast");
    menu->addSeparator();
    addAction("ActNavigationSyncAllOff");
    return menu;
}

} // namespace

void PublishNavigationState(TNavigationStatePtr state)
{
    TNavSyncPublishing& publishing = NavSyncPublishing();
    if (publishing.applying || !state)
        return;
    const bool wasPending = bool(publishing.pending);
    publishing.pending = std::move(state);
    if (!wasPending)
        QTimer::singleShot(0, qApp, &NavSyncApplyPending);
}

TNavigationStatePtr PendingNavigationState()
{
    return NavSyncPublishing().pending;
}

void TAudioObjectView::setupNavigationSyncButton(TAudioObjectView* view, QToolButton* button)
{
    if (!view || !button)
        return;
    // The checkable panel-button look of the docking engine.
    button->setCheckable(true);
    button->setAutoRaise(true);
    TActionRegistry* registry = MainWindowRegistry();
    const TAction* syncAction = registry ? registry->action(TActionKey("ActNavigationSync")) : nullptr;
    SetToolTipFromAction(button, QObject::tr("Unified Audio File and Montage Navigation"), syncAction);
    QObject::connect(button, &QToolButton::clicked, view, [view, button](bool checked) {
        const Qt::KeyboardModifiers modifiers = CurrentKeyboardModifiers();
        const bool control = modifiers.testFlag(Qt::ControlModifier);
        const bool alt = modifiers.testFlag(Qt::AltModifier);
        // Ctrl: switch on and propagate; Alt: off in every editor.
        setNavigationSync(view, button, (checked || control) && !alt, control || alt);
    });
    button->setPopupMode(QToolButton::MenuButtonPopup);
    button->setMenu(NavSyncMenu());
}

void TAudioObjectView::setNavigationSync(TAudioObjectView* view, QToolButton* button, bool on, bool broadcast)
{
    if (!on && broadcast) {
        for (TAudioObjectView* other : AllAudioObjectViews())
            other->setNavigationSyncOff();
        return;
    }
    TNavigationStatePtr state;
    if (on && broadcast && view) {
        state = view->captureNavigationState();
    } else if (on) {
        for (TAudioObjectView* other : AllAudioObjectViews()) {
            if (other != view && other->isNavigationSyncOn()) {
                state = other->captureNavigationState();
                break;
            }
        }
    }
    if (state)
        PublishNavigationState(std::move(state));
    if (button)
        button->setChecked(on);
    if (TActionRegistry* registry = MainWindowRegistry())
        registry->updateAction(TActionKey("ActNavigationSync"));
}
