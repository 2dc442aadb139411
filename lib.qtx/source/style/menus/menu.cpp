#include "lib.qtx/source/style/menus/menu.h"

#include "lib.qtx/source/style/menus/menu_actions.h"

#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/application/application.h"
#include "lib.qtx/source/application/delayed_call.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/object_properties.h"
#include "lib.qtx/source/widgets/line_edit.h"

#include "foundation/containers/object_id.h"
#include "foundation/logging/log_categories.h"
#include "foundation/logging/scoped_log.h"
#include "foundation/system/elapsed_time.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QActionEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtGui/QActionGroup>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidgetAction>

#include <limits>

namespace {

// Process-wide values of the main thread.
int64_t gMenuLastPopupHideTime = std::numeric_limits<int64_t>::min() / 2;
size_t gMenuLastExecutedHash = 0;
bool gMenuClickInProgress = false;

// A click that closed a context menu must not reopen the same one.
constexpr int64_t kMenuReopenGuardMs = 100;

size_t MenuEntryTextHash(const QMenu* menu)
{
    size_t hash = 0;
    for (const QAction* action : menu->actions())
        hash ^= qHash(action->text(), 0);
    return hash;
}

class TMenuClickScope
{
public:
    TMenuClickScope() { gMenuClickInProgress = true; }
    ~TMenuClickScope() { gMenuClickInProgress = false; }
    TMenuClickScope(const TMenuClickScope&) = delete;
    TMenuClickScope& operator=(const TMenuClickScope&) = delete;
};

void CollectMenuActions(const QMenu* menu, QList<QAction*>& out)
{
    for (QAction* action : menu->actions()) {
        if (const QMenu* sub = action->menu())
            CollectMenuActions(sub, out);
        else
            out.append(action);
    }
}

bool InsideLineEdit(QWidget* widget, const QWidget* stop)
{
    for (; widget && widget != stop; widget = widget->parentWidget()) {
        if (qobject_cast<TLineEdit*>(widget))
            return true;
    }
    return false;
}

} // namespace

// The checked states of one modal execution. It lives on the stack of exec,
// so that the actions are unblocked on every way out, also when the menu
// is deleted while it runs.
struct TMenu::TSavedStates
{
    struct TRecord
    {
        QPointer<QAction> action;
        bool checked = false;
        bool blocked = false; // live entries keep their signals
    };

    TSavedStates() = default;
    TSavedStates(const TSavedStates&) = delete;
    TSavedStates& operator=(const TSavedStates&) = delete;
    ~TSavedStates() { restore(); }

    int indexOf(const QAction* action) const
    {
        for (int i = 0; i < records.size(); ++i) {
            if (records[i].action == action)
                return i;
        }
        return -1;
    }

    void add(QAction* action, bool live)
    {
        records.append({action, action->isChecked(), !live});
        if (!live)
            action->blockSignals(true);
    }

    // Puts the checked states back while the signals are still blocked, so
    // that nothing is told of the round trip, then unblocks.
    void restore()
    {
        for (const TRecord& record : std::as_const(records)) {
            QAction* action = record.action.data();
            if (!action || !record.blocked)
                continue;
            if (action->isCheckable())
                action->setChecked(record.checked);
            action->blockSignals(false);
        }
        records.clear();
    }

    QList<TRecord> records;
};

TMenu::TMenu(int kind, QWidget* parent)
    : QMenu(parent)
    , caption(this, 1)
    , m_id(NewUniqueId())
    , m_kind(kind)
{
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    // The style paints the rounded panel.
    setAttribute(Qt::WA_TranslucentBackground);
    if (kind == InlineMenu)
        setWindowFlags(Qt::WindowFlags());
    // The style knows menus by class name and these properties.
    setProperty("menuKind", kind);
    if (TGuiApplication* application = TheGuiApplication())
        connect(this, &QMenu::aboutToShow, application, &TGuiApplication::_DisableUnusedSubMenus);
    connect(this, &QMenu::aboutToShow, this, &TMenu::_AboutToShow);
    connect(this, &QMenu::aboutToHide, this, &TMenu::_AboutToHide);
    SetFlagProperty(this, "_cm_MenuDelayToolTip");
}

TMenu::~TMenu() = default;

bool IsMenuClickInProgress()
{
    return gMenuClickInProgress;
}

int TMenu::savedStateCount() const
{
    return m_savedStates ? int(m_savedStates->records.size()) : 0;
}

TMenu* TMenu::outermostMenu()
{
    TMenu* outermost = this;
    for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto* menu = qobject_cast<TMenu*>(widget))
            outermost = menu;
    }
    return outermost;
}

bool TMenu::searchFieldInChain() const
{
    for (const QWidget* widget = this; widget; widget = widget->parentWidget()) {
        if (const auto* menu = qobject_cast<const TMenu*>(widget); menu && menu->hasSearchFieldHere())
            return true;
    }
    return false;
}

TLineEdit* TMenu::searchField() const
{
    return m_searchAction ? qobject_cast<TLineEdit*>(m_searchAction->defaultWidget()) : nullptr;
}

