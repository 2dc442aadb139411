#include "lib.qtx/source/application/rich_text.h"

#include <gtest/gtest.h>

namespace {

TEST(RichText, HelpPageNames)
{
    EXPECT_TRUE(LooksLikeHtmlPage("render.HTML"));
    EXPECT_FALSE(LooksLikeHtmlPage("see render.html"));
    EXPECT_FALSE(LooksLikeHtmlPage(""));
    EXPECT_FALSE(LooksLikeHtmlPage("render.htm"));
}

TEST(RichText, BoldIsNeverDoubled)
{
    EXPECT_EQ(HtmlBold("a"), "<b>a</b>");
    EXPECT_EQ(HtmlBold("<b>a</b>"), "<b>a</b>");
    EXPECT_EQ(HtmlBold("<B>a</B>"), "<b><B>a</B></b>");
}

TEST(RichText, BeautifyQuotesAndPrefix)
{
    const QString open(QChar(0x2018));
    const QString close(QChar(0x2019));
    EXPECT_EQ(BeautifyMessageText("__NoBeautifyProcess__say \"x\"", true), "say \"x\"");
    const QString quoted = BeautifyMessageText("File \"a\" gone", false);
    EXPECT_TRUE(quoted.startsWith("File " + open + "<font color=")) << quoted.toStdString();
    EXPECT_TRUE(quoted.endsWith(">a</font>" + close + " gone")) << quoted.toStdString();
    // Quotes inside a tag are kept.
    EXPECT_EQ(BeautifyMessageText("<a href=\"x\">l</a>", false), "<a href=\"x\">l</a>");
    // A quoted path that names no folder shows its file name in bold.
    const QString path = BeautifyMessageText("Open \"/no/such/take.wav\"", true);
    EXPECT_TRUE(path.contains("/no/such/<b>take.wav</b>")) << path.toStdString();
}

TEST(RichText, QuotedListJoinsWithLineFeeds)
{
    const QString list = HtmlQuotedList({"a", "b"});
    EXPECT_EQ(list.count('\n'), 1);
    EXPECT_TRUE(list.contains(">a</font>"));
    EXPECT_TRUE(list.contains(">b</font>"));
}

} // namespace
