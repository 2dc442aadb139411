#include "lib.qtx/source/actions/ribbon/quick_access_bar.h"

#include "lib.qtx/source/actions/ribbon/ribbon.h"
#include "tests/lib.qtx/source/ribbon/ribbon_fixtures.h"
#include "tests/support/setting_groups.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

namespace {

class TQuickRibbon : public TRibbon
{
public:
    using TRibbon::TRibbon;
    QList<QByteArray> rb_sectionKeys(QObject*) const override { return {}; }
};

// A window whose ribbon's bar holds New, Open and Save, Save after a
// separator.
class QuickAccessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HiddenQuickActions().clear();
        HiddenQuickActions().insert("QuickOpen");
        ribbon = new TQuickRibbon(&window);
        bar = static_cast<TQuickAccessBar*>(ribbon->quickAccessBarWidget());
        bar->addQuickAction(&newFile, "QuickNew", false);
        bar->addQuickAction(&open, "QuickOpen", false);
        bar->addQuickAction(&save, "QuickSave", true);
        ribbon->showQuickAccessBar();
        window.show();
    }
    void TearDown() override { HiddenQuickActions().clear(); }

    // The visible actions of the bar, separators as "|".
    QString visibleLayout() const
    {
        QString text;
        for (QAction* action : bar->actions()) {
            if (!action->isVisible())
                continue;
            if (action->isSeparator())
                text += QLatin1Char('|');
            else if (!action->text().isEmpty())
                text += action->text().left(1);
            else
                text += QLatin1Char('v');  // the drop-down button
        }
        return text;
    }

    TFixedRibbonStyle style;
    QWidget window;
    TQuickRibbon* ribbon = nullptr;
    TQuickAccessBar* bar = nullptr;
    QAction newFile{QStringLiteral("New")};
    QAction open{QStringLiteral("Open")};
    QAction save{QStringLiteral("Save")};
};

} // namespace

TEST(SortedKeySet, OrderAndLookups)
{
    TSortedKeySet set;
    for (const char* key : {"m", "c", "x", "a", "c", "q", "b", "z", "k", "e", "d"})
        set.insert(key);
    EXPECT_EQ(set.values(), (QList<QByteArray>{"a", "b", "c", "d", "e", "k", "m", "q", "x", "z"}));
    for (const char* key : {"a", "k", "z"})
        EXPECT_TRUE(set.contains(key)) << key;
    EXPECT_FALSE(set.contains("f"));
    set.erase("k");
    set.erase("f");
    EXPECT_FALSE(set.contains("k"));
    EXPECT_EQ(set.values().size(), 9);
}

TEST_F(QuickAccessTest, HiddenCommandAndItsEntry)
{
    EXPECT_FALSE(open.isVisible());
    ASSERT_NE(bar->entryFor(&open), nullptr);
    EXPECT_FALSE(bar->entryFor(&open)->isChecked());
    EXPECT_TRUE(bar->entryFor(&newFile)->isChecked());
    EXPECT_EQ(bar->visibleQuickActionCount(), 2);
    EXPECT_EQ(bar->menuEntries().size(), 3);

    bar->entryFor(&open)->trigger();
    EXPECT_TRUE(open.isVisible());
    EXPECT_TRUE(bar->entryFor(&open)->isChecked());
    EXPECT_FALSE(HiddenQuickActions().contains("QuickOpen"));
    bar->entryFor(&save)->trigger();
    EXPECT_FALSE(save.isVisible());
    EXPECT_TRUE(HiddenQuickActions().contains("QuickSave"));
}

TEST_F(QuickAccessTest, SeparatorsFollowVisibleCommands)
{
    EXPECT_EQ(visibleLayout(), QStringLiteral("N|S|v"));
    // Nothing visible before Save: no separator before it.
    bar->entryFor(&newFile)->trigger();
    EXPECT_EQ(visibleLayout(), QStringLiteral("S|v"));
    bar->entryFor(&open)->trigger();
    EXPECT_EQ(visibleLayout(), QStringLiteral("O|S|v"));

    // Two adjacent commands that need a separator each get one.
    QAction undo(QStringLiteral("Undo"));
    QAction redo(QStringLiteral("Redo"));
    bar->addQuickAction(&undo, "QuickUndo", true);
    bar->addQuickAction(&redo, "QuickRedo", true);
    EXPECT_EQ(visibleLayout(), QStringLiteral("O|S|U|R|v"));
    // Added after the bar was built: the separator and drop-down stay last.
    EXPECT_EQ(bar->widgetForAction(bar->actions().last()), bar->customizeButtonWidget());
    EXPECT_TRUE(bar->actions().at(bar->actions().size() - 2)->isSeparator());
}

