// The transport's play state and time: the state machine, the pending
// events, the steps of eternal time across loop passes and the end of play,
// driven tick by tick through a clock the test holds.

#include "source/audio_engine/transport/transport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Transport;
using State = ITransport::State;
using Time = ITransport::Time;

// Ticks only when the test says so.
class TManualClock final : public IClock
{
public:
    bool setTickCallback(double period, std::function<void(double)> callback) override
    {
        this->period = period;
        m_callback = std::move(callback);
        return true;
    }
    bool start() override
    {
        ++starts;
        return true;
    }
    bool stop() override
    {
        ++stops;
        return true;
    }
    double query() override { return 0.0; }
    void tick(double time) { m_callback(time); }

    double period = 0.0;
    int starts = 0;
    int stops = 0;

private:
    std::function<void(double)> m_callback;
};

// Eternal time as the test sets it; system time is eternal time + 1000.
class TScriptedAnchor final : public IAnchor
{
public:
    bool anchor(double systemTime, double position) override
    {
        calls.push_back("anchor " + std::to_string(systemTime) + " " + std::to_string(position));
        return true;
    }
    void freeRun() override { calls.push_back("freeRun"); }
    double eternalAtTime(double) override { return eternal; }
    double timeAtEternal(double value) override { return value + 1000.0; }

    double eternal = 0.0;
    std::vector<std::string> calls;
};

class TransportCore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        transport.initialise();
        transport.setAnchor(anchor);
        ASSERT_TRUE(transport.setClock(clock));
        EXPECT_EQ(clock->period, 0.01);
        EXPECT_EQ(clock->starts, 1);
        transport.setStateCallback([this](State state) { states.push_back(state); });
        transport.setTimeCallback([this](const Time& time) { times.push_back(time); });
    }

    // Runs until the transport plays from position 0 at eternal 0.
    void startRunning(double at = 1.0)
    {
        transport.start();
        clock->tick(at);
        ASSERT_EQ(transport.getState(), int32_t(State::Running));
        states.clear();
        times.clear();
    }

    std::shared_ptr<TManualClock> clock = std::make_shared<TManualClock>();
    std::shared_ptr<TScriptedAnchor> anchor = std::make_shared<TScriptedAnchor>();
    Transport::Transport transport;
    std::vector<State> states;
    std::vector<Time> times;
};

TEST(TransportStateMachine, EachEventIsTakenOnlyInTheStatesThatAcceptIt)
{
    struct TCase
    {
        State from;
        StateMachine::Event event;
        State to;
        bool called;
    };
    using E = StateMachine::Event;
    const TCase cases[] = {
        {State::Cued, E::Start, State::Starting, true},      {State::Stopped, E::Start, State::Stopped, false},
        {State::Running, E::Start, State::Running, false},   {State::Running, E::Stop, State::Stopped, true},
        {State::Starting, E::Stop, State::Stopped, true},    {State::Cued, E::Stop, State::Cued, false},
        {State::Stopped, E::Locate, State::Cued, true},      {State::Cued, E::Locate, State::Cued, true},
        {State::Running, E::Locate, State::Running, false},  {State::Cued, E::SetTransformer, State::Cued, false},
        {State::Stopped, E::Timeout, State::Stopped, false},
    };
    for (const TCase& c : cases) {
        StateMachine machine;
        machine.setStartDelay(0.2);
        // Reach the state the case starts from.
        if (c.from != State::Stopped)
            machine.processEvent(E::Locate);
        if (c.from == State::Starting || c.from == State::Running)
            machine.processEvent(E::Start);
        if (c.from == State::Running)
            machine.update(1.0);
        ASSERT_EQ(machine.state(), c.from);
        int calls = 0;
        machine.setCallback([&](E, State) { ++calls; });
        machine.processEvent(c.event);
        EXPECT_EQ(machine.state(), c.to) << int(c.from) << " " << int(c.event);
        EXPECT_EQ(calls, c.called ? 1 : 0) << int(c.from) << " " << int(c.event);
    }
}

