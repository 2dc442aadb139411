// The quit sequence of the application core: whether quitting is possible,
// the one-way switch into quitting and the event filter that silences the
// user interface meanwhile.

#include "foundation/events/event_loop.h"
#include "foundation/logging/log_categories.h"
#include "foundation/logging/log_rules.h"
#include "foundation/logging/log_switches.h"
#include "foundation/logging/scoped_log.h"
#include "lib.qtx/source/application/application.h"
#include "lib.qtx/source/application/exit_filter.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/application/quit_waits.h"
#include "lib.qtx/source/application/rich_text.h"
#include "lib.qtx/source/application/document_closing.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QMetaMethod>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <atomic>

namespace {

std::atomic<bool> gQuitLoggingActive{false};

} // namespace

bool QuitLoggingActive()
{
    return gQuitLoggingActive.load();
}

QStringList TApplication::runningBackgroundTaskNames() const
{
    return {};
}

bool TApplication::canQuit(bool interactive)
{
    if (DocumentsRefuseClosing(interactive))
        return false;
    const QStringList names = runningBackgroundTaskNames();
    if (names.isEmpty())
        return true;
    if (interactive || LogFlow().isInfoEnabled()) {
        const QString list = HtmlQuotedList(names);
        QString text;
        if (names.size() == 1)
            text = tr("A background process is currently running:") + u' ' + list + QLatin1String("\n\n")
                + tr("It is not possible to quit until this task is finished.");
        else
            text = tr("Some background processes are currently running:") + u'\n' + list + QLatin1String("\n\n")
                + tr("It is not possible to quit until these tasks are finished.");
        qCInfo(LogFlow).noquote() << text;
        if (interactive)
            ShowMessageBox(nullptr, QMessageBox::Critical, startupOptions.applicationName, text, QMessageBox::Ok);
    }
    return false;
}

void TApplication::initiateIrreversibleQuitting()
{
    if (quitting)
        return;
    const TScopedLogMarker marker(LogQuitting(), "initiateIrreversibleQuitting");
    emit signalAboutToQuit_0();
    quitting = true;
    if (LogQuitting().isInfoEnabled()) {
        gQuitLoggingActive.store(true);
        if (LogSwitches().logging.load() && LogSwitches().diagExtreme.load())
            AddLogRules(QByteArrayLiteral(">*=true"));
    }
    installEventFilter(new TExitFilter(this));
    // The current project's quit hook joins here once projects exist.
    emit signalAboutToQuit_1();
    emit signalAboutToQuit_2();
}

void TApplication::_QtAboutToQuit()
{
    PumpEventLoop("_QtAboutToQuit", 10, QEventLoop::ExcludeUserInputEvents);
}

bool TExitFilter::isSwallowed(int type)
{
    return (type >= 2 && type <= 14) || type == 23 || type == 31 || type == 51 || (type >= 76 && type <= 78)
        || type == 98 || type == 99 || type == 110 || type == 117 || (type >= 127 && type <= 129)
        || (type >= 173 && type <= 176) || type == 184 || (type >= 194 && type <= 196);
}

bool TExitFilter::eventFilter(QObject* object, QEvent* event)
{
    const int type = event->type();
    if (type == QEvent::Timer) {
        if (LogQuitting().isInfoEnabled())
            qCInfo(LogQuitting) << "Timer after quitting" << object << object->objectName();
        return false;
    }
    if (type == QEvent::MetaCall) {
        if (LogQuitting().isInfoEnabled())
            qCInfo(LogQuitting) << "Exit Metacall:" << object;
        return false;
    }
    return isSwallowed(type);
}

void StableWait(int periodMs, const std::function<bool()>& condition)
{
    const int window = periodMs / 2;
    int undisturbedInRow = 0;
    while (undisturbedInRow < 2) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QEventLoop loop;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(window / 4);
        bool disturbed = false;
        QElapsedTimer since;
        since.start();
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            if (!condition()) {
                disturbed = true;
                since.restart();
            } else if (since.elapsed() > window) {
                loop.quit();
            }
        });
        tick.start();
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        undisturbedInRow = disturbed ? 0 : undisturbedInRow + 1;
    }
}

void WaitsUntilNotUsed(QObject* object)
{
    const QPointer<QObject> guard(object);
    StableWait(50, [&guard] { return guard.isNull() || !IsDocumentBeingProcessed(guard.data()); });
}

void WaitsUntilAllTasksFinished()
{
    StableWait(100, [] {
        TApplication* application = TheApplication();
        return application == nullptr || application->canQuit(false);
    });
}
