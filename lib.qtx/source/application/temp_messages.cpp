#include "lib.qtx/source/application/temp_messages.h"

#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/rich_text.h"
#include "lib.qtx/source/application/ui_texts.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>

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

// Queued to the application object, so the popup is built on the main thread
// whichever thread asks. The program's application shows it through its own
// slots; a plain QApplication (tests, small tools) has no such slots and
// shows the same popup directly. A slot looked up by name would be missed
// there with a warning.
void PostTempMessage(ETempMessage kind, const QString& text, int durationMs)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr)
        return;
    QMetaObject::invokeMethod(
        application,
        [kind, text, durationMs] {
            if (TGuiApplication* program = qobject_cast<TGuiApplication*>(QCoreApplication::instance())) {
                switch (kind) {
                case ETempMessage::Activated:
                    program->_TempActivatedMessage();
                    break;
                case ETempMessage::Deactivated:
                    program->_TempDeactivatedMessage();
                    break;
                case ETempMessage::Success:
                    program->_TempSuccessMessage();
                    break;
                case ETempMessage::Information:
                    program->_TempInfoMessage(text, durationMs);
                    break;
                case ETempMessage::Warning:
                    program->_TempWarningMessage(text, durationMs);
                    break;
                }
                return;
            }
            // A core application has no windows to show a popup in.
            if (qobject_cast<QApplication*>(QCoreApplication::instance()))
                ShowToolTip(TempMessageSpec(kind, text, durationMs));
        },
        Qt::QueuedConnection);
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
    PostTempMessage(ETempMessage::Information, text, durationMs);
}

void ShowTempWarningMessage(const QString& text)
{
    PostTempMessage(ETempMessage::Warning, text, 2000);
}

void ShowTempSuccessMessage()
{
    PostTempMessage(ETempMessage::Success, {}, 0);
}

void ShowTempOptionMessage(bool activated)
{
    PostTempMessage(activated ? ETempMessage::Activated : ETempMessage::Deactivated, {}, 0);
}

void ShowTempActionMessage(const QString& text, QWidget* centralWidget)
{
    if (centralWidget == nullptr)
        return;
    ShowToolTip(TempActionMessageSpec(text, centralWidget->mapToGlobal(centralWidget->rect().bottomRight())));
}
