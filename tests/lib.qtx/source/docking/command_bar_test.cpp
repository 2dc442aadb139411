#include "lib.qtx/source/docking/command_bar.h"

#include "lib.qtx/source/docking/main_window.h"

#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/command_bar_builder.h"
#include "lib.qtx/source/actions/command_descriptor.h"
#include "lib.qtx/source/actions/custom_actions.h"
#include "lib.qtx/source/style/menus/menu_configuration.h"
#include "lib.qtx/source/style/menus/menu_seeds.h"

#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>

#include <deque>

namespace {

constexpr uint32_t kCbShown = 0x2000000;
constexpr uint32_t kCbSeparator = 0x200 | kCbShown;
constexpr uint32_t kCbEnd = 0x400;
constexpr uint32_t kCbMenuBar = 0x40;
constexpr int kCbRowCommands = 12;

// Keys and records live as long as the process, as the registry wants.
std::deque<QByteArray>& CommandBarTestKeys()
{
    static std::deque<QByteArray> keys;
    return keys;
}

void RegisterCommandBarTestCommand(const QByteArray& key, uint32_t category, uint64_t options = 0)
{
    CommandBarTestKeys().push_back(key);
    static std::deque<TCommandDescriptor> records;
    TCommandDescriptor record{};
    record.key = CommandBarTestKeys().back().constData();
    record.category = category;
    record.categoryNumber = -1;
    record.text = record.key;
    record.options = ActionOption::Utf8Texts | options;
    records.push_back(record);
    RegisterActionDescriptor(records.back());
}

// Categories: 0 "General", 2 "Edit", 3 "View", 4 "Windows", 5 "Workspace";
// all of them go to the top area.
const TMenuSeed kCommandBarTestSeeds[] = {
    {"CbGroupBar", kCbMenuBar, 0},
    {"ActCbOne", kCbShown, 0},
    {"ActCbTwo", kCbShown, 0},
    {"ActCbThree", kCbShown, 0},
    {"CbSep1", kCbSeparator, 0},
    {"ActCbFour", kCbShown, 0},
    {"CbSep2", kCbSeparator, 0},
    {"ActCbFive", kCbShown | 0x4000000, 0},
    {"ActCbHidden", 0, 0},
    {nullptr, kCbEnd, 0},

    {"CbSplitBar", kCbMenuBar, 0},
    {"ActCbOne", kCbShown, 0},
    {"CbSplitSep", kCbSeparator, 0},
    {"ActCbEditA", kCbShown, 0},
    {"ActCbEditB", kCbShown, 0},
    {nullptr, kCbEnd, 0},

    {"CbDropBar", kCbMenuBar, 0},
    {"ActCbOne", kCbShown, 0},
    {"CbDrop", 0x80 | 0x8000, 0},
    {"ActCbTwo", kCbShown, 0},
    {"ActCbThree", kCbShown | 0x80000, 0},
    {nullptr, kCbEnd, 0},
    {"CbHiddenDrop", 0x80, 0},
    {"ActCbFour", 0, 0},
    {nullptr, kCbEnd, 0},
    {nullptr, kCbEnd, 0},

    {"CbOffBar", kCbMenuBar | 0x8, 0},
    {"ActCbOne", kCbShown, 0},
    {nullptr, kCbEnd, 0},
    {nullptr, 0, 0},
};

// Three top bars: 12 commands of "View", 12 of "Windows", one of "Workspace".
QList<TMenuSeed>& CommandBarRowSeeds()
{
    static QList<TMenuSeed> seeds;
    return seeds;
}

class CommandBars : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static bool registered = false;
        if (registered)
            return;
        registered = true;
        for (const char* menu : {"CbGroupBar", "CbSplitBar", "CbDropBar", "CbOffBar", "CbRowBar"})
            RegisterCommandBarTestCommand(menu, 0);
        for (const char* key : {"ActCbOne", "ActCbTwo", "ActCbThree", "ActCbFour", "ActCbFive", "ActCbHidden"})
            RegisterCommandBarTestCommand(key, 0);
        RegisterCommandBarTestCommand("ActCbEditA", 2);
        RegisterCommandBarTestCommand("ActCbEditB", 2);
        RegisterCommandBarTestCommand("ActCbPreset", 10, ActionOption::Parameterised);
        RegisterCommandBarTestCommand("ActCbOtherPreset", 10, ActionOption::Parameterised);
        RegisterCommandBarTestCommand("ActCbPlainPreset", 10);
        RegisterMenuSeed(kCommandBarTestSeeds);

