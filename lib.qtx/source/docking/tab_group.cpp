#include "lib.qtx/source/docking/tab_group.h"

#include "foundation/logging/warn_once.h"
#include "lib.qtx/source/application/application.h"
#include "lib.qtx/source/application/delayed_call.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/object_properties.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/tab_bar.h"
#include "lib.qtx/source/docking/tab_group_factory.h"
#include "lib.qtx/source/docking/tab_group_hooks.h"
#include "lib.qtx/source/style/icons/icon_coloring.h"
#include "lib.qtx/source/style/widgets/spin_progress.h"
#include "lib.qtx/source/widgets/fade_in_menu_button.h"

#include <QtCore/QHash>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyleOptionTabBarBase>
#include <QtWidgets/QStylePainter>

namespace {

std::atomic<bool> gTabGroupInsertContentWarned{false};

// Tab texts show an ampersand instead of making a mnemonic.
QString TabGroupEscapedText(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
    return escaped;
}

QSize TabGroupBasicSize(bool horizontal, const QSize& lc, const QSize& rc, const QSize& s, const QSize& t)
{
    return horizontal ? QSize(std::max(s.width(), t.width() + rc.width() + lc.width()),
                              s.height() + std::max({rc.height(), lc.height(), t.height()}))
                      : QSize(s.width() + std::max({rc.width(), lc.width(), t.width()}),
                              std::max(s.height(), t.height() + rc.height() + lc.height()));
}

struct TTabGroupWrapperEntry
{
    TPanelWrapper* wrapper = nullptr;
    QVariant identity; // kept apart: the wrapper may be dying when it leaves
};

} // namespace

struct TTabGroupData
{
    TTabGroup* owner = nullptr;
    TTabBar* tabBar = nullptr;
    QStackedWidget* pageStack = nullptr;
    QList<TTabGroupWrapperEntry> wrappers;
    QRect paneRect;
    int tabPosition = TTabGroup::North;
    int tabShape = TTabGroup::Rounded;
    QPointer<QWidget> leftCorner;
    QPointer<QWidget> rightCorner;
    bool lazy = false;
    bool fileMode = false;
    QHash<QByteArray, TTabRecord*> tabRecords;
    QPointer<QWidget> contentBeingShown;
    QList<QVariant> activationHistory;
    QSize cachedSizeHint;

    ~TTabGroupData() { qDeleteAll(tabRecords); }
};

// ---- TPanelWrapper

TPanelWrapper::TPanelWrapper(const QVariant& identity, QWidget* parent)
    : QWidget(parent)
    , m_identity(identity)
    , m_layout(new QGridLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
}

void TPanelWrapper::place(QWidget* widget)
{
    if (widget == nullptr)
        return;
    widget->setParent(this);
    m_layout->addWidget(widget, 0, 0);
}

QWidget* TPanelWrapper::content() const
{
    for (QObject* child : children()) {
        if (child->isWidgetType())
            return static_cast<QWidget*>(child);
    }
    return nullptr;
}

// ---- Construction

TTabGroup::TTabGroup(QWidget* parent, TContextMenuHandler* menuHandler, bool lazy, const QByteArray& id)
    : QWidget(parent)
    , ATabGroup(this, id)
    , APopupWidgetProvider(this)
    , d(std::make_unique<TTabGroupData>())
{
    d->owner = this;
    d->lazy = lazy;
    d->fileMode = lazy;
    if (menuHandler == nullptr)
        menuHandler = TTabGroupContextMenuHandler::instance();

    d->pageStack = new QStackedWidget(this);
    d->pageStack->setLineWidth(0);
    d->pageStack->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::TabWidget));
    connect(d->pageStack, &QStackedWidget::widgetRemoved, this, &TTabGroup::_widgetRemoved);

    auto* bar = new TTabBar(this, menuHandler, lazy ? kTabBarFiles : kTabBarToolWindows);
    const auto& restricted = TabGroupHooks().isApplicationRestricted;
    if (restricted && restricted())
        bar->setTabsClosable(false);
    bar->setDrawBase(false);
    setTabBar(bar);

    setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding, QSizePolicy::TabWidget));
    setFocusPolicy(Qt::TabFocus);
    setFocusProxy(bar);
    setTabPosition(TabPosition(style()->styleHint(QStyle::SH_TabWidget_DefaultTabPosition, nullptr, this)));
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setAutoFillBackground(true);
    if (lazy)
        SetFlagProperty(d->pageStack, "_cm_StopLayoutPropagation");
    connect(this, &TTabGroup::tabBarDoubleClicked, this, &TTabGroup::_MaximizeCurrentTab);
    bar->setMovable(true);
}

