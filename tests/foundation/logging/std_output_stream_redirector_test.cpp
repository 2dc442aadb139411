#include "foundation/logging/std_output_stream_redirector.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TRedirectCase
{
    const char* name;
    const char* written;
    std::vector<QString> messages;
};

class StdOutputStreamRedirector : public testing::TestWithParam<TRedirectCase>
{
};

TEST_P(StdOutputStreamRedirector, LogsOneInformationMessagePerLineAtTheEnd)
{
    TLogCapture capture;
    {
        TStdOutputStreamRedirector stream;
        stream << GetParam().written;
        stream.flush();
        EXPECT_TRUE(capture.take().empty()); // nothing before the end
    }
    const std::vector<TCapturedMessage> messages = capture.take();
    ASSERT_EQ(messages.size(), GetParam().messages.size());
    for (size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(messages[i].type, QtInfoMsg);
        EXPECT_EQ(messages[i].category, QByteArray("default"));
        EXPECT_EQ(messages[i].text, GetParam().messages[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StdOutputStreamRedirector,
    testing::Values(TRedirectCase{"two_lines", "a\nb", {"a", "b"}},
                    TRedirectCase{"final_line_feed", "a\nb\n", {"a", "b", ""}},
                    TRedirectCase{"nothing", "", {}},
                    TRedirectCase{"empty_line_kept", "a\n\nb", {"a", "", "b"}},
                    TRedirectCase{"quotes_untouched", "\"x\" \xC3\xA9t\xC3\xA9", {"\"x\" \u00e9t\u00e9"}}),
    [](const testing::TestParamInfo<TRedirectCase>& info) { return info.param.name; });

TEST(StdOutputStreamRedirectorTest, FormattedOutputAndDiscardMode)
{
    TLogCapture capture;
    {
        TStdOutputStreamRedirector stream;
        stream << 42 << ' ' << 1.5 << std::endl << 'z';
        EXPECT_EQ(stream.buffer().text(), QByteArray("42 1.5\nz"));
    }
    EXPECT_EQ(capture.texts(), (std::vector<QString>{"42 1.5", "z"}));
    {
        TStdOutputStreamRedirector stream;
        stream.buffer().setMode(TStdOutputStreamBuffer::Discard);
        stream << "dropped\n";
    }
    EXPECT_TRUE(capture.take().empty());
}

} // namespace
