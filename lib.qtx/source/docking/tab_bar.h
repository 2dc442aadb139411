#pragma once

// TTabBar: the tab bar of every tab group. Beside QTabBar it opens a menu
// per tab through a menu handler, drags tabs out (docking for tool windows,
// drag and drop for documents), makes a tab current when a drag rests over
// it (file tabs), switches tabs by Ctrl+wheel, closes by middle click, shows
// a busy indicator per tab, keeps tab colours and rich labels for the style
// and, in tool-window groups, stretches a single tab and gives it a dock-menu
// button. Main thread only.

#include "lib.qtx/source/application/delayed_call.h"
#include "lib.qtx/source/docking/dock_model.h"
#include "lib.qtx/source/docking/popup_widget_handler.h"
#include "lib.qtx/source/widgets/mouse_input.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QTabBar>

class TContextMenuHandler;
class TTabGroup;

// The rich-label table the program's style reads: tab text -> rich label.
class TRichTabBar
{
public:
    virtual ~TRichTabBar();

    QHash<QString, QString> richLabels;
};

// The kinds of bar.
enum ETabBarKind : int {
    kTabBarToolWindows = 0, // also the plug-in window's tabs
    kTabBarFiles = 1,
    kTabBarFileGroups = 2,
};

class TTabBar : public QTabBar, public APopupWidgetProvider, public TRichTabBar
{
    Q_OBJECT

public:
    TTabBar(QWidget* parent, TContextMenuHandler* menuHandler, int kind);
    ~TTabBar() override;

    int kind() const { return m_kind; }
    TTabGroup* group() const { return m_group; }
    // The group is going: the bar outlives its parts for a moment.
    void forgetGroup() { m_group = nullptr; }
    TContextMenuHandler* menuHandler() const { return m_menuHandler; }

    // Busy while the tab's view is disabled; a tab without a record of its
    // group stays as it is.
    void setTabBusy(int index, bool busy);
    int busyCount() const { return m_busyCount; }
    // Whether the tab's busy indicator is alive.
    bool isTabBusy(int index) const;
    void setWideTabDockMenu(int index, bool on);
    // "_cm_SingleTabIsWide" and exactly one tab.
    bool isWideSingleTab() const;
    int tabIndexOfData(const QVariant& data) const;

    // Keyed by the tab's content key; each change repaints the bar.
    void setTabColor(const QByteArray& key, const TTabColor& color);
    void removeTabColor(const QByteArray& key);
    TTabColor tabColorOf(const QByteArray& key) const { return m_tabColors.value(key); }
    bool hasTabColor(const QByteArray& key) const { return m_tabColors.contains(key); }

    bool isSpringTimerRunning() const { return m_springTimer != 0; }
    int springTab() const { return m_springTab; }
    QPoint springPoint() const { return m_springPoint; }
    // The tab under the pointer, -1 when none.
    int hoveredTab() const { return m_hoveredTab; }

    QRect popupAreaAt(const QPoint& point) override;
    QWidget* createPopupWidget(const QRect& area) override;

    QSize minimumSizeHint() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Spring-loaded tabs switch after the drag rested this long.
    static constexpr int kSpringMs = 400;
    static constexpr int kWheelStepUnits = 240;
    static constexpr int kWheelIntervalMs = 250;

signals:
    void signalMouseReleaseEvent();

public slots:
    void _postedDropEvent(TMimeDataPtr mimeData);
    virtual void _DragStart(QWidget* widget, const QPoint& position);
    void _PopupMenuForTab(int iTab, const QRect& refRect);
    void _HideTabIcon(const TAsynchroProcedure& proc);
    void _WideTabDockMenu();

protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    void _RefreshBusyIndicators();

private:
    void springOver(QDragMoveEvent* event);
    void stopSpringTimer();
    void trackHover(int tab);
    void callDocViewHook();
    int nextSwitchableTab(bool forward) const;

    QHash<QByteArray, TTabColor> m_tabColors;
    // State of _HideTabIcon.
    QPointer<QWidget> m_hiddenIconWatch;
    QPointer<QObject> m_hiddenIconCompanion;
    QVariant m_hiddenIconData;
    QIcon m_hiddenIconSaved;
    TContextMenuHandler* m_menuHandler = nullptr;
    int m_busyCount = 0;
    QPoint m_springPoint;
    TTabGroup* m_group = nullptr;
    TDragObserver m_dragObserver;
    int m_springTimer = 0;
    int m_springTab = -1;
    int m_hoveredTab = -1;
    TWheelAccumulator m_wheel{kWheelIntervalMs};
    int m_kind = kTabBarToolWindows;
    bool m_inWheel = false;
};

// The dock-menu button of a wide single tab.
class TDockTabMenuButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit TDockTabMenuButton(QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(16, 16); }
    QSize minimumSizeHint() const override { return QSize(16, 16); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

// The style's hooks for tab colours and rich labels of these bars; keeps
// hooks installed before.
void InstallTabBarDrawingHooks();
