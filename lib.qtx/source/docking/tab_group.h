#pragma once

// TTabGroup: the widget of a tab-group node of the dock layout, a stack of
// pages under a TTabBar, one tab per panel. Pages and bar are laid out as
// QTabWidget lays them out. In immediate mode (tool windows) a page is the
// panel's own widget; in lazy mode (file tabs) a page is a TPanelWrapper and
// a tab may stand for a content whose panel is made the first time the tab
// shows. Main thread only.

#include "lib.qtx/source/docking/dock_model.h"
#include "lib.qtx/source/docking/popup_widget_handler.h"

#include <QtCore/QPointer>
#include <QtGui/QIcon>
#include <QtWidgets/QStyleOptionTabWidgetFrame>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QWidget>

#include <memory>

class QGridLayout;
class QMimeData;
class QStackedWidget;
class TContextMenuHandler;
class TSpinProgress;
class TTabBar;
struct TTabGroupData;

// The busy-indicator state of one tab (the tab bar uses it).
struct TTabRecord
{
    QPointer<QWidget> savedButton;
    QIcon savedIcon;
    QPointer<TSpinProgress> indicator;
    int side = 1; // QTabBar::RightSide
};

// The placeholder page of a lazy tab; pending while it has no content.
class TPanelWrapper : public QWidget
{
    Q_OBJECT

public:
    TPanelWrapper(const QVariant& identity, QWidget* parent);

    const QVariant& identity() const { return m_identity; }
    // Reparents the widget into row 0, column 0.
    void place(QWidget* widget);
    // The first child widget, or null.
    QWidget* content() const;

private:
    QVariant m_identity;
    QGridLayout* m_layout = nullptr;
};

// For the next and previous tab commands.
class IPrevNextTabBar
{
public:
    virtual ~IPrevNextTabBar() = default;
    virtual int tabCount() const = 0;
    virtual int currentTabIndex() const = 0;
    // The tab shown before the current one; -1 when there is none.
    virtual int previousTabIndex() const = 0;
    virtual void setCurrentTabIndex(int index) = 0;
};

// The frame option with what the program's style reads beside Qt's.
struct TStyleOptionTabGroupFrame : public QStyleOptionTabWidgetFrame
{
    // The current or the hovered tab is tab 0.
    bool firstTabHighlighted = false;
    // The bar's kind: 0 tool windows, 1 files.
    int frameKind = 0;
};

class TTabGroup : public QWidget, public ATabGroup, public APopupWidgetProvider, public IPrevNextTabBar
{
    Q_OBJECT
    Q_PROPERTY(TabPosition tabPosition READ tabPosition WRITE setTabPosition)
    Q_PROPERTY(TabShape tabShape READ tabShape WRITE setTabShape)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentChanged)
    Q_PROPERTY(int tg_numTabs READ tg_numTabs)
    Q_PROPERTY(QSize iconSize READ iconSize WRITE setIconSize)
    Q_PROPERTY(Qt::TextElideMode elideMode READ elideMode WRITE setElideMode)
    Q_PROPERTY(bool usesScrollButtons READ usesScrollButtons WRITE setUsesScrollButtons)
    Q_PROPERTY(bool documentMode READ documentMode WRITE setDocumentMode)
    Q_PROPERTY(bool tabsClosable READ tabsClosable WRITE setTabsClosable)
    Q_PROPERTY(bool movable READ isMovable WRITE setMovable)

