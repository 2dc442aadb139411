#include "lib.qtx/source/docking/command_bar.h"

#include "lib.qtx/source/docking/main_window.h"

#include "foundation/logging/warn_once.h"
#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_informer.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/command_bar_builder.h"
#include "lib.qtx/source/actions/command_descriptor.h"
#include "lib.qtx/source/actions/custom_actions.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/style/icons/named_icon.h"
#include "lib.qtx/source/style/menus/menu.h"
#include "lib.qtx/source/style/menus/menu_and_bar_builder.h"
#include "lib.qtx/source/style/menus/menu_configuration.h"
#include "lib.qtx/source/style/menus/menu_seeds.h"
#include "lib.qtx/source/widgets/pixmap_transforms.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <atomic>

namespace {

// Flags of the seed list that the bars read.
constexpr uint32_t kCommandBarSwitchedOff = 0x8;
constexpr uint32_t kCommandBarWalkAfterHeader = 0x40;
constexpr uint32_t kCommandBarDropDown = 0x180;
constexpr uint32_t kCommandBarSeparator = 0x200;
constexpr uint32_t kCommandBarEnd = 0x400;
constexpr uint32_t kCommandBarInsertPoint = 0x4000;
constexpr uint32_t kCommandBarClickRunsDefault = 0x8000;
constexpr uint32_t kCommandBarDefaultCommand = 0x80000;
constexpr uint32_t kCommandBarShown = 0x2000000;
constexpr uint32_t kCommandBarAutoRepeat = 0x4000000;
// The bars of a top line may fill the screen's width less this margin.
constexpr int kCommandBarLineMargin = 500;

uint32_t CommandBarItemFlags(const QByteArray& menuKey, const TMenuSeedEntry& entry)
{
    return GetMenuItemFlags(menuKey, entry.key, entry.flags);
}

bool CommandBarItemTaken(const QByteArray& menuKey, const TMenuSeedEntry& entry)
{
    if (CommandBarItemFlags(menuKey, entry) & kCommandBarShown)
        return true;
    return (entry.flags & kCommandBarInsertPoint) && !(entry.flags & kCommandBarSwitchedOff);
}

bool CommandBarEndsWithSeparator(const QToolBar* bar)
{
    const QList<QAction*> actions = bar->actions();
    return !actions.isEmpty() && actions.last()->isSeparator();
}

// The bar made the separator itself; dropping it drops the action too.
void CommandBarRemoveTrailingSeparator(QToolBar* bar)
{
    if (!CommandBarEndsWithSeparator(bar))
        return;
    QAction* separator = bar->actions().last();
    bar->removeAction(separator);
    if (separator->parent() == bar)
        delete separator;
}

void CommandBarAddSeparator(QToolBar* bar)
{
    if (!bar->actions().isEmpty() && !CommandBarEndsWithSeparator(bar))
        bar->addSeparator();
}

// Takes every action off the bar; what the bar made itself (separators,
// the actions of its drop-down buttons) goes with it.
void ClearCommandBar(QToolBar* bar)
{
    const QList<QAction*> actions = bar->actions();
    for (QAction* action : actions) {
        bar->removeAction(action);
        if (action->parent() == bar)
            delete action;
    }
}

QList<TCommandBar*> CommandBarsOf(QList<TCommandBar*>* bars, const QByteArray& menuKey, int kind)
{
    QList<TCommandBar*> matching;
    if (!bars)
        return matching;
    for (TCommandBar* bar : std::as_const(*bars)) {
        if (bar->menuKey() == menuKey && bar->kind() == kind)
            matching.append(bar);
    }
    return matching;
}

int CommandBarAvailableWidth(const QWidget* window)
{
    const QScreen* screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().width() : 0;
}

// One walk over the seed list for BuildCommandBars.
class TCommandBarWalk
{
public:
    TCommandBarWalk(TCommandBar* bar, QList<TCommandBar*>* bars, const QByteArray& menuKey, TMainWindow* window,
                    TActionRegistry& registry, int menuContext)
        : m_current(bar)
        , m_bars(bars)
        , m_menuKey(menuKey)
        , m_window(window)
        , m_registry(registry)
        , m_menuContext(menuContext)
        , m_list(MenuSeedList())
    {
    }

