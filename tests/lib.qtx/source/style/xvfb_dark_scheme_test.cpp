#include "tests/lib.qtx/source/style/style_test_support.h"

#include "lib.qtx/source/style/modern_style.h"
#include "lib.qtx/source/style/schemes/style_colors.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

constexpr char kChildMarker[] = "KZ_STYLE_XVFB_CHILD";

// Runs on a real X server: every shown window repaints in the dark scheme's
// colours and its icons come from the dark resources.
TEST_F(StyleFixture, XvfbChildRepaintsEveryWindowDark)
{
    if (qEnvironmentVariableIsEmpty(kChildMarker))
        GTEST_SKIP() << "runs inside the X server test below";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QTemporaryDir settings;
    SetPaletteSettingsFolder(settings.path());
    ApplySchemeColors(*CurrentStyleColors());
    QApplication::setStyle(new TModernStyle);
    QApplication::setPalette(CurrentStyleColors()->basePalette);

    QMainWindow main;
    main.resize(300, 200);
    auto* dialog = new QDialog(&main);
    dialog->resize(200, 120);
    auto* tree = new QTreeWidget(dialog);
    (new QVBoxLayout(dialog))->addWidget(tree);
    QWidget plain;
    plain.resize(160, 100);
    for (QWidget* window : {static_cast<QWidget*>(&main), static_cast<QWidget*>(dialog), &plain}) {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    const auto lightness = [](QWidget* widget) {
        const QImage image = widget->grab().toImage();
        return QColor(image.pixel(image.width() - 3, image.height() - 3)).lightness();
    };
    const QList<QWidget*> windows{&main, dialog, &plain, tree->viewport()};
    QList<int> before;
    for (QWidget* window : windows)
        before.append(lightness(window));
    // The light scheme's dialogs are light; its main window is dark by design.
    EXPECT_GT(before[1], 128);
    EXPECT_GT(before[2], 128);
    const QImage lightClear = GetNamedIcon("clear 16").pixmap(16, 16).toImage();

    SetColorScheme(kDarkColorScheme);
    RefreshColorScheme();
    QTest::qWait(50);
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const int after = lightness(windows[i]);
        EXPECT_LT(after, 128) << i;
        EXPECT_LT(after, before[i]) << i;
    }
    EXPECT_NE(GetNamedIcon("clear 16").pixmap(16, 16).toImage(), lightClear);
    QApplication::setStyle(QStringLiteral("fusion"));
}

TEST(XvfbDarkScheme, RepaintsEveryWindowWithDarkResources)
{
    if (!qEnvironmentVariableIsEmpty(kChildMarker))
        GTEST_SKIP() << "already inside the X server";
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed (Debian package \"xvfb\")";
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildMarker), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1024x768x24"),
                          QCoreApplication::applicationFilePath(),
                          QStringLiteral("--gtest_filter=StyleFixture.XvfbChildRepaintsEveryWindowDark")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
}

} // namespace
