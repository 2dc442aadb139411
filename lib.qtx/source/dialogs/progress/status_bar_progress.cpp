#include "lib.qtx/source/dialogs/progress/status_bar_progress.h"

#include "lib.qtx/source/actions/application_services.h"
#include "lib.qtx/source/application/font_registry.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/dialogs/dialog_hooks.h"
#include "lib.qtx/source/dialogs/progress/progress_ui.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolButton>

#include <algorithm>

namespace {

QString StatusBarText(const char* text)
{
    return QCoreApplication::translate("TStatusBarProgressControl", text);
}

QToolButton* MakeProgressButton(QWidget* parent, const char* icon, const QString& toolTip)
{
    auto* button = new QToolButton(parent);
    button->setIcon(NamedIcon(QString::fromLatin1(icon)));
    button->setIconSize(QSize(12, 12));
    button->setAutoRaise(true);
    button->setToolTip(toolTip);
    return button;
}

void ShowEnabled(QToolButton* button, bool show)
{
    if (!button)
        return;
    button->setVisible(show);
    if (show)
        button->setEnabled(true);
}

} // namespace

int32_t RunStateOfFlags(int32_t flags)
{
    if (flags == 0)
        return 0;
    if (flags & TStatusBarProgressControl::kPausedState)
        return 2;
    return (flags & TStatusBarProgressControl::kBusyState) ? 1 : 3;
}

TStatusProgressBar::TStatusProgressBar(QWidget* parent)
    : QProgressBar(parent)
{
}

void TStatusProgressBar::mousePressEvent(QMouseEvent* event)
{
    QProgressBar::mousePressEvent(event);
    if (const auto& open = GuiHooks().openToolWindow)
        open(QStringLiteral("BackgroundTaskWindow"), 0, 0, window());
}

TStatusBarProgressControl::TStatusBarProgressControl(QObject* parent)
    : QObject(parent)
{
}

TStatusBarProgressControl::~TStatusBarProgressControl() = default;

void TStatusBarProgressControl::attach(QStatusBar* statusBar, const QAction* cancelAction)
{
    if (!statusBar)
        return;
    m_container = new QWidget(statusBar);
    auto* group = new QHBoxLayout(m_container);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(0);
    QString cancelTip = StatusBarText("Cancel current process");
    if (cancelAction) {
        const QString shortcut = ActionServices::ShortcutHintText(cancelAction);
        if (!shortcut.isEmpty())
            cancelTip += QStringLiteral("<br>") + shortcut;
    }
    m_cancelButton = MakeProgressButton(m_container, "cancel 16", cancelTip);
    connect(m_cancelButton, &QToolButton::clicked, this, qOverload<>(&TStatusBarProgressControl::_CancelTask));
    m_pauseButton = MakeProgressButton(m_container, "pause 16", StatusBarText("Pause current process"));
    m_pauseButton->setCheckable(true);
    connect(m_pauseButton, &QToolButton::clicked, this, &TStatusBarProgressControl::_PauseTask);
    group->addWidget(m_cancelButton);
    group->addWidget(m_pauseButton);
    m_container->hide();

    m_bar = new TStatusProgressBar(statusBar);
    m_bar->setRange(0, kProgressBarMaximum);
    m_bar->setTextVisible(false);
    const TFontRegistry* fonts = TFontRegistry::instance();
    const int textHeight = fonts ? fonts->lineHeight(8, 0) : m_bar->fontMetrics().height();
    m_bar->setMaximumSize(350, textHeight + 2);
    m_bar->hide();

    m_timeLabel = new QLabel(statusBar);
    // The style draws the label on this image.
    m_timeLabel->setProperty("_cm_StyleImage", QStringLiteral("controls/toolbutton/style1/grey/single"));
    m_timeLabel->hide();

    statusBar->addPermanentWidget(m_container);
    statusBar->addPermanentWidget(m_bar);
    statusBar->addPermanentWidget(m_timeLabel);
}

void TStatusBarProgressControl::setActive(bool active, int32_t flags)
{
    if (active) {
        m_cancelState = 5;
        m_pauseState = 5;
        m_lastFlags = 1;
        if (m_cancelButton)
            m_cancelButton->setEnabled(true);
        if (m_pauseButton)
            m_pauseButton->setEnabled(true);
    }
    if (flags & kShowWidgets) {
        if (active && m_bar) {
            m_bar->setMaximum(kProgressBarMaximum);
            m_bar->setValue(0);
        }
        for (QWidget* widget : {static_cast<QWidget*>(m_container.data()), static_cast<QWidget*>(m_bar.data()),
                                static_cast<QWidget*>(m_timeLabel.data())}) {
            if (widget)
                widget->setVisible(active);
        }
        if (m_pauseButton)
            m_pauseButton->setVisible(active && (flags & kOfferPause));
        if (m_cancelButton)
            m_cancelButton->setVisible(active && (flags & kOfferCancel));
    }
    m_active = active;
}

int32_t TStatusBarProgressControl::update(const TStatusProgressRecord& record, int32_t flags)
{
    int32_t answer = RunStateOfFlags(flags);
    if (!m_active)
        return answer;
    if (flags != 0 && flags != m_lastFlags) {
        m_lastFlags = flags;
        if (flags & kShowCancel)
            ShowEnabled(m_cancelButton, true);
        else if (flags & kHideCancel)
            ShowEnabled(m_cancelButton, false);
        if (flags & kShowPause)
            ShowEnabled(m_pauseButton, true);
        else if (flags & kHidePause)
            ShowEnabled(m_pauseButton, false);
        if (m_pauseButton && !m_pauseButton->isHidden())
            m_pauseButton->setChecked(flags & kPausedState);
        for (QToolButton* button : {m_cancelButton.data(), m_pauseButton.data()}) {
            if (button && !button->isHidden())
                button->setEnabled(!(flags & kBusyState));
        }
        m_pauseState = 5;
    } else if (flags == 0 || !(flags & kBusyState)) {
        if (m_cancelState == 0) {
            answer = 1;
        } else if (m_pauseState == 0 || m_pauseState == 2) {
            answer = m_pauseState == 0 ? 2 : 3;
            m_pauseState = 5;
        }
        if (flags == 0)
            return answer;
    }
    if (m_bar)
        m_bar->setValue(int(std::clamp(record.fraction, 0.0, 1.0) * kProgressBarMaximum));
    if (m_timeLabel)
        m_timeLabel->setText(StatusBarText("Elapsed: <b>%1</b> / Remaining: <b>%2</b>").arg(record.elapsedText, record.remainingText)
                             + QStringLiteral("  "));
    return answer;
}

void TStatusBarProgressControl::_PauseTask(bool status)
{
    m_pauseState = status ? 0 : 2;
}

void TStatusBarProgressControl::_CancelTask(BAskConfirmation ask)
{
    if (ask) {
        TPreferredAnswer preferred(0, QByteArrayLiteral("StatusBarProgressCancel"), 0, QMessageBox::Yes);
        if (!AskYesNoWithOption(&preferred, StatusBarText("Are you sure you want to cancel the active process?")))
            return;
    }
    m_cancelState = 0;
}

void TStatusBarProgressControl::_CancelTask()
{
    _CancelTask(BAskConfirmation(true));
}
