#include "lib.qtx/source/dialogs/progress/progress_dialog.h"

#include "foundation/events/event_loop.h"
#include "foundation/logging/log_categories.h"
#include "foundation/logging/scoped_log.h"
#include "foundation/system/elapsed_time.h"
#include "foundation/system/exception.h"
#include "foundation/tasks/main_thread_message.h"
#include "foundation/threads/thread_context.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/application/rich_text.h"
#include "lib.qtx/source/dialogs/base/dialog_buttons.h"
#include "lib.qtx/source/dialogs/dialog_hooks.h"
#include "lib.qtx/source/dialogs/progress/progress_ui.h"
#include "lib.qtx/source/dialogs/settings/scoped_state_tags.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimerEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int64_t kRefreshMs = 100;
constexpr int kWorkPeriodMs = 50;
constexpr int kStallPeriodMs = 1000;
constexpr int kBlinkPeriodMs = 300;
constexpr int kWorkerSliceMs = 20;
// A title this long or longer, or rich text, is not made bold.
constexpr qsizetype kBoldTitleLimit = 60;

int gWorkerWaitLimitMs = 10000;

QPointer<TProgressDialog>& CurrentDialogPointer()
{
    static QPointer<TProgressDialog> current;
    return current;
}

QString ProgressDialogText(const char* text)
{
    return QCoreApplication::translate("ProgressDialog", text);
}

QString Bold(const QString& text)
{
    return QStringLiteral("<b>") + text + QStringLiteral("</b>");
}

// The title once in bold: an outer pair already there goes first.
QString BoldOnce(QString text)
{
    if (text.startsWith(QLatin1String("<b>")) && text.endsWith(QLatin1String("</b>")))
        text = text.mid(3, text.size() - 7);
    return Bold(text);
}

} // namespace

// ---- Current dialog and parent.

TProgressDialog* CurrentProgressDialog()
{
    return CurrentDialogPointer().data();
}

void SetCurrentProgressDialog(TProgressDialog* dialog)
{
    CurrentDialogPointer() = dialog;
    // The application picks modal parents among its progress dialogs too.
    if (TGuiApplication* application = TheGuiApplication())
        application->setProgressOwner(dialog);
}

QWidget* GoodProgressParent(QWidget* parent)
{
    if (parent)
        return parent;
    const auto usable = [](QWidget* widget) {
        return widget && !widget->property("_cm_IgnorePickingGoodModalParent").toBool() ? widget : nullptr;
    };
    if (QWidget* modal = usable(QApplication::activeModalWidget()))
        return modal;
    if (QWidget* active = usable(QApplication::activeWindow()))
        return active;
    const TGuiApplication* application = TheGuiApplication();
    QWidget* main = application ? application->mainWindow() : nullptr;
    return main && main->isVisible() ? main : nullptr;
}

// ---- Link of worker threads.

template <typename Post>
void TProgressLink::post(Post&& post)
{
    const std::lock_guard lock(m_mutex);
    if (m_dialog)
        post(m_dialog);
}

TProgressDialog* TProgressLink::progressDialog()
{
    const std::lock_guard lock(m_mutex);
    return m_dialog;
}

void TProgressLink::notifyProgress(int bar, int64_t value)
{
    post([=](TProgressDialog* dialog) { dialog->notifyProgress(bar, value); });
}

void TProgressLink::notifyProgress(int bar, double fraction)
{
    post([=](TProgressDialog* dialog) { dialog->notifyProgress(bar, fraction); });
}

void TProgressLink::notifyMessage(int bar, const QString& message)
{
    post([&](TProgressDialog* dialog) { dialog->notifyMessage(bar, message); });
}

void TProgressLink::notifySuccess(const QString& message)
{
    post([&](TProgressDialog* dialog) { dialog->notifySuccess(message); });
}

void TProgressLink::notifyDone()
{
    post([](TProgressDialog* dialog) { dialog->notifyDone(); });
}

bool TProgressLink::isCancelled() const
{
    return m_cancel.load(std::memory_order_acquire) != 0;
}

// ---- Construction.

TProgressDialog::TProgressDialog(QWidget* parent, bool notStayOnTop)
    : TDialog(GoodProgressParent(parent),
              Qt::Dialog | Qt::WindowDoesNotAcceptFocus | (notStayOnTop ? Qt::WindowFlags() : Qt::WindowStaysOnTopHint))
{
    build(notStayOnTop);
}