TEST(TransportStateMachine, StartingEndsOnlyAfterTheDeadline)
{
    StateMachine machine;
    machine.setStartDelay(0.2);
    machine.processEvent(StateMachine::Event::Locate);
    machine.update(5.0);
    machine.processEvent(StateMachine::Event::Start);
    EXPECT_DOUBLE_EQ(machine.deadline(), 5.2);
    machine.update(machine.deadline());
    EXPECT_EQ(machine.state(), State::Starting) << "a tick at the deadline is not past it";
    machine.update(5.21);
    EXPECT_EQ(machine.state(), State::Running);
}

TEST_F(TransportCore, AStartBeforeTheFirstTickCuesStartsAndRunsInThatTick)
{
    EXPECT_EQ(transport.getState(), int32_t(State::Stopped));
    transport.start();
    clock->tick(1.0);
    EXPECT_EQ(states, (std::vector<State>{State::Cued, State::Starting, State::Running}));
    ASSERT_EQ(times.size(), 1u);
    EXPECT_EQ(times[0], (Time{0.0, 0.0, 0.0})) << "the locate of initialise";
    EXPECT_EQ(transport.deadline(), 0.2) << "the machine's time was still 0";
    ASSERT_EQ(anchor->calls.size(), 1u);
    EXPECT_EQ(anchor->calls[0], "anchor 0.000000 0.000000") << "the time of the tick before";
}

TEST_F(TransportCore, AStartWhileRunningAndAStartAfterAStopAreIgnored)
{
    startRunning();
    transport.start();
    clock->tick(1.01);
    EXPECT_EQ(transport.getState(), int32_t(State::Running));
    transport.stop();
    transport.start();
    clock->tick(1.02);
    EXPECT_EQ(transport.getState(), int32_t(State::Stopped));
    EXPECT_EQ(states, (std::vector<State>{State::Stopped}));
    EXPECT_EQ(anchor->calls.back(), "freeRun");
}

TEST_F(TransportCore, ALocateWhileRunningStopsAndCuesAtThePosition)
{
    startRunning();
    transport.locate(7.5);
    clock->tick(1.01);
    EXPECT_EQ(states, (std::vector<State>{State::Stopped, State::Cued}));
    ASSERT_EQ(times.size(), 1u);
    EXPECT_EQ(times[0].eternal, 7.5);
    EXPECT_EQ(times[0].position, 7.5);
    EXPECT_EQ(transport.getTime().position, 7.5);
    EXPECT_EQ(transport.locateTarget(), 7.5);

    // The start runs 0.2 s after the time of the tick before the one that takes it.
    transport.start();
    clock->tick(1.1);
    EXPECT_EQ(transport.getState(), int32_t(State::Starting));
    EXPECT_DOUBLE_EQ(transport.deadline(), 1.21);
    clock->tick(1.22);
    EXPECT_EQ(transport.getState(), int32_t(State::Running));
}

TEST_F(TransportCore, EternalTimeStepsAtMostTenMillisecondsUpToTheAnchorsProjection)
{
    transport.setEternalTimeTransformer(std::make_shared<LoopPassTransformer>(
        LoopPassList{0, {{0.0, 100.0, 1, false, false}}, 0.0}, 0.0, 0.0));
    startRunning();
    anchor->eternal = 0.025;
    clock->tick(1.01);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[0].eternal, 0.01, 1e-12);
    EXPECT_NEAR(times[1].eternal, 0.02, 1e-12);
    EXPECT_NEAR(times[2].eternal, 0.025, 1e-12);
    EXPECT_NEAR(times[2].position, 0.025, 1e-12);
    EXPECT_EQ(times[2].time, 1.01);
    times.clear();
    clock->tick(1.02);
    EXPECT_TRUE(times.empty()) << "no advance while the projection stands";
}

