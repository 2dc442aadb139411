#include "foundation/system/command_line_parts.h"

#include <gtest/gtest.h>

namespace {

TEST(SplitCommandLine, FollowsRuntimeQuotingRules)
{
    const struct
    {
        const char* line;
        QList<QByteArray> arguments;
    } cases[] = {
        {"", {}},
        {" \t ", {}},
        {"a", {"a"}},
        {"  a \t b  ", {"a", "b"}},
        {"a\\\"b", {"a\"b"}},
        {"\"a b\" c", {"a b", "c"}},
        {"\"a\"\"b\"", {"a\"b"}}, // the quote pair leaves quoted mode, the last quote starts it again
        {"\"a\"\"b c\"", {"a\"b", "c"}},
        {"a\\\\\"b c\"", {"a\\b c"}}, // two backslashes and a quoting mark
        {"a\\\\\\\"b", {"a\\\"b"}}, // three backslashes and a literal quote
        {"C:\\dir\\file.wav", {"C:\\dir\\file.wav"}}, // backslashes without a quote stay
        {"a\\\\", {"a\\\\"}},
        {"\"\"", {""}},
        {"\"\" x", {"", "x"}},
        {"\"open", {"open"}},
        {"a\"b c\"d e", {"ab cd", "e"}},
        {"\"tab\tinside\"", {"tab\tinside"}},
        {"\xC3\xA9t\xC3\xA9", {"\xC3\xA9t\xC3\xA9"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitCommandLine(c.line), c.arguments) << c.line;
}

TEST(SplitCommandLine, NullLineGivesNoArguments)
{
    EXPECT_TRUE(SplitCommandLine(nullptr).isEmpty());
}

TEST(CommandLineParts, SortsArgumentsByTheirForm)
{
    const TCommandLineParts parts("prog -trace -level=3 file.wav");
    EXPECT_EQ(parts.arguments, QStringList({"prog", "file.wav"}));
    EXPECT_EQ(parts.switches, QStringList({"trace"}));
    EXPECT_EQ(parts.valueOptions, QStringList({"level=3"}));
    EXPECT_EQ(parts.rawArguments, QList<QByteArray>({"prog", "-trace", "-level=3", "file.wav"}));
}

TEST(CommandLineParts, EdgeForms)
{
    const TCommandLineParts parts("- -= --x \"-q=a b\" a=b \"\" caf\xE9");
    EXPECT_EQ(parts.switches, QStringList({"", "-x"}));
    EXPECT_EQ(parts.valueOptions, QStringList({"=", "q=a b"}));
    EXPECT_EQ(parts.arguments, QStringList({"a=b", "", QString::fromLatin1("caf\xE9")}));
    EXPECT_EQ(parts.rawArguments.size(), 7);
}

} // namespace
