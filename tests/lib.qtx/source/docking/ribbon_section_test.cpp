#include "lib.qtx/source/docking/ribbon_section.h"

#include "lib.qtx/source/actions/ribbon/ribbon.h"
#include "lib.qtx/source/actions/ribbon/ribbon_tabs.h"
#include "lib.qtx/source/docking/ribbon_panel.h"
#include "tests/lib.qtx/source/docking/ribbon_test_support.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <memory>

namespace {

// Three panels offering (300, 200), (250) and (100), folding to 60, 60 and
// 100: with the folded widths their lists are (300, 200, 60), (250, 60)
// and (100).
class RibbonSectionFitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        metrics.foldedWidths[QStringLiteral("THIRD")] = 100;
        section = std::make_unique<TRibbonSection>(nullptr, QByteArrayLiteral("Edit"), QStringLiteral("Edit"));
        first = MakeRibbonTestPanel(QStringLiteral("First"), {300, 200});
        second = MakeRibbonTestPanel(QStringLiteral("Second"), {250});
        third = MakeRibbonTestPanel(QStringLiteral("Third"), {100});
        for (TRibbonPanel* panel : {first, second, third})
            section->addPanel(panel);
        section->resize(900, 100);
        section->show();
    }

    void fitTo(int width) { section->resize(width, 100); }

    TRibbonTestMetrics metrics;
    std::unique_ptr<TRibbonSection> section;
    TRibbonPanel* first = nullptr;
    TRibbonPanel* second = nullptr;
    TRibbonPanel* third = nullptr;
};

TEST_F(RibbonSectionFitTest, PanelsTakeNarrowerFormsAsTheWidthShrinksAndGrows)
{
    ASSERT_EQ(first->candidateWidths(), (QList<int>{300, 200, 60}));
    ASSERT_EQ(second->candidateWidths(), (QList<int>{250, 60}));
    ASSERT_EQ(third->candidateWidths(), (QList<int>{100}));
    struct TCase
    {
        int width;
        int firstWidth;
        int secondWidth;
        bool secondFolded;
    };
    // At 520 the first and the second panel have two forms left each: the
    // later one gives up first.
    const TCase cases[] = {
        {700, 300, 250, false}, {600, 200, 250, false}, {520, 200, 60, true},
        {440, 200, 60, true},   {600, 200, 250, false}, {700, 300, 250, false},
    };
    for (const TCase& c : cases) {
        fitTo(c.width);
        EXPECT_EQ(first->chosenWidth(), c.firstWidth) << c.width;
        EXPECT_EQ(second->chosenWidth(), c.secondWidth) << c.width;
        EXPECT_EQ(second->isCollapsed(), c.secondFolded) << c.width;
        EXPECT_EQ(second->foldedButton() != nullptr, c.secondFolded) << c.width;
        EXPECT_EQ(third->chosenWidth(), 100) << c.width;
        EXPECT_FALSE(third->isCollapsed()) << "one form only: never folded by fitting";
    }
}

TEST_F(RibbonSectionFitTest, PanelsArePlacedSideBySideInTheirChosenWidths)
{
    fitTo(600);
    // Each rectangle is inclusive at both ends, the next starts one further.
    EXPECT_EQ(first->geometry(), QRect(QPoint(0, 1), QPoint(200, 98)));
    EXPECT_EQ(second->geometry(), QRect(QPoint(201, 1), QPoint(451, 98)));
    EXPECT_EQ(third->geometry(), QRect(QPoint(452, 1), QPoint(552, 98)));
    EXPECT_EQ(section->placedWidth(), 201 + 251 + 101);
    EXPECT_EQ(section->placedHeight(), 98);
}

TEST_F(RibbonSectionFitTest, FoldedPanelsTakeTheirButtonsWidthAndAPanelBeyondTheEdgeNone)
{
    fitTo(440);
    ASSERT_NE(second->foldedButton(), nullptr);
    EXPECT_EQ(second->foldedButton()->geometry(), QRect(QPoint(201, 1), QPoint(261, 98)));
    EXPECT_EQ(third->geometry().left(), 262);

    fitTo(300);
    EXPECT_TRUE(first->isCollapsed()) << "down to its folded form";
    EXPECT_EQ(section->placedWidth(), 61 + 61 + 101);

    // Two buttons fill 0 to 121; the third panel would start right of the
    // last usable column.
    fitTo(120);
    EXPECT_TRUE(third->geometry().isEmpty());
    EXPECT_EQ(section->placedWidth(), 61 + 61);
    fitTo(700);
    EXPECT_EQ(third->geometry(), QRect(QPoint(552, 1), QPoint(652, 98))) << "placed again when there is room";
}

TEST_F(RibbonSectionFitTest, APanelNotAllowedToShowTakesNoRoom)
{
    second->setAllowedVisible(false);
    fitTo(460);
    EXPECT_EQ(first->chosenWidth(), 300) << "300 + 100 fit in 460 without the second";
    EXPECT_EQ(third->geometry().left(), 301);
    EXPECT_FALSE(second->isShown());
    EXPECT_EQ(section->placedWidth(), 301 + 101);
}