void TMenu::focusSearchField()
{
    if (TLineEdit* field = searchField())
        DelayedCall(field, "setFocus", 0);
}

void TMenu::noteScreenSizeAt(const QPoint& pos)
{
    QScreen* screen = QGuiApplication::screenAt(pos);
    if (!screen) {
        const QList<QScreen*> screens = QGuiApplication::screens();
        if (screens.isEmpty())
            return;
        screen = screens.first();
    }
    const QSize size = screen->geometry().size();
    if (size != m_screenSize) {
        m_screenSize = size;
        screenSizeChanged = true;
    }
}

// --------------------------------------------------------------- execution

void TMenu::saveStates()
{
    QList<QAction*> actions;
    CollectMenuActions(this, actions);
    for (QAction* action : std::as_const(actions)) {
        if (m_savedStates->indexOf(action) < 0)
            m_savedStates->add(action, isLiveAction(action));
    }
}

TAction* TMenu::exec(const QPoint& pos)
{
    const QPointer<TMenu> self(this);
    const bool modal = !m_nonModal;
    m_executing = true;
    // Declared before anything can block an action: its destructor unblocks.
    TSavedStates states;
    if (modal) {
        m_savedStates = &states;
        emit signalAboutToShowModalMenu();
        if (self)
            saveStates();
    }

    QPointer<QAction> chosen;
    bool deleted = !self;
    if (!deleted) {
        bool run = true;
        if (m_kind == PopupMenu) {
            const size_t hash = MenuEntryTextHash(this);
            if (ElapsedMilliseconds() - gMenuLastPopupHideTime < kMenuReopenGuardMs && hash == gMenuLastExecutedHash)
                run = false;
            else
                gMenuLastExecutedHash = hash;
        }
        if (run) {
            m_whatsThisEntered = false;
            const TScopedLogMarker marker(LogFlow(), QStringLiteral("TMenu::exec %1").arg(objectName()));
            chosen = QMenu::exec(pos, nullptr);
            if (chosen)
                qCInfo(LogFlow) << "selected action:" << chosen->text();
            else
                qCInfo(LogFlow) << "No action selected";
            deleted = !self;
            if (deleted || m_whatsThisEntered)
                qCInfo(LogFlow) << "After QMenu::exec" << self.data() << (deleted ? false : m_whatsThisEntered);
        }
    }

    if (deleted) {
        // The states restore themselves; nothing more is done with the menu.
        qCInfo(LogFlow) << "End of TMenu::exec" << static_cast<QObject*>(nullptr);
        return nullptr;
    }
    m_savedStates = nullptr;
    states.restore();
    if (modal && chosen && !isLiveAction(chosen))
        chosen->trigger();
    if (!self) {
        qCInfo(LogFlow) << "End of TMenu::exec" << static_cast<QObject*>(nullptr);
        return nullptr;
    }
    m_executing = false;
    return qobject_cast<TAction*>(chosen.data());
}

void TMenu::actionEvent(QActionEvent* event)
{
    QMenu::actionEvent(event);
    TMenu* outermost = outermostMenu();
    QAction* action = event->action();
    if (outermost->m_executing && outermost->m_savedStates && action && !action->menu()
        && !HasProperty(action, "_cm_IgnoreMenuModality")) {
        TSavedStates& states = *outermost->m_savedStates;
        const int index = states.indexOf(action);
        if (event->type() == QEvent::ActionAdded && index < 0) {
            states.add(action, outermost->isLiveAction(action));
        } else if (event->type() == QEvent::ActionRemoved && index >= 0) {
            if (states.records[index].blocked)
                action->blockSignals(false);
            states.records.removeAt(index);
        }
    }
    if (TApplication* application = TheApplication())
        application->callAsap(this, "_EnableParent");
}

// ------------------------------------------------------------------ slots

void TMenu::_ExecuteCheckFunctions()
{
    // A refresher may clear the list.
    const QList<std::function<void()>> functions = m_checkFunctions;
    for (const std::function<void()>& function : functions)
        function();
}

void TMenu::_EnableParent()
{
    if (HasProperty(this, "_cm_PreventAutoEnablingMenu"))
        return;
    QAction* own = menuAction();
    if (!own)
        return;
    const QList<QAction*> entries = actions();
    const bool anyEnabled = std::any_of(entries.cbegin(), entries.cend(), [](const QAction* action) {
        return action->isEnabled() && !action->isSeparator();
    });
    if (!anyEnabled)
        return;
    bool canEnable = true;
    emit signalAboutToBeAutoEnabled(&canEnable);
    if (canEnable)
        own->setEnabled(true);
}

void TMenu::_AboutToShow()
{
    if (TGuiApplication* application = TheGuiApplication())
        application->HideTransientPopups();
    if (m_aboutToShowCallback)
        m_aboutToShowCallback();
    if (m_kind != InlineMenu && !searchFieldInChain())
        AssignMenuAccelerators(this);
    if (TLineEdit* field = searchField()) {
        focusSearchField();
        if (!field->text().isEmpty()) {
            field->clear();
            FilterMenuEntries(this, QString(), {}, {}, m_searchMatchesTitles);
        }
    }
}

