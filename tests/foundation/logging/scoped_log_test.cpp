#include "foundation/logging/scoped_log.h"

#include "foundation/logging/log_categories.h"
#include "foundation/logging/log_rules.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

namespace {

class ScopedLogTest : public ::testing::Test
{
protected:
    void SetUp() override { ApplyLogRules(TLogRuleMap(), "Log.Flow", false); }
    void TearDown() override { ResetLogRules(false); }
};

TEST_F(ScopedLogTest, MarkerTable)
{
    struct Case
    {
        const char* name;
        bool enabled;
        bool infoOn;
        QVariant detail;
        std::vector<QString> expected;
    };
    const Case cases[] = {
        {"Load", true, true, QVariant(), {QStringLiteral("Start of Load"), QStringLiteral("End of Load")}},
        {"Load", true, true, QVariant(42), {QStringLiteral("Start of Load"), QStringLiteral("End of Load (42)")}},
        {"Load", true, true, QVariant(QStringLiteral("Grüße")),
         {QStringLiteral("Start of Load"), QStringLiteral("End of Load (Grüße)")}},
        {"Load", false, true, QVariant(42), {}},
        {"Load", true, false, QVariant(42), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detail.toString().toStdString());
        ApplyLogRules(TLogRuleMap(), c.infoOn ? "Log.Flow" : "Log.Flow=false", false);
        TLogCapture capture;
        {
            TScopedLogMarker marker(LogFlow(), c.name, c.enabled);
            if (c.detail.isValid())
                marker.setDetail(c.detail);
        }
        const std::vector<TCapturedMessage> messages = capture.take();
        ASSERT_EQ(messages.size(), c.expected.size());
        for (size_t i = 0; i < messages.size(); ++i) {
            EXPECT_EQ(messages[i].text, c.expected[i]);
            EXPECT_EQ(messages[i].type, QtInfoMsg);
            EXPECT_EQ(messages[i].category, "Log.Flow");
        }
    }
}

TEST_F(ScopedLogTest, MarkerWithTextNameKeepsItsCharacters)
{
    TLogCapture capture;
    {
        TScopedLogMarker marker(LogFlow(), QStringLiteral("PumpEventLoop \u00e9t\u00e9"));
    }
    EXPECT_EQ(capture.texts(), (std::vector<QString>{QStringLiteral("Start of PumpEventLoop \u00e9t\u00e9"),
                                                      QStringLiteral("End of PumpEventLoop \u00e9t\u00e9")}));
}

TEST_F(ScopedLogTest, LineWritesItsTextWhenItsLastCopyEnds)
{
    TLogCapture capture;
    {
        TScopedLogLine line(&LogFlow(), "Finished 3 files");
        {
            TScopedLogLine copy = line;
        }
        EXPECT_EQ(capture.texts(), std::vector<QString>{QStringLiteral("Finished 3 files")});
    }
    const std::vector<TCapturedMessage> messages = capture.take();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Finished 3 files"));
    EXPECT_EQ(messages[0].category, "Log.Flow");
}

TEST_F(ScopedLogTest, LineWithoutCategoryWritesToTheDefaultCategory)
{
    TLogCapture capture;
    {
        TScopedLogLine line(nullptr, "plain");
    }
    const std::vector<TCapturedMessage> messages = capture.take();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].category, "default");
    EXPECT_EQ(messages[0].type, QtInfoMsg);
}

TEST_F(ScopedLogTest, LineOfADisabledCategoryWritesNothing)
{
    TLogCapture capture;
    {
        TScopedLogLine line(&LogMidi(), "quiet");
    }
    EXPECT_TRUE(capture.take().empty());
}

} // namespace
