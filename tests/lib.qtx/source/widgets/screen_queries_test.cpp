#include "lib.qtx/source/widgets/screen_queries.h"

#include "tests/lib.qtx/source/widgets/widget_test_support.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

namespace {

// Screen 0: 1920 x 1080 at the origin; screen 1 to its right, 1280 x 1024.
constexpr const char* kTwoScreens = R"({ "screens": [
    { "name": "left", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 },
    { "name": "right", "x": 1920, "y": 0, "width": 1280, "height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 }
] })";

bool IsNullRect(const QRect& rect)
{
    return rect.left() == 0 && rect.top() == 0 && rect.right() == -1 && rect.bottom() == -1;
}

TEST(ScreenQueriesOnTwoScreens, IndexGeometryAndReport)
{
    if (!IsWidgetsChildRun()) {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        QFile file(folder.filePath(QStringLiteral("screens.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kTwoScreens);
        file.close();
        const TChildRun run = RunSelfOnPlatform(QStringLiteral("offscreen:configfile=") + file.fileName(),
                                                QStringLiteral("ScreenQueriesOnTwoScreens.*"), false);
        EXPECT_TRUE(run.passedOne()) << run.output.toStdString();
        return;
    }
    ASSERT_EQ(GetScreenCount(), 2);
    EXPECT_EQ(GetScreen(-5), GetScreen(0));
    EXPECT_EQ(GetScreen(2), nullptr);
    EXPECT_EQ(GetScreenIndex(GetScreen(1)), 1);
    EXPECT_EQ(GetScreenIndexAt(QPoint(2000, 10)), 1);
    EXPECT_EQ(GetScreenIndexAt(QPoint(-50, -50)), 0) << "off every screen";
    EXPECT_EQ(GetScreenAt(QPoint(-50, -50)), nullptr);
    EXPECT_EQ(GetScreenGeometry(1), QRect(1920, 0, 1280, 1024));
    EXPECT_TRUE(IsNullRect(GetScreenGeometry(2)));
    EXPECT_TRUE(IsNullRect(GetScreenAvailableGeometry(9)));
    EXPECT_EQ(GetVirtualDesktopGeometry(), QRect(0, 0, 3200, 1080));
    EXPECT_EQ(GetTotalScreenWidth(), 3200);
    EXPECT_EQ(GetFirstScreenWidth(), 1920);
    EXPECT_EQ(GetFirstScreenHeight(), 1080);
    EXPECT_EQ(GetFirstScreenCenter(), QRect(0, 0, 1920, 1080).center());
    EXPECT_EQ(GetDefaultWindowRect(nullptr), QRect(240, 135, 1440, 810));

    QWidget onSecond;
    onSecond.setGeometry(2000, 100, 200, 100);
    EXPECT_EQ(GetWidgetScreenIndex(&onSecond), 1);
    EXPECT_EQ(GetWidgetAvailableGeometry(&onSecond), GetScreenAvailableGeometry(1));
    EXPECT_EQ(GetDefaultWindowRect(&onSecond), QRect(1920 + 160, 128, 960, 768));
    QWidget offScreens;
    offScreens.setGeometry(-3000, -3000, 100, 100);
    EXPECT_EQ(GetWidgetScreenIndex(&offScreens), 0);
    EXPECT_EQ(GetDefaultWindowRect(&offScreens), QRect(240, 135, 1440, 810)) << "screen 0 is the base";

    const QStringList report = GetScreenInfoReport(nullptr);
    ASSERT_EQ(report.size(), 7 + 2 * 10) << report.join('\n').toStdString();
    EXPECT_EQ(report[0], "*** SCREEN INFO ***");
    EXPECT_TRUE(report[1].startsWith("Num. Screens: 2")) << report[1].toStdString();
    EXPECT_TRUE(report[3].startsWith("Primary Screen Index: 0")) << report[3].toStdString();
    EXPECT_TRUE(report[4].isEmpty());
    EXPECT_TRUE(report[5].startsWith("HDPI option: true")) << report[5].toStdString();
    for (int screen = 0; screen < 2; ++screen) {
        const qsizetype first = 7 + screen * 10;
        EXPECT_TRUE(report[first].startsWith(QStringLiteral("*** SCREEN # %1").arg(screen + 1)))
            << report[first].toStdString();
        EXPECT_TRUE(report[first + 1].contains(screen == 0 ? "\"left\"" : "\"right\"")) << report[first + 1].toStdString();
        EXPECT_TRUE(report[first + 7].startsWith("Geometry QRect(")) << report[first + 7].toStdString();
        EXPECT_TRUE(report[first + 9].startsWith("Virtual desktop including it")) << report[first + 9].toStdString();
    }
}

// Run by the CTest entry "qtx_widgets_screen_report_xvfb" on an X server
// with two screens (KZ_XVFB_SCREENS); anywhere else, and when no display
// could be opened (the platform fell back to offscreen), skipped.
TEST(ScreenReportOnX, ListsEveryScreen)
{
    const int expected = qEnvironmentVariableIntValue("KZ_XVFB_SCREENS");
    if (expected < 1 || QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display with screens; ctest -R qtx_widgets_screen_report_xvfb";
    ASSERT_EQ(GetScreenCount(), expected);
    const QStringList report = GetScreenInfoReport(nullptr);
    ASSERT_EQ(report.size(), 7 + expected * 10) << report.join('\n').toStdString();
    EXPECT_TRUE(report[1].startsWith(QStringLiteral("Num. Screens: %1").arg(expected))) << report[1].toStdString();
    EXPECT_TRUE(report[4].isEmpty());
    int width = 0;
    for (int screen = 0; screen < expected; ++screen) {
        const qsizetype first = 7 + screen * 10;
        EXPECT_TRUE(report[first].startsWith(QStringLiteral("*** SCREEN # %1").arg(screen + 1)))
            << report[first].toStdString();
        EXPECT_TRUE(report[first + 1].contains(GetScreen(screen)->name())) << report[first + 1].toStdString();
        EXPECT_TRUE(report[first + 7].startsWith("Geometry QRect(")) << report[first + 7].toStdString();
        EXPECT_FALSE(GetScreenGeometry(screen).isNull());
        width += GetScreenGeometry(screen).width();
    }
    EXPECT_EQ(GetTotalScreenWidth(), width);
    EXPECT_TRUE(GetVirtualDesktopGeometry().contains(GetScreenGeometry(expected - 1)));
}

TEST(ScreenQueries, NullArgumentsGiveTheDocumentedDefaults)
{
    EXPECT_GE(GetScreenCount(), 1);
    EXPECT_EQ(GetScreenIndex(nullptr), -1);
    EXPECT_EQ(GetWidgetScreenIndex(nullptr), 0);
    EXPECT_EQ(GetScreen(-5), QGuiApplication::screens().value(0));
    EXPECT_EQ(GetScreen(GetScreenCount()), nullptr);
}

} // namespace
