#include "lib.qtx/source/dialogs/progress/scoped_progress_bar.h"

#include "foundation/system/run_mode.h"
#include "foundation/threads/thread_context.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/dialogs/dialog_hooks.h"
#include "lib.qtx/source/dialogs/progress/progress_dialog.h"
#include "lib.qtx/source/dialogs/settings/scoped_state_tags.h"

#include <QtCore/QTimerEvent>
#include <QtWidgets/QLabel>

namespace {

QPointer<TScopedProgressBar>& CurrentBarPointer()
{
    static QPointer<TScopedProgressBar> current;
    return current;
}

} // namespace

TScopedProgressBar* CurrentScopedProgressBar()
{
    return CurrentBarPointer().data();
}

TScopedProgressBar::TScopedProgressBar(QWidget* parent, int64_t total, const QString& title, int mode,
                                       int showDelayMs, bool titleIsWindowTitle)
    : m_parent(parent)
    , m_titleIsWindowTitle(titleIsWindowTitle)
    , m_cancellable(mode == 1)
    , m_total(total)
    , m_title(title)
{
    m_duration.start();
    if (!IsMainThread() || !IsRegularRun() || showDelayMs == -1)
        return;
    m_inactive = false;
    auto* dialog = new TProgressDialog(GoodProgressParent(parent), !DialogLayerState().stayOnTop);
    // The bar reports the end of the operation itself.
    dialog->skipCompletionReport();
    if (!DialogLayerState().nonModalProgress)
        dialog->setModal(true);
    m_dialog = dialog;
    m_previousDialog = CurrentProgressDialog();
    SetCurrentProgressDialog(dialog);
    if (TProgressDialog* current = CurrentProgressDialog())
        current->setup(total, title, m_cancellable, true, titleIsWindowTitle);
    m_delayTimer = startTimer(showDelayMs, Qt::CoarseTimer);
    m_previousBar = CurrentScopedProgressBar();
    CurrentBarPointer() = this;
}

TScopedProgressBar::~TScopedProgressBar()
{
    if (m_inactive)
        return;
    if (m_delayTimer != 0)
        killTimer(m_delayTimer);
    SetCurrentProgressDialog(m_previousDialog.data());
    if (TProgressDialog* dialog = m_dialog.data()) {
        dialog->hide();
        delete dialog;
    }
    CurrentBarPointer() = m_previousBar;
    if (m_reportWhenFinished) {
        if (TGuiApplication* application = TheGuiApplication())
            application->onLongTaskFinished(int(m_duration.elapsed() / 1000), 1);
    }
}

TProgressDialog* TScopedProgressBar::dialog() const
{
    return m_dialog.data();
}

void TScopedProgressBar::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_delayTimer) {
        QObject::timerEvent(event);
        return;
    }
    killTimer(m_delayTimer);
    m_delayTimer = 0;
    TProgressDialog* current = CurrentProgressDialog();
    if (current && current->isHidden())
        current->show();
}

bool TScopedProgressBar::setProgress(int64_t value, bool throwOnCancel)
{
    if (m_inactive)
        return true;
    TProgressDialog* current = CurrentProgressDialog();
    if (!current)
        return true;
    current->setProgressValue(0, value, throwOnCancel, 1);
    return !current->isCancelled();
}

void TScopedProgressBar::setText(const QString& text)
{
    if (m_inactive)
        return;
    TProgressDialog* current = CurrentProgressDialog();
    if (!current)
        return;
    current->progressLabel(0)->setText(text);
    const QSize hint = current->sizeHint();
    if (current->isVisible() && (current->width() < hint.width() || current->height() < hint.height())) {
        current->resize(current->size().expandedTo(hint));
        current->processMainLoop();
    }
}

void TScopedProgressBar::setTextAndTotal(const QString& text, int64_t total)
{
    m_total = total;
    if (m_inactive)
        return;
    if (TProgressDialog* current = CurrentProgressDialog())
        current->setBarTotal(0, total);
    setText(text);
}

bool IsProgressCancelled()
{
    if (const TProgressDialog* current = CurrentProgressDialog())
        return current->isCancelled();
    const TStateTagScope* tag = FindStateTag<kProgressCancel_tag>();
    return tag && tag->value == 1;
}

bool SetCurrentProgress(int64_t value, bool throwOnCancel)
{
    TProgressDialog* current = CurrentProgressDialog();
    if (!current)
        return true;
    return current->setProgressValue(0, value, throwOnCancel, 1);
}

void SetCurrentProgressBusy(bool busy)
{
    if (TProgressDialog* current = CurrentProgressDialog())
        current->setBusy(0, busy, false);
}