    // Drop-downs consume their own levels, so the first end met closes the
    // level the walk started on.
    void run(qsizetype start)
    {
        for (qsizetype index = start; index < m_list.size(); ++index) {
            const TMenuSeedEntry& entry = m_list[index];
            if (entry.flags & kCommandBarEnd)
                return;
            if (entry.flags & kCommandBarDropDown) {
                index = dropDown(index);
                continue;
            }
            if (!CommandBarItemTaken(m_menuKey, entry))
                continue;
            if (entry.flags & kCommandBarSeparator) {
                if (m_current)
                    CommandBarAddSeparator(m_current);
                continue;
            }
            if (entry.flags & kCommandBarInsertPoint)
                insertPoint(entry);
            else
                command(entry, int(index));
        }
    }

private:
    // The bar of the item's command becomes current; false when there is none.
    // Items other than commands stay on the current bar when theirs is unknown.
    bool selectBar(const QByteArray& itemKey, bool command)
    {
        if (!m_bars)
            return m_current != nullptr;
        TCommandBar* bar = FindOrCreateCommandBar(m_menuKey, itemKey, m_window, m_bars, m_registry,
                                                  TCommandBar::kMenuKind, 0);
        if (!bar)
            return !command && m_current;
        if (bar != m_current) {
            if (m_current)
                CommandBarRemoveTrailingSeparator(m_current);
            m_current = bar;
            m_separatorWanted = true;
        }
        return true;
    }

    void separatorIfWanted()
    {
        if (m_separatorWanted)
            CommandBarAddSeparator(m_current);
        m_separatorWanted = false;
    }

    void insertPoint(const TMenuSeedEntry& entry)
    {
        if (!m_window || !selectBar(entry.key, false))
            return;
        TMenuAndBarBuilderHelper helper(nullptr, 0);
        helper.toolBar = m_current;
        helper.menuKey = m_menuKey;
        helper.commandKey = entry.key;
        if (m_window->_MenuInsertPoint(&helper) != 0) {
            m_current->used = true;
            m_separatorWanted = false;
        }
    }

    void command(const TMenuSeedEntry& entry, int index)
    {
        TAction* action = m_registry.createAction(entry.key);
        if (!action || !selectBar(entry.key, true))
            return;
        separatorIfWanted();
        m_current->addAction(action);
        if (auto* button = qobject_cast<QToolButton*>(m_current->widgetForAction(action))) {
            if (entry.flags & kCommandBarAutoRepeat)
                button->setAutoRepeat(true);
            MarkButtonGroup(m_menuKey, button, index);
        }
        m_current->used = true;
    }

    // Collects the drop-down's items into a menu; the index of its end.
    qsizetype dropDown(qsizetype start)
    {
        const TMenuSeedEntry& header = m_list[start];
        auto* menu = new TMenu(m_menuContext, nullptr);
        menu->setObjectName(QString::fromLatin1(header.key));
        QList<QMenu*> open{menu};
        QIcon icon;
        ActionIcon(header.key, icon, &m_registry, 16);
        qsizetype index = start + 1;
        for (; index < m_list.size(); ++index) {
            const TMenuSeedEntry& entry = m_list[index];
            if (entry.flags & kCommandBarEnd) {
                if (open.size() == 1)
                    break;
                QMenu* closed = open.takeLast();
                // A nested menu left empty is not offered.
                if (closed->actions().isEmpty())
                    delete closed;
                continue;
            }
            if (entry.flags & kCommandBarDropDown) {
                auto* nested = new TMenu(m_menuContext, open.last());
                nested->setObjectName(QString::fromLatin1(entry.key));
                nested->setTitle(ActionText(entry.key, false, &m_registry));
                open.last()->addMenu(nested);
                open.append(nested);
                continue;
            }
            if (!CommandBarItemTaken(m_menuKey, entry))
                continue;
            if (entry.flags & kCommandBarSeparator) {
                open.last()->addSeparator();
            } else if (entry.flags & kCommandBarInsertPoint) {
                if (m_window) {
                    TMenuAndBarBuilderHelper helper(qobject_cast<TMenu*>(open.last()), 0);
                    helper.menuKey = m_menuKey;
                    helper.commandKey = entry.key;
                    m_window->_MenuInsertPoint(&helper);
                }
            } else if (TAction* action = m_registry.createAction(entry.key)) {
                open.last()->addAction(action);
                if (CommandBarItemFlags(m_menuKey, entry) & kCommandBarDefaultCommand)
                    open.last()->setDefaultAction(action);
                if (icon.isNull() && !action->icon().isNull())
                    icon = action->icon();
            }
        }
        const QList<QAction*> entries = menu->actions();
        const bool hasEntries =
            std::any_of(entries.begin(), entries.end(), [](const QAction* action) { return !action->isSeparator(); });
        if (!hasEntries || !selectBar(header.key, false)) {
            delete menu;
            return index;
        }
        auto* button = new QToolButton(m_current);
        menu->setParent(button, menu->windowFlags());
        button->setPopupMode(QToolButton::MenuButtonPopup);
        button->setMenu(menu);
        button->setObjectName(QString::fromLatin1(header.key));
        button->setIcon(icon);
        const QString text = ActionText(header.key, false, &m_registry);
        button->setToolTip(text);
        auto* defaultAction = qobject_cast<TAction*>(menu->defaultAction());
        if ((header.flags & kCommandBarClickRunsDefault) && defaultAction) {
            QObject::connect(button, &QToolButton::clicked, defaultAction, &QAction::trigger);
            button->setToolTip(text.isEmpty() ? defaultAction->toolTip()
                                              : text + QLatin1String(" : ") + defaultAction->toolTip());
        } else {
            QObject::connect(button, &QToolButton::pressed, button, &QToolButton::showMenu);
        }
        separatorIfWanted();
        m_current->addWidget(button);
        m_current->used = true;
        return index;
    }