TTabGroup::~TTabGroup()
{
    markDestroying();
    // The stack and the bar die with the widget below, after this part.
    disconnect(d->pageStack, nullptr, this, nullptr);
    disconnect(d->tabBar, nullptr, this, nullptr);
    d->tabBar->forgetGroup();
    for (int i = 0; i < d->tabBar->count(); ++i) {
        if (APanel* panel = tg_panelAt(i); panel != nullptr && panel->hostGroup() == this)
            panel->setHostGroup(nullptr);
    }
}

void TTabGroup::setTabBar(TTabBar* bar)
{
    bar->setParent(this);
    bar->show();
    if (d->tabBar != nullptr && d->tabBar != bar)
        delete d->tabBar;
    d->tabBar = bar;
    setFocusProxy(bar);
    connect(bar, &QTabBar::currentChanged, this, &TTabGroup::_showTab);
    connect(bar, &QTabBar::tabMoved, this, &TTabGroup::_tabMoved);
    connect(bar, &QTabBar::tabBarClicked, this, &TTabGroup::tabBarClicked);
    connect(bar, &QTabBar::tabBarDoubleClicked, this, &TTabGroup::tabBarDoubleClicked);
    if (bar->tabsClosable())
        connect(bar, &QTabBar::tabCloseRequested, this, &TTabGroup::tabCloseRequested);
    bar->setExpanding(!(bar->documentMode() && !bar->isWideSingleTab()));
    updateLayout();
}

// ---- Accessors

TTabBar* TTabGroup::tabBar() const { return d->tabBar; }
QStackedWidget* TTabGroup::pageStack() const { return d->pageStack; }
bool TTabGroup::isLazy() const { return d->lazy; }
bool TTabGroup::isFileMode() const { return d->fileMode; }
int TTabGroup::currentIndex() const { return d->tabBar->currentIndex(); }
QRect TTabGroup::paneRect() const { return d->paneRect; }
QWidget* TTabGroup::cornerWidget() const { return d->rightCorner.data(); }
const QList<QVariant>& TTabGroup::activationHistory() const { return d->activationHistory; }

TTabRecord* TTabGroup::tabRecord(const QByteArray& key) const
{
    return d->tabRecords.value(key, nullptr);
}

bool TTabGroup::singleTabOptionApplies() const
{
    return d->fileMode ? TabOfSoloDocumentVisible() : TabOfIsolatedToolWindowsVisible();
}

int TTabGroup::tabIndexOfIdentity(const QVariant& identity) const
{
    return identity.isValid() ? d->tabBar->tabIndexOfData(identity) : -1;
}

TPanelWrapper* TTabGroup::wrapperOf(const QVariant& identity) const
{
    for (const TTabGroupWrapperEntry& entry : d->wrappers) {
        if (entry.identity == identity)
            return entry.wrapper;
    }
    return nullptr;
}

QWidget* TTabGroup::pageContent(int index) const
{
    if (index < 0 || index >= d->tabBar->count())
        return nullptr;
    if (!d->lazy)
        return d->pageStack->widget(index);
    TPanelWrapper* wrapper = wrapperOf(d->tabBar->tabData(index));
    return wrapper != nullptr ? wrapper->content() : nullptr;
}

QWidget* TTabGroup::currentWidget() const
{
    return pageContent(currentIndex());
}

// ---- Inserting

int TTabGroup::insertTab(int index, QWidget* widget, const QIcon& icon, const QString& text, const QString& richLabel,
                         const TTabColor& color, const QString& toolTip, const QVariant& data, bool labelHidden)
{
    if (widget == nullptr && !d->lazy)
        return -1;
    if (index < 0 || index > d->tabBar->count())
        index = d->tabBar->count();
    if (widget != nullptr)
        placePage(index, widget, nullptr, data);
    const QString escaped = TabGroupEscapedText(text);
    // Record and colour first: inserting the first tab shows it at once.
    if (data.isValid()) {
        const QByteArray key = VariantToKeyBytes(data);
        bool keepsRecord = d->lazy;
        if (!keepsRecord) {
            if (auto* panel = dynamic_cast<APanel*>(widget))
                keepsRecord = panel->panelQuery();
        }
        if (keepsRecord && !d->tabRecords.contains(key))
            d->tabRecords.insert(key, new TTabRecord);
        d->tabBar->setTabColor(key, color);
    }
    const QSignalBlocker noShowYet(d->tabBar);
    index = labelHidden ? d->tabBar->insertTab(index, QIcon(), QString()) : d->tabBar->insertTab(index, icon, escaped);
    if (escaped != richLabel && !escaped.isEmpty() && !richLabel.isEmpty())
        d->tabBar->richLabels.insert(escaped, richLabel);
    if (data.isValid())
        d->tabBar->setTabData(index, data);
    d->tabBar->setTabToolTip(index, toolTip);
    if (d->tabBar->count() == 1 || d->tabBar->currentIndex() == index)
        showTab(d->tabBar->currentIndex());
    updateLayout();
    tabInserted(index);
    return index;
}

