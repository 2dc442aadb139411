#include "foundation/numbers/local_time_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Fixes the local time zone for the test and puts the old one back.
class LocalTimeTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* old = std::getenv("TZ");
        m_hadZone = old != nullptr;
        if (old)
            m_oldZone = old;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override
    {
        if (m_hadZone)
            setenv("TZ", m_oldZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    bool m_hadZone = false;
    std::string m_oldZone;
};

TEST_F(LocalTimeTextTest, Patterns)
{
    const int64_t moment = 1700000000; // 2023-11-14 22:13:20 UTC
    struct TCase
    {
        const char* pattern;
        const char* expected;
    };
    const TCase cases[] = {
        {"%d-%m-%Y", "14-11-2023"},
        {"%B %d, %Y", "November 14, 2023"},
        {"%B %Y", "November 2023"},
        {"%Y%", "2023"}, // a trailing "%" is ignored
        {"%Y%%%", "2023"},
        {"", ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FormatLocalTime(moment, c.pattern), QString(c.expected)) << c.pattern;
}

TEST_F(LocalTimeTextTest, TooLongTextIsEmpty)
{
    const std::string pattern(300, 'x');
    EXPECT_EQ(FormatLocalTime(0, pattern.c_str()), QString());
    EXPECT_EQ(FormatLocalTime(0, nullptr), QString());
}

} // namespace
