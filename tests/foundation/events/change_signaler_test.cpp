#include "foundation/events/change_signaler.h"

#include <gtest/gtest.h>

namespace {

TEST(ChangeSignaler, BroadcastsToEveryListener)
{
    TChangeSignaler signaler;
    int first = 0;
    int second = 0;
    QObject::connect(&signaler, &TChangeSignaler::signalChange, [&first] { ++first; });
    QObject::connect(&signaler, &TChangeSignaler::signalChange, [&second] { ++second; });
    emit signaler.signalChange();
    emit signaler.signalChange();
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 2);
    EXPECT_STREQ(signaler.metaObject()->className(), "TChangeSignaler");
}

} // namespace