void TTabGroup::placePage(int index, QWidget* widget, TPanelWrapper* wrapper, const QVariant& identity)
{
    if (!d->lazy) {
        d->pageStack->insertWidget(index, widget);
        return;
    }
    if (wrapper == nullptr) {
        wrapper = new TPanelWrapper(identity, d->pageStack);
        d->wrappers.append({wrapper, identity});
        d->pageStack->addWidget(wrapper);
        // Document views paint once they sit in their wrapper.
        setUpdatesEnabled(false);
        DelayedCall(this, "_setUpdateEnabled", 2);
    }
    auto* panel = dynamic_cast<APanel*>(widget);
    if (TDockSpace* from = DockSpaceOf(widget->parentWidget()); from != nullptr && panel != nullptr)
        from->forgetPanel(panel);
    wrapper->place(widget);
    if (TDockSpace* to = DockSpaceOf(this); to != nullptr && panel != nullptr)
        to->adoptPanel(this, panel);
}

void TTabGroup::_setUpdateEnabled()
{
    setUpdatesEnabled(true);
}

int TTabGroup::tg_insertTabContent(int, const TContent&, bool)
{
    WarnOnce(gTabGroupInsertContentWarned, "tg_insertTabContent", 1849);
    if (!d->lazy)
        return -1;
    return insertTab(-1, nullptr, QIcon(), QString(), QString(), TTabColor(), QString(), QVariant(), false);
}

int TTabGroup::tg_insertPanel(int code, APanel* panel)
{
    if (panel == nullptr || panel->dockWidget() == nullptr)
        return -1;
    const int index = TDockPlace(areaKey(), code).resolve(this, panel->contentId());
    const int inserted = insertTab(index, panel->dockWidget(), panel->contentIcon(), panel->contentText(0),
                                   panel->contentText(1), panel->tabColor(false), QString(),
                                   QVariant(panel->panelUuid()), panel->labelHidden());
    if (inserted >= 0)
        panel->setHostGroup(this);
    return inserted;
}

// ---- Removing

void TTabGroup::forgetTab(int index)
{
    if (index < 0 || index >= d->tabBar->count())
        return;
    const QVariant data = d->tabBar->tabData(index);
    if (data.isValid()) {
        d->activationHistory.removeAll(data);
        const QByteArray key = VariantToKeyBytes(data);
        delete d->tabRecords.take(key);
        d->tabBar->removeTabColor(key);
    }
    d->tabBar->removeTab(index);
    updateLayout();
    tabRemoved(index);
}

void TTabGroup::_widgetRemoved(int index)
{
    if (d->lazy) {
        if (index < 0 || index >= d->wrappers.size())
            return;
        const TTabGroupWrapperEntry entry = d->wrappers.takeAt(index);
        forgetTab(tabIndexOfIdentity(entry.identity));
        return;
    }
    forgetTab(index);
}

APanel* TTabGroup::tg_removeTabAt(int index)
{
    if (index < 0 || index >= d->tabBar->count())
        return nullptr;
    if (APanel* panel = tg_panelAt(index)) {
        tg_removePanel(panel);
        return panel;
    }
    if (d->lazy) {
        // A pending tab; its empty wrapper, if any, goes too.
        const QVariant identity = d->tabBar->tabData(index);
        for (int i = 0; i < d->wrappers.size(); ++i) {
            if (d->wrappers.at(i).identity == identity && identity.isValid()) {
                delete d->wrappers.at(i).wrapper; // _widgetRemoved forgets the tab
                return nullptr;
            }
        }
    }
    forgetTab(index);
    return nullptr;
}

