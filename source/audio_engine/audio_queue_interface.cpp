#include "source/audio_engine/audio_queue_interface.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>

#include <atomic>

QString QueueStatusText(int32_t status)
{
    switch (status) {
    case 1:
        return QStringLiteral("Suspended");
    case 2:
        return QStringLiteral("Media Streaming");
    case 3:
        return QStringLiteral("Live Streaming");
    default:
        return QStringLiteral("Nil");
    }
}

uint8_t NextPlaySessionNumber()
{
    static std::atomic<uint8_t> current{0};
    uint8_t expected = current.load(std::memory_order_relaxed);
    uint8_t next = 0;
    do {
        next = expected == 255 ? 1 : uint8_t(expected + 1);
    } while (!current.compare_exchange_weak(expected, next, std::memory_order_relaxed));
    return next;
}

void PostEventToObject(QObject* object, int eventType)
{
    if (object)
        QCoreApplication::postEvent(object, new QEvent(QEvent::Type(eventType)));
}
