#include "lib.qtx/source/widgets/regex_edit_box.h"

#include <gtest/gtest.h>

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

namespace {

// The codes of the menu's entries in menu order, sub-menus inline.
void CollectCodes(const QMenu* menu, QList<int>& codes, QStringList& labels)
{
    for (const QAction* action : menu->actions()) {
        if (action->menu()) {
            labels.append(action->text());
            CollectCodes(action->menu(), codes, labels);
        } else if (!action->isSeparator()) {
            codes.append(action->data().toInt());
            labels.append(action->text());
        }
    }
}

TEST(RegexEditBox, InnerWidgetBringsTheButtonsAndTheHelpMode)
{
    TRegexEditBox box;
    EXPECT_EQ(box.helpMode(), 0);
    EXPECT_EQ(box.rightButton(), nullptr);
    box.ensurePolished();
    ASSERT_NE(box.lineEdit(), nullptr);
    EXPECT_FALSE(box.isReadOnly());
    EXPECT_EQ(box.helpMode(), 1);
    EXPECT_TRUE(box.hasEraseButton());
    EXPECT_TRUE(box.hasDropDownButton());
    EXPECT_TRUE(box.whatsThis().contains(QStringLiteral("regex.html")));
}

TEST(RegexEditBox, MenuListsEveryPieceOnceInItsOrder)
{
    TRegexEditBox box;
    const std::unique_ptr<QMenu> menu(box.createPatternMenu(nullptr));
    QList<int> codes;
    QStringList labels;
    CollectCodes(menu.get(), codes, labels);
    QList<int> expected{1, 2, 3};
    for (int code = 26; code <= 41; ++code)
        expected.append(code);
    for (int code = 16; code <= 25; ++code)
        expected.append(code);
    for (int code = 42; code <= 53; ++code)
        expected.append(code);
    expected << 4 << 5 << 6 << 7 << 8 << 9 << 10 << 11 << 13 << 12 << 14 << 15;
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(labels.indexOf(QStringLiteral("Special Characters")), 3);
    EXPECT_LT(labels.indexOf(QStringLiteral("Shortcuts")), labels.indexOf(QStringLiteral("Presets")));
}

TEST(RegexEditBox, PiecesGoInAtTheCursorAndTheCursorAdvances)
{
    const struct
    {
        int code;
        const char* text;
        int cursor;
    } cases[] = {
        {2, "[]", 1},
        {3, "[^]", 2},
        {43, "/z/L+{/z}", 9},
        {53, ".*{/[.*?/]}.*$", 14},
        {37, "/|", 2},
        {39, "//", 2},
        {10, "|", 1},
        {12, "{}", 1},
    };
    for (const auto& c : cases) {
        TRegexEditBox box;
        box.ensurePolished();
        ASSERT_TRUE(box.insertPattern(c.code)) << c.code;
        EXPECT_EQ(box.text(), QLatin1String(c.text)) << c.code;
        EXPECT_EQ(box.lineEdit()->cursorPosition(), c.cursor) << c.code;
    }
    TRegexEditBox box;
    box.ensurePolished();
    EXPECT_FALSE(box.insertPattern(99));
    EXPECT_TRUE(box.text().isEmpty());
}

TEST(RegexEditBox, PiecesGoInBetweenExistingText)
{
    TRegexEditBox box;
    box.ensurePolished();
    box.setText(QStringLiteral("ab"));
    box.lineEdit()->setCursorPosition(1);
    ASSERT_TRUE(box.insertPattern(2));
    EXPECT_EQ(box.text(), QStringLiteral("a[]b"));
    EXPECT_EQ(box.lineEdit()->cursorPosition(), 2);
}

TEST(RegexEditBox, RightButtonBeforeTheInnerWidgetOpensNothing)
{
    TRegexEditBox box;
    // Help mode 0: the slot returns without a menu (a menu would block here).
    QMetaObject::invokeMethod(&box, "_ShowPopup", Q_ARG(QRect, QRect(0, 0, 10, 10)));
    EXPECT_EQ(box.findChild<QMenu*>(), nullptr);
    EXPECT_TRUE(box.text().isEmpty());
}

} // namespace
