#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/application/rich_text.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

namespace {

const QString kNbsp(QChar(0x00A0));

// The colours rich text takes from the scheme, fixed for the checks.
class RichTextColors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = GuiHooks();
        GuiHooks().richTextColor = [](ERichTextColor which) {
            switch (which) {
            case ERichTextColor::Emphasis:
                return QColor(0x11, 0x22, 0x33);
            case ERichTextColor::Quotation:
                return QColor(0x44, 0x55, 0x66);
            case ERichTextColor::Path:
                return QColor(0x77, 0x88, 0x99);
            }
            return QColor();
        };
    }
    void TearDown() override { GuiHooks() = m_saved; }

private:
    TGuiHooks m_saved;
};

TEST(RichText, HelpPageNames)
{
    EXPECT_TRUE(LooksLikeHtmlPage("render.HTML"));
    EXPECT_FALSE(LooksLikeHtmlPage("see render.html"));
    EXPECT_FALSE(LooksLikeHtmlPage(""));
    EXPECT_FALSE(LooksLikeHtmlPage("render.htm"));
    EXPECT_EQ(WithHtmlSuffix("Render.HTML"), "Render.HTML");
    EXPECT_EQ(WithHtmlSuffix("render"), "render.html");
}

TEST(RichText, IndentsAndBreaks)
{
    const struct
    {
        int count;
        QString expected;
    } cases[] = {{0, ""}, {-1, "<p>"}, {3, QString(3, QChar(0x00A0))}, {-2, ""}};
    for (const auto& c : cases) {
        QString text = "x";
        AppendHtmlIndent(text, c.count);
        EXPECT_EQ(text, "x" + c.expected) << c.count;
    }
    EXPECT_EQ(HtmlLineBreaks(2), "<br><br>");
    EXPECT_EQ(HtmlLineBreaks(0), "");
}

TEST(RichText, TrailingSpaceIsTrimmed)
{
    const struct
    {
        QString text;
        QString expected;
    } cases[] = {
        {"a <BR>" + kNbsp + "<br> ", "a"},
        {"a<br><br>", "a"},
        {"a" + kNbsp + " " + kNbsp, "a"},
        {"a<b>", "a<b>"},
        {"", ""},
    };
    for (const auto& c : cases) {
        QString text = c.text;
        TrimTrailingHtmlSpace(text);
        EXPECT_EQ(text, c.expected) << c.text.toStdString();
    }
}

TEST(RichText, EscapeAndLineBreaks)
{
    EXPECT_EQ(HtmlEscape("<a href=\"x\">'&'</a>", false),
              "&lt;a href=&quot;x&quot;&gt;&apos;&amp;&apos;&lt;/a&gt;");
    EXPECT_EQ(HtmlEscape("a\r\nb\tc", true), "a<br>b" + QString(4, QChar(0x00A0)) + "c");
    EXPECT_EQ(HtmlEscape("a\r\nb\tc", false), "a\r\nb\tc");
    EXPECT_EQ(HtmlNewlinesToBr("a\rb"), "a\rb") << "a lone carriage return stays";
    EXPECT_EQ(HtmlNewlinesToBr("a\nb\r\nc"), "a<br>b<br>c");
    EXPECT_EQ(HtmlTidyListBreaks("<b>Items:</b>\n<ul>\n<li>a</li>\n</ul>\nend"),
              "<b>Items:</b><br><ul><li>a</li></ul><br>end");
    EXPECT_EQ(HtmlTidyListBreaks("plain\nline"), "<span>plain<br>line");
}

TEST(RichText, BoldIsNeverDoubled)
{
    EXPECT_EQ(HtmlBold("a"), "<b>a</b>");
    EXPECT_EQ(HtmlBold("<b>a</b>"), "<b>a</b>");
    EXPECT_EQ(HtmlBold("<B>a</B>"), "<b><B>a</B></b>");
    EXPECT_EQ(HtmlItalic("a"), "<i>a</i>");
    EXPECT_EQ(HtmlUnderline("a"), "<u>a</u>");
}

TEST_F(RichTextColors, ColoursAreWrittenAsTheirNames)
{
    EXPECT_EQ(HtmlColorCode(QColor(1, 0xab, 0xff)), "#01abff");
    EXPECT_EQ(HtmlFontColor(u"t", QColor(1, 2, 3)), "<font color=#010203>t</font>");
    EXPECT_EQ(HtmlFontColorByName(u"t", u"red"), "<font color=red>t</font>");
    EXPECT_EQ(HtmlEmphasis("e"), "<font color=#112233>e</font>");
    EXPECT_EQ(HtmlQuoted("q"), QChar(0x2018) + QString("<font color=#445566>q</font>") + QChar(0x2019));
    EXPECT_EQ(HtmlQuotedList({"a", "b"}).count('\n'), 1);
}

