#include "lib.qtx/source/dialogs/base/dialog_buttons.h"

#include "lib.qtx/source/actions/application_services.h"
#include "lib.qtx/source/dialogs/base/dialog_base.h"
#include "lib.qtx/source/dialogs/dialog_hooks.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QKeySequence>
#include <QtGui/QShortcut>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QPushButton>

#include <cmath>

namespace {

using EButton = QDialogButtonBox::StandardButton;

// The order in which present buttons get their icons.
constexpr EButton kIconOrder[] = {
    QDialogButtonBox::Ok,    QDialogButtonBox::Save,    QDialogButtonBox::SaveAll,  QDialogButtonBox::Open,
    QDialogButtonBox::Yes,   QDialogButtonBox::YesToAll, QDialogButtonBox::No,      QDialogButtonBox::NoToAll,
    QDialogButtonBox::Retry, QDialogButtonBox::Ignore,  QDialogButtonBox::Close,    QDialogButtonBox::Cancel,
    QDialogButtonBox::Abort, QDialogButtonBox::Discard, QDialogButtonBox::Help,     QDialogButtonBox::Apply,
    QDialogButtonBox::Reset, QDialogButtonBox::RestoreDefaults,
};

QString DialogText(const char* text)
{
    return QCoreApplication::translate("QDialog", text);
}

QString WhatsThisText(EButton which)
{
    switch (which) {
    case QDialogButtonBox::Apply:
        return DialogText("Apply the settings, without closing the window.");
    case QDialogButtonBox::Ok:
        return DialogText("Confirm the settings and close the window.");
    case QDialogButtonBox::Save:
        return DialogText("Accept settings and save to media.");
    case QDialogButtonBox::SaveAll:
        return DialogText("Accept settings and save all items.");
    case QDialogButtonBox::Cancel:
        return DialogText("Close the window and discard any changes.");
    case QDialogButtonBox::Abort:
        return DialogText("Stop the ongoing procedure.");
    case QDialogButtonBox::Reset:
        return DialogText("Resets the settings to their default values.");
    case QDialogButtonBox::Close:
        return DialogText("Close the window.");
    default:
        return {};
    }
}

QAbstractButton* ReplaceButton(QDialogButtonBox* box, QAbstractButton* old, EButton replacement)
{
    box->removeButton(old);
    old->deleteLater();
    return box->addButton(replacement);
}

bool IsActiveDefault(const QPushButton* button)
{
    return button->isDefault() && button->isVisible() && button->isEnabled();
}

bool ClickMarkedButton(QDialog* dialog)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (!button->property("_cm_ClickOnReturnKey").isValid() || !button->isVisible() || !button->isEnabled())
            continue;
        QPointer<QPushButton> guarded = button;
        QMetaObject::invokeMethod(
            button,
            [guarded] {
                if (guarded)
                    guarded->click();
            },
            Qt::QueuedConnection);
        return true;
    }
    return false;
}

} // namespace

void SetStandardButtonIcon(QAbstractButton* button, QDialogButtonBox::StandardButton which)
{
    if (!button || button->property("_cm_NoAutoIcon").toBool())
        return;
    const char* name = nullptr;
    switch (which) {
    case QDialogButtonBox::Ok:
        name = "check 16";
        break;
    case QDialogButtonBox::Save:
        name = "save 16";
        break;
    case QDialogButtonBox::Open:
        name = "open 16";
        break;
    case QDialogButtonBox::Abort:
    case QDialogButtonBox::Cancel:
        name = "cancel 16";
        break;
    case QDialogButtonBox::Retry:
        name = "refresh 16";
        break;
    case QDialogButtonBox::Ignore:
        button->setIcon(ThemedIcon(QStringLiteral("arrow_nav_right_red 16")));
        return;
    case QDialogButtonBox::Close:
        name = button->property("_cm_QuitMode").toBool() ? "quit_application 16" : "cancel 16";
        break;
    case QDialogButtonBox::Help:
        button->setText(QString());
        button->setIconSize(QSize(20, 20));
        if (auto* push = qobject_cast<QPushButton*>(button)) {
            push->setAutoDefault(false);
            push->setDefault(false);
            push->setFlat(true);
        }
        button->setFocusPolicy(Qt::NoFocus);
        name = "help 32";
        break;
    case QDialogButtonBox::Apply:
        name = "process 16";
        break;
    case QDialogButtonBox::Reset:
        name = "reset 16";
        break;
    default:
        return;
    }
    button->setIcon(NamedIcon(QString::fromLatin1(name)));
}

