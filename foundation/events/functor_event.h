#pragma once

// EvFunctor: a Qt event that carries a callable. Posted to the application
// object from any thread, it makes the main thread run the callable, in
// posting order with the other posted events.

#include <QtCore/QEvent>

#include <functional>

class EvFunctor : public QEvent
{
public:
    // An event of the functor type with an empty callable; subclasses fill it in.
    EvFunctor();
    explicit EvFunctor(std::function<void()> callable);
    ~EvFunctor() override;

    // One custom Qt event type for every EvFunctor, registered on first use.
    static QEvent::Type functorType();

    std::function<void()> callable;
};

// Posts to the application object with normal priority; Qt owns the event
// from then on (and deletes it when there is no application). Any thread.
void PostToApplication(QEvent* event);

// The application object's custom-event handling of functor events: for an
// EvFunctor, accepts it, runs its callable when there is one and returns
// true; any other event is left alone (false). Main thread.
bool ExecuteFunctorEvent(QEvent* event);
