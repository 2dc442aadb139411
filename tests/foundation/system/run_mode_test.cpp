#include "foundation/system/run_mode.h"

#include <gtest/gtest.h>

namespace {

TEST(RunModeTest, OnlyTheHeadlessTestModesLeaveTheRegularRun)
{
    struct TCase
    {
        // A view of the literal: its length comes from the array, so no
        // scan runs over a literal the compiler may have placed unaligned.
        QStringView firstArgument;
        bool regular;
    };
    const TCase cases[] = {
        {u"--unit_test", false},
        {u"--testIntegration", false},
        {u"--testBenchmark", false},
        {u"--testIntegrationUi", true},
        {u"--tester=abc", true},
        {u"song.wav", true},
        {u"", true},
    };
    for (const TCase& c : cases) {
        SetRunModeFromFirstArgument(c.firstArgument);
        EXPECT_EQ(IsRegularRun(), c.regular) << c.firstArgument.toString().toStdString();
        EXPECT_EQ(IsHeadlessRun(), !c.regular);
    }
    SetRunModeFromFirstArgument(QStringView());
}

} // namespace
