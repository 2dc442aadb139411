#include "lib.qtx/source/actions/ribbon/themed_icons.h"

#include "lib.qtx/source/actions/ribbon/ribbon_hooks.h"

#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace {

// Two schemes whose colours differ: light (0) and dark (2).
class ThemedIconsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = RibbonHooks();
        RibbonHooks().colorScheme = [this] { return scheme; };
        RibbonHooks().namedColor = [this](const QString& category, const QString& name) {
            const int shade = scheme == 2 ? 200 : 40;
            if (category == u"Icon Colors" && name == u"Ribbon Icon Light Part")
                return QColor(shade, shade, 255);
            if (category == u"Icon Colors" && name == u"Ribbon Icon Dark Part")
                return QColor(shade, 0, 0);
            if (category == u"Markers" && name == u"Title Marker")
                return QColor(250, 100, 0);
            if (category == u"Markers" && name == u"Loop  Marker")
                return QColor(0, 120, 240);
            return QColor(1, 2, 3);
        };
    }
    void TearDown() override
    {
        RibbonHooks() = saved;
        SetThemedIconRenderer(nullptr);
        SetThemedIconImageFolder(QStringLiteral(":/ribbon/icons"));
    }

    const TThemedIconRecipe& recipe(const char* key)
    {
        GetThemedIcon(QString::fromLatin1(key));
        return ThemedIconTable()->find(QString::fromLatin1(key)).value();
    }

    TRibbonHooks saved;
    int scheme = 0;
};

} // namespace

TEST_F(ThemedIconsTest, TableHasEveryKeyOnce)
{
    BuildThemedIconTable();
    const QStringList names = ThemedIconNames();
    EXPECT_EQ(names.size(), 186);
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 186);
    EXPECT_EQ(ThemedIconTable()->size(), 186);
    // The ribbon icons tinted with the scheme's light part.
    int ribbonTints = 0;
    for (const QString& name : names) {
        const TThemedIconRecipe& row = ThemedIconTable()->value(name);
        EXPECT_FALSE(row.image.isEmpty()) << qPrintable(name);
        if (row.kind == TThemedIconRecipe::Tint && row.color == QColor(40, 40, 255))
            ++ribbonTints;
    }
    EXPECT_EQ(ribbonTints, 67);
}

TEST_F(ThemedIconsTest, RowsOfEachGroup)
{
    const QColor light(40, 40, 255);
    const QColor dark(40, 0, 0);
    const QColor title(250, 100, 0);
    const QColor loop(0, 120, 240);
    const QColor correction(1, 200, 250);
    const struct {
        const char* key;
        const char* image;
        int kind;
        QColor color;
        QColor dark;
        int value;
    } cases[] = {
        {"Korvane", "Korvane", 4, QColor(216, 166, 230), QColor(), 50},
        {"flag_japan", "flag_japan", 4, QColor(216, 166, 230), QColor(), 50},
        {"TitleEdgeMarkers", "marker_edge", 3, title, title.darker(160), 50},
        {"TitleIndexMarkerLocked", "marker_index_locked", 3, QColor(1, 2, 3), QColor(1, 2, 3).darker(210), 50},
        {"LoopStartMarkerLocked", "marker_start_locked", 3, loop, loop.darker(160), 50},
        {"CorrectionEdgeMarkers", "marker_edge", 3, correction, correction.darker(160), 50},
        {"PlaybackStarterMarker", "marker_start", 3, QColor(1, 2, 3), QColor(1, 2, 3).darker(160), 50},
        {"TemporaryMarkerLocked", "marker_index_locked", 3, QColor(179, 240, 255), QColor(179, 240, 255).darker(160), 50},
        {"EditMarkFrontier", "marker_frontier", 3, QColor(208, 208, 208), QColor(208, 208, 208).darker(160), 50},
        {"marker_edge_next_correction", "marker_edge_next", 3, dark, correction, 100},
        {"marker_edge_prev_error", "marker_edge_prev", 3, dark, QColor(1, 2, 3), 100},
        {"render_ribbon", "render", 1, light, QColor(), 50},
        {"settings_ribbon", "options", 1, light, QColor(), 50},
        {"preset_ribbon", "cabinet", 1, light, QColor(), 50},
        {"rss_ribbon", "rss_black", 1, light, QColor(), 50},
        {"number_round_checked_any", "number_round_any", 1, light, QColor(), 50},
        {"wave_ribbon", "wave", 3, light, dark, 50},
        {"colors_menu", "colors", 3, QColor(1, 2, 3), QColor(1, 2, 3), 50},
        {"envelope_mono_menu", "envelope_mono", 1, QColor(1, 2, 3), QColor(), 50},
        {"number_round_ms_7", "number_round_7", 1, QColor(1, 2, 3), QColor(), 50},
        {"render_ribbon_tab", "render", 1, QColor(214, 220, 223), QColor(), 50},
        {"sine_green", "sine", 1, QColor(127, 225, 134), QColor(), 50},
        {"back_correction", "back", 1, correction, QColor(), 50},
        {"arrow_act_right_blue", "arrow_act_right", 1, QColor(1, 2, 3), QColor(), 50},
        {"led_green_dark", "led", 2, QColor(0, 255, 0).darker(400), QColor(), 50},
        {"led_empty_green", "led_empty", 2, QColor(72, 255, 118).darker(110), QColor(), 50},
        {"led_blue", "led", 2, QColor(0, 0, 255), QColor(), 50},
    };
    for (const auto& c : cases) {
        const TThemedIconRecipe& row = recipe(c.key);
        EXPECT_EQ(row.image, QString::fromLatin1(c.image)) << c.key;
        EXPECT_EQ(row.kind, c.kind) << c.key;
        EXPECT_EQ(row.color, c.color) << c.key;
        if (c.kind == 3) {
            EXPECT_EQ(row.dark, c.dark) << c.key;
        }
        EXPECT_EQ(row.value, c.value) << c.key;
    }
}

