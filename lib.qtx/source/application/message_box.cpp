#include "lib.qtx/source/application/message_box.h"

#include "foundation/system/run_mode.h"
#include "lib.qtx/source/application/application.h"
#include "lib.qtx/source/application/rich_text.h"
#include "lib.qtx/source/application/preferred_answers.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLoggingCategory>
#include <QtGui/QAction>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeySequence>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>

namespace {

const QLoggingCategory& TestingLog()
{
    static const QLoggingCategory category("Log.Testing");
    return category;
}

HelpPageOpener& HelpOpener()
{
    static HelpPageOpener opener = nullptr;
    return opener;
}

QString MessageBoxTr(const char* text)
{
    return QCoreApplication::translate("TMessageBox", text);
}

QString ApplicationTitle()
{
    return QGuiApplication::applicationDisplayName();
}

// Without a user interface the text goes to the main log (when there is one)
// and to "Log.Testing", so that a test run shows which box it met.
void LogHeadlessBox(const QString& text)
{
    if (TApplication* application = TheApplication())
        application->writeLog(application->mainLog(), kLogWarning, text, QString());
    qCWarning(TestingLog()).noquote() << "Message box:" << text;
}

bool IsRemembered(const TPreferredAnswer* preferred)
{
    if (preferred == nullptr || preferred->kind == -1)
        return false;
    const TStoredAnswer stored = GetPreferredAnswer(preferred->key);
    return stored.present && stored.answer > 0;
}

QWidget* GoodModalParent()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    QWidget* active = QApplication::activeWindow();
    if (active && active->property("_cm_IgnorePickingGoodModalParent").toBool())
        return nullptr;
    return active;
}

struct TBoxRequest
{
    QWidget* parent = nullptr;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    QString detail;
    TPreferredAnswer* preferred = nullptr;
    bool question = false;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    const QList<TMessageBoxButton>* custom = nullptr;
};

QCheckBox* AddPreferredAnswerCheckBox(QMessageBox& box, const TPreferredAnswer& preferred)
{
    auto* check = new QCheckBox(PreferredAnswerCheckText(preferred), &box);
    box.addButton(check, QMessageBox::ResetRole);
    // Clicking the box must not close it.
    QObject::disconnect(check, &QAbstractButton::clicked, nullptr, nullptr);
    if (preferred.kind >= 0 && preferred.kind <= 2) {
        check->setToolTip(MessageBoxTr("Options can be reset from the global preferences of $APP_NAME$."));
        ConnectPreferredAnswersInfo(check);
    }
    return check;
}

