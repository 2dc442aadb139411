#include "foundation/system/process_runner.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kShell = QStringLiteral("/bin/sh");

// A script run by the shell program: the runner itself never uses a shell.
QStringList Script(const char* text)
{
    return {QStringLiteral("-c"), QString::fromUtf8(text)};
}

// 300000 bytes: more than one pipe buffer, so the output arrives in pieces.
constexpr const char* kBothChannels = "head -c 300000 /dev/zero | tr '\\0' a; printf 'problem' >&2; exit 3";

TEST(ProcessRunner, CaptureCollectsBothChannelsAndTheExitCode)
{
    const TProcessOutput output = RunProcessCapture(kShell, Script(kBothChannels));
    EXPECT_EQ(output.standardOutput, QByteArray(300000, 'a'));
    EXPECT_EQ(output.standardError, QByteArray("problem"));
    EXPECT_EQ(output.exitCode, 3);
}

TEST(ProcessRunner, ArgumentsArriveUnchanged)
{
    const TProcessOutput output =
        RunProcessCapture(QStringLiteral("printf"), {QStringLiteral("%s|"), QStringLiteral("a b"),
                                                     QStringLiteral("$HOME"), QStringLiteral(";ls"),
                                                     QStringLiteral("\u00e9")});
    EXPECT_EQ(output.standardOutput, QByteArray("a b|$HOME|;ls|\xC3\xA9|"));
    EXPECT_EQ(output.exitCode, 0);
}

TEST(ProcessRunner, CallbackGetsEveryPieceOnItsOwnChannel)
{
    QByteArray out, err;
    int calls = 0;
    int callsWithBoth = 0;
    const int32_t code = RunProcessWithCallback(kShell, Script(kBothChannels), [&](const QByteArray& o, const QByteArray& e) {
        ++calls;
        callsWithBoth += !o.isEmpty() && !e.isEmpty();
        out += o;
        err += e;
    });
    EXPECT_EQ(code, 3);
    EXPECT_EQ(out, QByteArray(300000, 'a'));
    EXPECT_EQ(err, QByteArray("problem"));
    EXPECT_GE(calls, 2);
    EXPECT_LE(callsWithBoth, 1); // only the last call may carry both
}

TEST(ProcessRunner, CallbackIsCalledOnceAfterTheEndForASilentProgram)
{
    std::vector<std::pair<QByteArray, QByteArray>> calls;
    const int32_t code = RunProcessWithCallback(QStringLiteral("true"), {}, [&](const QByteArray& o, const QByteArray& e) {
        calls.emplace_back(o, e);
    });
    EXPECT_EQ(code, 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].first.isEmpty());
    EXPECT_TRUE(calls[0].second.isEmpty());
}

TEST(ProcessRunner, EmptyCallbackThrowsBeforeStarting)
{
    EXPECT_THROW(RunProcessWithCallback(kShell, Script("exit 0"), ProcessOutputCallback()), std::bad_function_call);
}

// A program that never ran or that crashed must not look like a success.
TEST(ProcessRunner, FailuresGiveExitCodeMinusOne)
{
    struct TCase
    {
        const char* name;
        QString program;
        QStringList arguments;
    };
    const TCase cases[] = {
        {"missing program", QStringLiteral("/nonexistent/kz-no-such-program"), {}},
        {"crashed program", kShell, Script("kill -SEGV $$")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunProcessCapture(c.program, c.arguments).exitCode, -1);
        int calls = 0;
        EXPECT_EQ(RunProcessWithCallback(c.program, c.arguments, [&](const QByteArray&, const QByteArray&) { ++calls; }), -1);
        EXPECT_EQ(calls, 1);
    }
}

} // namespace
