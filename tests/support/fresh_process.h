#pragma once

// Runs a check in a new process of the test executable, where no
// once-per-process flag or first-use counter has been touched yet.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// The check returns an empty text on success, else what went wrong (shown
// in the failure).
template <typename Check>
void ExpectInFreshProcess(Check check)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string failure = check();
            if (!failure.empty())
                std::fputs(failure.c_str(), stderr);
            std::fflush(stderr);
            std::_Exit(failure.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
