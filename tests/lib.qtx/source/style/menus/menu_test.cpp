#include "lib.qtx/source/style/menus/menu.h"
#include "lib.qtx/source/style/menus/menu_actions.h"
#include "lib.qtx/source/style/menus/install_menu_hooks.h"
#include "lib.qtx/source/style/style_geometry.h"
#include "lib.qtx/source/dialogs/commands/command_tree_hooks.h"
#include "lib.qtx/source/style/menus/menu_hover_help.h"
#include "lib.qtx/source/style/help/help_assistant.h"
#include "lib.qtx/source/style/tooltips/rich_tool_tip.h"

#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/widgets/line_edit.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QActionGroup>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <memory>

namespace {

QStringList MenuTestTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << action->text();
    return texts;
}

void MenuTestShowAndHide(QMenu* menu)
{
    menu->popup(QPoint(10, 10));
    menu->hide();
}

// Runs the function once the next popup is open, inside its exec loop.
void MenuTestWhenOpen(std::function<void(QMenu*)> function)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, function] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            timer->stop();
            timer->deleteLater();
            function(menu);
        }
    });
    timer->start();
}

void MenuTestChoose(QMenu* menu, QAction* action)
{
    menu->setActiveAction(action);
    QTest::keyClick(menu, Qt::Key_Return);
}

struct TAcceleratorCase
{
    const char* name;
    QStringList texts;
    QStringList expected;
};

} // namespace

TEST(MenuAccelerators, AssignedAsTabled)
{
    const TAcceleratorCase cases[] = {
        {"word capital, first letter, first free", {"Open", "Options", "Channel A"}, {"&Open", "O&ptions", "Channel &A"}},
        {"mnemonic kept and its key reserved", {"E&xit", "X-Ray"}, {"E&xit", "X-&Ray"}},
        {"nothing after the tab", {"A", "B", "AB\tC"}, {"&A", "&B", "AB\tC"}},
        {"digits are accelerators", {"Channel 2", "Channel 3"}, {"Channel &2", "Channel &3"}},
        {"Latin-1 letters, case ignored", {"\u00e9t\u00e9", "\u00c9cho"}, {"&\u00e9t\u00e9", "\u00c9&cho"}},
        {"a literal ampersand is no mnemonic", {"Save && Close"}, {"&Save && Close"}},
        {"separators keep their text", {"Cut", "", "Copy"}, {"&Cut", "", "C&opy"}},
    };
    for (const TAcceleratorCase& test : cases) {
        SCOPED_TRACE(test.name);
        TMenu menu(TMenu::PopupMenu, nullptr);
        for (const QString& text : test.texts) {
            if (text.isEmpty())
                menu.addSeparator();
            else
                AddTextAction(&menu, text);
        }
        MenuTestShowAndHide(&menu);
        EXPECT_EQ(MenuTestTexts(&menu), test.expected);
    }
}

TEST(MenuAccelerators, SubMenusHaveTheirOwnKeysAndTheirEntryGetsNone)
{
    TMenu menu(TMenu::PopupMenu, nullptr);
    AddTextAction(&menu, "Open");
    TMenu* sub = menu.addSubMenu("Recent");
    AddTextAction(sub, "One");
    AddTextAction(sub, "Other");
    MenuTestShowAndHide(&menu);
    EXPECT_EQ(MenuTestTexts(&menu), (QStringList{"&Open", "Recent"}));
    EXPECT_EQ(MenuTestTexts(sub), (QStringList{"&One", "O&ther"}));
}

TEST(MenuAccelerators, NotForInlineMenusNorMenusWithSearchField)
{
    TMenu inlineMenu(TMenu::InlineMenu, nullptr);
    AddTextAction(&inlineMenu, "Open");
    emit inlineMenu.aboutToShow();
    EXPECT_EQ(MenuTestTexts(&inlineMenu), QStringList{"Open"});

    TMenu searchable(TMenu::PopupMenu, nullptr);
    AddSearchField(&searchable, {}, {}, nullptr, false);
    TMenu* sub = searchable.addSubMenu("Sub");
    AddTextAction(sub, "Open");
    emit searchable.aboutToShow();
    emit sub->aboutToShow();
    EXPECT_EQ(MenuTestTexts(sub), QStringList{"Open"});
}

