#include "foundation/events/event_loop.h"

#include "foundation/logging/log_categories.h"
#include "foundation/logging/scoped_log.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimer>

#include <algorithm>
#include <optional>

void PumpEventLoop(const char* reason, int32_t count, QEventLoop::ProcessEventsFlags flags)
{
    std::optional<TScopedLogMarker> marker;
    if (reason)
        marker.emplace(LogFlow(), QStringLiteral("PumpEventLoop %1").arg(QString::fromUtf8(reason)));
    for (int32_t i = 0; i < count; ++i)
        QCoreApplication::processEvents(flags);
}

void WaitMilliseconds(int32_t ms, QEventLoop::ProcessEventsFlags flags)
{
    QEventLoop loop;
    // Long waits need no precision; a coarse timer lets the system batch wake-ups.
    const Qt::TimerType type = ms >= 2000 ? Qt::CoarseTimer : Qt::PreciseTimer;
    QTimer::singleShot(std::max<int32_t>(ms, 0), type, &loop, &QEventLoop::quit);
    loop.exec(flags);
}

void WaitUntil(const std::function<bool()>& condition, QEventLoop::ProcessEventsFlags flags)
{
    while (!condition())
        WaitMilliseconds(200, flags);
}

void ProcessDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void DeleteLater(QObject* object)
{
    if (object)
        object->deleteLater();
}