void TTabGroup::tg_removePanel(APanel* panel)
{
    if (panel == nullptr || panel->dockWidget() == nullptr || tg_indexOfPanel(panel) < 0)
        return;
    QWidget* widget = panel->dockWidget();
    if (panel->hostGroup() == this)
        panel->setHostGroup(nullptr);
    if (d->lazy) {
        auto* wrapper = qobject_cast<TPanelWrapper*>(widget->parentWidget());
        widget->setParent(nullptr);
        delete wrapper;
    } else {
        widget->setParent(nullptr);
    }
}

// ---- Queries

void TTabGroup::tg_setCurrentIndex(int index) { d->tabBar->setCurrentIndex(index); }
int TTabGroup::tg_currentIndex() const { return d->tabBar->currentIndex(); }
QWidget* TTabGroup::tg_tabBar() const { return d->tabBar; }
bool TTabGroup::tg_isTabEnabled(int index) const { return d->tabBar->isTabEnabled(index); }
int TTabGroup::tg_numTabs() const { return d->tabBar->count(); }

int TTabGroup::tg_indexOfPanel(APanel* panel) const
{
    QWidget* widget = panel != nullptr ? panel->dockWidget() : nullptr;
    if (widget == nullptr || widget->parentWidget() == nullptr)
        return -1;
    if (!d->lazy)
        return d->pageStack->indexOf(widget);
    auto* wrapper = qobject_cast<TPanelWrapper*>(widget->parentWidget());
    if (wrapper == nullptr || wrapperOf(wrapper->identity()) != wrapper)
        return -1;
    return tabIndexOfIdentity(wrapper->identity());
}

APanel* TTabGroup::tg_panelAt(int index) const
{
    return dynamic_cast<APanel*>(pageContent(index));
}

TContent TTabGroup::tg_contentAt(int index) const
{
    const APanel* panel = tg_panelAt(index);
    return panel != nullptr ? panel->content() : TContent();
}

TContentId TTabGroup::tg_contentIdAt(int index) const
{
    const APanel* panel = tg_panelAt(index);
    return panel != nullptr ? panel->contentId() : TContentId();
}

bool TTabGroup::tg_isTabPending(int index) const
{
    return d->lazy && index >= 0 && index < d->tabBar->count() && pageContent(index) == nullptr;
}

APanel* TTabGroup::tg_currentPanel() const
{
    return tg_panelAt(currentIndex());
}

void TTabGroup::tg_updateTab(int index)
{
    APanel* panel = tg_panelAt(index);
    if (panel == nullptr)
        return;
    const bool hidden = panel->labelHidden();
    const QString text = hidden ? QString() : TabGroupEscapedText(panel->contentText(0));
    const QString toolTip = hidden ? QString() : panel->contentHint();
    const QIcon icon = hidden ? QIcon() : panel->contentIcon();
    bool changed = false;
    if (d->tabBar->tabText(index) != text) {
        d->tabBar->setTabText(index, text);
        changed = true;
    }
    if (d->tabBar->tabToolTip(index) != toolTip) {
        d->tabBar->setTabToolTip(index, toolTip);
        changed = true;
    }
    if (!IsSameIcon(d->tabBar->tabIcon(index), icon)) {
        d->tabBar->setTabIcon(index, icon);
        changed = true;
    }
    if (changed)
        d->tabBar->update();
    const QVariant data = d->tabBar->tabData(index);
    if (data.isValid())
        d->tabBar->setTabColor(VariantToKeyBytes(data), panel->tabColor(false));
}

void TTabGroup::tg_setTabEnabled(int index, bool enabled, bool labelHidden)
{
    if (index < 0 || index >= d->tabBar->count() || d->tabBar->isTabEnabled(index) == enabled)
        return;
    d->tabBar->setTabEnabled(index, enabled);
    if (!d->lazy) {
        if (QWidget* page = d->pageStack->widget(index))
            page->setEnabled(enabled);
    } else if (TPanelWrapper* wrapper = wrapperOf(d->tabBar->tabData(index))) {
        wrapper->setEnabled(enabled);
    }
    if (APanel* panel = tg_panelAt(index); panel != nullptr && panel->dockWidget() != nullptr)
        panel->dockWidget()->setEnabled(enabled);
    tg_setTabLabelHidden(index, labelHidden);
}

void TTabGroup::tg_setTabLabelHidden(int index, bool hidden)
{
    APanel* panel = tg_panelAt(index);
    if (panel == nullptr || panel->labelHidden() == hidden)
        return;
    panel->setLabelHidden(hidden);
    tg_updateTab(index);
}