int RunBox(const TBoxRequest& request)
{
    TPreferredAnswer* preferred = request.preferred;
    if (IsRemembered(preferred)) {
        if (!request.question)
            return preferred->answer != 0 ? preferred->answer : int(QMessageBox::Ok);
        if (preferred->answer != 0)
            return preferred->answer;
        if (request.defaultButton != QMessageBox::NoButton)
            return request.defaultButton;
    }

    if (!IsRegularRun()) {
        LogHeadlessBox(request.text);
        if (!request.question)
            return QMessageBox::Ok;
        if (request.defaultButton != QMessageBox::NoButton)
            return request.defaultButton;
        for (const QMessageBox::StandardButton b : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No})
            if (request.buttons.testFlag(b))
                return b;
        return QMessageBox::Cancel;
    }

    Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint;
    QWidget* parent = request.parent;
    if (parent == nullptr && qobject_cast<QApplication*>(QCoreApplication::instance()))
        parent = GoodModalParent();

    const QString title = request.title.isEmpty() ? ApplicationTitle() : request.title;
    QMessageBox box(request.icon, title, BeautifyMessageText(request.text, true), QMessageBox::NoButton, parent,
                    flags);
    box.setAttribute(Qt::WA_QuitOnClose, false);
    if (preferred && !preferred->key.isEmpty())
        box.setProperty("_cm_NameForScript", QString::fromLatin1(preferred->key));

    const bool helpPage = LooksLikeHtmlPage(request.detail);
    if (!helpPage && !request.detail.isEmpty())
        box.setInformativeText(QStringLiteral("<span style=\"font-size: 8pt\">%1")
                                   .arg(BeautifyMessageText(request.detail, true)));

    QMessageBox::StandardButtons buttons = request.buttons;
    if (helpPage)
        buttons |= QMessageBox::Help;
    if (request.question) {
        box.setStandardButtons(buttons);
        if (request.defaultButton != QMessageBox::NoButton)
            box.setDefaultButton(request.defaultButton);
    } else {
        for (uint b = QMessageBox::Ok; b <= QMessageBox::RestoreDefaults; b <<= 1) {
            const auto id = QMessageBox::StandardButton(b);
            if (!buttons.testFlag(id))
                continue;
            QPushButton* button = box.addButton(id);
            if (id == QMessageBox::Ok && box.defaultButton() == nullptr)
                box.setDefaultButton(button);
        }
    }

    QCheckBox* check = nullptr;
    if (preferred && preferred->kind != -1 && (preferred->checkedOut || !preferred->key.isEmpty()))
        check = AddPreferredAnswerCheckBox(box, *preferred);

    if (request.custom) {
        for (const TMessageBoxButton& custom : *request.custom) {
            QAbstractButton* button = box.button(custom.id);
            if (button == nullptr)
                continue;
            button->setEnabled(custom.enabled);
            if (custom.iconName == "-")
                button->setIcon(QIcon());
            if (!custom.text.isEmpty())
                button->setText(custom.text);
        }
    }

    box.setTextFormat(Qt::RichText);

    if (helpPage) {
        auto* action = new QAction(&box);
        action->setData(request.detail);
        action->setShortcut(QKeySequence::HelpContents);
        box.addAction(action);
        QObject::connect(action, &QAction::triggered, &box, [action] {
            if (HelpPageOpener opener = HelpOpener())
                opener(action->data().toString());
        });
        if (QAbstractButton* help = box.button(QMessageBox::Help)) {
            // The Help button opens the page and leaves the box open.
            QObject::disconnect(help, nullptr, nullptr, nullptr);
            QObject::connect(help, &QAbstractButton::clicked, action, &QAction::trigger);
        }
    }

    const int result = box.exec();

    if (check) {
        const bool checked = check->isChecked();
        if (preferred->checkedOut)
            *preferred->checkedOut = checked;
        if (!checked)
            RemovePreferredAnswer(preferred->key);
        else if (!preferred->key.isEmpty())
            SetPreferredAnswer(preferred->key, 1, preferred->scope);
    }

    if (request.question)
        return result;
    if (result == -1)
        return QMessageBox::Cancel;
    QAbstractButton* clicked = box.clickedButton();
    const QMessageBox::StandardButton id = clicked ? box.standardButton(clicked) : QMessageBox::NoButton;
    return id != QMessageBox::NoButton ? int(id) : int(QMessageBox::Cancel);
}

} // namespace

TMessageBoxButton::TMessageBoxButton(QMessageBox::StandardButton id, const QString& text, const QByteArray& iconName)
    : id(id)
    , text(text)
    , iconName(iconName)
{
    if (iconName == "-") {
        const QString space(2, QChar(0x00A0));
        this->text = space + text + space;
    }
}

QString PreferredAnswerCheckText(const TPreferredAnswer& answer)
{
    QString text;
    switch (answer.kind) {
    case 0:
        text = MessageBoxTr("Don't show this message again");
        break;
    case 1:
        text = MessageBoxTr("Don't show this menu entry again");
        break;
    case 2:
        text = MessageBoxTr("Keep that answer");
        break;
    default:
        text = answer.customText;
        break;
    }
    if (answer.scope == 1)
        text += QLatin1Char(' ') + MessageBoxTr("(during this session)");
    else if (answer.scope == 2)
        text = MessageBoxTr("Skip this warning for next operations");
    return text;
}

void SetMessageBoxHelpPageOpener(HelpPageOpener opener)
{
    HelpOpener() = opener;
}

int ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                   QMessageBox::StandardButtons buttons, const QString& detail, TPreferredAnswer* preferred)
{
    TBoxRequest request;
    request.parent = parent;
    request.icon = icon;
    request.title = title;
    request.text = text;
    request.buttons = buttons;
    request.detail = detail;
    request.preferred = preferred;
    return RunBox(request);
}

int ShowCriticalMessage(const QString& text, const QString& detail)
{
    return ShowMessageBox(nullptr, QMessageBox::Critical, {}, text, QMessageBox::Ok, detail, nullptr);
}