TEST_F(RichTextColors, PathTextLayoutsAndOptions)
{
    const QString path = "/music/take.one.wav";
    const struct
    {
        int layout;
        unsigned options;
        QString expected;
    } cases[] = {
        {0, 0, "/music/take.one"},
        {0, HtmlPathKeepsSuffix, "/music/take.one.wav"},
        {1, HtmlPathKeepsSuffix | HtmlPathBoldName, "<b>take.one.wav</b> (/music)"},
        {2, 0, "take.one<br> (/music)"},
        {1, HtmlPathEmphasisFolder, "take.one<font color=#112233> (/music)</font>"},
        {0, HtmlPathInPathColor, "<font color=#778899>/music/take.one</font>"},
        {0, HtmlPathInPathColor | HtmlPathEmphasisFolder, "<font color=#112233>/music/</font>take.one"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HtmlPathText(path, c.layout, c.options), c.expected) << c.layout << " " << c.options;
    EXPECT_EQ(HtmlPathText("/a/x.wav|y.wav", 1, HtmlPathKeepsSuffix), "x.wav | y.wav (/a)");
    EXPECT_EQ(HtmlPathText("/a/<b>.wav", 1, HtmlPathKeepsSuffix), "&lt;b&gt;.wav (/a)") << "names are escaped";
    EXPECT_EQ(HtmlPathText("alone.wav", 1, HtmlPathKeepsSuffix), "alone.wav") << "no folder, no parentheses";
}

TEST(RichText, MissingPartOfAPathIsColoured)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString existing = QDir(folder.path()).absolutePath();
    EXPECT_EQ(HtmlPathWithMissingPart(existing + "/gone/take.wav", QColor(Qt::red)),
              existing + "<font color=#ff0000>/gone/take.wav</font>");
    EXPECT_EQ(HtmlPathWithMissingPart(existing, QColor(Qt::red)), existing);
}

TEST(RichText, IconTagsUseTheNamedIconSource)
{
    const TGuiHooks saved = GuiHooks();
    EXPECT_EQ(HtmlIconTag("check 16", 1, -1), kNbsp + "<img src='check 16'/><p>");
    GuiHooks().namedIconSource = [](const QString& name) { return "icons:" + name; };
    EXPECT_EQ(HtmlIconTag("check 16", 0, 0), "<img src='icons:check 16'/>");
    GuiHooks() = saved;
}

TEST(RichText, PixmapTagsCarryThePicture)
{
    QPixmap pixmap(12, 7);
    pixmap.fill(Qt::green);
    const QString tag = HtmlPixmapTag(pixmap, 0, 1);
    ASSERT_TRUE(tag.startsWith("<img width='12' height='12' src='data:image/png;base64,")) << tag.toStdString();
    ASSERT_TRUE(tag.endsWith("'/>" + kNbsp));
    const qsizetype start = tag.indexOf("base64,") + 7;
    const QByteArray png = QByteArray::fromBase64(tag.mid(start, tag.indexOf('\'', start) - start).toLatin1());
    const QImage image = QImage::fromData(png, "PNG");
    EXPECT_EQ(image.size(), QSize(12, 7));
    EXPECT_EQ(HtmlPixmapTag(pixmap, 0, 1), tag) << "the same picture gives the same tag";

    QPixmap sharp(20, 20);
    sharp.setDevicePixelRatio(2.0);
    sharp.fill(Qt::blue);
    EXPECT_TRUE(HtmlPixmapTag(sharp, 0, 0).startsWith("<img width='10' height='10'"));
}

TEST_F(RichTextColors, BeautifyQuotesAndPrefix)
{
    const QString open(QChar(0x2018));
    const QString close(QChar(0x2019));
    EXPECT_EQ(BeautifyMessageText("__NoBeautifyProcess__say \"x\"", true), "say \"x\"");
    EXPECT_EQ(BeautifyMessageText("File \"a\" gone", false),
              "File " + open + "<font color=#445566>a</font>" + close + " gone");
    // Quotes inside a tag are kept.
    EXPECT_EQ(BeautifyMessageText("<a href=\"x\">l</a>", false), "<a href=\"x\">l</a>");
    // A quoted path that names no folder shows its file name in bold.
    const QString path = BeautifyMessageText("Open \"/no/such/take.wav\"", true);
    EXPECT_TRUE(path.contains("/no/such/<b>take.wav</b>")) << path.toStdString();
    const QString named = BeautifyMessageText("In \"/x/take.wav (2)\"", true);
    EXPECT_TRUE(named.contains("<b>/x/take.wav</b> (2)")) << named.toStdString();
}

} // namespace
