#include "audio_types/value_pool.h"

#include "foundation/logging/log_categories.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

#include <unistd.h>

namespace LockFree {
namespace {

void PostToApplication(std::function<void()> refill)
{
    // Without an application there is no main loop to run the refill:
    // takes then fall back to the emergency path.
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, std::move(refill), Qt::QueuedConnection);
}

std::atomic<TRefillPoster> refillPoster{nullptr};

} // namespace

void SetRefillPoster(TRefillPoster poster)
{
    refillPoster.store(poster);
}

void PostRefill(std::function<void()> refill)
{
    const TRefillPoster poster = refillPoster.load();
    (poster ? poster : &PostToApplication)(std::move(refill));
}

uint64_t NewValuePoolId() noexcept
{
    static std::atomic<uint64_t> lastId{0};
    return lastId.fetch_add(1) + 1;
}

uint64_t CurrentThreadKey() noexcept
{
    static thread_local const uint64_t key = static_cast<uint64_t>(gettid());
    return key;
}

void LogPoolInfo(const char* what, const QByteArray& name)
{
    qCInfo(LogMemory).noquote() << what << name;
}

} // namespace LockFree