    TCommandBar* m_current;
    QList<TCommandBar*>* m_bars;
    QByteArray m_menuKey;
    TMainWindow* m_window;
    TActionRegistry& m_registry;
    int m_menuContext;
    const QList<TMenuSeedEntry>& m_list;
    bool m_separatorWanted = false;
};

} // namespace

// --- TCommandBar ---

TCommandBar::TCommandBar(QWidget* parent, const QByteArray& menuKey, int kind, int group, int index, int position,
                         Qt::ToolBarArea area)
    : QToolBar(parent)
    , m_menuKey(menuKey)
    , m_kind(kind)
    , m_position(position)
    , m_group(group)
    , m_index(index)
    , m_area(area)
{
    setFloatable(false);
    setIconSize(QSize(16, 16));
    const TActionInformer& informer = ActionInformer();
    QByteArray name;
    informer.categoryName(uint32_t(group), index, name);
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(informer.categoryTitle(uint32_t(group), index));
}

TCommandBar::~TCommandBar() = default;

// --- building ---

TCommandBar* FindOrCreateCommandBar(const QByteArray& menuKey, const QByteArray& itemKey, TMainWindow* window,
                                    QList<TCommandBar*>* bars, TActionRegistry& registry, int kind, int position)
{
    Q_UNUSED(registry);
    int group = -1;
    int index = -1;
    if (kind == TCommandBar::kCustomKind) {
        if (position < 0)
            return nullptr;
        group = TCommandBar::kCustomGroup;
        index = position;
    } else if (!itemKey.isEmpty()) {
        const TCustomActionRecord* entry = FindCustomAction(itemKey);
        if (entry && !(entry->group == -1 && entry->subgroup == -1)) {
            group = entry->group;
            index = entry->subgroup;
        } else if (const TCommandDescriptor* descriptor = GetActionDescriptor(itemKey)) {
            group = int(descriptor->category);
            index = descriptor->categoryNumber;
        } else {
            return nullptr;
        }
    }
    const TActionInformer& informer = ActionInformer();
    QByteArray name;
    informer.categoryName(uint32_t(group), index, name);
    const QString objectName = QString::fromLatin1(name);
    if (bars) {
        for (TCommandBar* bar : std::as_const(*bars)) {
            if (bar->menuKey() == menuKey && bar->objectName() == objectName)
                return bar;
        }
    }
    bool flag = false;
    const auto area = Qt::ToolBarArea(informer.commandBarStyle(uint32_t(group), index, name, &flag));
    auto* bar = new TCommandBar(window, menuKey, kind, group, index, position, area);
    if (bars)
        bars->append(bar);
    return bar;
}

bool BeginCommandBarUpdate(TCommandBar* bar, QList<TCommandBar*>* bars, const QByteArray& menuKey, int kind)
{
    const QList<TCommandBar*> targets = bars ? CommandBarsOf(bars, menuKey, kind)
                                             : (bar ? QList<TCommandBar*>{bar} : QList<TCommandBar*>());
    bool hadActions = false;
    for (TCommandBar* target : targets) {
        target->used = false;
        if (target->placed)
            target->setUpdatesEnabled(false);
        hadActions = hadActions || !target->actions().isEmpty();
        ClearCommandBar(target);
    }
    return hadActions;
}

