#include "foundation/events/event_loop.h"

#include "foundation/logging/log_rules.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

namespace {

class EventLoopTest : public ::testing::Test
{
protected:
    void SetUp() override { ApplyLogRules(TLogRuleMap(), "Log.Flow", false); }
    void TearDown() override { ResetLogRules(false); }
};

TEST_F(EventLoopTest, PumpEventLoopProcessesEventsInsideItsMarkers)
{
    struct TCase
    {
        const char* reason;
        std::vector<QString> lines;
    };
    const TCase cases[] = {
        {"tick", {QStringLiteral("Start of PumpEventLoop tick"), QStringLiteral("End of PumpEventLoop tick")}},
        {nullptr, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.reason ? c.reason : "no reason");
        bool delivered = false;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&delivered] { delivered = true; },
                                  Qt::QueuedConnection);
        TLogCapture capture;
        PumpEventLoop(c.reason, 1);
        EXPECT_TRUE(delivered);
        EXPECT_EQ(capture.texts(), c.lines);
    }
}

TEST_F(EventLoopTest, ACountOfZeroProcessesNothing)
{
    bool delivered = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&delivered] { delivered = true; }, Qt::QueuedConnection);
    PumpEventLoop(nullptr, 0);
    EXPECT_FALSE(delivered);
    QCoreApplication::processEvents();
    EXPECT_TRUE(delivered);
}

} // namespace