int ShowInformationMessage(const QString& text, QWidget* parent)
{
    return ShowMessageBox(parent, QMessageBox::Information, {}, text, QMessageBox::Ok, {}, nullptr);
}

int ShowInformationMessageWithOption(TPreferredAnswer* preferred, const QString& text, const QString& detail)
{
    return ShowMessageBox(nullptr, QMessageBox::Information, {}, text, QMessageBox::Ok, detail, preferred);
}

int ShowWarningMessage(const QString& text, const QString& detail, QWidget* parent)
{
    return ShowMessageBox(parent, QMessageBox::Warning, {}, text, QMessageBox::Ok, detail, nullptr);
}

int ShowWarningMessageWithOption(TPreferredAnswer* preferred, const QString& text)
{
    return ShowMessageBox(nullptr, QMessageBox::Warning, {}, text, QMessageBox::Ok, {}, preferred);
}

int AskQuestion(const QString& text, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                const QString& detail, QWidget* parent, const QString& title, TPreferredAnswer* preferred)
{
    TBoxRequest request;
    request.parent = parent;
    request.icon = QMessageBox::Question;
    request.title = title;
    request.text = text;
    request.buttons = buttons;
    request.detail = detail;
    request.preferred = preferred;
    request.question = true;
    request.defaultButton = defaultButton;
    return RunBox(request);
}

int AskWithButtons(const QString& text, const QList<TMessageBoxButton>& buttons,
                   QMessageBox::StandardButton defaultButton, const QString& detail, QWidget* parent,
                   const QString& title, TPreferredAnswer* preferred)
{
    TBoxRequest request;
    request.parent = parent;
    request.icon = QMessageBox::Question;
    request.title = title;
    request.text = text;
    for (const TMessageBoxButton& button : buttons)
        request.buttons |= button.id;
    request.detail = detail;
    request.preferred = preferred;
    request.question = true;
    request.defaultButton = defaultButton;
    request.custom = &buttons;
    return RunBox(request);
}

bool AskOkCancel(const QString& text, int defaultOk, const QString& detail, QWidget* parent)
{
    return AskQuestion(text, QMessageBox::Ok | QMessageBox::Cancel,
                       defaultOk == 1 ? QMessageBox::Ok : QMessageBox::Cancel, detail, parent)
        == QMessageBox::Ok;
}

bool AskOkCancelWithOption(TPreferredAnswer* preferred, const QString& text, int defaultOk, const QString& detail)
{
    return AskQuestion(text, QMessageBox::Ok | QMessageBox::Cancel,
                       defaultOk == 1 ? QMessageBox::Ok : QMessageBox::Cancel, detail, nullptr, {}, preferred)
        == QMessageBox::Ok;
}

bool AskYesNo(const QString& text, int defaultYes, const QString& detail, QWidget* parent)
{
    return AskQuestion(text, QMessageBox::Yes | QMessageBox::No, defaultYes == 1 ? QMessageBox::Yes : QMessageBox::No,
                       detail, parent)
        == QMessageBox::Yes;
}

bool AskYesNoWithOption(TPreferredAnswer* preferred, const QString& text, int defaultYes)
{
    return AskQuestion(text, QMessageBox::Yes | QMessageBox::No, defaultYes == 1 ? QMessageBox::Yes : QMessageBox::No,
                       {}, nullptr, {}, preferred)
        == QMessageBox::Yes;
}

namespace {

QList<TMessageBoxButton> ContinueCancelButtons()
{
    return {TMessageBoxButton(QMessageBox::Ok, QCoreApplication::translate("UI", "Continue"), "check 16"),
            TMessageBoxButton(QMessageBox::Cancel, QCoreApplication::translate("UI", "Cancel"), "cancel 16")};
}

} // namespace

bool AskContinueCancel(const QString& text, int defaultContinue)
{
    return AskWithButtons(text, ContinueCancelButtons(), defaultContinue == 1 ? QMessageBox::Ok : QMessageBox::Cancel)
        == QMessageBox::Ok;
}

bool AskContinueCancelWithOption(TPreferredAnswer* preferred, const QString& text)
{
    return AskWithButtons(text, ContinueCancelButtons(), QMessageBox::Cancel, {}, nullptr, {}, preferred)
        == QMessageBox::Ok;
}
