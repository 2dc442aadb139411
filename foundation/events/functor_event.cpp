#include "foundation/events/functor_event.h"

#include "foundation/events/event_type_id.h"

#include <QtCore/QCoreApplication>

#include <atomic>

namespace {

std::atomic<int> functorTypeSlot{-1};

} // namespace

EvFunctor::EvFunctor()
    : QEvent(functorType())
{
}

EvFunctor::EvFunctor(std::function<void()> callable)
    : QEvent(functorType())
    , callable(std::move(callable))
{
}

EvFunctor::~EvFunctor() = default;

QEvent::Type EvFunctor::functorType()
{
    return QEvent::Type(RegisterEventTypeOnce(functorTypeSlot));
}

void PostToApplication(QEvent* event)
{
    QCoreApplication::postEvent(QCoreApplication::instance(), event, Qt::NormalEventPriority);
}

bool ExecuteFunctorEvent(QEvent* event)
{
    if (event->type() != EvFunctor::functorType())
        return false;
    event->accept();
    auto* functor = static_cast<EvFunctor*>(event);
    if (functor->callable)
        functor->callable();
    return true;
}
