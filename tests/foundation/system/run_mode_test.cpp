#include "foundation/system/run_mode.h"

#include <gtest/gtest.h>

namespace {

TEST(RunModeTest, OnlyTheHeadlessTestModesLeaveTheRegularRun)
{
    struct TCase
    {
        const char16_t* firstArgument;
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
        SetRunModeFromFirstArgument(QStringView(c.firstArgument));
        EXPECT_EQ(IsRegularRun(), c.regular) << QString::fromUtf16(c.firstArgument).toStdString();
        EXPECT_EQ(IsHeadlessRun(), !c.regular);
    }
    SetRunModeFromFirstArgument(u"");
}

} // namespace
