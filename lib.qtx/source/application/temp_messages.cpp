#include "lib.qtx/source/application/temp_messages.h"

#include "lib.qtx/source/application/delayed_call.h"
#include "lib.qtx/source/application/rich_text.h"
#include "lib.qtx/source/application/ui_texts.h"

#include <QtCore/QCoreApplication>

namespace {

TToolTipRequest CommonSpec()
{
    TToolTipRequest spec;
    spec.look = 1;
    spec.delay = 0;
    spec.valueB = 300;
    spec.flagA = true;
    return spec;
}

} // namespace

TToolTipRequest TempMessageSpec(ETempMessage kind, const QString& text, int durationMs)
{
    TToolTipRequest spec = CommonSpec();
    spec.placement = 1;
    spec.valueA = 600;
    switch (kind) {
    case ETempMessage::Activated:
        spec.text = HtmlIconTag("check 16", 0, 0) + u' ' + UiText("Option is <b>activated</b>");
        break;
    case ETempMessage::Deactivated:
        spec.text = HtmlIconTag("cancel 16", 0, 0) + u' ' + UiText("Option is <b>deactivated</b>");
        break;
    case ETempMessage::Success:
        spec.text = HtmlIconTag("check 16", 0, 0) + u' ' + HtmlBold(UiText("Done"));
        break;
    case ETempMessage::Information:
        spec.text = HtmlIconTag("info 16", 0, 0) + u' ' + HtmlBold(text);
        spec.valueA = durationMs;
        break;
    case ETempMessage::Warning:
        spec.text = HtmlIconTag("warning 16", 0, 0) + u' ' + HtmlBold(text);
        spec.valueA = durationMs;
        break;
    }
    return spec;
}

TToolTipRequest TempActionMessageSpec(const QString& text, const QPoint& globalBottomRight)
{
    TToolTipRequest spec = CommonSpec();
    spec.text = text;
    spec.position = globalBottomRight;
    spec.positionValid = true;
    spec.placement = 2;
    spec.valueA = 1500;
    return spec;
}

void ShowTempInfoMessage(const QString& text, int durationMs)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), "_TempInfoMessage", Qt::QueuedConnection,
                              Q_ARG(QString, text), Q_ARG(int, durationMs));
}

void ShowTempWarningMessage(const QString& text)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), "_TempWarningMessage", Qt::QueuedConnection,
                              Q_ARG(QString, text), Q_ARG(int, 2000));
}

void ShowTempSuccessMessage()
{
    DelayedCall(QCoreApplication::instance(), "_TempSuccessMessage", 0);
}

void ShowTempOptionMessage(bool activated)
{
    DelayedCall(QCoreApplication::instance(), activated ? "_TempActivatedMessage" : "_TempDeactivatedMessage", 0);
}

void ShowTempActionMessage(const QString& text, QWidget* centralWidget)
{
    if (centralWidget == nullptr)
        return;
    ShowToolTip(TempActionMessageSpec(text, centralWidget->mapToGlobal(centralWidget->rect().bottomRight())));
}