TEST(Menu, KindsDecideWindowAndClosing)
{
    TMenu popup(TMenu::PopupMenu, nullptr);
    EXPECT_TRUE(popup.windowFlags() & Qt::Popup);
    EXPECT_TRUE(popup.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(popup.property("menuKind").toInt(), 1);

    QWidget page;
    auto* inlineMenu = new TMenu(TMenu::InlineMenu, &page);
    AddTextAction(inlineMenu, "Entry");
    EXPECT_FALSE(inlineMenu->isWindow());
    page.show();
    inlineMenu->show();
    EXPECT_FALSE(inlineMenu->close());
    EXPECT_TRUE(inlineMenu->isVisible());
    EXPECT_EQ(inlineMenu->minimumSizeHint(), inlineMenu->sizeHint());
}

TEST(Menu, StyleReadsItemMetricsAndCaption)
{
    InstallMenuHooks();
    TMenu menu(TMenu::InlineMenu, nullptr);
    menu.iconColumnWidth = 20;
    menu.inlineItemHeight = 10012;
    AddTextAction(&menu, "Entry");
    menu.caption.set(TMenuCaption::Horizontal, "Heading", 1);
    const TMenuItemMetrics metrics = StyleGeometryHooks().menuItemMetrics(&menu);
    EXPECT_EQ(metrics.kind, 2);
    EXPECT_EQ(metrics.iconColumnWidth, 20);
    EXPECT_EQ(metrics.inlineItemHeight, 10012);
    EXPECT_EQ(metrics.captionText, "Heading");
    EXPECT_EQ(metrics.captionKind, 0);
    EXPECT_FALSE(menu.grab().isNull());
    StyleGeometryHooks().menuItemMetrics = nullptr;
    CommandTreeHooks().menuItemOption = nullptr;
    CommandTreeHooks().saveMenuItemOptions = nullptr;
}

class MenuExecution : public ::testing::Test
{
protected:
    // Entries that outlive the menu, as commands of a registry do.
    QObject owner;
};

TEST_F(MenuExecution, CheckableEntryTogglesOnceAfterClosing)
{
    TMenu menu(TMenu::PopupMenu, nullptr);
    auto* check = new TAction("Loop", &owner);
    check->setCheckable(true);
    menu.addAction(check);
    TMenu* sub = menu.addSubMenu("More");
    auto* inner = new TAction("Inner", &owner);
    sub->addAction(inner);

    QList<bool> toggles;
    bool menuOpenAtToggle = true;
    QObject::connect(check, &QAction::toggled, &owner, [&](bool on) {
        toggles << on;
        menuOpenAtToggle = menu.isVisible();
    });
    bool blockedWhileOpen = false;
    int savedWhileOpen = 0;
    MenuTestWhenOpen([&](QMenu* open) {
        blockedWhileOpen = check->signalsBlocked() && inner->signalsBlocked();
        savedWhileOpen = menu.savedStateCount();
        MenuTestChoose(open, check);
    });
    EXPECT_EQ(menu.exec(QPoint(20, 20)), check);

    EXPECT_TRUE(blockedWhileOpen);
    EXPECT_EQ(savedWhileOpen, 2) << "the entries of sub-menus too, not the sub-menu's own entry";
    EXPECT_EQ(toggles, QList<bool>{true}) << "once, after the menu closed";
    EXPECT_FALSE(menuOpenAtToggle);
    EXPECT_TRUE(check->isChecked());
    EXPECT_FALSE(check->signalsBlocked());
    EXPECT_FALSE(inner->signalsBlocked());
    EXPECT_FALSE(menu.isExecuting());
    EXPECT_EQ(menu.savedStateCount(), 0);
}

TEST_F(MenuExecution, NonModalMenuLetsEntriesActWhileOpen)
{
    TMenu menu(TMenu::PopupMenu, nullptr);
    menu.setNonModal();
    auto* check = new TAction("Loop", &owner);
    check->setCheckable(true);
    menu.addAction(check);
    int toggles = 0;
    QObject::connect(check, &QAction::toggled, &owner, [&] { ++toggles; });
    int togglesWhileOpen = 0;
    bool stayedOpen = false;
    MenuTestWhenOpen([&](QMenu* open) {
        MenuTestChoose(open, check);
        togglesWhileOpen = toggles;
        stayedOpen = open->isVisible();
        open->hide();
    });
    EXPECT_EQ(menu.exec(QPoint(20, 20)), check);
    EXPECT_EQ(togglesWhileOpen, 1);
    EXPECT_TRUE(stayedOpen) << "a close request is refused while an entry is active";
    EXPECT_EQ(toggles, 1) << "not triggered again after closing";
    EXPECT_TRUE(check->isChecked());
}

TEST_F(MenuExecution, DeletedWhileOpenLeavesNoEntryBlocked)
{
    auto* menu = new TMenu(TMenu::PopupMenu, nullptr);
    auto* plain = new TAction("Plain", &owner);
    auto* check = new TAction("Check", &owner);
    check->setCheckable(true);
    menu->addAction(plain);
    menu->addAction(check);
    auto* added = new TAction("Added while open", &owner);
    QPointer<TMenu> guard(menu);
    MenuTestWhenOpen([&](QMenu* open) {
        open->addAction(added);
        delete open;
    });
    EXPECT_EQ(menu->exec(QPoint(20, 20)), nullptr);
    EXPECT_TRUE(guard.isNull());
    EXPECT_FALSE(plain->signalsBlocked());
    EXPECT_FALSE(check->signalsBlocked());
    EXPECT_FALSE(added->signalsBlocked());
}

TEST_F(MenuExecution, EntriesAddedOrRemovedWhileOpenFollowTheModality)
{
    TMenu menu(TMenu::PopupMenu, nullptr);
    auto* kept = new TAction("Kept", &owner);
    auto* removed = new TAction("Removed", &owner);
    auto* ignored = new TAction("Ignored", &owner);
    ignored->setProperty("_cm_IgnoreMenuModality", true);
    menu.addAction(kept);
    menu.addAction(removed);
    bool removedFree = false;
    bool ignoredFree = false;
    bool addedBlocked = false;
    auto* added = new TAction("Added", &owner);
    MenuTestWhenOpen([&](QMenu* open) {
        open->removeAction(removed);
        removedFree = !removed->signalsBlocked();
        open->addAction(ignored);
        ignoredFree = !ignored->signalsBlocked();
        open->addAction(added);
        addedBlocked = added->signalsBlocked();
        open->close();
    });
    menu.exec(QPoint(20, 20));
    EXPECT_TRUE(removedFree);
    EXPECT_TRUE(ignoredFree);
    EXPECT_TRUE(addedBlocked);
    EXPECT_FALSE(added->signalsBlocked());
}

TEST_F(MenuExecution, ContextMenuIsNotReopenedByTheClickThatClosedIt)
{
    auto makeMenu = [this] {
        auto menu = std::make_unique<TMenu>(TMenu::PopupMenu, nullptr);
        menu->addAction(new TAction("Cut", &owner));
        menu->addAction(new TAction("Paste", &owner));
        return menu;
    };
    const auto first = makeMenu();
    MenuTestWhenOpen([](QMenu* open) { open->close(); });
    first->exec(QPoint(20, 20));

    const auto second = makeMenu();
    QSignalSpy shown(second.get(), &QMenu::aboutToShow);
    EXPECT_EQ(second->exec(QPoint(20, 20)), nullptr);
    EXPECT_EQ(shown.count(), 0);
    EXPECT_FALSE(second->isExecuting());

    QTest::qWait(110);
    MenuTestWhenOpen([](QMenu* open) { open->close(); });
    second->exec(QPoint(20, 20));
    EXPECT_EQ(shown.count(), 1);
}

TEST_F(MenuExecution, LiveEntryActsOnReleaseAndMenuStaysOpen)
{
    TMenu menu(TMenu::PopupMenu, nullptr);
    auto* live = new TAction("Live", &owner);
    menu.addAction(live);
    menu.addAction(new TAction("Other", &owner));
    menu.addLiveAction(live);
    QSignalSpy triggered(live, &QAction::triggered);
    menu.popup(QPoint(20, 20));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    QTest::mouseClick(&menu, Qt::LeftButton, Qt::NoModifier, menu.actionGeometry(live).center());
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
}

TEST_F(MenuExecution, RightClickHandlerTakesThePress)
{
    TMenu menu(TMenu::PopupMenu, nullptr);
    auto* entry = new TAction("Entry", &owner);
    menu.addAction(entry);
    QAction* seen = nullptr;
    menu.setItemRightClickHandler([&](TMenu*, const QPoint&, QAction* action) {
        seen = action;
        return EEventProcessing::Handled;
    });
    QSignalSpy triggered(entry, &QAction::triggered);
    menu.popup(QPoint(20, 20));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    const QPoint point = menu.actionGeometry(entry).center();
    QTest::mousePress(&menu, Qt::RightButton, Qt::NoModifier, point);
    EXPECT_EQ(seen, entry);
    EXPECT_TRUE(menu.isVisible());
    // QTest keeps the held buttons between tests: a press left held makes
    // every later press arrive as a chord, which sliders ignore.
    QTest::mouseRelease(&menu, Qt::RightButton, Qt::NoModifier, point);
    menu.hide();
}

TEST(MenuBoundEntries, FollowTheirVariables)
{
    TMenu menu(TMenu::PopupMenu, nullptr);
    menu.setRecordCheckFunctions();
    bool loop = true;
    int mode = 2;
    TAction* loopAction = menu.AddAndConnectCheckableAction("Loop", &loop);
    QActionGroup group(&menu);
    TAction* one = menu.AddAndConnectRadioAction("One", &mode, 1, &group);
    TAction* two = menu.AddAndConnectRadioAction("Two", &mode, 2, &group);
    EXPECT_TRUE(loopAction->isChecked());
    EXPECT_FALSE(one->isChecked());
    EXPECT_TRUE(two->isChecked());

    QSignalSpy dataChecked(loopAction, &TAction::signalDataChecked);
    loopAction->trigger();
    EXPECT_FALSE(loop);
    ASSERT_EQ(dataChecked.count(), 1);
    EXPECT_FALSE(dataChecked.first().first().toBool());
    one->trigger();
    EXPECT_EQ(mode, 1);

    loop = true;
    mode = 2;
    menu._ExecuteCheckFunctions();
    EXPECT_TRUE(loopAction->isChecked());
    EXPECT_TRUE(two->isChecked());
    EXPECT_FALSE(one->isChecked());

    TAction* unbound = menu.AddAndConnectCheckableAction("Unbound", nullptr);
    EXPECT_TRUE(unbound->isCheckable());
}

TEST(MenuEnableParent, EnablesTheOwnEntryUnlessVetoed)
{
    TMenu menu(TMenu::PopupMenu, nullptr);
    TMenu* sub = menu.addSubMenu("Sub");
    sub->menuAction()->setEnabled(false);
    AddSeparator(sub);
    sub->_EnableParent();
    EXPECT_FALSE(sub->menuAction()->isEnabled()) << "a separator is no reason";

    AddTextAction(sub, "Entry");
    bool veto = true;
    QObject::connect(sub, &TMenu::signalAboutToBeAutoEnabled, sub, [&](bool* canEnable) { *canEnable = !veto; });
    sub->_EnableParent();
    EXPECT_FALSE(sub->menuAction()->isEnabled());
    veto = false;
    sub->_EnableParent();
    EXPECT_TRUE(sub->menuAction()->isEnabled());

    sub->menuAction()->setEnabled(false);
    sub->setProperty("_cm_PreventAutoEnablingMenu", true);
    sub->_EnableParent();
    EXPECT_FALSE(sub->menuAction()->isEnabled());
}

// ------------------------------------------------------------------ search

class MenuSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        menu = std::make_unique<TMenu>(TMenu::PopupMenu, nullptr);
        open = AddTextAction(menu.get(), "&Open");
        options = AddTextAction(menu.get(), "Options");
        separator = AddSeparator(menu.get());
        closeAll = AddTextAction(menu.get(), "Save && Close");
        sub = menu->addSubMenu("Recent");
        recentOpen = AddTextAction(sub, "Open Recent");
        zeta = AddTextAction(sub, "Zeta");
        hiddenBySearch = AddTextAction(menu.get(), "Open hidden");
        hiddenBySearch->setData(QByteArray(kHiddenMenuEntry));
        invisible = AddTextAction(menu.get(), "Invisible");
        invisible->setVisible(false);
        AddSearchField(menu.get(), {}, {}, open, false);
    }

    std::unique_ptr<TMenu> menu;
    QAction* open = nullptr;
    QAction* options = nullptr;
    QAction* separator = nullptr;
    QAction* closeAll = nullptr;
    TMenu* sub = nullptr;
    QAction* recentOpen = nullptr;
    QAction* zeta = nullptr;
    QAction* hiddenBySearch = nullptr;
    QAction* invisible = nullptr;
};

