#include "lib.qtx/source/actions/ribbon/color_functions.h"

#include "lib.qtx/source/actions/ribbon/ribbon_hooks.h"

#include <gtest/gtest.h>

TEST(ColorFunctions, InvertColor)
{
    const struct {
        QColor in;
        QColor out;
    } cases[] = {
        {QColor(255, 0, 128), QColor(0, 255, 127)},
        {QColor(0, 0, 0), QColor(255, 255, 255)},
        {QColor(10, 20, 30, 40), QColor(245, 235, 225)},  // the result is opaque
    };
    for (const auto& c : cases)
        EXPECT_EQ(InvertColor(c.in), c.out) << qPrintable(c.in.name());
}

TEST(ColorFunctions, MixRgb)
{
    const struct {
        unsigned a;
        unsigned b;
        double t;
        unsigned expected;
    } cases[] = {
        {0xFF0000, 0x0000FF, 0.5, 0xFF7F007F},   // 127.5 truncated
        {0xFF0000, 0x0000FF, 0.0, 0xFF0000FF},
        {0xFF0000, 0x0000FF, 1.0, 0xFFFF0000},
        {0x80102030, 0x00102030, 0.5, 0xFF102030},  // alpha bytes ignored
        {0x00FFFFFF, 0x00FFFFFF, 1.5, 0xFFFFFFFF},   // capped at 255
        {0x00646464, 0x00000000, 0.25, 0xFF191919},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unsigned(MixRgb(int(c.a), int(c.b), c.t)), c.expected) << std::hex << c.a << " " << c.b << " " << c.t;
}

TEST(ColorFunctions, DisabledIconGray)
{
    const struct {
        QColor in;
        int dark;
        int light;
        int expected;
    } cases[] = {
        {Qt::white, 64, 200, 200},
        {Qt::black, 64, 200, 64},
        // luma (11 x 255) >> 5 = 87; 64 + 87 x 136 / 255 = 110
        {QColor(255, 0, 0), 64, 200, 110},
        // a light end below the dark one runs downwards
        {Qt::white, 200, 64, 64},
        // beyond 255 the value wraps to its low byte
        {Qt::white, 200, 300, 300 & 0xFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisabledIconGray(c.in, c.dark, c.light), QColor(c.expected, c.expected, c.expected))
            << qPrintable(c.in.name()) << " " << c.dark << " " << c.light;

    // The scheme's two entries give the ends.
    const TRibbonHooks saved = RibbonHooks();
    RibbonHooks().namedColor = [](const QString& category, const QString& name) {
        if (category != QStringLiteral("Icon Colors"))
            return QColor();
        return name == QStringLiteral("Disabled Icons Dark") ? QColor(64, 64, 64) : QColor(200, 200, 200);
    };
    EXPECT_EQ(DisabledIconGray(Qt::white), QColor(200, 200, 200));
    EXPECT_EQ(DisabledIconGray(Qt::black), QColor(64, 64, 64));
    RibbonHooks() = saved;
}
