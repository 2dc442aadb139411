#include "source/audio_engine/transport/transport.h"

#include <new>

namespace Transport {

void StateMachine::enter(State state, Event event)
{
    m_state = state;
    if (m_callback)
        m_callback(event, state);
}

void StateMachine::processEvent(Event event)
{
    switch (event) {
    case Event::Start:
        if (m_state == State::Cued) {
            m_deadline = m_now + m_startDelay;
            enter(State::Starting, event);
        }
        break;
    case Event::Stop:
        if (m_state == State::Starting || m_state == State::Running)
            enter(State::Stopped, event);
        break;
    case Event::Locate:
        if (m_state == State::Stopped || m_state == State::Cued)
            enter(State::Cued, event);
        break;
    case Event::SetTransformer:
    case Event::Timeout:
        break;
    }
}

void StateMachine::update(double time)
{
    m_now = time;
    if (m_state == State::Starting && time > m_deadline)
        enter(State::Running, Event::Timeout);
}

Transport::~Transport()
{
    if (m_clock)
        m_clock->stop();
}

bool Transport::initialise()
{
    m_stateMachine.setCallback([this](StateMachine::Event event, State state) { onStateChange(event, state); });
    m_stateMachine.setStartDelay(kStartDelay);
    locate(m_time.position);
    return true;
}

std::unique_ptr<ITransport> Transport::create()
{
    std::unique_ptr<Transport> transport(new (std::nothrow) Transport);
    if (transport)
        transport->initialise();
    return transport;
}

void Transport::queue(PendingEvent event)
{
    std::lock_guard lock(m_mutex);
    m_pending.push_back(std::move(event));
}

int32_t Transport::start()
{
    queue(PendingEvent{StateMachine::Event::Start, -1.0, false, {}});
    return 0;
}

int32_t Transport::stop()
{
    queue(PendingEvent{StateMachine::Event::Stop, -1.0, false, {}});
    return 0;
}

int32_t Transport::locate(double position)
{
    queue(PendingEvent{StateMachine::Event::Stop, -1.0, true, {}});
    queue(PendingEvent{StateMachine::Event::Locate, position, false, {}});
    return 0;
}

int32_t Transport::getState()
{
    return m_publishedState.load(std::memory_order_acquire);
}

ITransport::Time Transport::getTime()
{
    for (;;) {
        const uint32_t before = m_sequence.load(std::memory_order_acquire);
        if ((before & 1u) != 0)
            continue;
        Time time;
        time.time = m_publishedTime.load(std::memory_order_relaxed);
        time.eternal = m_publishedEternal.load(std::memory_order_relaxed);
        time.position = m_publishedPosition.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (m_sequence.load(std::memory_order_relaxed) == before)
            return time;
    }
}

void Transport::publish()
{
    m_sequence.fetch_add(1, std::memory_order_acq_rel);
    m_publishedTime.store(m_time.time, std::memory_order_relaxed);
    m_publishedEternal.store(m_time.eternal, std::memory_order_relaxed);
    m_publishedPosition.store(m_time.position, std::memory_order_relaxed);
    m_publishedState.store(int32_t(m_stateMachine.state()), std::memory_order_relaxed);
    m_sequence.fetch_add(1, std::memory_order_release);
}

bool Transport::setClock(std::shared_ptr<IClock> clock)
{
    if (m_clock) {
        m_clock->stop();
        m_clock.reset();
    }
    m_clock = std::move(clock);
    if (!m_clock)
        return false;
    m_clock->setTickCallback(kTickPeriod, [this](double time) { onClockTick(time); });
    return m_clock->start();
}

bool Transport::setAnchor(std::shared_ptr<IAnchor> anchor)
{
    m_anchor = std::move(anchor);
    return true;
}

bool Transport::setEternalTimeTransformer(std::shared_ptr<IEternalTimeTransformer> transformer)
{
    queue(PendingEvent{StateMachine::Event::SetTransformer, -1.0, false, std::move(transformer)});
    return true;
}

void Transport::setStateCallback(std::function<void(State)> callback)
{
    m_stateCallback = std::move(callback);
}

void Transport::setTimeCallback(std::function<void(const Time&)> callback)
{
    m_timeCallback = std::move(callback);
}

void Transport::processPendingEvents()
{
    std::unique_lock lock(m_mutex);
    while (!m_pending.empty()) {
        PendingEvent event = m_pending.front();
        lock.unlock();
        // Applied without the lock: a callback may queue new events.
        if (event.kind == StateMachine::Event::Locate)
            m_locateTarget = event.value;
        else if (event.kind == StateMachine::Event::SetTransformer)
            m_transformer = std::move(event.transformer);
        m_stateMachine.processEvent(event.kind);
        lock.lock();
        m_pending.pop_front();
    }
}

void Transport::onStateChange(StateMachine::Event event, State state)
{
    switch (state) {
    case State::Stopped:
        if (m_anchor)
            m_anchor->freeRun();
        break;
    case State::Cued:
        if (event == StateMachine::Event::Locate) {
            m_time.position = m_locateTarget;
            m_time.eternal = m_locateTarget;
            publish();
            if (m_timeCallback)
                m_timeCallback(m_time);
        }
        break;
    case State::Starting:
        if (m_anchor)
            m_anchor->anchor(m_time.time, m_time.position);
        break;
    case State::Running:
        break;
    }
    publish();
    if (m_stateCallback)
        m_stateCallback(state);
}

bool Transport::updateEternalTime(const Time& step)
{
    const double end = m_transformer->endTime();
    if (end > 0.0 && step.eternal > end) {
        m_time.eternal = end;
        m_time.position = m_transformer->positionAt(end);
        if (m_anchor)
            m_time.time = m_anchor->timeAtEternal(end);
        publish();
        if (m_timeCallback)
            m_timeCallback(m_time);
        m_stateMachine.processEvent(StateMachine::Event::Stop);
        return false;
    }
    m_time = step;
    publish();
    if (m_timeCallback)
        m_timeCallback(m_time);
    return true;
}

void Transport::onClockTick(double time)
{
    processPendingEvents();
    m_time.time = time;
    m_stateMachine.update(time);
    publish();
    if (m_stateMachine.state() != State::Running || !m_anchor)
        return;
    const double target = m_anchor->eternalAtTime(m_time.time);
    if (!(target > m_time.eternal) || !m_transformer)
        return;
    const std::vector<Segment> segments = m_transformer->segments(m_time.eternal, target);
    Time work = m_time;
    for (const Segment& segment : segments) {
        if (segment.jump && work.position != segment.positionStart)
            work.position = segment.positionStart;
        const double end = segment.offset + segment.positionEnd;
        while (end > work.eternal) {
            const double remainder = end - work.eternal;
            const double step = remainder <= kTickPeriod ? remainder : kTickPeriod;
            work.eternal += step;
            work.position += step;
            if (!updateEternalTime(work))
                return;
        }
    }
}

} // namespace Transport
