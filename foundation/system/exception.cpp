#include "foundation/system/exception.h"

#include <QtCore/QDebug>

#include <atomic>

namespace {

std::atomic<TErrorHook> errorHook{nullptr};

void HandToHook(const TException& exception)
{
    if (const TErrorHook hook = errorHook.load(std::memory_order_acquire))
        hook(exception, true);
}

} // namespace

void SetErrorHook(TErrorHook hook)
{
    errorHook.store(hook, std::memory_order_release);
}

TErrorHook ErrorHook()
{
    return errorHook.load(std::memory_order_acquire);
}

void RaiseException(const TErrorPolicy& policy, const QString& message, int64_t code)
{
    const TException exception(message, code);
    if (!policy.noThrow) {
        // Logged before the throw so that the log shows every thrown
        // exception, also one that a catch block later discards.
        qWarning() << "will throw" << exception.message << exception.code;
        throw TException(exception);
    }
    HandToHook(exception);
}

void RaiseExceptionFrom(const TErrorPolicy& policy, const TException& source)
{
    RaiseException(policy, source.message, source.code);
}

void RaiseUntitledException(const TErrorPolicy& policy)
{
    const TException exception;
    if (!policy.noThrow) {
        qWarning() << "will throw untitled";
        throw TException(exception);
    }
    HandToHook(exception);
}
