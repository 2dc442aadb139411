#pragma once

// The one custom tool tip of the application. Views, panels and the dynamic
// tool tips fill a TToolTipRequest and call ShowToolTip; nobody else talks to
// the tool-tip window. The window itself belongs to the style layer, which
// installs its factory at start; until then a plain label window serves.
// Main thread only.

#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>

struct TToolTipRequest
{
    int32_t kind = 0; // 1: the tip belongs to an area
    QPoint position;  // global
    bool positionValid = false; // false: the cursor position
    QString text;               // rich text; empty closes the tip
    QString secondaryText;
    QPointer<QWidget> widget;
    QRect area; // global; empty when none
    int32_t placement = 0;
    int32_t look = 0;  // 1 gives the wider content margins
    int32_t delay = 0; // ms before showing; 0 shows at once
    int32_t valueA = 0;
    int32_t valueB = 0;
    bool flagA = false;
    bool flagB = false;
};

// What ShowToolTip needs of the tool-tip window.
class AToolTipWindow : public QWidget
{
public:
    using QWidget::QWidget;

    virtual void setSecondaryText(const QString& text) = 0;
    virtual void setOwner(QWidget* widget, const QRect& area, const QPoint& position) = 0;
    virtual void placeAt(const QPoint& position, QWidget* widget, int placement) = 0;
    virtual void setExtras(bool flagA, bool flagB, int valueA, int valueB) = 0;
    virtual void startShowTimer(int delayMs, const QPoint& position) = 0;
    // A request while the window exists: text, area and position.
    virtual void updateFrom(const TToolTipRequest& request) = 0;
    // Stops timers and event filtering and closes; the window deletes itself later.
    virtual void dismiss() = 0;
};

// Builds the window from text, owning widget, kind and look.
using TToolTipWindowFactory = std::function<AToolTipWindow*(const QString& text, QWidget* widget, int kind, int look)>;
void SetToolTipWindowFactory(TToolTipWindowFactory factory);

// The event type sent to the application before a tip shows; the
// application refuses by ignoring it.
int ToolTipPermissionEventType();

void ShowToolTip(const TToolTipRequest& request);
void HideToolTip();
bool IsToolTipVisible();
// The one window, or null.
AToolTipWindow* CurrentToolTipWindow();