TEST_F(TransportCore, EternalTimeMapsOntoThePositionsOfLoopPasses)
{
    // A region of 1 s played three times.
    transport.setEternalTimeTransformer(std::make_shared<LoopPassTransformer>(
        LoopPassList{0, {{0.0, 1.0, 3, false, false}}, 0.0}, 0.0, 0.0));
    startRunning();
    anchor->eternal = 1.5;
    clock->tick(2.0);
    ASSERT_FALSE(times.empty());
    bool jumped = false;
    for (std::size_t i = 1; i < times.size(); ++i) {
        EXPECT_GT(times[i].eternal, times[i - 1].eternal) << "eternal time never jumps";
        jumped = jumped || times[i].position < times[i - 1].position;
    }
    EXPECT_TRUE(jumped);
    EXPECT_NEAR(times.back().eternal, 1.5, 1e-9);
    EXPECT_NEAR(times.back().position, 0.5, 1e-9);
    EXPECT_NEAR(transport.getTime().position, 0.5, 1e-9);
}

TEST_F(TransportCore, ReachingTheEndReportsOneTimeAtTheEndAndStops)
{
    // Play ends 1 ms before 0.5 s.
    transport.setEternalTimeTransformer(std::make_shared<LoopPassTransformer>(
        LoopPassList{0, {{0.0, 0.5, 1, false, true}}, 0.0}, 0.0, 0.0));
    startRunning();
    anchor->eternal = 0.7;
    clock->tick(1.01);
    ASSERT_FALSE(times.empty());
    EXPECT_DOUBLE_EQ(times.back().eternal, 0.499);
    EXPECT_DOUBLE_EQ(times.back().position, 0.499);
    EXPECT_DOUBLE_EQ(times.back().time, 1000.499) << "the anchor's time of the end";
    EXPECT_EQ(states, (std::vector<State>{State::Stopped}));
    EXPECT_EQ(transport.getState(), int32_t(State::Stopped));
    for (const Time& time : times)
        EXPECT_LE(time.eternal, 0.499);
}

TEST_F(TransportCore, ATransformerWithoutAnEndNeverStopsPlay)
{
    transport.setEternalTimeTransformer(std::make_shared<LoopPassTransformer>(
        LoopPassList{0, {{0.0, 1.0, 1, false, false}, {0.0, 1.0, 1, true, false}}, 0.0}, 0.0, 0.0));
    startRunning();
    for (int32_t i = 1; i <= 30; ++i) {
        anchor->eternal = i * 0.25;
        clock->tick(1.0 + i * 0.25);
    }
    EXPECT_EQ(transport.getState(), int32_t(State::Running));
    EXPECT_NEAR(transport.getTime().eternal, 7.5, 1e-9);
    EXPECT_NEAR(transport.getTime().position, 0.5, 1e-9);
}

TEST_F(TransportCore, CallbacksMayQueueEventsAndTheyRunInTheSameTick)
{
    transport.setStateCallback([this](State state) {
        states.push_back(state);
        if (state == State::Cued && states.size() == 1)
            transport.start();
    });
    clock->tick(1.0);
    EXPECT_EQ(states, (std::vector<State>{State::Cued, State::Starting, State::Running}));
}

TEST(TransportLife, TheFactoryMakesAnInitialisedTransportAndASetClockIsStoppedOnDestruction)
{
    auto clock = std::make_shared<TManualClock>();
    {
        std::unique_ptr<ITransport> transport = Transport::Transport::create();
        ASSERT_TRUE(transport);
        EXPECT_TRUE(transport->setClock(clock));
        EXPECT_FALSE(transport->setClock(nullptr)) << "an empty clock stops the old one";
        EXPECT_EQ(clock->stops, 1);
        EXPECT_TRUE(transport->setClock(clock));
    }
    EXPECT_EQ(clock->stops, 2);
}

TEST(TransportLife, ARealClockTicksTheTransportOnItsThread)
{
    auto transport = Transport::Transport::create();
    std::atomic<int> states{0};
    transport->setStateCallback([&](ITransport::State) { ++states; });
    transport->setAnchor(std::make_shared<TScriptedAnchor>());
    ASSERT_TRUE(transport->setClock(std::make_shared<Transport::Clock>()));
    transport->start();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (transport->getState() != int32_t(ITransport::State::Running) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(transport->getState(), int32_t(ITransport::State::Running));
    EXPECT_GE(states.load(), 3);
    transport->setClock(nullptr);
}

} // namespace