void EndCommandBarUpdate(QList<TCommandBar*>* bars, const QByteArray& menuKey, int kind, TMainWindow* window)
{
    const int lineWidth = CommandBarAvailableWidth(window) - kCommandBarLineMargin;
    const int itemMargin = QApplication::style()->pixelMetric(QStyle::PM_ToolBarItemMargin);
    int count = 0;
    for (TCommandBar* bar : CommandBarsOf(bars, menuKey, kind)) {
        bar->setUpdatesEnabled(true);
        if (bar->used && !bar->actions().isEmpty()) {
            if (window) {
                window->AddCommandBar(bar, bar->area());
                if (bar->area() == Qt::TopToolBarArea) {
                    count += int(bar->actions().size());
                    if ((itemMargin + bar->iconSize().width()) * count > lineWidth) {
                        window->addToolBarBreak(Qt::TopToolBarArea);
                        count = 0;
                    }
                }
            }
            if (bar->placed)
                bar->show();
            else
                bar->placed = true;
            continue;
        }
        // A bar the window had stays in the list so that a later build can
        // place it again.
        if (!window || window->RemoveCommandBar(bar)) {
            bars->removeAll(bar);
            delete bar;
        }
    }
}

void BuildCommandBars(TCommandBar* bar, QList<TCommandBar*>* bars, const QByteArray& menuKey, TMainWindow* window,
                      TActionRegistry& registry, int menuContext)
{
    const QList<TMenuSeedEntry>& list = MenuSeedList();
    qsizetype header = -1;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].key == menuKey) {
            header = i;
            break;
        }
    }
    qsizetype start = list.size();
    if (header >= 0) {
        if (list[header].flags & kCommandBarSwitchedOff)
            return;
        start = (list[header].flags & kCommandBarWalkAfterHeader) ? header + 1 : header;
    }
    if (BeginCommandBarUpdate(bar, bars, menuKey, TCommandBar::kMenuKind))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (start >= list.size()) {
        static std::atomic<bool> warned{false};
        WarnOnce(warned, "BuildCommandBars", 403);
        if (bars)
            EndCommandBarUpdate(bars, menuKey, TCommandBar::kMenuKind, window);
        else if (bar)
            bar->setUpdatesEnabled(true);
        return;
    }
    TCommandBarWalk(bar, bars, menuKey, window, registry, menuContext).run(start);
    if (bars) {
        EndCommandBarUpdate(bars, menuKey, TCommandBar::kMenuKind, window);
    } else if (bar) {
        // A bar of the caller's own: placed when it got content, never deleted.
        bar->setUpdatesEnabled(true);
        if (window && bar->used && !bar->actions().isEmpty())
            window->AddCommandBar(bar, bar->area());
        bar->placed = true;
    }
}

void BuildCustomCommandBars(QList<TCommandBar*>* bars, const QByteArray& menuKey, TMainWindow* window,
                            TActionRegistry& registry)
{
    BeginCommandBarUpdate(nullptr, bars, menuKey, TCommandBar::kCustomKind);
    QList<TCustomActionRecord> entries;
    for (TCustomActionRecord record : AllCustomActions()) {
        const TCommandDescriptor* descriptor = GetActionDescriptor(record.baseKey);
        if (!descriptor || descriptor->category != uint32_t(TCommandBar::kCustomGroup)
            || !(descriptor->options & ActionOption::Parameterised))
            continue;
        if (record.group != TCommandBar::kCustomGroup || record.subgroup == -1)
            continue;
        record.spare = 0;
        entries.append(record);
    }
    std::stable_sort(entries.begin(), entries.end(), [](const TCustomActionRecord& a, const TCustomActionRecord& b) {
        if (a.group != b.group)
            return a.group < b.group;
        if (a.subgroup != b.subgroup)
            return a.subgroup < b.subgroup;
        if (a.key != b.key)
            return a.key < b.key;
        return a.spare < b.spare;
    });
    QByteArray previousCommand;
    for (const TCustomActionRecord& entry : std::as_const(entries)) {
        TAction* action = registry.action(entry.key);
        if (!action)
            action = registry.createAction(entry.key);
        if (!action)
            continue;
        TCommandBar* bar = FindOrCreateCommandBar(menuKey, QByteArray(), window, bars, registry,
                                                  TCommandBar::kCustomKind, entry.subgroup);
        if (!bar)
            continue;
        if (!bar->actions().isEmpty() && entry.baseKey != previousCommand)
            CommandBarAddSeparator(bar);
        bar->addAction(action);
        bar->used = true;
        previousCommand = entry.baseKey;
    }
    EndCommandBarUpdate(bars, menuKey, TCommandBar::kCustomKind, window);
}