TEST_F(ThemedIconsTest, SchemeSwitchRebuildsAndMissingKeyIsNull)
{
    QTemporaryDir folder;
    QImage white(16, 16, QImage::Format_ARGB32);
    white.fill(Qt::white);
    ASSERT_TRUE(white.save(folder.filePath(QStringLiteral("render.png"))));
    QImage big(32, 32, QImage::Format_ARGB32);
    big.fill(Qt::white);
    ASSERT_TRUE(big.save(folder.filePath(QStringLiteral("render_32.png"))));
    SetThemedIconImageFolder(folder.path());

    EXPECT_TRUE(GetThemedIcon(QStringLiteral("no_such_icon")).isNull());
    EXPECT_TRUE(GetThemedIcon(QStringLiteral("settings_ribbon")).isNull());  // no image for it here
    const auto pixel = [](const QIcon& icon, int side) {
        return icon.pixmap(QSize(side, side)).toImage().pixelColor(side / 2, side / 2);
    };
    EXPECT_EQ(pixel(GetThemedIcon(QStringLiteral("render_ribbon")), 16), QColor(40, 40, 255));
    EXPECT_EQ(ThemedIconTableScheme(), 0);
    scheme = 2;
    EXPECT_EQ(pixel(GetThemedIcon(QStringLiteral("render_ribbon")), 16), QColor(200, 200, 255));
    EXPECT_EQ(ThemedIconTableScheme(), 2);
    const QIcon sized = GetThemedIcon(QStringLiteral("render_ribbon 32"));
    EXPECT_EQ(sized.availableSizes().value(0), QSize(32, 32));

    QStringList requested;
    SetThemedIconRenderer([&](const TThemedIconRecipe&, const QString& image) {
        requested.append(image);
        return QIcon();
    });
    GetThemedIcon(QStringLiteral("settings_ribbon 16"));
    EXPECT_EQ(requested, QStringList{QStringLiteral("options 16")});
}

TEST(NamedIconKey, NameAndSize)
{
    const struct {
        const char* text;
        const char* name;
        int size;
    } cases[] = {{"zoom 12", "zoom", 12}, {"check", "check", 0}, {"panel_option 7", "panel_option", 7}};
    for (const auto& c : cases) {
        const TNamedIconKey key{QString::fromLatin1(c.text)};
        EXPECT_EQ(key.name, QString::fromLatin1(c.name)) << c.text;
        EXPECT_EQ(key.size, c.size) << c.text;
    }
}

TEST_F(ThemedIconsTest, EveryRowHasShippedImageAtEachButtonSize)
{
    for (const QString& name : ThemedIconNames()) {
        const QIcon plain = GetThemedIcon(name);
        ASSERT_FALSE(plain.isNull()) << qPrintable(name);
        EXPECT_EQ(plain.availableSizes().value(0), QSize(32, 32)) << qPrintable(name);
        for (const int side : {16, 24, 32}) {
            const QIcon icon = GetThemedIcon(name + u' ' + QString::number(side));
            ASSERT_FALSE(icon.isNull()) << qPrintable(name) << ' ' << side;
            EXPECT_EQ(icon.availableSizes().value(0), QSize(side, side)) << qPrintable(name) << ' ' << side;
        }
    }
}

TEST_F(ThemedIconsTest, ShippedImagesTakeTheSchemeColours)
{
    // Tinted: every painted pixel in the tint; two-tone: both colours show.
    const auto colours = [](const QIcon& icon) {
        QSet<QRgb> seen;
        const QImage image = icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) == 255)
                    seen.insert(image.pixel(x, y) | 0xff000000u);
            }
        }
        return seen;
    };
    const QSet<QRgb> tinted = colours(GetThemedIcon(QStringLiteral("play_ribbon 32")));
    EXPECT_EQ(tinted, QSet<QRgb>{QColor(40, 40, 255).rgb()});
    const QSet<QRgb> twoTone = colours(GetThemedIcon(QStringLiteral("wave_ribbon 32")));
    EXPECT_TRUE(twoTone.contains(QColor(40, 40, 255).rgb()));
    EXPECT_TRUE(twoTone.contains(QColor(40, 0, 0).rgb()));
}
