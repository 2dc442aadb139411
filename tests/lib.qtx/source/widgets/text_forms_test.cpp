#include "lib.qtx/source/widgets/text_forms.h"

#include <gtest/gtest.h>

namespace {

TEST(TextForms, RgbTextReadsUpToTheFirstMismatch)
{
    const struct
    {
        const char* text;
        QColor color;
    } cases[] = {
        {"rgb(10, 20, 30)", QColor(10, 20, 30)},
        {"rgb(10,20,30)", QColor(10, 20, 30)},
        {"rgb(  10,\t20,   30)", QColor(10, 20, 30)},
        {"rgb(10, 20", QColor(10, 20, 0)},
        {"rgb(", QColor(0, 0, 0)},
        {"", QColor(0, 0, 0)},
        {"#102030", QColor(0, 0, 0)},
        {"rgb(999, -4, 30)", QColor(255, 0, 30)},
    };
    for (const auto& c : cases) {
        const QColor color = ParseRgbText(QByteArray(c.text));
        EXPECT_TRUE(color.isValid()) << c.text;
        EXPECT_EQ(color, c.color) << c.text;
        EXPECT_EQ(color.alpha(), 255) << c.text;
    }
    EXPECT_EQ(ParseRgbText(QByteArray()), QColor(0, 0, 0));
}

TEST(TextForms, PixelSizeTextReadsUpToTheFirstMismatch)
{
    const struct
    {
        const char* text;
        QSize size;
    } cases[] = {
        {"16px, 24px", QSize(16, 24)},
        {"16px,24px", QSize(16, 24)},
        {"16px", QSize(16, 0)},
        {"16, 24", QSize(16, 0)},
        {"", QSize(0, 0)},
        {"px", QSize(0, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParsePixelSizeText(QByteArray(c.text)), c.size) << c.text;
}

} // namespace
