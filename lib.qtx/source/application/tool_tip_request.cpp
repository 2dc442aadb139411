#include "lib.qtx/source/application/tool_tip_request.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include <atomic>

namespace {

// Stand-in until the style installs the application's tool-tip widget:
// a frameless label that hides after valueA milliseconds when that is set.
class TPlainToolTipWindow final : public AToolTipWindow
{
public:
    TPlainToolTipWindow(const QString& text, int look)
        : AToolTipWindow(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
        , m_label(new QLabel(text, this))
    {
        setObjectName(QStringLiteral("TToolTipWidget"));
        auto* layout = new QHBoxLayout(this);
        const int margin = look == 1 ? 8 : 3;
        layout->setContentsMargins(margin, margin, margin, margin);
        layout->addWidget(m_label);
        m_label->setTextFormat(Qt::RichText);
        m_showTimer.setSingleShot(true);
        m_hideTimer.setSingleShot(true);
        QObject::connect(&m_showTimer, &QTimer::timeout, this, [this] { show(); });
        QObject::connect(&m_hideTimer, &QTimer::timeout, this, [] { HideToolTip(); });
    }

    void setSecondaryText(const QString& text) override { m_secondary = text; }
    void setOwner(QWidget* widget, const QRect& area, const QPoint& position) override
    {
        m_owner = widget;
        m_area = area;
        m_position = position;
    }
    void placeAt(const QPoint& position, QWidget*, int) override
    {
        adjustSize();
        move(position + QPoint(2, 16));
    }
    void setExtras(bool, bool, int valueA, int) override { m_displayTime = valueA; }
    void startShowTimer(int delayMs, const QPoint& position) override
    {
        placeAt(position, m_owner, 0);
        m_showTimer.start(delayMs);
    }
    void updateFrom(const TToolTipRequest& request) override
    {
        m_label->setText(request.text);
        setOwner(request.widget, request.area, request.position);
        placeAt(request.position, request.widget, request.placement);
    }
    void dismiss() override
    {
        m_showTimer.stop();
        m_hideTimer.stop();
        close();
        deleteLater();
    }

    QString text() const { return m_label->text(); }

protected:
    void showEvent(QShowEvent* event) override
    {
        AToolTipWindow::showEvent(event);
        if (m_displayTime > 0)
            m_hideTimer.start(m_displayTime);
    }

private:
    QLabel* m_label;
    QString m_secondary;
    QPointer<QWidget> m_owner;
    QRect m_area;
    QPoint m_position;
    int m_displayTime = 0;
    QTimer m_showTimer;
    QTimer m_hideTimer;
};

TToolTipWindowFactory& Factory()
{
    static TToolTipWindowFactory factory;
    return factory;
}

QPointer<AToolTipWindow>& Window()
{
    static QPointer<AToolTipWindow> window;
    return window;
}

bool ToolTipsAllowed()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr)
        return false;
    QEvent event{QEvent::Type(ToolTipPermissionEventType())};
    QCoreApplication::sendEvent(application, &event);
    return event.isAccepted();
}

std::atomic<int> gPermissionType{-1};

} // namespace

void SetToolTipWindowFactory(TToolTipWindowFactory factory)
{
    Factory() = std::move(factory);
}

int ToolTipPermissionEventType()
{
    int type = gPermissionType.load();
    if (type < 0) {
        const int registered = QEvent::registerEventType();
        gPermissionType.compare_exchange_strong(type, registered);
        type = gPermissionType.load();
    }
    return type;
}

AToolTipWindow* CurrentToolTipWindow()
{
    return Window().data();
}

void HideToolTip()
{
    if (AToolTipWindow* window = Window().data()) {
        Window().clear();
        window->dismiss();
    }
}

bool IsToolTipVisible()
{
    return Window() && Window()->isVisible();
}

void ShowToolTip(const TToolTipRequest& original)
{
    TToolTipRequest request = original;
    if (!request.positionValid) {
        request.position = QCursor::pos();
        request.positionValid = true;
    }
    if (!ToolTipsAllowed())
        return;
    if (request.text.isEmpty()) {
        HideToolTip();
        return;
    }
    if (request.area.isEmpty() && request.kind == 1 && request.widget)
        request.area = QRect(request.widget->mapToGlobal(QPoint(0, 0)), request.widget->size());
    if (AToolTipWindow* window = Window().data()) {
        window->updateFrom(request);
        return;
    }
    AToolTipWindow* window = Factory() ? Factory()(request.text, request.widget, request.kind, request.look)
                                       : new TPlainToolTipWindow(request.text, request.look);
    if (window == nullptr)
        return;
    Window() = window;
    window->setSecondaryText(request.secondaryText);
    window->setOwner(request.widget, request.area, request.position);
    window->placeAt(request.position, request.widget, request.placement);
    window->setExtras(request.flagA, request.flagB, request.valueA, request.valueB);
    if (request.delay > 0)
        window->startShowTimer(request.delay, request.position);
    else
        window->show();
}