TEST_F(RibbonSectionFitTest, NoRoomAtAllFoldsEveryPanel)
{
    fitTo(section->minimumTotalWidth() - 2);
    for (TRibbonPanel* panel : {first, second, third}) {
        EXPECT_TRUE(panel->isCollapsed());
        EXPECT_EQ(panel->widthIndex(), panel->candidateWidths().size() - 1);
    }
}

TEST_F(RibbonSectionFitTest, ANewControlLaysThePanelsOutAgain)
{
    fitTo(600);
    metrics.foldedWidths[QStringLiteral("FOURTH")] = 40;
    TRibbonPanel* fourth = MakeRibbonTestPanel(QStringLiteral("Fourth"), {30});
    section->addPanel(fourth);
    EXPECT_EQ(section->panelCount(), 4);
    EXPECT_EQ(fourth->candidateWidths(), QList<int>{30}) << "its button would be wider";
    EXPECT_EQ(fourth->geometry(), QRect(QPoint(553, 1), QPoint(583, 98)));
}

// A section in the pop-up mode of a folded ribbon, with its tab in a bar.
class RibbonSectionPopupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tabHost = std::make_unique<QWidget>();
        tabHost->resize(400, 30);
        tabBar = new TRibbonTabBar(tabHost.get());
        tabBar->addTab(QIcon(), QStringLiteral("Edit"), 0);
        tabBar->setGeometry(0, 0, 400, 30);
        tabBar->layoutTabs();
        tab = tabBar->tabAt(0);
        tabHost->move(0, 0);
        tabHost->show();

        section = std::make_unique<TRibbonSection>(nullptr, QByteArrayLiteral("Edit"), QStringLiteral("Edit"));
        panel = MakeRibbonTestPanel(QStringLiteral("Clip"), {200});
        panelAction = new QAction(QStringLiteral("Cut"), panel);
        panel->addAction(panelAction);
        section->addPanel(panel);
        section->setTab(tab);
        section->setPopup(true);
        section->setGeometry(0, 200, 400, 100);
    }

    TRibbonTestMetrics metrics;
    std::unique_ptr<QWidget> tabHost;
    TRibbonTabBar* tabBar = nullptr;
    TRibbonTab* tab = nullptr;
    std::unique_ptr<TRibbonSection> section;
    TRibbonPanel* panel = nullptr;
    QAction* panelAction = nullptr;
};

TEST_F(RibbonSectionPopupTest, AMenuChoiceClosesThePopupAndAPanelCommandDoesNot)
{
    section->showAsPopup();
    ASSERT_TRUE(section->isVisible());
    EXPECT_TRUE(section->panelActions().contains(panelAction)) << "the panels' actions are the tab's too";
    EXPECT_TRUE(tab->actions().contains(panelAction));

    emit panel->signalActionTriggered(panelAction);
    QCoreApplication::processEvents();
    EXPECT_TRUE(section->isVisible()) << "a command of the panel itself";

    QMenu menu;
    QAction* withMenu = menu.menuAction();
    emit panel->signalActionTriggered(withMenu);
    QCoreApplication::processEvents();
    EXPECT_TRUE(section->isVisible()) << "opening a sub-menu is no choice";

    QAction* fromMenu = menu.addAction(QStringLiteral("Preset"));
    emit panel->signalActionTriggered(fromMenu);
    QCoreApplication::processEvents();
    EXPECT_FALSE(section->isVisible());
    EXPECT_FALSE(section->isShownAsPopup());
}

TEST_F(RibbonSectionPopupTest, AClickOnTheOwnTabRightAfterOpeningIsADoubleClick)
{
    int doubleClicks = 0;
    struct TCounter : QObject
    {
        int* count;
        explicit TCounter(int* count) : count(count) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::MouseButtonDblClick)
                ++*count;
            return false;
        }
    } counter(&doubleClicks);
    tab->installEventFilter(&counter);

    section->showAsPopup();
    EXPECT_TRUE(tab->isPopupShown());
    const QPoint onTab = tab->mapToGlobal(tab->rect().center());
    const auto pressAt = [&](const QPoint& global) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(section->mapFromGlobal(global)), QPointF(global),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(section.get(), &press);
        return press.isAccepted();
    };
    pressAt(onTab);
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_FALSE(section->testAttribute(Qt::WA_NoMouseReplay));

    QTest::qWait(QApplication::doubleClickInterval() + 50);
    pressAt(onTab);
    EXPECT_EQ(doubleClicks, 1) << "after the interval it is a plain press";
    EXPECT_TRUE(section->testAttribute(Qt::WA_NoMouseReplay));
    section->hide();
    EXPECT_FALSE(tab->isPopupShown());
}

