#include "foundation/tasks/job_control.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

namespace {

TEST(JobControl, SettersFollowTheControllableFlag)
{
    enum EStep { Pause, Resume, Cancel };
    struct TCase
    {
        const char* name;
        bool controllable;
        std::vector<EStep> steps;
        TJobControl::EState state;
    };
    const TCase cases[] = {
        {"pause", true, {Pause}, TJobControl::Paused},
        {"pause and resume", true, {Pause, Resume}, TJobControl::Run},
        {"cancel while paused", true, {Pause, Cancel}, TJobControl::Cancel},
        {"not controllable: pause ignored", false, {Pause}, TJobControl::Run},
        {"not controllable: cancel ignored", false, {Cancel}, TJobControl::Run},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TJobControl control(c.controllable);
        for (EStep step : c.steps) {
            if (step == Cancel)
                control.cancel();
            else
                control.setRunning(step == Resume);
        }
        EXPECT_EQ(control.state(), c.state);
        EXPECT_EQ(control.isPaused(), c.state == TJobControl::Paused);
    }
}

// isPaused reads the state whatever the controllable flag says.
TEST(JobControl, IsPausedIgnoresTheControllableFlag)
{
    TJobControl control;
    control.setRunning(false);
    control.setControllable(false);
    EXPECT_TRUE(control.isPaused());
    control.setRunning(true);
    EXPECT_TRUE(control.isPaused());
}

// A job that waits whenever it finds itself paused, against a controller
// that pauses and resumes at random and then cancels or resumes for good:
// the job always ends, never stuck in a pause.
TEST(JobControl, APausedJobAlwaysResumes)
{
    std::mt19937 random(4711);
    for (int round = 0; round < 200; ++round) {
        TJobControl control;
        std::atomic<int> work{0};
        const bool endByCancel = round % 2 == 0;
        std::thread job([&] {
            while (control.state() != TJobControl::Cancel && work.load() < 200) {
                if (control.isPaused() && control.waitWhilePaused() == TJobControl::Cancel)
                    break;
                work.fetch_add(1);
            }
        });
        const int toggles = int(random() % 8);
        for (int i = 0; i < toggles; ++i) {
            control.setRunning(i % 2 == 1);
            if (random() % 3 == 0)
                std::this_thread::yield();
        }
        if (endByCancel)
            control.cancel();
        else
            control.setRunning(true);
        job.join();
        if (!endByCancel) {
            EXPECT_EQ(work.load(), 200);
        }
    }
}

} // namespace
