// The shortcuts dialog on a real X server: keys pressed through xdotool
// (XTEST) reach the key catcher and, after OK, the window's shortcut map,
// at once and in a second run of this program that reads the stored table.
// Run by the CTest entry "qtx_dialogs_shortcuts_xvfb"; skipped elsewhere.

#include "lib.qtx/source/dialogs/commands/shortcuts_dialog.h"

#include "foundation/settings/auto_setting.h"
#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/command_descriptor.h"
#include "lib.qtx/source/dialogs/commands/shortcut_catchers.h"
#include "tests/support/modal_script.h"
#include "tests/support/pump_until.h"
#include "tests/support/setting_groups.h"

#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// Set in the second run: the settings folder the first run saved into.
constexpr char kSoxFolderVariable[] = "KZ_SHORTCUTS_ON_X_FOLDER";
constexpr int32_t kSoxCtrlAltK = 0x04000000 | 0x08000000 | Qt::Key_K;

const TCommandDescriptor kSoxCommands[] = {
    {"ActSoxRebind", nullptr, 0x200, 2, -1, nullptr, nullptr, "Rebound Command", nullptr, nullptr, nullptr, nullptr,
     nullptr, {}, 0, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {}, 0, 0},
};

class TSoxWindow : public QWidget
{
    Q_OBJECT
public:
    TSoxWindow()
        : registry(this, QByteArrayLiteral("ShortcutsOnXTest"), 0, QIcon())
    {
        RegisterActionRegistry(&registry);
        resize(240, 160);
    }
    TActionRegistry registry;
    int fired = 0;
public slots:
    void _ActSoxRebind()
    {
        ++fired;
        TActionRegistry::reportActionState(&registry, true);
    }
};

// Real key strokes, as the X server sends them to the focused window.
bool SoxPressKeys(const char* keys)
{
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(keys)}) == 0;
}

// The pointer over the window too: without a window manager the focus may
// follow it.
bool SoxActivate(QWidget* window)
{
    const QPoint centre = window->mapToGlobal(window->rect().center());
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(centre.x()),
                                                  QString::number(centre.y())});
    window->activateWindow();
    return QTest::qWaitForWindowActive(window, 5000);
}

struct TSoxDialogRun
{
    bool caught = false;
    QString shown;
};

TEST(ShortcutsDialogOnX, ReboundCommandFiresOnRealKeysAtOnceAndAfterRestart)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display; ctest -R qtx_dialogs_shortcuts_xvfb";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is not installed (Debian package \"xdotool\")";
    const bool restarted = qEnvironmentVariableIsSet(kSoxFolderVariable);
    RegisterActionDescriptors(kSoxCommands);
    TAutoSetting* group = FindAutoSettingGroup("KeyShortcuts");
    ASSERT_NE(group, nullptr);
    QTemporaryDir settings;
    ASSERT_TRUE(settings.isValid());
    group->folder = restarted ? qEnvironmentVariable(kSoxFolderVariable) : settings.path();
    ClearKeyShortcuts();
    if (restarted)
        group->load(nullptr);

    TSoxWindow window;
    TAction* action = window.registry.createAction("ActSoxRebind");
    ASSERT_NE(action, nullptr);
    // As a window does once its actions are built: each reaches its slot.
    window.registry.connectActions();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(SoxActivate(&window));

    if (restarted) {
        EXPECT_EQ(action->shortcut(), QKeySequence(QKeyCombination::fromCombined(kSoxCtrlAltK)));
        ASSERT_TRUE(SoxPressKeys("ctrl+alt+k"));
        EXPECT_TRUE(PumpUntil([&] { return window.fired == 1; }, 5s)) << "the stored shortcut fires";
        return;
    }

    // Nothing fires before the command has a shortcut.
    ASSERT_TRUE(SoxPressKeys("ctrl+alt+k"));
    PumpFor(100ms);
    ASSERT_EQ(window.fired, 0);

    TSoxDialogRun run;
    TModalScript script;
    script.add([&run](QWidget* dialog) {
        auto* first = dialog->findChild<TKeyCatcher*>(QStringLiteral("m_1stKey"));
        if (!first || !SoxActivate(dialog) || !PumpUntil([&] { return first->hasFocus(); }, 5s)) {
            static_cast<QDialog*>(dialog)->reject();
            return;
        }
        SoxPressKeys("ctrl+alt+k");
        run.caught = PumpUntil([&] { return first->code != 0; }, 5s) && first->code == kSoxCtrlAltK;
        run.shown = first->text();
        dialog->findChild<QDialogButtonBox*>(QStringLiteral("m_buttonBox"))->button(QDialogButtonBox::Ok)->click();
    });
    const int changed = EditShortcuts(&window, QString(), &window.registry, 0, ShortcutKeys, 0, "ActSoxRebind", nullptr);
    EXPECT_TRUE(run.caught) << run.shown.toStdString();
    EXPECT_FALSE(run.shown.isEmpty());
    ASSERT_EQ(changed, ShortcutKeys);
    EXPECT_EQ(window.fired, 0) << "the catcher swallows the keys it catches";
    SaveChangedShortcuts(changed);
    ASSERT_TRUE(QFileInfo::exists(settings.path() + QStringLiteral("/Preferences/KeyShortcuts.dat")));

    // At once, in the same window.
    ASSERT_TRUE(SoxActivate(&window));
    ASSERT_TRUE(SoxPressKeys("ctrl+alt+k"));
    EXPECT_TRUE(PumpUntil([&] { return window.fired == 1; }, 5s));
    // Only the new keys.
    ASSERT_TRUE(SoxPressKeys("ctrl+alt+j"));
    PumpFor(100ms);
    EXPECT_EQ(window.fired, 1);

    // After a restart: a second run of this program on the same display.
    window.hide();
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kSoxFolderVariable), settings.path());
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=ShortcutsDialogOnX.ReboundCommandFiresOnRealKeysAtOnceAndAfterRestart")});
    ASSERT_TRUE(second.waitForStarted(10000));
    EXPECT_TRUE(second.waitForFinished(40000));
    const QString output = QString::fromLocal8Bit(second.readAll());
    EXPECT_EQ(second.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test")) && !output.contains(QStringLiteral("SKIPPED")))
        << output.toStdString();
}

} // namespace

#include "shortcuts_dialog_on_x_test.moc"
