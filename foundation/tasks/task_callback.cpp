#include "foundation/tasks/task_callback.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QThread>

TTaskCallback::TTaskCallback(QObject* target, int32_t connectionType)
    : m_target(target)
    , m_hasTarget(target != nullptr)
    , m_connectionType(connectionType)
{
}

TTaskCallback::~TTaskCallback() = default;

void TTaskCallback::throwEmptyFunction()
{
    throw std::bad_function_call();
}

bool TTaskCallback::runsHereAutomatically() const
{
    if (m_connectionType != kAutoDelivery)
        return false;
    const QObject* target = m_target.data();
    // A target that is gone is nobody's thread: the post below drops it.
    if (m_hasTarget && !target)
        return false;
    return !target || target->thread() == QThread::currentThread();
}

void TTaskCallback::post(std::function<void()> call)
{
    if (m_hasTarget) {
        QObject* target = m_target.data();
        if (!target)
            return;
        QMetaObject::invokeMethod(target, std::move(call), Qt::ConnectionType(m_connectionType));
        return;
    }
    // The calling thread's event loop: the application object on the main
    // thread, elsewhere a context object that lives as long as the queued call.
    QCoreApplication* application = QCoreApplication::instance();
    if (application && application->thread() == QThread::currentThread()) {
        QMetaObject::invokeMethod(application, std::move(call), Qt::ConnectionType(m_connectionType));
        return;
    }
    auto* context = new QObject;
    QMetaObject::invokeMethod(context, std::move(call), Qt::ConnectionType(m_connectionType));
    context->deleteLater();
}

TRetainPtr<TTaskContextCallback> TTaskContextCallback::create(TFunction function, std::shared_ptr<TAny> context,
                                                              QObject* target, int32_t connectionType)
{
    return TRetainPtr<TTaskContextCallback>(
        new TTaskContextCallback(std::move(function), std::move(context), target, connectionType));
}

void TTaskContextCallback::deliver(void* data, bool ok)
{
    dispatch(bool(m_function), [this, data, ok] { m_function(data, TAny(m_context), ok); });
}