void TDialogBase::setupButtonBox(QDialogButtonBox* box, int replace, bool applyIsDefault)
{
    if (!box)
        return;
    TDialogProxy* proxy = m_proxy;
    if (QAbstractButton* apply = box->button(QDialogButtonBox::Apply)) {
        if (replace & 1)
            apply = ReplaceButton(box, apply, QDialogButtonBox::Ok);
        QObject::connect(proxy, &TDialogProxy::signalCanApply, apply, &QAbstractButton::setEnabled);
    }
    if (QAbstractButton* close = box->button(QDialogButtonBox::Close); close && (replace & 2))
        ReplaceButton(box, close, QDialogButtonBox::Cancel);
    if (QAbstractButton* ok = box->button(QDialogButtonBox::Ok))
        QObject::connect(proxy, &TDialogProxy::signalCanOk, ok, &QAbstractButton::setEnabled);

    for (const EButton which : kIconOrder)
        SetStandardButtonIcon(box->button(which), which);
    if (QAbstractButton* cancel = box->button(QDialogButtonBox::Cancel))
        cancel->setText(DialogText("Cancel"));
    if (QAbstractButton* apply = box->button(QDialogButtonBox::Apply))
        apply->setText(DialogText("Apply"));

    for (const EButton which : kIconOrder) {
        QAbstractButton* button = box->button(which);
        if (!button)
            continue;
        const QString whatsThis = WhatsThisText(which);
        if (!whatsThis.isEmpty())
            button->setWhatsThis(whatsThis);
    }

    if (QAbstractButton* apply = box->button(QDialogButtonBox::Apply))
        QObject::connect(apply, SIGNAL(clicked()), proxy, SLOT(_Apply()));
    if (box->button(QDialogButtonBox::Ok))
        QObject::connect(box, &QDialogButtonBox::accepted, m_dialog, &QDialog::accept);
    if (box->button(QDialogButtonBox::Cancel) || box->button(QDialogButtonBox::Abort))
        QObject::connect(box, &QDialogButtonBox::rejected, m_dialog, &QDialog::reject);
    if (QAbstractButton* reset = box->button(QDialogButtonBox::Reset))
        QObject::connect(reset, SIGNAL(clicked()), proxy, SLOT(_reset()));
    if (QAbstractButton* close = box->button(QDialogButtonBox::Close)) {
        QObject::connect(box, &QDialogButtonBox::rejected, m_dialog, &QWidget::close);
        QObject::connect(close, SIGNAL(clicked()), proxy, SLOT(_CloseButton()));
    }
    if (QAbstractButton* help = box->button(QDialogButtonBox::Help)) {
        QObject::connect(help, SIGNAL(clicked()), proxy, SLOT(_Help()));
        auto* shortcut = new QShortcut(QKeySequence::HelpContents, m_dialog);
        QObject::connect(shortcut, &QShortcut::activated, proxy, &TDialogProxy::_Help);
        m_helpButton = help;
    }

    if (auto* apply = qobject_cast<QPushButton*>(box->button(QDialogButtonBox::Apply))) {
        m_applyIsDefault = m_modal || applyIsDefault;
        if (m_applyIsDefault) {
            apply->setDefault(true);
        } else {
            apply->setToolTip(apply->whatsThis() + QStringLiteral("<br>") + DialogText("Shortcut:")
                              + QStringLiteral(" <b>") + ActionServices::CommonWord(ActionServices::ECommonWord::ControlKey)
                              + QStringLiteral(" + ") + DialogText("Return") + QStringLiteral("</b>"));
        }
    } else {
        m_applyIsDefault = applyIsDefault;
    }
}

QPushButton* MakeLargeDialogButton(QDialogButtonBox* box, QDialogButtonBox::StandardButton which, const QIcon& icon)
{
    QPushButton* button = box ? box->button(which) : nullptr;
    if (!button)
        return nullptr;
    button->setMinimumHeight(int(std::lround(1.5 * button->height())));
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    button->setIconSize(QSize(32, 32));
    button->setIcon(icon);
    return button;
}

void FocusApplyOrOk(QDialogButtonBox* box)
{
    if (!box)
        return;
    QAbstractButton* button = box->button(QDialogButtonBox::Apply);
    if (!button)
        button = box->button(QDialogButtonBox::Ok);
    if (button)
        button->setFocus(Qt::OtherFocusReason);
}

void HideCloseButton(QDialogButtonBox* box)
{
    if (QAbstractButton* close = box ? box->button(QDialogButtonBox::Close) : nullptr)
        close->hide();
}

bool HasActiveDefaultButton()
{
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeWindow());
    if (!dialog)
        return false;
    const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
    return std::any_of(buttons.begin(), buttons.end(), IsActiveDefault);
}

bool ClickReturnKeyButton()
{
    QWidget* active = QApplication::activeWindow();
    if (!active)
        return false;
    if (auto* dialog = qobject_cast<QDialog*>(active))
        return ClickMarkedButton(dialog);
    for (QDialog* child : active->findChildren<QDialog*>()) {
        if (child->isVisible() && child->isEnabled() && ClickMarkedButton(child))
            return true;
    }
    return false;
}
