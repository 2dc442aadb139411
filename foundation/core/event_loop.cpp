#include "foundation/core/event_loop.h"

#include "foundation/settings/log_categories.h"
#include "foundation/settings/scoped_log.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QString>

#include <optional>

void PumpEventLoop(const char* reason, int32_t count, QEventLoop::ProcessEventsFlags flags)
{
    std::optional<TScopedLogMarker> marker;
    if (reason)
        marker.emplace(LogFlow(), QStringLiteral("PumpEventLoop %1").arg(QString::fromUtf8(reason)));
    for (int32_t i = 0; i < count; ++i)
        QCoreApplication::processEvents(flags);
}