void TMenu::_AboutToHide()
{
}

// ----------------------------------------------------------- bound entries

TAction* TMenu::AddAndConnectCheckableAction(const QString& text, bool* value)
{
    TAction* action = AddTextAction(this, text);
    action->setCheckable(true);
    if (!value)
        return action;
    if (m_recordCheckFunctions) {
        const QPointer<TAction> guard(action);
        m_checkFunctions.append([guard, value] {
            if (guard)
                guard->setChecked(*value);
        });
    }
    action->setChecked(*value);
    connect(action, &QAction::triggered, action, [action, value](bool checked) {
        *value = checked;
        emit action->signalDataChecked(checked);
    });
    return action;
}

TAction* TMenu::AddAndConnectRadioAction(const QString& text, int* value, int id, QActionGroup* group)
{
    TAction* action = AddTextAction(this, text);
    action->setCheckable(true);
    if (value) {
        if (m_recordCheckFunctions) {
            const QPointer<TAction> guard(action);
            m_checkFunctions.append([guard, value, id] {
                if (guard)
                    guard->setChecked(*value == id);
            });
        }
        action->setChecked(*value == id);
        connect(action, &QAction::triggered, action, [action, value, id](bool checked) {
            if (checked)
                *value = id;
            emit action->signalDataChecked(checked);
        });
    }
    if (group)
        group->addAction(action);
    return action;
}

TMenu* TMenu::addSubMenu(const QString& title)
{
    auto* menu = new TMenu(m_kind, this);
    menu->setTitle(title);
    AddSubMenuAction(this, menu);
    return menu;
}

TMenu* TMenu::addSubMenu(const QIcon& icon, const QString& title, QAction** outAction)
{
    TMenu* menu = addSubMenu(title);
    menu->setIcon(icon);
    if (outAction)
        *outAction = menu->menuAction();
    return menu;
}

// ----------------------------------------------------------------- events

bool TMenu::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        m_keepOpen = m_nonModal;
        // The style reads the drop-down look as a property.
        setProperty("dropDown", dropDown);
        break;
    case QEvent::Hide:
        if (m_kind == PopupMenu)
            gMenuLastPopupHideTime = ElapsedMilliseconds();
        break;
    case QEvent::ShortcutOverride:
        // No application shortcut fires while a menu is open.
        if (isWindow()) {
            event->accept();
            return true;
        }
        break;
    case QEvent::ActionChanged:
        // The search relayouts once, through the event it posts afterwards.
        if (m_filtering)
            return true;
        break;
    case QEvent::EnterWhatsThisMode:
        m_whatsThisEntered = true;
        break;
    default:
        break;
    }
    return QMenu::event(event);
}

void TMenu::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::RightButton && m_itemRightClickHandler) {
        if (QAction* action = actionAt(pos);
            action && m_itemRightClickHandler(this, event->globalPosition().toPoint(), action) == EEventProcessing::Handled) {
            event->accept();
            return;
        }
    }
    // A click into the search field neither closes the menu nor triggers an entry.
    if (hasSearchFieldHere() && InsideLineEdit(childAt(pos), this))
        return;
    QMenu::mousePressEvent(event);
}

void TMenu::mouseReleaseEvent(QMouseEvent* event)
{
    if (QAction* action = actionAt(event->position().toPoint()); action && isLiveAction(action)) {
        action->trigger();
        event->accept();
        return;
    }
    const TMenuClickScope scope;
    QMenu::mouseReleaseEvent(event);
}

void TMenu::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (m_kind != InlineMenu && key >= 0 && key <= 0xFFFF && IsAcceleratorCharacter(QChar(char16_t(key)))
        && qobject_cast<QMenu*>(parentWidget())) {
        // The focus inside the window of the field: a sub-menu's popup holds the keyboard meanwhile.
        QWidget* focus = nullptr;
        for (QWidget* widget = this; widget && !focus; widget = widget->parentWidget()) {
            auto* menu = qobject_cast<TMenu*>(widget);
            TLineEdit* field = menu ? menu->searchField() : nullptr;
            QWidget* candidate = field ? menu->focusWidget() : nullptr;
            if (candidate && (candidate == field || field->isAncestorOf(candidate)))
                focus = candidate;
        }
        if (focus) {
            event->accept();
            close();
            // Posted, not sent: delivering it at once could delete the menu under us.
            const QString text = event->text().isEmpty() ? QString(QChar(char16_t(key))).toLower() : event->text();
            QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
            QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
            return;
        }
    }
    QMenu::keyPressEvent(event);
}

void TMenu::paintEvent(QPaintEvent* event)
{
    QMenu::paintEvent(event);
    caption.paint();
}

void TMenu::closeEvent(QCloseEvent* event)
{
    if (m_keepOpen) {
        if (activeAction()) {
            event->ignore();
            return;
        }
        m_keepOpen = false;
    } else if (m_kind == InlineMenu) {
        event->ignore();
        return;
    }
    QMenu::closeEvent(event);
}

QSize TMenu::minimumSizeHint() const
{
    return m_kind == InlineMenu ? sizeHint() : QWidget::minimumSizeHint();
}