TEST_F(MenuSearch, TypingHidesAndClearingRestores)
{
    menu->popup(QPoint(20, 20));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
    TLineEdit* field = menu->searchField();
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(menu->actions().first(), menu->searchAction());
    QTest::keyClicks(field->lineEdit(), "oP");

    EXPECT_TRUE(menu->searchAction()->isVisible());
    EXPECT_TRUE(open->isVisible()) << "mnemonic ampersands do not count";
    EXPECT_TRUE(options->isVisible());
    EXPECT_FALSE(separator->isVisible());
    EXPECT_FALSE(closeAll->isVisible());
    EXPECT_TRUE(sub->menuAction()->isVisible()) << "something inside matches";
    EXPECT_TRUE(recentOpen->isVisible());
    EXPECT_FALSE(zeta->isVisible());
    EXPECT_FALSE(hiddenBySearch->isVisible());
    EXPECT_FALSE(zeta->isEnabled());

    field->lineEdit()->clear();
    QTest::keyClicks(field->lineEdit(), "& c");
    EXPECT_TRUE(closeAll->isVisible()) << "a literal ampersand is searched as one";
    EXPECT_FALSE(sub->menuAction()->isVisible()) << "nothing inside matches";

    QTest::keyClick(field->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    for (QAction* action : {open, options, separator, closeAll, sub->menuAction(), recentOpen, zeta, hiddenBySearch,
                            invisible}) {
        EXPECT_TRUE(action->isVisible()) << action->text().toStdString();
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
    }
    menu->hide();
}

TEST_F(MenuSearch, MenuTitleMatchesWhenAsked)
{
    EXPECT_FALSE(FilterMenuEntries(sub, "rec", {}, {}, false)) << "Open Recent matches by itself";
    EXPECT_FALSE(zeta->isVisible());
    EXPECT_FALSE(FilterMenuEntries(sub, "rec", {}, {}, true));
    EXPECT_TRUE(zeta->isVisible()) << "its menu is titled Recent";
    EXPECT_TRUE(FilterMenuEntries(sub, "nothing", {}, {}, false));
}

TEST_F(MenuSearch, ShowingAgainClearsTheSearch)
{
    RunMenuSearch(menu.get(), "zeta", {}, {});
    EXPECT_FALSE(open->isVisible());
    menu->searchField()->setText("zeta");
    emit menu->aboutToShow();
    EXPECT_TRUE(menu->searchField()->text().isEmpty());
    EXPECT_TRUE(open->isVisible());
    EXPECT_TRUE(invisible->isVisible());
}

TEST_F(MenuSearch, LetterTypedInSubMenuLandsInTheField)
{
    menu->popup(QPoint(20, 20));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
    TLineEdit* field = menu->searchField();
    field->lineEdit()->setFocus();
    QApplication::processEvents();
    if (!field->isAncestorOf(menu->focusWidget()))
        GTEST_SKIP() << "the platform gives a popup's field no focus";
    sub->popup(QPoint(120, 20));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sub));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
    QApplication::sendEvent(sub, &press);
    EXPECT_TRUE(press.isAccepted());
    EXPECT_FALSE(sub->isVisible());
    QApplication::processEvents();
    EXPECT_EQ(field->text(), QStringLiteral("z"));
    menu->hide();
}