// ---- Showing

void TTabGroup::_showTab(int index)
{
    showTab(index);
}

bool TTabGroup::showTab(int index)
{
    if (TApplication* application = TheApplication(); application != nullptr && application->isQuitting())
        return false;
    if (index < 0 || index >= d->tabBar->count()) {
        emit currentChanged(-1);
        return false;
    }
    QWidget* page = nullptr;
    if (d->lazy) {
        const QVariant identity = d->tabBar->tabData(index);
        TPanelWrapper* wrapper = wrapperOf(identity);
        if (wrapper == nullptr || wrapper->content() == nullptr) {
            QWidget* content = createTabContent(index);
            if (content == nullptr)
                return false;
            auto* gui = qobject_cast<TGuiApplication*>(QCoreApplication::instance());
            const auto& handTo = TabGroupHooks().handToEditArea;
            if (gui != nullptr && gui->isInStartupOrLayout() && handTo) {
                content->hide();
                handTo(this, content);
            }
            d->contentBeingShown = content;
            placePage(index, content, wrapper, identity);
            wrapper = wrapperOf(identity);
            tg_updateTab(index);
        }
        page = wrapper;
    } else {
        page = d->pageStack->widget(index);
    }
    if (page != nullptr)
        d->pageStack->setCurrentWidget(page);
    const QVariant data = d->tabBar->tabData(index);
    if (data.isValid()) {
        d->activationHistory.removeAll(data);
        d->activationHistory.prepend(data);
        while (d->activationHistory.size() > kHistoryLimit)
            d->activationHistory.removeLast();
    }
    d->contentBeingShown = nullptr;
    emit currentChanged(index);
    return true;
}

bool TTabGroup::showTabQuietly(int index)
{
    const TScopedSignalBlocker quiet(this, true);
    return showTab(index);
}

void TTabGroup::setCurrentIndex(int index)
{
    d->tabBar->setCurrentIndex(index);
}

void TTabGroup::setCurrentWidget(QWidget* widget)
{
    if (widget == nullptr)
        return;
    int index = -1;
    if (!d->lazy) {
        index = d->pageStack->indexOf(widget);
    } else if (auto* wrapper = qobject_cast<TPanelWrapper*>(widget->parentWidget())) {
        if (wrapperOf(wrapper->identity()) == wrapper)
            index = tabIndexOfIdentity(wrapper->identity());
    }
    if (index >= 0)
        d->tabBar->setCurrentIndex(index);
}

void TTabGroup::_tabMoved(int from, int to)
{
    if (d->lazy)
        return;
    const QSignalBlocker blocker(d->pageStack);
    QWidget* page = d->pageStack->widget(from);
    if (page == nullptr)
        return;
    d->pageStack->removeWidget(page);
    d->pageStack->insertWidget(to, page);
}

// ---- Neighbours and history

int TTabGroup::tabCount() const { return d->tabBar->count(); }
int TTabGroup::currentTabIndex() const { return d->tabBar->currentIndex(); }
void TTabGroup::setCurrentTabIndex(int index) { d->tabBar->setCurrentIndex(index); }

int TTabGroup::previousTabIndex() const
{
    return d->activationHistory.size() < 2 ? -1 : tabIndexOfIdentity(d->activationHistory.at(1));
}

QVariant TTabGroup::nextTab(const QVariant& identity, bool wrap) const
{
    const int index = tabIndexOfIdentity(identity);
    if (index < 0)
        return {};
    if (index + 1 < d->tabBar->count())
        return d->tabBar->tabData(index + 1);
    return wrap && index > 0 ? d->tabBar->tabData(index - 1) : QVariant();
}

QVariant TTabGroup::previousTab(const QVariant& identity, bool wrap) const
{
    const int index = tabIndexOfIdentity(identity);
    if (index < 0)
        return {};
    if (index > 0)
        return d->tabBar->tabData(index - 1);
    return wrap && index + 1 < d->tabBar->count() ? d->tabBar->tabData(index + 1) : QVariant();
}

QVariant TTabGroup::tabAfterClosing(const QVariant& identity) const
{
    const auto& preference = TabGroupHooks().afterClosingTab;
    switch (preference ? preference() : 0) {
    case 1:
        return previousTab(identity, true);
    case 2:
        return nextTab(identity, true);
    default:
        for (const QVariant& entry : d->activationHistory) {
            if (entry != identity && tabIndexOfIdentity(entry) >= 0)
                return entry;
        }
        return nextTab(identity, true);
    }
}

