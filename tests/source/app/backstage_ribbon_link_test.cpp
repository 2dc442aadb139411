// The ribbon's main button drives the backstage view through the program's
// link: show and hide, docking from a floating view, a second binding and a
// view that is gone.

#include "source/app/backstage_ribbon_link.h"

#include "lib.qtx/source/actions/ribbon/ribbon_tabs.h"
#include "lib.qtx/source/dialogs/commands/backstage_view.h"

#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtWidgets/QWidget>

#include <memory>

namespace {

class BackstageRibbonLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_window.resize(640, 480);
        m_window.show();
        m_button = new TRibbonMainButton(&m_window);
        m_button->setDefaultAction(new QAction(QStringLiteral("File"), m_button));
        // As in the main window: the view docks over an area inside it.
        m_hostArea = new QWidget(&m_window);
        m_hostArea->setGeometry(0, 40, 640, 440);
        m_hostArea->show();
        m_view = new TBackstageView(m_hostArea, &m_window, nullptr);
    }

    void press() { m_button->defaultAction()->trigger(); }

    QWidget m_window;
    QWidget* m_hostArea = nullptr;
    TRibbonMainButton* m_button = nullptr;
    TBackstageView* m_view = nullptr;
};

TEST_F(BackstageRibbonLink, TheMainButtonShowsAndHidesTheDockedView)
{
    TBackstageRibbonLink* link = LinkBackstageToRibbon(m_button, m_view);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(m_button->backstage(), link);
    EXPECT_FALSE(link->isVisibleView());

    press();
    EXPECT_TRUE(m_view->isVisible());
    EXPECT_TRUE(link->isShownDocked());
    EXPECT_EQ(link->dimension(), 1);
    EXPECT_FALSE(link->isTopLevelView());

    press();
    EXPECT_FALSE(m_view->isVisible());
    link->toggleShowHide();
    link->hideView();
    EXPECT_FALSE(link->isVisibleView());
}

TEST_F(BackstageRibbonLink, AFloatingViewDocksToTheFirstDimension)
{
    TBackstageRibbonLink* link = LinkBackstageToRibbon(m_button, m_view);
    ASSERT_NE(link, nullptr);
    m_view->setLastDockedDimension(3);
    m_view->floatView();
    ASSERT_TRUE(link->isTopLevelView());
    EXPECT_EQ(link->dimension(), 0);
    EXPECT_FALSE(link->isShownDocked());

    link->dockToFirstDimension();
    EXPECT_EQ(m_view->dimension(), 1);
    EXPECT_EQ(m_view->lastDockedDimension(), 1);
    EXPECT_FALSE(link->isTopLevelView());
    EXPECT_TRUE(link->isShownDocked());
}

TEST_F(BackstageRibbonLink, BindingAgainKeepsOneToggle)
{
    TBackstageRibbonLink* first = LinkBackstageToRibbon(m_button, m_view);
    auto* other = new TBackstageView(m_hostArea, &m_window, nullptr);
    TBackstageRibbonLink* second = LinkBackstageToRibbon(m_button, other);
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->view(), other);
    press();
    EXPECT_TRUE(other->isVisible()) << "one press toggles once";
    EXPECT_FALSE(m_view->isVisible());
}

TEST_F(BackstageRibbonLink, AGoneViewAnswersHiddenAndIgnoresTheButton)
{
    TBackstageRibbonLink* link = LinkBackstageToRibbon(m_button, m_view);
    delete m_view;
    m_view = nullptr;
    EXPECT_FALSE(link->isVisibleView());
    EXPECT_FALSE(link->isShownDocked());
    EXPECT_EQ(link->dimension(), 0);
    press();
    link->dockToFirstDimension();
    link->hideView();
}

TEST_F(BackstageRibbonLink, AButtonWithoutItsActionTakesNoView)
{
    auto button = std::make_unique<TRibbonMainButton>(&m_window);
    EXPECT_EQ(LinkBackstageToRibbon(button.get(), m_view), nullptr);
    EXPECT_EQ(button->backstage(), nullptr);
    EXPECT_EQ(LinkBackstageToRibbon(nullptr, m_view), nullptr);
}

} // namespace