public:
    enum TabPosition { North, South, West, East };
    Q_ENUM(TabPosition)
    enum TabShape { Rounded, Triangular };
    Q_ENUM(TabShape)

    // A null handler means the shared tool-window handler; lazy groups hold
    // file tabs.
    TTabGroup(QWidget* parent, TContextMenuHandler* menuHandler, bool lazy, const QByteArray& id);
    ~TTabGroup() override;

    // ---- ATabGroup
    int tg_insertTabContent(int code, const TContent& content, bool restoring) override;
    int tg_insertPanel(int code, APanel* panel) override;
    APanel* tg_removeTabAt(int index) override;
    void tg_removePanel(APanel* panel) override;
    void tg_setCurrentIndex(int index) override;
    int tg_currentIndex() const override;
    QWidget* tg_tabBar() const override;
    bool tg_isTabEnabled(int index) const override;
    int tg_numTabs() const override;
    int tg_indexOfPanel(APanel* panel) const override;
    TContent tg_contentAt(int index) const override;
    TContentId tg_contentIdAt(int index) const override;
    bool tg_isTabPending(int index) const override;
    APanel* tg_panelAt(int index) const override;
    APanel* tg_currentPanel() const override;
    void tg_updateTab(int index) override;
    void tg_setTabEnabled(int index, bool enabled, bool labelHidden) override;
    void tg_setTabLabelHidden(int index, bool hidden) override;

    // ---- IPrevNextTabBar
    int tabCount() const override;
    int currentTabIndex() const override;
    int previousTabIndex() const override;
    void setCurrentTabIndex(int index) override;

    // ---- APopupWidgetProvider: a hint button above a group whose bar is hidden
    QRect popupAreaAt(const QPoint& point) override;
    QWidget* createPopupWidget(const QRect& area) override;

    // ---- Added virtual operations
    // The drag payload of a tab; none here.
    virtual QMimeData* createDragMimeData(int index);
    virtual void tabInserted(int index);
    virtual void tabRemoved(int index);
    // Shows or hides the bar by the number of tabs; the wide single tab.
    virtual void updateTabBar();
    // The panel of a pending lazy tab; none here.
    virtual QWidget* createTabContent(int index);

    // The common core of every insertion; -1 when refused.
    int insertTab(int index, QWidget* widget, const QIcon& icon, const QString& text, const QString& richLabel,
                  const TTabColor& color, const QString& toolTip, const QVariant& data, bool labelHidden);

    TTabBar* tabBar() const;
    QStackedWidget* pageStack() const;
    bool isLazy() const;
    bool isFileMode() const;
    int currentIndex() const;
    int count() const { return tg_numTabs(); }
    // The content of the current tab (lazy: the wrapper's content), or null.
    QWidget* currentWidget() const;
    // Shows the tab without emitting currentChanged; false when not shown.
    bool showTabQuietly(int index);
    void setCornerWidget(QWidget* widget);
    QWidget* cornerWidget() const;
    QRect paneRect() const;
    // The record of a tab by content key, or null.
    TTabRecord* tabRecord(const QByteArray& key) const;
    // Tab data of recently shown tabs, most recent first.
    const QList<QVariant>& activationHistory() const;
    // Whether the tab bar shows with a single tab (the window manager's option).
    bool singleTabOptionApplies() const;

    // Neighbours of a tab by its content identity, for the tab to show when
    // it closes; an invalid value when there is none.
    QVariant nextTab(const QVariant& identity, bool wrap) const;
    QVariant previousTab(const QVariant& identity, bool wrap) const;
    QVariant tabAfterClosing(const QVariant& identity) const;

    TabPosition tabPosition() const;
    void setTabPosition(TabPosition position);
    TabShape tabShape() const;
    void setTabShape(TabShape shape);
    QSize iconSize() const;
    void setIconSize(const QSize& size);
    Qt::TextElideMode elideMode() const;
    void setElideMode(Qt::TextElideMode mode);
    bool usesScrollButtons() const;
    void setUsesScrollButtons(bool on);
    bool documentMode() const;
    void setDocumentMode(bool on);
    bool tabsClosable() const;
    void setTabsClosable(bool closable);
    bool isMovable() const;
    void setMovable(bool movable);

    void initFrameOption(TStyleOptionTabGroupFrame* option) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override;

    static constexpr int kHistoryLimit = 25;

signals:
    void currentChanged(int index);
    void tabCloseRequested(int index);
    void tabBarClicked(int index);
    void tabBarDoubleClicked(int index);

public slots:
    void setCurrentIndex(int index);
    void setCurrentWidget(QWidget* widget);
    void _MaximizeCurrentTab();
    void _PopupMenuForTab(int iTab, const QRect& refRect);
    void _showTab(int index);
    void _widgetRemoved(int index);
    void _tabMoved(int from, int to);
    void _setUpdateEnabled();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void setTabBar(TTabBar* bar);
    bool showTab(int index);
    void placePage(int index, QWidget* widget, TPanelWrapper* wrapper, const QVariant& identity);
    TPanelWrapper* wrapperOf(const QVariant& identity) const;
    QWidget* pageContent(int index) const;
    void forgetTab(int index);
    void updateLayout();
    void applyShape();
    QSize boundedTabBarHint(const QSize& hint) const;
    bool leavesOutCorners() const;
    int tabIndexOfIdentity(const QVariant& identity) const;

    std::unique_ptr<TTabGroupData> d;
};