        QList<TMenuSeed>& rows = CommandBarRowSeeds();
        rows.append({"CbRowBar", kCbMenuBar, 0});
        const struct
        {
            const char* prefix;
            uint32_t category;
            int count;
        } groups[] = {{"ActCbRowView", 3, kCbRowCommands}, {"ActCbRowWindows", 4, kCbRowCommands},
                      {"ActCbRowWorkspace", 5, 1}};
        for (const auto& group : groups) {
            for (int i = 0; i < group.count; ++i) {
                RegisterCommandBarTestCommand(group.prefix + QByteArray::number(i), group.category);
                rows.append({CommandBarTestKeys().back().constData(), kCbShown, 0});
            }
        }
        rows.append({nullptr, kCbEnd, 0});
        rows.append({nullptr, 0, 0});
        RegisterMenuSeed(rows.constData());
    }

    void SetUp() override
    {
        MenuItemOptions().clear();
        window = new TMainWindow(nullptr, "CbTestRegistry", 0, Qt::Window, QStringLiteral("Bars"), "CbWindow",
                                 QByteArray(), 0);
    }
    void TearDown() override
    {
        delete window;
        MenuItemOptions().clear();
    }

    void build(const QByteArray& menuKey)
    {
        BuildCommandBars(nullptr, &bars, menuKey, window, *window->actionRegistry(), 0);
    }

    TCommandBar* barNamed(const QString& name) const
    {
        for (TCommandBar* bar : bars) {
            if (bar->objectName() == name)
                return bar;
        }
        return nullptr;
    }

    QToolButton* buttonOf(TCommandBar* bar, const QByteArray& key) const
    {
        return qobject_cast<QToolButton*>(bar->widgetForAction(window->actionRegistry()->action(key)));
    }

    static QStringList contents(const QToolBar* bar)
    {
        QStringList texts;
        for (const QAction* action : bar->actions())
            texts.append(action->isSeparator() ? QStringLiteral("|") : action->objectName());
        return texts;
    }

    TMainWindow* window = nullptr;
    QList<TCommandBar*> bars;
};

