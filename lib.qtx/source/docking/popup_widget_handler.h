#pragma once

// Hover pop-ups of tab bars and tab groups: the owner says where the areas
// are and builds the pop-up; the handler opens it once the mouse rests over
// an area, keeps it while the mouse stays near or one of its context menus
// is open, and deletes it otherwise. Main thread only.

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QVariant>

#include <cstdint>
#include <memory>

class APopupWidgetProvider;
class QWidget;

// The event type of the hover pop-up permission query; the docking
// controller refuses it (clears the accepted flag) while a docking drag runs.
int HoverPopupPermissionEventType();
// Sends the query to the application; true without an application.
bool IsHoverPopupPermitted();

class TPopupWidgetHandler : public QObject
{
    Q_OBJECT

public:
    TPopupWidgetHandler(QWidget* clientWidget, APopupWidgetProvider* provider);
    ~TPopupWidgetHandler() override;

    // A context menu opened from the owner while the pop-up shows: the
    // pop-up stays while the menu is open.
    void setAttachedMenu(QWidget* menu);

    QWidget* popupWidget() const { return m_popupWidget.data(); }
    QWidget* attachedMenu() const { return m_attachedMenu.data(); }
    QRect currentArea() const { return m_currentArea; }
    bool isHovering() const { return m_hoverTimer != 0; }
    bool hasPendingLeaveCheck() const { return !m_pendingLeaveCheck.isNull(); }

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Longest life of a pop-up without an open context menu.
    static constexpr int kPopupLifeMs = 3000;
    // Manhattan distance from the pop-up's centre within which it stays.
    static constexpr int kNearDistance = 199;

protected:
    void timerEvent(QTimerEvent* event) override;

private slots:
    void _reset();
    void _DeletePopupWidgetIfMouseAway();
    void _WhenPopupWidgetIsDestroyed();
    void _CleanupPopupWidgetSystem();
    void _ClientWidgetEntered();
    void _MouseMovedInClientWidget();

private:
    void deletePopupWidget();
    void mouseMoved(const QPoint& point);
    void startHovering(const QPoint& point);
    void hoverTick();
    void watchTick();
    void menuTick();
    void cancelLeaveCheck();
    void scheduleLeaveCheck();
    void stopTimer(int& timerId);
    bool isNearPopup() const;
    QPoint cursorInClient() const;

    QWidget* m_clientWidget = nullptr;
    APopupWidgetProvider* m_provider = nullptr;
    int m_hoverTimer = 0;
    int m_watchTimer = 0;
    int m_menuTimer = 0;
    QPoint m_restPosition;
    QRect m_currentArea;
    QPointer<QObject> m_pendingLeaveCheck;
    QPointer<QWidget> m_popupWidget;
    QPointer<QWidget> m_attachedMenu;
    int m_deletionDepth = 0;
    int64_t m_creationTime = 0;
};

// Embedded by every owner (constructed with the owner as client widget).
class APopupWidgetProvider
{
public:
    explicit APopupWidgetProvider(QWidget* clientWidget);
    virtual ~APopupWidgetProvider();
    APopupWidgetProvider(const APopupWidgetProvider&) = delete;
    APopupWidgetProvider& operator=(const APopupWidgetProvider&) = delete;

    // The area owning a pop-up at the point (client coordinates); an
    // invalid rectangle when there is none.
    virtual QRect popupAreaAt(const QPoint& point) = 0;
    // Builds and shows the pop-up for the area, or null.
    virtual QWidget* createPopupWidget(const QRect& area) = 0;

    TPopupWidgetHandler* popupHandler() const { return m_handler.get(); }

private:
    std::unique_ptr<TPopupWidgetHandler> m_handler;
};

// The bytes the tab bars hash a tab's data by: integers as their 64-bit
// value in machine order, byte arrays as themselves, anything else as it
// converts or as its data-stream form.
QByteArray VariantToKeyBytes(const QVariant& value);