// ---------------------------------------------------------- free functions

TEST(MenuActions, SeparatorsAreNotDoubled)
{
    QWidget widget;
    QAction* first = AddSeparator(&widget);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isSeparator());
    EXPECT_EQ(AddSeparator(&widget), nullptr);
    EXPECT_EQ(widget.actions().size(), 1);
    AddTextSeparator(&widget, "Section");
    EXPECT_EQ(widget.actions().size(), 2) << "a section title is always added";
    QAction* entry = AddTextAction(&widget, "Entry");
    QAction* title = InsertTextSeparator(&widget, entry, "Before");
    EXPECT_EQ(NextActionOf(&widget, title), entry);
    EXPECT_EQ(NextActionOf(&widget, entry), nullptr);
    EXPECT_EQ(AddActionToWidget(&widget, nullptr), nullptr);
}

TEST(MenuActions, LookUpsWalkSubMenusWhereTheyStand)
{
    TMenu menu(TMenu::PopupMenu, nullptr);
    TMenu* first = menu.addSubMenu("First");
    first->setObjectName("shared");
    TMenu* nested = first->addSubMenu("Nested");
    nested->setObjectName("nested");
    TMenu* second = menu.addSubMenu("Second");
    second->setObjectName("shared");
    EXPECT_EQ(FindSubMenuByName(&menu, "shared"), first);
    EXPECT_EQ(FindSubMenuByName(&menu, "nested"), nested);
    EXPECT_EQ(FindSubMenuByName(&menu, "none"), nullptr);

    QAction* inner = AddTextActionWithData(nested, "Inner", 7);
    QAction* outer = AddTextActionWithData(&menu, "Outer", 7);
    EXPECT_EQ(FindActionByIntData(&menu, 7, false), outer);
    EXPECT_EQ(FindActionByIntData(&menu, 7, true), inner);
    AddTextAction(&menu, "Keyed")->setData(QByteArray("key"));
    EXPECT_EQ(FindActionByKeyData(&menu, "key", true)->text(), "Keyed");
    EXPECT_EQ(FindActionByKeyData(&menu, "other", true), nullptr);
}