TProgressDialog::TProgressDialog(QWidget* parent, const QString& title, TThreadSessionId worker, TWorkFunction work,
                                 bool cancellable, bool notStayOnTop)
    : TDialog(GoodProgressParent(parent),
              Qt::Dialog | Qt::WindowDoesNotAcceptFocus | (notStayOnTop ? Qt::WindowFlags() : Qt::WindowStaysOnTopHint))
{
    build(notStayOnTop);
    setWindowTitle(title);
    m_worker = worker;
    m_cancellable = cancellable;
    m_buttonBox->setVisible(cancellable);
    startWork(std::move(work));
}

TProgressDialog::TProgressDialog(QWidget* parent, TWorkFunction work, Qt::WindowFlags flags)
    : TDialog(GoodProgressParent(parent), flags | Qt::WindowDoesNotAcceptFocus)
{
    build(!flags.testFlag(Qt::WindowStaysOnTopHint));
    startWork(std::move(work));
}

void TProgressDialog::build(bool notStayOnTop)
{
    (void)notStayOnTop;
    m_link = std::make_shared<TProgressLink>();
    m_link->m_dialog = this;
    m_duration.start();

    setProperty("NoAutoWhatsThis", true);
    setProperty("_cm_IgnorePickingGoodModalParent", true);
    setAttribute(Qt::WA_ShowWithoutActivating);

    setObjectName(QStringLiteral("ProgressDialog"));
    setWindowTitle(ProgressDialogText("Operation in progress..."));
    resize(466, 246);
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    const auto makeBar = [this, layout](const char* labelName, const char* labelText, const char* barName) {
        auto* label = new QLabel(ProgressDialogText(labelText), this);
        label->setObjectName(QString::fromLatin1(labelName));
        auto* bar = new QProgressBar(this);
        bar->setObjectName(QString::fromLatin1(barName));
        bar->setRange(0, kProgressBarMaximum);
        bar->setValue(0);
        layout->addWidget(label);
        layout->addWidget(bar);
        return std::pair{label, bar};
    };
    std::tie(m_progressLabel, m_progressBar) = makeBar("m_progressLabel", "Progress", "m_progressBar");
    m_progressBar->setMinimumWidth(350);
    std::tie(m_progressAllLabel, m_progressAllBar) = makeBar("m_progressAllLabel", "Overall progress", "m_progressAllBar");
    std::tie(m_progressReadingLabel, m_progressReading) =
        makeBar("m_progressReadingLabel", "Reading advance", "m_progressReading");

    m_timeLine = new QWidget(this);
    m_timeLine->setObjectName(QStringLiteral("m_timeLine"));
    auto* timeLayout = new QHBoxLayout(m_timeLine);
    timeLayout->setContentsMargins(0, 0, 0, 0);
    timeLayout->addWidget(new QLabel(ProgressDialogText("Elapsed time:"), m_timeLine));
    m_elaspsedTime = new QLabel(m_timeLine);
    m_elaspsedTime->setObjectName(QStringLiteral("m_elaspsedTime"));
    m_elaspsedTime->setMinimumWidth(100);
    timeLayout->addWidget(m_elaspsedTime);
    timeLayout->addWidget(new QLabel(ProgressDialogText("Remaining time:"), m_timeLine));
    m_remainingTime = new QLabel(m_timeLine);
    m_remainingTime->setObjectName(QStringLiteral("m_remainingTime"));
    m_remainingTime->setMinimumWidth(60);
    timeLayout->addWidget(m_remainingTime);
    timeLayout->addStretch();
    layout->addWidget(m_timeLine);
    m_timeLine->hide();

    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    layout->addWidget(m_buttonBox);
    setupButtonBox(m_buttonBox, 0, false);
    m_buttonBox->button(QDialogButtonBox::Ok)->hide();

    m_bars[0].bar = m_progressBar;
    m_bars[0].label = m_progressLabel;
    m_bars[1].bar = m_progressAllBar;
    m_bars[1].label = m_progressAllLabel;
    m_bars[2].bar = m_progressReading;
    m_bars[2].label = m_progressReadingLabel;
    m_barCount = 2;

    setProperty("_cm_TopWindowTag", QVariant());
    // A progress dialog keeps no configuration file.
    setConfigFlags(kNoMainSettings | kNoConfigFile);
    if (const auto& attach = DialogUiHooks().attachResizeHandler)
        attach(this);
    setProperty("_cm_ProgressDialogStatus", 2);
}

void TProgressDialog::startWork(TWorkFunction work)
{
    m_work = std::move(work);
    if (m_work)
        m_workTimer = startTimer(kWorkPeriodMs);
}