TEST_F(QuickAccessTest, CustomizeMenuListsEntries)
{
    QSignalSpy shown(bar, &TQuickAccessBar::signalShowCustomizeMenu);
    emit bar->customizeMenuWidget()->aboutToShow();
    ASSERT_EQ(shown.count(), 1);
    const QList<QAction*> items = bar->customizeMenuWidget()->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items.at(0)->text(), QStringLiteral("Visible Controls"));
    EXPECT_EQ(items.at(1)->text(), QStringLiteral("New"));
    EXPECT_TRUE(bar->customizeButtonWidget()->property("_cm_ForceNoPopupMenuArrow").toBool());
    EXPECT_EQ(bar->sizeHint().height(), 25);
}

TEST_F(QuickAccessTest, RemovingAllActionsDropsEntries)
{
    bar->removeAction(&newFile);
    bar->removeAction(&open);
    bar->removeAction(&save);
    for (QAction* action : bar->actions()) {
        if (qobject_cast<TQuickAccessInvisibleAction*>(action) != nullptr)
            bar->removeAction(action);
    }
    EXPECT_TRUE(bar->menuEntries().isEmpty());
    EXPECT_EQ(bar->entryFor(&newFile), nullptr);
}

TEST_F(QuickAccessTest, RibbonPlacesTheBar)
{
    ribbon->resize(800, 150);
    SetRibbonQuickAccessPosition(2);
    ribbon->layout();
    EXPECT_EQ(bar->geometry().topLeft(), QPoint(150, -1));
    SetRibbonQuickAccessPosition(1);
    ribbon->layout();
    EXPECT_EQ(bar->geometry().left(), 0);
    EXPECT_EQ(bar->geometry().width(), 800);
    EXPECT_EQ(bar->geometry().top(), ribbon->sectionAreaRect().bottom());
    SetRibbonQuickAccessPosition(0);
}

TEST(RibbonSettingGroups, RoundTripAndDamagedInput)
{
    TAutoSetting* quick = FindAutoSettingGroup("QuickAccessBar");
    TAutoSetting* ribbon = FindAutoSettingGroup("Ribbon");
    ASSERT_NE(quick, nullptr);
    ASSERT_NE(ribbon, nullptr);

    HiddenQuickActions().clear();
    HiddenQuickActions().insert("QuickSave");
    HiddenQuickActions().insert("QuickOpen");
    SetRibbonQuickAccessPosition(2);
    SetRibbonHidesUnusedTabs(false);
    const QByteArray quickBytes = WrittenGroup(*quick);
    const QByteArray ribbonBytes = WrittenGroup(*ribbon);

    // A restart: defaults first, then the stored values.
    HiddenQuickActions().clear();
    SetRibbonQuickAccessPosition(0);
    SetRibbonHidesUnusedTabs(true);
    ReadGroup(*quick, quickBytes);
    ReadGroup(*ribbon, ribbonBytes);
    EXPECT_EQ(HiddenQuickActions().values(), (QList<QByteArray>{"QuickOpen", "QuickSave"}));
    EXPECT_EQ(RibbonQuickAccessPosition(), 2);
    EXPECT_FALSE(RibbonHidesUnusedTabs());

    // Damaged bytes keep the values as they are.
    for (const QByteArray& bytes : {quickBytes.left(quickBytes.size() / 2), QByteArray("garbage")}) {
        ReadGroup(*ribbon, bytes);
        EXPECT_EQ(RibbonQuickAccessPosition(), 2);
    }
    ReadGroup(*quick, QByteArray("garbage"));
    EXPECT_EQ(HiddenQuickActions().values().size(), 2);
    HiddenQuickActions().clear();
    SetRibbonQuickAccessPosition(0);
    SetRibbonHidesUnusedTabs(true);
}