TEST_F(RibbonSectionPopupTest, EscapeClosesOnlyASectionShownAsPopup)
{
    const auto pressEscape = [this] {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(section.get(), &escape);
    };
    section->setPopup(false);
    section->setVisibleFromTab(true);
    ASSERT_TRUE(section->isVisible());
    pressEscape();
    EXPECT_TRUE(section->isVisible()) << "shown by the ribbon's switch";
    section->setVisibleFromTab(false);

    section->setPopup(true);
    section->showAsPopup();
    ASSERT_TRUE(section->isVisible());
    pressEscape();
    EXPECT_FALSE(section->isVisible());
    EXPECT_FALSE(tab->isHidden()) << "closing the pop-up leaves the tab";
}

TEST_F(RibbonSectionPopupTest, AFinishedChoiceHidesTheActivePopup)
{
    section->setWindowFlags(Qt::Popup);
    section->setGeometry(0, 200, 400, 100);
    emit panel->signalCanAutoHide();
    EXPECT_TRUE(section->isHidden()) << "not shown: nothing to hide";
    section->showAsPopup();
    ASSERT_EQ(QApplication::activePopupWidget(), section.get());
    emit panel->signalCanAutoHide();
    EXPECT_TRUE(section->isHidden());
}

TEST_F(RibbonSectionPopupTest, ALockedSectionIgnoresShowAndHide)
{
    section->addVisibilityLock(1);
    section->showAsPopup();
    EXPECT_TRUE(section->isHidden());
    section->addVisibilityLock(-1);
    section->showAsPopup();
    EXPECT_TRUE(section->isVisible());
}

TEST_F(RibbonSectionPopupTest, HidingTheSectionInPopupModeHidesItsTab)
{
    section->hide();
    EXPECT_TRUE(tab->isHidden()) << "in pop-up mode the tab stands for the section";
    EXPECT_FALSE(section->isShown());
    section->show();
    EXPECT_FALSE(tab->isHidden());
    EXPECT_TRUE(section->isHidden()) << "it shows only as a pop-up";
}

TEST(RibbonSectionEvents, RelaysObservedEventsWithTheirArguments)
{
    TRibbonSection section(nullptr, QByteArrayLiteral("Edit"), QStringLiteral("Edit"));
    TEventPublisher publisher(QByteArrayLiteral("AudioMontage"), 7);
    QList<TGenericEvent> seen;
    QObject::connect(&section, &TRibbonSection::signalGenericEvent, [&](TGenericEvent* event) { seen.append(*event); });
    section.onObservedEvent(42, 5, 0.5, -3, QVariant(QStringLiteral("text")), &publisher, 9);
    ASSERT_EQ(seen.size(), 1);
    const TGenericEvent& event = seen.first();
    EXPECT_EQ(event.document, nullptr) << "the publisher is no document";
    EXPECT_EQ(event.eventNumber, 42);
    EXPECT_EQ(event.value, 5);
    EXPECT_EQ(event.number, 0.5);
    EXPECT_EQ(event.value2, -3);
    EXPECT_EQ(event.variant.toString(), QStringLiteral("text"));
    EXPECT_EQ(event.publisher, &publisher);
    EXPECT_EQ(event.extra, 9);
}

TEST(RibbonSectionTitle, TheTabCarriesTitleAndContext)
{
    QWidget host;
    auto* bar = new TRibbonTabBar(&host);
    bar->addTab(QIcon(), QStringLiteral("Old"), 0);
    TRibbonSection section(nullptr, QByteArrayLiteral("Edit"), QStringLiteral("Edit"));
    QSignalSpy changed(&section, &TRibbonSection::signalChangedTitle);
    section.setContextIndex(3);
    section.SetContextTitle(QStringLiteral("Montage"));
    section.setTab(bar->tabAt(0));
    EXPECT_EQ(bar->tabAt(0)->contextId(), 3);
    EXPECT_EQ(bar->tabAt(0)->contextTitle(), QStringLiteral("Montage"));
    EXPECT_EQ(section.title(), QStringLiteral("OLD")) << "the tab's title wins";
    section.SetTitle(QStringLiteral("Process"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(section.title(), QStringLiteral("PROCESS"));
    section.SetTitle(QStringLiteral("Process"));
    EXPECT_EQ(changed.count(), 1);
}

TEST(RibbonSectionInRibbon, TheRibbonCreatesDockingSections)
{
    TRibbonTestMetrics metrics;
    const TRibbonHooks saved = RibbonHooks();
    InstallRibbonSectionHooks();
    QWidget window;
    auto* ribbon = new TRibbonTestRibbon(&window);
    ARibbonSection* created = ribbon->addSection(QByteArrayLiteral("Edit"), QIcon(), QStringLiteral("Edit"),
                                                 QByteArray(), 0);
    RibbonHooks().createSection = saved.createSection;
    auto* section = qobject_cast<TRibbonSection*>(created);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->tab(), ribbon->tabBarWidget()->tabAt(0));
    TRibbonPanel* panel = section->createPanel(QStringLiteral("Clip"), ARibbonPanel::ColumnFlow);
    EXPECT_EQ(RibbonOf(panel), ribbon);
    EXPECT_EQ(section->panelAt(0), panel);
}

} // namespace