TProgressDialog::~TProgressDialog()
{
    stopTimer(m_workTimer);
    stopTimer(m_stallTimer);
    stopTimer(m_blinkTimer);
    waitForWorker();
    {
        const std::lock_guard lock(m_link->m_mutex);
        m_link->m_dialog = nullptr;
        // Whoever still holds the link reads a finished dialog as cancelled.
        m_link->m_cancel.store(1, std::memory_order_release);
    }
    if (m_reportWhenFinished)
        reportDuration();
}

void TProgressDialog::setWorkerWaitLimit(int milliseconds)
{
    gWorkerWaitLimitMs = milliseconds;
}

void TProgressDialog::waitForWorker()
{
    if (!m_worker.isValid())
        return;
    int64_t waited = 0;
    for (;;) {
        TThread* thread = FindThreadById(m_worker);
        if (!thread || thread->wait(QDeadlineTimer(kWorkerSliceMs)))
            return;
        // A worker that hands results to the main thread must find it
        // answering, or it would never end.
        ExecutePendingMainThreadTaskMessages();
        waited += kWorkerSliceMs;
        if (waited < gWorkerWaitLimitMs)
            continue;
        qCWarning(LogNoGoZone) << "TProgressDialog: the worker thread" << thread->name() << "still runs after" << waited
                               << "ms";
        m_link->m_cancel.store(1, std::memory_order_release);
        if (AskYesNo(ProgressDialogText("The operation does not stop. Do you want to stop waiting for it?"), 1))
            return;
        waited = 0;
    }
}

void TProgressDialog::reportDuration()
{
    if (TGuiApplication* application = TheGuiApplication())
        application->onLongTaskFinished(int(m_duration.elapsed() / 1000), 1);
}

void TProgressDialog::stopTimer(int& timer)
{
    if (timer != 0) {
        killTimer(timer);
        timer = 0;
    }
}

// ---- IProgressUi.

void TProgressDialog::notifyProgress(int bar, int64_t value)
{
    QMetaObject::invokeMethod(this, "_NotifyProgress", Qt::QueuedConnection, Q_ARG(int, bar),
                              Q_ARG(qlonglong, qlonglong(value)));
}

void TProgressDialog::notifyProgress(int bar, double fraction)
{
    QMetaObject::invokeMethod(this, "_NotifyProgress", Qt::QueuedConnection, Q_ARG(int, bar), Q_ARG(double, fraction));
}

void TProgressDialog::notifyMessage(int bar, const QString& message)
{
    QMetaObject::invokeMethod(this, "_NotifyMessage", Qt::QueuedConnection, Q_ARG(int, bar), Q_ARG(QString, message));
}

void TProgressDialog::notifySuccess(const QString& message)
{
    QMetaObject::invokeMethod(this, "_NotifySuccess", Qt::QueuedConnection, Q_ARG(QString, message));
}

void TProgressDialog::notifyDone()
{
    QMetaObject::invokeMethod(this, "done", Qt::QueuedConnection, Q_ARG(int, 1));
}

void TProgressDialog::_NotifyProgress(int iBar, double value)
{
    setProgressFraction(iBar, value);
}

void TProgressDialog::_NotifyProgress(int iBar, qlonglong value)
{
    setProgressValue(iBar, int64_t(value));
}

void TProgressDialog::_NotifyMessage(int iBar, QString mess)
{
    setMessage(iBar, mess);
}

void TProgressDialog::_NotifySuccess(QString mess)
{
    finishWithMessage(mess);
}

// ---- Set-up and steps.

void TProgressDialog::setup(int64_t total, const QString& title, bool cancellable, bool closeOnCancel,
                            bool titleIsWindowTitle)
{
    m_closeOnCancel = closeOnCancel;
    m_bars[0].total = total;
    m_bars[1].total = 0;
    m_bars[2].total = 0;
    m_barCount = 1;
    m_cancellable = cancellable;

    m_link->m_cancel.store(0, std::memory_order_release);
    m_progressLabel->clear();
    m_estimator.reset();
    m_estimatorStarted = false;
    for (TBarState& state : m_bars) {
        state.lastValue = -1;
        state.lastDisplayTime = 0;
        state.bar->setValue(0);
    }
    m_lastPumpTime = 0;

    if (titleIsWindowTitle) {
        setWindowTitle(title);
        m_progressLabel->clear();
    } else {
        setWindowTitle(ProgressDialogText("Operation in progress..."));
        const bool bold = m_barCount == 1 && !Qt::mightBeRichText(title) && title.size() < kBoldTitleLimit;
        m_progressLabel->setText(bold ? BoldOnce(title) : title);
    }
    for (int bar = 1; bar < 3; ++bar) {
        m_bars[bar].bar->hide();
        m_bars[bar].label->hide();
    }
    m_buttonBox->setVisible(cancellable);
}

