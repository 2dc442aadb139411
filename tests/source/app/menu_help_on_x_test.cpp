// The road of a hovered menu entry with the real pointer, inside the
// program on this X display: its check "MenuHelpOnX" in the checks
// program. Run by the CTest entry "app_menu_help_xvfb"; skipped without an
// X display or xdotool.

#include "tests/source/app/program_run.h"

#include <QtCore/QStandardPaths>
#include <QtGui/QGuiApplication>

namespace {

TEST_F(ProgramRun, MenuHelpOnXShowsTheHoveredEntrysHelpAndOpensItsPage)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display; ctest -R app_menu_help_xvfb";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is not installed (Debian package \"xdotool\")";
    QProcessEnvironment onX = environment();
    onX.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const TRun result = run(TestBinaryDir() + QStringLiteral("/tests/korvane-zentho-checks"),
                            {QStringLiteral("--unit_test"), QStringLiteral("--filter"), QStringLiteral("MenuHelpOnX.*")},
                            onX);
    // The program's start-up and quitting log would bury the failed check.
    QStringList lines = result.output.split(u'\n');
    lines.removeIf([](const QString& line) { return line.contains(QLatin1String(" I Log.")); });
    const std::string report = lines.join(u'\n').toStdString();
    EXPECT_EQ(result.exitCode, 0) << report;
    EXPECT_TRUE(result.output.contains(QStringLiteral("menu help on X: checked"))) << report;
    EXPECT_TRUE(result.output.contains(
        QStringLiteral("menu help on X: https://help.korvane.com/korvane_zentho/v12/en/menu-help-check.html")))
        << report;
}

} // namespace