// ---- Bar visibility and the wide single tab

void TTabGroup::tabInserted(int) { updateTabBar(); }
void TTabGroup::tabRemoved(int) { updateTabBar(); }
QMimeData* TTabGroup::createDragMimeData(int) { return nullptr; }
QWidget* TTabGroup::createTabContent(int) { return nullptr; }

void TTabGroup::updateTabBar()
{
    TTabBar* bar = d->tabBar;
    const int n = bar->count();
    bar->setVisible(n >= 2 || singleTabOptionApplies());
    if (HasProperty(bar, "_cm_SingleTabIsWide")) {
        bar->setMovable(n >= 2);
        bar->setExpanding(n <= 1);
        for (QWidget* corner : {d->leftCorner.data(), d->rightCorner.data()}) {
            if (corner != nullptr)
                corner->setVisible(n >= 2);
        }
        for (int i = 0; i < n; ++i)
            bar->setWideTabDockMenu(i, n == 1);
    }
    updateLayout();
}

void TTabGroup::setCornerWidget(QWidget* widget)
{
    if (widget != nullptr && widget->parentWidget() != this)
        widget->setParent(this);
    if (QWidget* old = d->rightCorner.data(); old != nullptr && old != widget)
        old->hide();
    d->rightCorner = widget;
    if (widget != nullptr && HasProperty(d->tabBar, "_cm_SingleTabIsWide"))
        widget->setVisible(d->tabBar->count() >= 2);
    updateLayout();
}

// ---- Pop-up and menus

QRect TTabGroup::popupAreaAt(const QPoint&)
{
    return rect();
}

QWidget* TTabGroup::createPopupWidget(const QRect&)
{
    if (d->tabBar->isVisibleTo(this) || d->tabBar->count() != 1 || singleTabOptionApplies())
        return nullptr;
    auto* button = new TFadeInMenuButton;
    button->setData(0);
    button->move(mapToGlobal(QPoint(20, -button->height())));
    connect(button, &TFadeInMenuButton::signalEntered, this, &TTabGroup::_PopupMenuForTab);
    return button;
}

void TTabGroup::_PopupMenuForTab(int iTab, const QRect& refRect)
{
    TContextMenuHandler* handler = d->tabBar->menuHandler();
    if (handler == nullptr)
        return;
    const QPoint position = refRect.isEmpty() ? QCursor::pos() : refRect.bottomLeft();
    handler->showTabMenu(this, d->tabBar, iTab, position, iTab >= 0 ? popupHandler() : nullptr);
}

void TTabGroup::_MaximizeCurrentTab()
{
    APanel* panel = tg_currentPanel();
    if (panel == nullptr)
        return;
    const TTabGroupHooks& hooks = TabGroupHooks();
    if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) {
        if ((panel->dockFlags() & kDockFloatable) && hooks.floatPanel)
            hooks.floatPanel(panel);
    } else if ((panel->dockFlags() & kDockMaximizable) && hooks.toggleMaximized) {
        hooks.toggleMaximized(this);
    }
}

void TTabGroup::contextMenuEvent(QContextMenuEvent* event)
{
    if (QWidget* child = childAt(event->pos()); child != nullptr && child != this) {
        event->ignore();
        return;
    }
    const QPoint local = d->tabBar->mapFrom(this, event->pos());
    QContextMenuEvent resent(event->reason(), local, event->globalPos(), event->modifiers());
    QCoreApplication::sendEvent(d->tabBar, &resent);
    event->accept();
}

bool TTabGroup::focusNextPrevChild(bool)
{
    if (QWidget* content = d->contentBeingShown.data())
        content->setFocus(Qt::NoFocusReason);
    return true;
}

// ---- Properties

TTabGroup::TabPosition TTabGroup::tabPosition() const { return TabPosition(d->tabPosition); }
TTabGroup::TabShape TTabGroup::tabShape() const { return TabShape(d->tabShape); }

void TTabGroup::applyShape()
{
    d->tabBar->setShape(QTabBar::Shape(d->tabPosition + 4 * d->tabShape));
    updateLayout();
}

void TTabGroup::setTabPosition(TabPosition position)
{
    d->tabPosition = position;
    applyShape();
}

void TTabGroup::setTabShape(TabShape shape)
{
    d->tabShape = shape;
    applyShape();
}