bool TProgressDialog::progressStep(int bar, int64_t value, int64_t total, bool throwOnCancel, int pump)
{
    if (m_stepDepth > 0 || !validBar(bar))
        return !isCancelled();
    ++m_stepDepth;
    struct TLeave
    {
        int& depth;
        ~TLeave() { --depth; }
    } leave{m_stepDepth};

    TBarState& state = m_bars[bar];
    if (value < 0) {
        setBusy(bar, true, false);
        if (pump == 1)
            processMainLoop();
    } else {
        if (state.busyThreshold != 0 && state.total != 0)
            setBusy(bar, int(double(value) * 100.0 / double(state.total)) < state.busyThreshold, false);
        const int64_t now = ElapsedMilliseconds();
        if (value != state.lastValue) {
            if (state.lastChangeTime > 0)
                state.longestGap = qMax(state.longestGap, now - state.lastChangeTime);
            if (value >= total)
                state.longestGap = 1000;
            state.lastChangeTime = now;
            state.lastValue = value;
        }
        state.total = total;
        if ((now - state.lastDisplayTime > kRefreshMs || value >= total) && total > 0) {
            if (m_timeLineEnabled && m_barCount == 1) {
                if (!m_estimatorStarted) {
                    m_estimatorStarted = true;
                    m_estimator.start();
                    m_timeLine->show();
                }
                const double fraction = qBound(0.0, double(value) / double(total), 1.0);
                m_remainingTime->setText(Bold(m_estimator.remainingTimeText(fraction)));
                m_elaspsedTime->setText(Bold(m_estimator.elapsedTimeText()));
            }
            state.bar->setValue(int(std::clamp<int64_t>(value * kProgressBarMaximum / total, 0, kProgressBarMaximum)));
            if (pump == 1)
                processMainLoop();
            state.lastDisplayTime = now;
        }
    }
    const bool goOn = !isCancelled();
    if (!goOn && throwOnCancel)
        RaiseUntitledException(TErrorPolicy{});
    return goOn;
}

bool TProgressDialog::setProgressValue(int bar, int64_t value)
{
    if (!validBar(bar))
        return !isCancelled();
    return progressStep(bar, value, m_bars[bar].total, false, 0);
}

bool TProgressDialog::setProgressFraction(int bar, double fraction)
{
    if (!validBar(bar))
        return !isCancelled();
    return setProgressValue(bar, int64_t(std::llround(double(m_bars[bar].total) * fraction)));
}

bool TProgressDialog::setProgressValue(int bar, int64_t value, bool throwOnCancel, int pump)
{
    if (!validBar(bar))
        return !isCancelled();
    return progressStep(bar, value, m_bars[bar].total, throwOnCancel, pump);
}

void TProgressDialog::setBarTotal(int bar, int64_t total)
{
    if (validBar(bar))
        m_bars[bar].total = total;
}

bool TProgressDialog::setBusy(int bar, bool busy, bool setValueOneFirst)
{
    if (!validBar(bar))
        return false;
    QProgressBar* widget = m_bars[bar].bar;
    const int maximum = busy ? 0 : kProgressBarMaximum;
    if (widget->maximum() == maximum)
        return false;
    if (setValueOneFirst)
        widget->setValue(1);
    widget->setMaximum(maximum);
    return true;
}

bool TProgressDialog::isBarBusy(int bar) const
{
    return validBar(bar) && m_bars[bar].bar->maximum() == 0;
}

void TProgressDialog::setBusyBelowPercent(int percent)
{
    m_bars[0].busyThreshold = percent;
    if (percent != 0)
        setBusy(0, true, false);
}

void TProgressDialog::setMessage(int bar, const QString& text)
{
    QLabel* label = (bar == 1 || bar == 2) ? m_bars[bar].label : m_bars[0].label;
    label->setText(text);
    label->show();
    if ((bar == 1 || bar == 2) && m_barCount <= bar) {
        m_barCount = bar + 1;
        m_bars[bar].bar->show();
    }
}