TEST(MenuActions, HandlersRunInTheirContext)
{
    QWidget widget;
    int calls = 0;
    auto context = std::make_unique<QObject>();
    TAction* action = AddTextActionWithHandler(&widget, "Run", [&] { ++calls; }, context.get());
    action->trigger();
    EXPECT_EQ(calls, 1);
    context.reset();
    action->trigger();
    EXPECT_EQ(calls, 1) << "the context is gone";
}

TEST(MenuActions, WidgetMenusPopupRecordsItsOwner)
{
    QWidget bar;
    QWidget owner;
    auto* menu = new TMenu(TMenu::PopupMenu, &bar);
    menu->setNonModal();
    AddTextAction(menu, "Entry");
    bar.addAction(menu->menuAction());
    QWidget* seenOwner = nullptr;
    MenuTestWhenOpen([&](QMenu* open) {
        seenOwner = CurrentMenusOwner();
        open->close();
    });
    EXPECT_TRUE(ShowWidgetMenusPopup(&bar, &owner, QPoint(1, 1)));
    EXPECT_EQ(seenOwner, &owner);
    EXPECT_EQ(CurrentMenusOwner(), nullptr);
    EXPECT_FALSE(ShowWidgetMenusPopup(nullptr, &owner, QPoint()));
    EXPECT_EQ(StandardEditEntries(true), 63);
    EXPECT_EQ(StandardEditEntries(false), 53);
}