TEST_F(CommandBars, AdjacentButtonsAreMarkedAsGroups)
{
    build("CbGroupBar");
    TCommandBar* bar = barNamed(QStringLiteral("General"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(contents(bar), (QStringList{"ActCbOne", "ActCbTwo", "ActCbThree", "|", "ActCbFour", "|", "ActCbFive"}));
    const struct
    {
        const char* key;
        int position;
        bool group;
    } cases[] = {
        {"ActCbOne", 2, true},
        {"ActCbTwo", 3, true},
        {"ActCbThree", 4, true},
        {"ActCbFour", 4, false},
        {"ActCbFive", 4, false},
    };
    for (const auto& c : cases) {
        QToolButton* button = buttonOf(bar, c.key);
        ASSERT_NE(button, nullptr) << c.key;
        EXPECT_EQ(button->property("_cm_GroupPosition").toInt(), c.position) << c.key;
        EXPECT_EQ(button->property("_cm_Group").toBool(), c.group) << c.key;
        EXPECT_FALSE(button->autoRaise()) << c.key;
    }
    EXPECT_TRUE(buttonOf(bar, "ActCbFive")->autoRepeat());
    EXPECT_FALSE(buttonOf(bar, "ActCbFour")->autoRepeat());
    EXPECT_EQ(window->toolBarArea(bar), Qt::TopToolBarArea);
    EXPECT_TRUE(window->commandBars().contains(bar));
    EXPECT_EQ(bar->iconSize(), QSize(16, 16));
    EXPECT_FALSE(bar->isFloatable());
}

TEST_F(CommandBars, CommandsOfAnotherBarDropTheTrailingSeparator)
{
    build("CbSplitBar");
    TCommandBar* general = barNamed(QStringLiteral("General"));
    TCommandBar* edit = barNamed(QStringLiteral("Edit"));
    ASSERT_NE(general, nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(contents(general), QStringList{"ActCbOne"});
    EXPECT_EQ(contents(edit), (QStringList{"ActCbEditA", "ActCbEditB"}));
    EXPECT_EQ(edit->windowTitle(), QStringLiteral("Edit commands"));
}

TEST_F(CommandBars, RebuildKeepsBarsAndTakesEmptyOnesOffTheWindow)
{
    build("CbSplitBar");
    TCommandBar* general = barNamed(QStringLiteral("General"));
    TCommandBar* edit = barNamed(QStringLiteral("Edit"));
    ASSERT_TRUE(general && edit);
    for (const char* key : {"ActCbEditA", "ActCbEditB"})
        MenuItemOptions().insert(new TMenuItemOption("CbSplitBar", key, 0));
    build("CbSplitBar");
    EXPECT_EQ(barNamed(QStringLiteral("General")), general) << "the bar keeps its identity";
    EXPECT_EQ(bars.size(), 2) << "a bar the window had stays in the list";
    EXPECT_TRUE(edit->actions().isEmpty());
    EXPECT_FALSE(window->commandBars().contains(edit));
    EXPECT_EQ(window->toolBarArea(edit), Qt::NoToolBarArea);

    MenuItemOptions().clear();
    build("CbSplitBar");
    EXPECT_EQ(barNamed(QStringLiteral("Edit")), edit);
    EXPECT_TRUE(window->commandBars().contains(edit)) << "placed again";
}

TEST_F(CommandBars, DropDownsBecomeMenuButtonsAndHiddenOnesNothing)
{
    build("CbDropBar");
    TCommandBar* bar = barNamed(QStringLiteral("General"));
    ASSERT_NE(bar, nullptr);
    auto* button = bar->findChild<QToolButton*>(QStringLiteral("CbDropBar/CbDrop"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
    ASSERT_NE(button->menu(), nullptr);
    EXPECT_EQ(button->menu()->objectName(), QStringLiteral("CbDropBar/CbDrop"));
    QAction* three = window->actionRegistry()->action("ActCbThree");
    EXPECT_EQ(button->menu()->actions(), (QList<QAction*>{window->actionRegistry()->action("ActCbTwo"), three}));
    EXPECT_EQ(button->menu()->defaultAction(), three);
    QSignalSpy triggered(three, &QAction::triggered);
    button->click();
    EXPECT_EQ(triggered.count(), 1) << "a click runs the default command";
    EXPECT_EQ(bar->findChild<QToolButton*>(QStringLiteral("CbDropBar/CbHiddenDrop")), nullptr);
    EXPECT_EQ(contents(bar).size(), 2);
}

TEST_F(CommandBars, UnknownOrSwitchedOffMenusBuildNothing)
{
    build("CbNoSuchMenu");
    EXPECT_TRUE(bars.isEmpty());
    build("CbOffBar");
    EXPECT_TRUE(bars.isEmpty());
    EXPECT_TRUE(window->commandBars().isEmpty());
}

TEST_F(CommandBars, TopAreaBreaksAfterTheBarThatFillsTheLine)
{
    const int perCommand = QApplication::style()->pixelMetric(QStyle::PM_ToolBarItemMargin) + 16;
    const int line = window->screen()->availableGeometry().width() - 500;
    if (perCommand * kCbRowCommands > line || perCommand * 2 * kCbRowCommands <= line)
        GTEST_SKIP() << "the screen's width does not fit the test";
    build("CbRowBar");
    TCommandBar* view = barNamed(QStringLiteral("View"));
    TCommandBar* windows = barNamed(QStringLiteral("Windows"));
    TCommandBar* workspace = barNamed(QStringLiteral("Workspace"));
    ASSERT_TRUE(view && windows && workspace);
    EXPECT_FALSE(window->toolBarBreak(windows));
    EXPECT_TRUE(window->toolBarBreak(workspace)) << "a new row after the bar that overflowed";
}

TEST_F(CommandBars, FindingABarNeedsAnAssignment)
{
    EXPECT_EQ(FindOrCreateCommandBar("M", "ActCbNoDescriptor", window, &bars, *window->actionRegistry(), 0, 0),
              nullptr);
    EXPECT_EQ(FindOrCreateCommandBar("M", QByteArray(), window, &bars, *window->actionRegistry(), 100, -1), nullptr);
    TCommandBar* custom = FindOrCreateCommandBar("M", QByteArray(), window, &bars, *window->actionRegistry(), 100, 2);
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->group(), 10);
    EXPECT_EQ(custom->index(), 2);
    EXPECT_EQ(custom->objectName(), QStringLiteral("Custom#2"));
    EXPECT_EQ(FindOrCreateCommandBar("M", QByteArray(), window, &bars, *window->actionRegistry(), 100, 2), custom);
    EXPECT_EQ(FindOrCreateCommandBar("Other", QByteArray(), window, &bars, *window->actionRegistry(), 100, 2) == custom,
              false)
        << "bars are per menu key";
}

TEST_F(CommandBars, CustomBarsGroupPresetsOfOneCommandBetweenSeparators)
{
    TActionRegistry* registry = window->actionRegistry();
    QByteArray a = registry->createCustomAction("ActCbPreset", 10, 0, QStringLiteral("A.dat"), nullptr, true).key;
    QByteArray b = registry->createCustomAction("ActCbPreset", 10, 0, QStringLiteral("B.dat"), nullptr, true).key;
    QByteArray other =
        registry->createCustomAction("ActCbOtherPreset", 10, 0, QStringLiteral("C.dat"), nullptr, true).key;
    QByteArray second = registry->createCustomAction("ActCbPreset", 10, 1, QStringLiteral("D.dat"), nullptr, true).key;
    registry->createCustomAction("ActCbPreset", 10, -1, QStringLiteral("NoBar.dat"), nullptr, true);
    registry->createCustomAction("ActCbPlainPreset", 10, 0, QStringLiteral("Plain.dat"), nullptr, true);

    BuildCustomCommandBars(&bars, "CbCustom", window, *registry);
    ClearCustomActions();
    TCommandBar* first = barNamed(QStringLiteral("Custom#0"));
    TCommandBar* next = barNamed(QStringLiteral("Custom#1"));
    ASSERT_TRUE(first && next);
    EXPECT_EQ(bars.size(), 2);
    const auto keysOf = [registry](const QToolBar* bar) {
        QList<QByteArray> keys;
        for (QAction* action : bar->actions()) {
            const auto* own = qobject_cast<TAction*>(action);
            keys.append(action->isSeparator() ? QByteArray("|") : own ? own->key() : QByteArray("?"));
        }
        return keys;
    };
    EXPECT_EQ(keysOf(first), (QList<QByteArray>{other, "|", a, b}));
    EXPECT_EQ(keysOf(next), (QList<QByteArray>{second}));
    EXPECT_EQ(first->kind(), TCommandBar::kCustomKind);
    EXPECT_TRUE(window->commandBars().contains(first));
}

TEST_F(CommandBars, WindowBuilderBuildsThroughTheInstalledHooks)
{
    const TCommandBarHooks saved = CommandBarHooks();
    InstallCommandBarHooks();
    auto* built = new TMainWindow(nullptr, "CbHookRegistry", 0, Qt::Window, QStringLiteral("Bars"), "CbHookWindow",
                                  "CbSplitBar", 0);
    built->commandBarBuilder().buildCommandBars();
    QStringList names;
    for (QToolBar* bar : built->commandBarBuilder().customBars())
        names.append(bar->objectName());
    EXPECT_EQ(names, (QStringList{"General", "Edit"}));
    EXPECT_EQ(built->commandBars().size(), 2);
    delete built;
    CommandBarHooks() = saved;
}

TEST(CommandBarWidgets, GroupColorIconAndFixedSpacer)
{
    QToolButton button;
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::white);
    button.setIcon(QIcon(pixmap));
    SetGroupColorIcon(&button, 3);
    EXPECT_EQ(button.property("_cm_GroupColor").toInt(), 3);
    EXPECT_FALSE(button.icon().isNull());
    EXPECT_EQ(button.icon().pixmap(QSize(12, 12), QIcon::Active, QIcon::Off).toImage().pixelColor(6, 6),
              QColor(Qt::black));

    std::unique_ptr<QSpacerItem> spacer(NewFixedSpacer());
    EXPECT_EQ(spacer->sizeHint(), QSize(5, 1));
    EXPECT_EQ(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
}

} // namespace
