#include "foundation/system/exception.h"

#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct THookCall
{
    QString message;
    int64_t code;
    bool warnUser;
};

std::vector<THookCall>& HookCalls()
{
    static std::vector<THookCall> calls;
    return calls;
}

void RecordingHook(const TException& exception, bool warnUser)
{
    HookCalls().push_back({exception.message, exception.code, warnUser});
}

class ExceptionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HookCalls().clear();
        SetErrorHook(RecordingHook);
    }
    void TearDown() override { SetErrorHook(nullptr); }
};

TEST_F(ExceptionTest, ThrowingPolicyLogsThenThrows)
{
    struct Case
    {
        QString message;
        int64_t code;
        QString logLine;
    };
    const Case cases[] = {
        {QStringLiteral("Disk full"), 112, QStringLiteral("will throw \"Disk full\" 112")},
        {QStringLiteral("Out of memory"), 0, QStringLiteral("will throw \"Out of memory\" 0")},
        {QStringLiteral("x"), -5000000000LL, QStringLiteral("will throw \"x\" -5000000000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        TLogCapture capture;
        try {
            RaiseException(TErrorPolicy{false}, c.message, c.code);
            ADD_FAILURE() << "no exception";
        } catch (const TException& exception) {
            EXPECT_EQ(exception.message, c.message);
            EXPECT_EQ(exception.code, c.code);
        }
        const std::vector<TCapturedMessage> messages = capture.take();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].type, QtWarningMsg);
        EXPECT_EQ(messages[0].category, "default");
        EXPECT_EQ(messages[0].text, c.logLine);
        EXPECT_TRUE(HookCalls().empty());
    }
}

TEST_F(ExceptionTest, NoThrowPolicyCallsTheHookOnceAndReturns)
{
    TLogCapture capture;
    RaiseException(TErrorPolicy{true}, QStringLiteral("Could not write"), 5);
    ASSERT_EQ(HookCalls().size(), 1u);
    EXPECT_EQ(HookCalls()[0].message, QStringLiteral("Could not write"));
    EXPECT_EQ(HookCalls()[0].code, 5);
    EXPECT_TRUE(HookCalls()[0].warnUser);
    EXPECT_TRUE(capture.take().empty());
}

TEST_F(ExceptionTest, NoThrowWithoutHookDoesNothing)
{
    SetErrorHook(nullptr);
    TLogCapture capture;
    EXPECT_NO_THROW(RaiseException(TErrorPolicy{true}, QStringLiteral("lost"), 1));
    EXPECT_NO_THROW(RaiseUntitledException(TErrorPolicy{true}));
    EXPECT_NO_THROW(RaiseExceptionFrom(TErrorPolicy{true}, TException(QStringLiteral("a"), 2)));
    EXPECT_TRUE(capture.take().empty());
    EXPECT_TRUE(HookCalls().empty());
}

TEST_F(ExceptionTest, UntitledIsTheSilentAbort)
{
    TLogCapture capture;
    try {
        RaiseUntitledException(TErrorPolicy{false});
        ADD_FAILURE() << "no exception";
    } catch (const TException& exception) {
        EXPECT_TRUE(exception.message.isEmpty());
        EXPECT_EQ(exception.code, 0);
    }
    EXPECT_EQ(capture.texts(), std::vector<QString>{QStringLiteral("will throw untitled")});

    RaiseUntitledException(TErrorPolicy{true});
    ASSERT_EQ(HookCalls().size(), 1u);
    EXPECT_TRUE(HookCalls()[0].message.isEmpty());
    EXPECT_EQ(HookCalls()[0].code, 0);
    EXPECT_TRUE(capture.take().empty());
}

TEST_F(ExceptionTest, RaiseFromThrowsACopyOfTheSource)
{
    const TException source(QStringLiteral("Seek failed"), 25);
    TLogCapture capture;
    try {
        RaiseExceptionFrom(TErrorPolicy{false}, source);
        ADD_FAILURE() << "no exception";
    } catch (const TException& exception) {
        EXPECT_NE(&exception, &source);
        EXPECT_EQ(exception.message, source.message);
        EXPECT_EQ(exception.code, source.code);
    }
    EXPECT_EQ(capture.texts(), std::vector<QString>{QStringLiteral("will throw \"Seek failed\" 25")});

    RaiseExceptionFrom(TErrorPolicy{true}, source);
    ASSERT_EQ(HookCalls().size(), 1u);
    EXPECT_EQ(HookCalls()[0].message, source.message);
    EXPECT_EQ(HookCalls()[0].code, 25);
}

TEST_F(ExceptionTest, PassingOnFromACatchBlock)
{
    TLogCapture capture;
    try {
        try {
            RaiseException(TErrorPolicy{false}, QStringLiteral("inner"), 3);
        } catch (TException& caught) {
            RaiseExceptionFrom(TErrorPolicy{false}, caught);
        }
        ADD_FAILURE() << "no exception";
    } catch (const TException& exception) {
        EXPECT_EQ(exception.message, QStringLiteral("inner"));
        EXPECT_EQ(exception.code, 3);
    }
    EXPECT_EQ(capture.texts().size(), 2u);
}

TEST(TException, CopiesAreIndependent)
{
    TException original(QStringLiteral("first"), 1);
    TException copy(original);
    copy.message += QStringLiteral(" changed");
    copy.code = 9;
    EXPECT_EQ(original.message, QStringLiteral("first"));
    EXPECT_EQ(original.code, 1);
    original.message.clear();
    EXPECT_EQ(copy.message, QStringLiteral("first changed"));

    const TException empty;
    EXPECT_TRUE(empty.message.isEmpty());
    EXPECT_EQ(empty.code, 0);
}

} // namespace