TEST(MenuHoverHelp, ShowsHelpThatSaysMoreThanTheEntry)
{
    const int latency = ToolTipLatency();
    SetToolTipLatency(700);
    TMenu menu(TMenu::PopupMenu, nullptr);
    QAction* helpful = AddTextAction(&menu, "Normalize");
    helpful->setWhatsThis("Raises the level <to the peak>");
    QAction* same = AddTextAction(&menu, "Fade");
    same->setWhatsThis("Fade");
    menu.popup(QPoint(20, 20));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    auto hoverOver = [&menu](QAction* action) {
        const QPointF at = menu.actionGeometry(action).center();
        QMouseEvent move(QEvent::MouseMove, at, menu.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        HideRichToolTip();
        delete TRichToolTip::current();
        ShowMenuHoverHelp(&menu, &move);
        // The tip wakes up after its delay; made is enough here.
        return TRichToolTip::current() != nullptr;
    };
    ASSERT_TRUE(hoverOver(helpful));
    EXPECT_EQ(TRichToolTip::current()->title(), "Normalize");
    EXPECT_TRUE(TRichToolTip::current()->body().contains("&lt;to the peak&gt;")) << "plain help is escaped";
    EXPECT_FALSE(hoverOver(same)) << "the help equals the entry's text";
    menu.hoverHelpEnabled = false;
    EXPECT_FALSE(hoverOver(helpful));
    menu.hoverHelpEnabled = true;
    SetToolTipLatency(0);
    EXPECT_FALSE(hoverOver(helpful)) << "a latency of 0 switches hover help off";
    HideRichToolTip();
    delete TRichToolTip::current();
    SetToolTipLatency(latency);
    menu.hide();
}
