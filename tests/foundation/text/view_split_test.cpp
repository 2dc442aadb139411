#include "foundation/text/view_split.h"

#include <gtest/gtest.h>

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

namespace {

QStringList ToStrings(const QList<QStringView>& views)
{
    QStringList result;
    for (QStringView view : views)
        result.append(view.toString());
    return result;
}

struct TSplitCase
{
    const char16_t* text;
    const char16_t* separators;
    bool trim;
    bool keepEmpty;
    QStringList items;
};

TEST(SplitToViews, CutsAtAnySeparator)
{
    const std::vector<TSplitCase> cases = {
        {u"a||b", u"|", false, false, {"a", "b"}},
        {u"a||b", u"|", false, true, {"a", "", "b"}},
        {u"a|", u"|", false, true, {"a", ""}},
        {u"a|", u"|", false, false, {"a"}},
        {u"|a", u"|", false, true, {"", "a"}},
        {u"|a", u"|", false, false, {"a"}},
        {u"  ", u"|", true, false, {}},
        {u"  ", u"|", true, true, {""}},
        {u"  ", u"|", false, false, {"  "}},
        {u" a | b ", u"|", true, false, {"a", "b"}},
        {u"\ta\t|b", u"|", true, false, {"a", "b"}},
        {u"a;;b", u";", false, false, {"a", "b"}},
        {u"a;;b", u";", false, true, {"a", "", "b"}},
        {u"a\\b/c", u"\\/", false, true, {"a", "b", "c"}},
        {u"", u"|", false, true, {}},     // length 0: no items, even keeping empty ones
        {u"abc", u"|", false, false, {"abc"}},
        {u"|||", u"|", false, false, {}},
        {u"|||", u"|", false, true, {"", "", "", ""}},
    };
    for (const TSplitCase& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(ToStrings(SplitToViews(c.text, c.separators, c.trim, c.keepEmpty)), c.items);
    }
}

TEST(SplitToViews, EmptySeparatorsReadABlockOfItems)
{
    const char16_t block[] = u"x\0y\0\0z";
    EXPECT_EQ(ToStrings(SplitToViews(block, u"", false, false)), (QStringList{"x", "y"}));
    EXPECT_EQ(ToStrings(SplitToViews(block, nullptr, false, false)), (QStringList{"x", "y"}));
    const char16_t blanks[] = u" x \0  \0\0";
    EXPECT_EQ(ToStrings(SplitToViews(blanks, u"", true, false)), (QStringList{"x"}));
    EXPECT_EQ(ToStrings(SplitToViews(blanks, u"", true, true)), (QStringList{"x", ""}));
    EXPECT_TRUE(SplitToViews(u"", u"", false, true).isEmpty());
}

TEST(SplitToViews, NullTextGivesNothing)
{
    EXPECT_TRUE(SplitToViews(nullptr, u"|", false, true).isEmpty());
}

TEST(SplitToViews, ItemsPointIntoTheText)
{
    const char16_t text[] = u"ab|cd";
    const QList<QStringView> items = SplitToViews(text, u"|", false, false);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].utf16(), text);
    EXPECT_EQ(items[1].utf16(), text + 3);
}

} // namespace
