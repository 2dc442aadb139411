#pragma once

// The transport of the companion plug-ins: a play state and a running time.
// It moves no audio. It follows the sample counter of the device callback
// through an anchor, steps an eternal time forward on its clock thread in
// steps of at most 10 ms, maps eternal time to a play position through an
// eternal-time transformer (the loops of the read map), and reports state
// changes and times through two callbacks.
//
// Threads: start, stop, locate and setEternalTimeTransformer may be called
// from any thread; they only append to the pending list under a plain
// mutex. Everything else that changes state - the pending events, the state
// machine, the anchor and transformer calls and both callbacks - runs on
// the clock thread. getState and getTime take no lock.

#include "source/audio_engine/transport/loop_pass_list.h"
#include "source/audio_engine/transport/realtime_process_timer.h"
#include "source/audio_engine/transport/transport_clock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

namespace Transport {

class IEternalTimeTransformer
{
public:
    virtual ~IEternalTimeTransformer() = default;
    // The segments that cover the eternal range.
    virtual std::vector<Segment> segments(double from, double to) = 0;
    // The eternal time at which play ends; 0 or less when it does not end.
    virtual double endTime() = 0;
    virtual double positionAt(double eternal) = 0;
};

// A transformer over a loop pass list: the operations of the list, and the
// end of play computed once from a position at an eternal time.
class LoopPassTransformer final : public IEternalTimeTransformer
{
public:
    LoopPassTransformer(LoopPassList list, double position, double eternal)
        : m_list(std::move(list))
        , m_endTime(endOfPlay(position, eternal, m_list))
    {
    }

    std::vector<Segment> segments(double from, double to) override
    {
        std::vector<Segment> result;
        buildSegments(from, to, m_list, result);
        return result;
    }
    double endTime() override { return m_endTime; }
    double positionAt(double eternal) override { return mapEternal(eternal, m_list).position; }

private:
    LoopPassList m_list;
    double m_endTime;
};

class ITransport
{
public:
    enum class State : int32_t {
        Running = 0,
        Stopped = 1,
        Cued = 2,
        Starting = 3,
    };

    // Seconds: the clock's system time, the eternal time that only grows
    // while running, and the play position that jumps where the transformer says.
    struct Time
    {
        double time = 0.0;
        double eternal = 0.0;
        double position = 0.0;

        friend bool operator==(const Time&, const Time&) = default;
    };

    virtual ~ITransport() = default;
    virtual int32_t start() = 0;
    virtual int32_t stop() = 0;
    // Queues a Stop and then a Locate, so that it is taken while running.
    virtual int32_t locate(double position) = 0;
    virtual int32_t getState() = 0;
    virtual Time getTime() = 0;
    // Stops and releases a held clock; starts a new one ticking every 10 ms.
    virtual bool setClock(std::shared_ptr<IClock> clock) = 0;
    virtual bool setAnchor(std::shared_ptr<IAnchor> anchor) = 0;
    virtual bool setEternalTimeTransformer(std::shared_ptr<IEternalTimeTransformer> transformer) = 0;
    virtual void setStateCallback(std::function<void(State)> callback) = 0;
    virtual void setTimeCallback(std::function<void(const Time&)> callback) = 0;
};

class StateMachine
{
public:
    enum class Event : int32_t {
        Start = 0,
        Stop = 1,
        Locate = 2,
        SetTransformer = 3, // only travels through the pending list
        Timeout = 4, // raised by the machine itself
    };
    using State = ITransport::State;
    using Callback = std::function<void(Event, State)>;

    // Events a state does not accept change nothing and call nobody.
    void processEvent(Event event);
    // now = t; Starting becomes Running once t is past the deadline.
    void update(double time);

    State state() const noexcept { return m_state; }
    double now() const noexcept { return m_now; }
    double deadline() const noexcept { return m_deadline; }
    void setStartDelay(double seconds) noexcept { m_startDelay = seconds; }
    void setCallback(Callback callback) { m_callback = std::move(callback); }

private:
    void enter(State state, Event event);

    State m_state = State::Stopped;
    double m_now = 0.0;
    double m_deadline = 0.0;
    double m_startDelay = 0.0;
    Callback m_callback;
};

class Transport final : public ITransport
{
public:
    static constexpr double kTickPeriod = 0.01;
    static constexpr double kStartDelay = 0.2;

    Transport() = default;
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;
    // Stops a held clock first (its thread is joined).
    ~Transport() override;

    // The state machine's callback, a start delay of 0.2 s, a locate to the
    // current position. Always true.
    bool initialise();
    // Created and initialised; empty when allocation failed.
    static std::unique_ptr<ITransport> create();

    int32_t start() override;
    int32_t stop() override;
    int32_t locate(double position) override;
    int32_t getState() override;
    Time getTime() override;
    bool setClock(std::shared_ptr<IClock> clock) override;
    bool setAnchor(std::shared_ptr<IAnchor> anchor) override;
    bool setEternalTimeTransformer(std::shared_ptr<IEternalTimeTransformer> transformer) override;
    void setStateCallback(std::function<void(State)> callback) override;
    void setTimeCallback(std::function<void(const Time&)> callback) override;

    // The clock's callback, on the clock thread (tests call it directly).
    void onClockTick(double time);
    // Pending events in arrival order, to the state machine.
    void processPendingEvents();
    double locateTarget() const noexcept { return m_locateTarget; }
    double deadline() const noexcept { return m_stateMachine.deadline(); }

private:
    struct PendingEvent
    {
        StateMachine::Event kind = StateMachine::Event::Start;
        double value = -1.0;
        bool flag = false;
        std::shared_ptr<IEternalTimeTransformer> transformer;
    };

    void queue(PendingEvent event);
    void onStateChange(StateMachine::Event event, State state);
    bool updateEternalTime(const Time& step);
    // Clock thread: the Time and state readers on other threads see.
    void publish();

    Time m_time;
    double m_locateTarget = 0.0;
    StateMachine m_stateMachine;
    std::shared_ptr<IClock> m_clock;
    std::shared_ptr<IAnchor> m_anchor;
    std::shared_ptr<IEternalTimeTransformer> m_transformer;
    std::function<void(State)> m_stateCallback;
    std::function<void(const Time&)> m_timeCallback;
    std::list<PendingEvent> m_pending; // guarded by m_mutex
    std::mutex m_mutex;

    // What getState and getTime read: a sequence count that is odd while
    // the clock thread writes.
    std::atomic<uint32_t> m_sequence{0};
    std::atomic<double> m_publishedTime{0.0};
    std::atomic<double> m_publishedEternal{0.0};
    std::atomic<double> m_publishedPosition{0.0};
    std::atomic<int32_t> m_publishedState{int32_t(State::Stopped)};
};

} // namespace Transport