QSize TTabGroup::iconSize() const { return d->tabBar->iconSize(); }
void TTabGroup::setIconSize(const QSize& size) { d->tabBar->setIconSize(size); }
Qt::TextElideMode TTabGroup::elideMode() const { return d->tabBar->elideMode(); }
void TTabGroup::setElideMode(Qt::TextElideMode mode) { d->tabBar->setElideMode(mode); }
bool TTabGroup::usesScrollButtons() const { return d->tabBar->usesScrollButtons(); }
void TTabGroup::setUsesScrollButtons(bool on) { d->tabBar->setUsesScrollButtons(on); }
bool TTabGroup::documentMode() const { return d->tabBar->documentMode(); }
bool TTabGroup::isMovable() const { return d->tabBar->isMovable(); }
void TTabGroup::setMovable(bool movable) { d->tabBar->setMovable(movable); }
bool TTabGroup::tabsClosable() const { return d->tabBar->tabsClosable(); }

void TTabGroup::setDocumentMode(bool on)
{
    d->tabBar->setDocumentMode(on);
    d->tabBar->setExpanding(!on);
    updateLayout();
}

void TTabGroup::setTabsClosable(bool closable)
{
    if (d->tabBar->tabsClosable() == closable)
        return;
    d->tabBar->setTabsClosable(closable);
    if (closable)
        connect(d->tabBar, &QTabBar::tabCloseRequested, this, &TTabGroup::tabCloseRequested);
    else
        disconnect(d->tabBar, &QTabBar::tabCloseRequested, this, &TTabGroup::tabCloseRequested);
}

// ---- Layout, size hints and painting (as QTabWidget)

bool TTabGroup::leavesOutCorners() const
{
    return d->tabBar->isWideSingleTab();
}

void TTabGroup::initFrameOption(TStyleOptionTabGroupFrame* option) const
{
    option->initFrom(this);
    option->lineWidth = documentMode() ? 0 : style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const int baseHeight = style()->pixelMetric(QStyle::PM_TabBarBaseHeight, nullptr, this);
    QSize barSize(0, d->pageStack->frameWidth());
    if (d->tabBar->isVisibleTo(this)) {
        barSize = d->tabBar->sizeHint();
        if (documentMode()) {
            if (d->tabPosition == East || d->tabPosition == West)
                barSize.setHeight(height());
            else
                barSize.setWidth(width());
        }
    }
    const bool corners = !leavesOutCorners();
    const auto cornerSize = [&](const QWidget* corner) {
        if (!corners || corner == nullptr || corner->isHidden())
            return QSize(0, 0);
        const QSize hint = corner->sizeHint();
        return hint.boundedTo(QSize(hint.width(), barSize.height() - baseHeight));
    };
    option->leftCornerWidgetSize = cornerSize(d->leftCorner.data());
    option->rightCornerWidgetSize = cornerSize(d->rightCorner.data());
    option->shape = QTabBar::Shape(d->tabPosition + 4 * d->tabShape);
    option->tabBarSize = barSize;
    const QRect barRect = d->tabBar->geometry();
    QRect selected = d->tabBar->tabRect(d->tabBar->currentIndex());
    selected.translate(barRect.topLeft());
    option->tabBarRect = barRect;
    option->selectedTabRect = selected;
    if (HasProperty(this, "_cm_ActiveGroup"))
        option->state = QStyle::State_Active;
    option->firstTabHighlighted = d->tabBar->currentIndex() == 0 || d->tabBar->hoveredTab() == 0;
    option->frameKind = d->tabBar->kind() == kTabBarToolWindows ? 0 : 1;
}

void TTabGroup::updateLayout()
{
    if (!isVisible())
        return;
    TStyleOptionTabGroupFrame option;
    initFrameOption(&option);
    const QRect barRect = style()->subElementRect(QStyle::SE_TabWidgetTabBar, &option, this);
    d->paneRect = style()->subElementRect(QStyle::SE_TabWidgetTabPane, &option, this);
    const QRect contents = style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this);
    d->tabBar->setGeometry(barRect);
    d->pageStack->setGeometry(contents);
    if (!leavesOutCorners()) {
        if (QWidget* left = d->leftCorner.data())
            left->setGeometry(style()->subElementRect(QStyle::SE_TabWidgetLeftCorner, &option, this));
        if (QWidget* right = d->rightCorner.data())
            right->setGeometry(style()->subElementRect(QStyle::SE_TabWidgetRightCorner, &option, this));
    }
    const QSize hint = sizeHint();
    if (hint != d->cachedSizeHint) {
        d->cachedSizeHint = hint;
        updateGeometry();
    }
}