// --- button groups ---

void MarkButtonGroup(const QByteArray& menuKey, QObject* button, int itemIndex)
{
    if (!button)
        return;
    if (auto* toolButton = qobject_cast<QToolButton*>(button))
        toolButton->setAutoRaise(false);
    const QList<TMenuSeedEntry>& list = MenuSeedList();
    constexpr uint32_t kBoundary = kCommandBarDropDown | kCommandBarEnd | kCommandBarSeparator;
    // Whether the side ends at a boundary (or the list's end) before any shown item.
    const auto sideEndsAtBoundary = [&](int step) {
        for (qsizetype i = itemIndex + step; i >= 0 && i < list.size(); i += step) {
            if (list[i].flags & kBoundary)
                return true;
            if (CommandBarItemFlags(menuKey, list[i]) & kCommandBarShown)
                return false;
        }
        return true;
    };
    const bool backward = sideEndsAtBoundary(-1);
    const bool forward = sideEndsAtBoundary(1);
    if (!(backward && forward))
        button->setProperty("_cm_Group", true);
    button->setProperty("_cm_GroupPosition", forward ? 4 : backward ? 2 : 3);
}

// --- small widget functions ---

void SetGroupColorIcon(QAbstractButton* button, int colorGroup)
{
    if (!button)
        return;
    QColor accent;
    if (const auto& color = DocumentUiHooks().accentColor)
        accent = color();
    if (!accent.isValid())
        accent = QApplication::palette().color(QPalette::Highlight);
    const QColor onNormal = button->property("CheckStateWithIcon").isValid() ? accent : QColor(Qt::black);
    const QIcon source = button->icon();
    const QSize size(12, 12);
    QIcon icon;
    const struct
    {
        QIcon::Mode mode;
        QIcon::State state;
        QColor tint;
    } variants[] = {
        {QIcon::Normal, QIcon::On, onNormal},
        {QIcon::Normal, QIcon::Off, accent},
        {QIcon::Active, QIcon::On, QColor(Qt::black)},
        {QIcon::Active, QIcon::Off, QColor(Qt::black)},
    };
    for (const auto& variant : variants)
        icon.addPixmap(TintPixmap(source.pixmap(size, variant.mode, variant.state), variant.tint), variant.mode,
                       variant.state);
    button->setIcon(icon);
    button->setProperty("_cm_GroupColor", colorGroup);
    MarkFixedColorIcon(icon);
}

QSpacerItem* NewFixedSpacer()
{
    return new QSpacerItem(5, 1, QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// --- the window builders' entries ---

namespace {

// The window whose builder keeps this bar list.
TMainWindow* CommandBarListOwner(const QList<QToolBar*>& bars)
{
    for (TMainWindow* window : TopWindowList()) {
        if (&window->commandBarBuilder().customBars() == &bars)
            return window;
    }
    return nullptr;
}

QList<TCommandBar*> CommandBarListOf(const QList<QToolBar*>& bars)
{
    QList<TCommandBar*> commandBars;
    for (QToolBar* bar : bars) {
        if (auto* commandBar = qobject_cast<TCommandBar*>(bar))
            commandBars.append(commandBar);
    }
    return commandBars;
}

void StoreCommandBarList(QList<QToolBar*>& bars, const QList<TCommandBar*>& commandBars)
{
    bars.clear();
    for (TCommandBar* bar : commandBars)
        bars.append(bar);
}

} // namespace

void InstallCommandBarHooks()
{
    TCommandBarHooks& hooks = CommandBarHooks();
    hooks.buildCommandBars = [](QToolBar* commandBar, QList<QToolBar*>& customBars, const TActionKey& key,
                                QMainWindow* window, TActionRegistry* registry, int menuContext) {
        auto* mainWindow = qobject_cast<TMainWindow*>(window);
        if (!mainWindow || !registry)
            return;
        QList<TCommandBar*> bars = CommandBarListOf(customBars);
        BuildCommandBars(qobject_cast<TCommandBar*>(commandBar), &bars, key, mainWindow, *registry, menuContext);
        StoreCommandBarList(customBars, bars);
    };
    hooks.rebuildCustomBars = [](QList<QToolBar*>& customBars, const TActionKey& key) {
        TMainWindow* window = CommandBarListOwner(customBars);
        if (!window || !window->actionRegistry())
            return;
        QList<TCommandBar*> bars = CommandBarListOf(customBars);
        BuildCustomCommandBars(&bars, key, window, *window->actionRegistry());
        StoreCommandBarList(customBars, bars);
    };
}
