#include "lib.qtx/source/application/font_registry.h"

#include <gtest/gtest.h>

#include <QtWidgets/QApplication>

namespace {

class FontRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_applicationFont = QApplication::font();
        TFontRegistry::create();
        ASSERT_NE(TFontRegistry::instance(), nullptr);
    }
    void TearDown() override
    {
        TFontRegistry::destroy();
        QApplication::setFont(m_applicationFont);
    }

    static TFontRegistry& registry() { return *TFontRegistry::instance(); }

private:
    QFont m_applicationFont;
};

TEST_F(FontRegistryTest, RolesAndVariantsAtCreation)
{
    struct TCase
    {
        int role;
        int variant;
        const char* family;
        int points;
        bool bold;
        bool italic;
    };
    const TCase cases[] = {
        {0, 0, "Segoe UI", 6, false, false},
        {2, 1, "Segoe UI", 7, true, false},
        {4, 2, "Segoe UI", 9, false, true},
        {4, 7, "Segoe UI", 9, false, false}, // an unknown variant is regular
        {6, 0, "Segoe UI", 11, false, false},
        {8, 0, "Segoe UI", 9, false, false},
        {15, 0, "Consolas", 9, false, false},
        {5, 0, "Segoe UI", 9, false, false}, // no set: role 8
        {99, 1, "Segoe UI", 9, true, false},
    };
    for (const TCase& c : cases) {
        const QFont& font = registry().font(c.role, c.variant);
        EXPECT_EQ(font.family(), QString::fromLatin1(c.family)) << c.role << "/" << c.variant;
        EXPECT_EQ(font.pointSize(), c.points) << c.role << "/" << c.variant;
        EXPECT_EQ(font.bold(), c.bold) << c.role << "/" << c.variant;
        EXPECT_EQ(font.italic(), c.italic) << c.role << "/" << c.variant;
        EXPECT_EQ(registry().lineHeight(c.role, c.variant), QFontMetrics(font).height());
    }
    EXPECT_EQ(registry().roleCount(), 8);
    EXPECT_EQ(QApplication::font().family(), QStringLiteral("Segoe UI"));
    EXPECT_EQ(QApplication::font().pointSize(), 9);
}

TEST_F(FontRegistryTest, ReinsertingARoleReplacesItsSet)
{
    registry().insertRole(6, QFont(QStringLiteral("Segoe UI"), 14));
    EXPECT_EQ(registry().roleCount(), 8);
    EXPECT_EQ(registry().font(6, 1).pointSize(), 14);
    EXPECT_TRUE(registry().font(6, 1).bold());
    EXPECT_EQ(registry().fontMetrics(6, 0).height(), QFontMetrics(QFont(QStringLiteral("Segoe UI"), 14)).height());

    // Beyond eight roles the look-up searches by halves: every role is found.
    for (int role : {1, 3, 20, 12})
        registry().insertRole(role, QFont(QStringLiteral("Segoe UI"), 20 + role));
    EXPECT_EQ(registry().roleCount(), 12);
    for (int role : {1, 3, 12, 20})
        EXPECT_EQ(registry().font(role, 0).pointSize(), 20 + role) << role;
    EXPECT_EQ(registry().font(15, 0).family(), QStringLiteral("Consolas"));
    EXPECT_EQ(registry().font(13, 0).pointSize(), 9) << "still falls back to role 8";
}

TEST_F(FontRegistryTest, RoleForHeightPicksTheLargestFittingLine)
{
    const auto h = [](int role) { return registry().lineHeight(role, 0); };
    ASSERT_LT(h(0), h(2));
    ASSERT_LT(h(2), h(4));
    ASSERT_LE(h(4), h(8));
    struct TCase
    {
        const char* name;
        int available;
        bool allowNone;
        int adjustment;
        int role;
    };
    const TCase cases[] = {
        {"below role 0, none allowed", h(0) - 1, true, 0, -1},
        {"below role 0", h(0) - 1, false, 0, 0},
        {"exactly role 0", h(0), true, 0, 0},
        {"between 7 and 9 points", h(2), false, 0, 2},
        {"just below role 4", h(4) - 1, false, 0, 2},
        {"role 6 fits", h(6), false, 0, 6},
        {"a margin that does not fit is given up", h(0), true, -3, 0},
        {"a margin without allowNone", h(0), false, -3, 0},
        {"a positive adjustment helps", h(2) - 2, false, 2, 2},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(registry().roleForHeight(c.available, c.allowNone, c.adjustment, false), c.role) << c.name;
    EXPECT_EQ(registry().roleForHeight(registry().lineHeight(6, 1), false, 0, true), 6);
}

TEST(FontRegistryLife, CreatedOnceAndGoneAfterDestroy)
{
    EXPECT_EQ(TFontRegistry::instance(), nullptr);
    TFontRegistry::create();
    TFontRegistry* first = TFontRegistry::instance();
    TFontRegistry::create();
    EXPECT_EQ(TFontRegistry::instance(), first);
    TFontRegistry::destroy();
    EXPECT_EQ(TFontRegistry::instance(), nullptr);
}

} // namespace