QSize TTabGroup::boundedTabBarHint(const QSize& hint) const
{
    if (d->tabBar->usesScrollButtons())
        return hint.boundedTo(QSize(200, 200));
    const QScreen* screen = this->screen();
    return screen != nullptr ? hint.boundedTo(screen->availableGeometry().size()) : hint;
}

QSize TTabGroup::sizeHint() const
{
    TStyleOptionTabGroupFrame option;
    initFrameOption(&option);
    option.state = QStyle::State_None;
    const bool corners = !leavesOutCorners();
    const QSize lc = corners && d->leftCorner ? d->leftCorner->sizeHint() : QSize(0, 0);
    const QSize rc = corners && d->rightCorner ? d->rightCorner->sizeHint() : QSize(0, 0);
    QSize pages;
    for (int i = 0; i < d->pageStack->count(); ++i) {
        if (const QWidget* page = d->pageStack->widget(i))
            pages = pages.expandedTo(page->sizeHint());
    }
    const QSize bar = d->tabBar->isHidden() ? QSize(0, 0) : boundedTabBarHint(d->tabBar->sizeHint());
    const QSize size = TabGroupBasicSize(d->tabPosition == North || d->tabPosition == South, lc, rc, pages, bar);
    return style()->sizeFromContents(QStyle::CT_TabWidget, &option, size, this);
}

QSize TTabGroup::minimumSizeHint() const
{
    TStyleOptionTabGroupFrame option;
    initFrameOption(&option);
    option.state = QStyle::State_None;
    const bool corners = !leavesOutCorners();
    const QSize lc = corners && d->leftCorner ? d->leftCorner->minimumSizeHint() : QSize(0, 0);
    const QSize rc = corners && d->rightCorner ? d->rightCorner->minimumSizeHint() : QSize(0, 0);
    QSize pages;
    for (int i = 0; i < d->pageStack->count(); ++i) {
        if (const QWidget* page = d->pageStack->widget(i))
            pages = pages.expandedTo(page->minimumSizeHint());
    }
    const QSize bar = d->tabBar->isHidden() ? QSize(0, 0) : boundedTabBarHint(d->tabBar->minimumSizeHint());
    const QSize size = TabGroupBasicSize(d->tabPosition == North || d->tabPosition == South, lc, rc, pages, bar);
    return style()->sizeFromContents(QStyle::CT_TabWidget, &option, size, this);
}

bool TTabGroup::hasHeightForWidth() const
{
    const QWidget* current = d->pageStack->currentWidget();
    return current != nullptr && current->hasHeightForWidth();
}

int TTabGroup::heightForWidth(int width) const
{
    const QWidget* current = d->pageStack->currentWidget();
    if (current == nullptr || !current->hasHeightForWidth())
        return QWidget::heightForWidth(width);
    const int bar = d->tabBar->isHidden() ? 0 : d->tabBar->sizeHint().height();
    const bool horizontal = d->tabPosition == North || d->tabPosition == South;
    return horizontal ? current->heightForWidth(width) + bar : current->heightForWidth(width - bar);
}

bool TTabGroup::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::LayoutRequest:
        updateLayout();
        break;
    case QEvent::StyleChange:
    case QEvent::MacSizeChange:
        for (int i = 0; i < d->tabBar->count(); ++i)
            tg_updateTab(i);
        updateLayout();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void TTabGroup::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
}

void TTabGroup::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateLayout();
}

void TTabGroup::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateLayout();
}

void TTabGroup::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    TStyleOptionTabGroupFrame option;
    initFrameOption(&option);
    if (d->tabBar->isVisibleTo(this)) {
        QStyleOptionTabBarBase base;
        base.initFrom(this);
        base.shape = d->tabBar->shape();
        base.documentMode = documentMode();
        base.tabBarRect = d->tabBar->geometry();
        base.selectedTabRect = option.selectedTabRect;
        base.rect = QRect(d->paneRect.left(), d->tabBar->geometry().bottom() + 1 - base.rect.height(),
                          d->paneRect.width(), style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this));
        painter.drawPrimitive(QStyle::PE_FrameTabBarBase, base);
    }
    option.rect = d->paneRect;
    painter.drawPrimitive(QStyle::PE_FrameTabWidget, option);
}