void TProgressDialog::finishWithMessage(const QString& text)
{
    stopTimer(m_stallTimer);
    for (TBarState& state : m_bars)
        state.busyThreshold = 0;
    m_buttonBox->show();
    m_buttonBox->button(QDialogButtonBox::Ok)->show();
    m_buttonBox->button(QDialogButtonBox::Cancel)->hide();
    m_successMessage = text;
    m_progressLabel->setText(Bold(text));
    for (int bar = 0; bar < m_barCount; ++bar) {
        setBusy(bar, false, false);
        m_bars[bar].bar->setValue(kProgressBarMaximum);
    }
    m_progressAllLabel->clear();
    m_progressReadingLabel->clear();
    m_blinkCount = 0;
    stopTimer(m_blinkTimer);
    m_blinkTimer = startTimer(kBlinkPeriodMs);
}

void TProgressDialog::setStopText()
{
    m_buttonBox->button(QDialogButtonBox::Cancel)->setText(ProgressDialogText("Stop"));
}

void TProgressDialog::skipCompletionReport()
{
    m_duration.invalidate();
    m_reportWhenFinished = false;
}

void TProgressDialog::processMainLoop()
{
    const int64_t now = ElapsedMilliseconds();
    if (m_pumpDepth > 0 || now - m_lastPumpTime <= kRefreshMs)
        return;
    ++m_pumpDepth;
    m_lastPumpTime = now;
    {
        const TScopedLogMarker step(LogFlow(), "void TProgressDialog::processMainLoop()");
        const bool userInput = isVisible() && m_cancellable;
        PumpEventLoop("void TProgressDialog::processMainLoop()", 1,
                      userInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
    --m_pumpDepth;
}

bool TProgressDialog::execSucceeded()
{
    return exec() == QDialog::Accepted && !isCancelled();
}

bool TProgressDialog::isCancelled() const
{
    return m_link->isCancelled();
}

QProgressBar* TProgressDialog::progressBar(int bar) const
{
    return validBar(bar) ? m_bars[bar].bar : nullptr;
}

QLabel* TProgressDialog::progressLabel(int bar) const
{
    return validBar(bar) ? m_bars[bar].label : nullptr;
}

// ---- Ending.

void TProgressDialog::done(int result)
{
    if (result == QDialog::Rejected) {
        if (!m_cancellable)
            return;
        m_link->m_cancel.store(1, std::memory_order_release);
        if (TStateTagScope* tag = FindStateTag<kProgressCancel_tag>())
            tag->value = 1;
        if (!m_closeOnCancel) {
            // The operation winds down; the dialog waits for its end.
            for (int bar = 0; bar < 3; ++bar)
                setBusy(bar, true, false);
            return;
        }
    }
    stopTimer(m_workTimer);
    stopTimer(m_stallTimer);
    stopTimer(m_blinkTimer);
    // The scoped bar owns its current dialog: it is hidden, not ended.
    if (CurrentProgressDialog() == this) {
        hide();
        return;
    }
    TDialog::done(result);
}

// ---- Events.

void TProgressDialog::showEvent(QShowEvent* event)
{
    adjustSize();
    TDialog::showEvent(event);
    stopTimer(m_stallTimer);
    m_stallTimer = startTimer(kStallPeriodMs);
}

void TProgressDialog::hideEvent(QHideEvent* event)
{
    stopTimer(m_stallTimer);
    TDialog::hideEvent(event);
}

void TProgressDialog::timerEvent(QTimerEvent* event)
{
    const int id = event->timerId();
    if (id != 0 && id == m_workTimer) {
        if (m_workDepth > 0 || !m_work)
            return;
        ++m_workDepth;
        const int result = m_work(*this);
        --m_workDepth;
        if (result & (kProgressSucceeded | kProgressFailed)) {
            stopTimer(m_workTimer);
            done(QDialog::Accepted);
        }
        return;
    }
    if (id != 0 && id == m_stallTimer) {
        const int64_t now = ElapsedMilliseconds();
        for (int bar = 0; bar < 3; ++bar) {
            const TBarState& state = m_bars[bar];
            if (state.busyThreshold != 0 && state.bar->isVisible() && state.lastChangeTime > 0
                && now - state.lastChangeTime > state.longestGap)
                setBusy(bar, true, false);
        }
        return;
    }
    if (id != 0 && id == m_blinkTimer) {
        ++m_blinkCount;
        m_progressLabel->setText(m_blinkCount % 2 ? QString() : Bold(m_successMessage));
        return;
    }
    TDialog::timerEvent(event);
}
