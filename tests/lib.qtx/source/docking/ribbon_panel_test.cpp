#include "lib.qtx/source/docking/ribbon_panel.h"

#include "lib.qtx/source/actions/ribbon/ribbon_buttons.h"
#include "lib.qtx/source/docking/ribbon_panel_controls.h"
#include "lib.qtx/source/docking/ribbon_panel_widget_with_caption.h"
#include "lib.qtx/source/docking/ribbon_section.h"
#include "lib.qtx/source/style/style_enums.h"
#include "tests/lib.qtx/source/docking/ribbon_test_support.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionToolButton>
#include <QtWidgets/QToolButton>

#include <memory>

namespace {

// A shown host with one panel in it, as a section holds its panels.
class RibbonPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        host->resize(600, 120);
    }

    TRibbonPanel* addPanel(const QString& title, const QList<int>& widths)
    {
        TRibbonPanel* panel = MakeRibbonTestPanel(title, widths, host.get());
        panel->show();
        return panel;
    }

    // Folds the panel into its button at the left of the host.
    void fold(TRibbonPanel* panel)
    {
        panel->computeCandidateWidths(80);
        panel->setWidthIndex(int(panel->candidateWidths().size()) - 1);
        panel->setCollapsed(true);
        panel->placeAt(QRect(0, 0, panel->chosenWidth(), 90));
    }

    TRibbonTestMetrics metrics;
    std::unique_ptr<QWidget> host;
};

TEST_F(RibbonPanelTest, TitleIsKeptInUpperCaseAndSignalledOnlyWhenItChanges)
{
    TRibbonPanel* panel = addPanel(QStringLiteral("Mixed Case"), {100});
    EXPECT_EQ(panel->title(), QStringLiteral("MIXED CASE"));
    QSignalSpy changed(panel, &TRibbonPanel::signalChangedTitle);

    panel->setTitle(QStringLiteral("mixed case"), Qt::AlignHCenter);
    EXPECT_EQ(changed.count(), 0) << "same text once upper-cased, same alignment";
    panel->setTitle(QStringLiteral("mixed case"), Qt::AlignLeft);
    ASSERT_EQ(changed.count(), 1) << "the alignment alone is a change";
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("MIXED CASE"));
    panel->setTitle(QStringLiteral("Other"), Qt::AlignLeft);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(panel->title(), QStringLiteral("OTHER"));
}

TEST_F(RibbonPanelTest, FoldedWidthIsTheNarrowestCandidateOnlyWhenNarrower)
{
    struct TCase
    {
        int foldedWidth;
        QList<int> expected;
    };
    const TCase cases[] = {
        {60, {300, 180, 60}},
        {400, {300, 180}},
        {300, {300, 180}},
    };
    for (const TCase& c : cases) {
        metrics.foldedWidths[QStringLiteral("GAIN")] = c.foldedWidth;
        std::unique_ptr<TRibbonPanel> panel(MakeRibbonTestPanel(QStringLiteral("Gain"), {300, 180}, host.get()));
        panel->setWidthIndex(1);
        panel->computeCandidateWidths(80);
        EXPECT_EQ(panel->candidateWidths(), c.expected) << "folded width " << c.foldedWidth;
        EXPECT_EQ(panel->foldedButtonWidth(), c.foldedWidth);
        EXPECT_EQ(panel->widthIndex(), 0) << "a new list starts at the widest";
    }
}

TEST_F(RibbonPanelTest, FoldingTurnsThePanelIntoAPopupOfItsButtonAndUnfoldingBack)
{
    TRibbonPanel* panel = addPanel(QStringLiteral("Fades"), {200});
    panel->setIcon(QApplication::style()->standardIcon(QStyle::SP_FileIcon));
    host->show();
    fold(panel);

    TFoldedRibbonPanelButton* button = panel->foldedButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->parentWidget(), host.get());
    EXPECT_EQ(button->text(), QStringLiteral("FADES"));
    EXPECT_FALSE(button->icon().isNull()) << "the panel's icon";
    EXPECT_EQ(button->geometry(), QRect(0, 0, 60, 90));
    EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(panel->isWindow());
    EXPECT_EQ(panel->windowFlags() & Qt::Popup, Qt::Popup);
    EXPECT_TRUE(panel->isShown()) << "shown as its button";
    EXPECT_EQ(panel->focusProxy(), button);

    panel->setCollapsed(false);
    panel->placeAt(QRect(10, 0, 200, 90));
    EXPECT_EQ(panel->foldedButton(), nullptr);
    EXPECT_FALSE(panel->isWindow());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->geometry(), QRect(10, 0, 200, 90));
}

TEST_F(RibbonPanelTest, PressOnTheFoldedButtonClosesThePopupWithoutReopeningIt)
{
    TRibbonPanel* panel = addPanel(QStringLiteral("Loops"), {200});
    host->show();
    fold(panel);
    TFoldedRibbonPanelButton* button = panel->foldedButton();
    ASSERT_NE(button, nullptr);
    QSignalSpy hidden(panel, &ARibbonPanel::signalHidedPopup);

    QStyleOptionToolButton option;
    option.initFrom(button);
    option.features = QStyleOptionToolButton::MenuButtonPopup;
    option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
    const QPoint menuPoint =
        button->style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, button).center();

    bool shownAsPopup = false;
    bool openWhileShown = false;
    // Runs inside the button's pop-up loop.
    QTimer::singleShot(0, panel, [&] {
        shownAsPopup = panel->isVisible();
        openWhileShown = button->isPopupOpen();
        const QPoint global = button->mapToGlobal(button->rect().center());
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(panel->mapFromGlobal(global)), QPointF(global),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &press);
    });
    QMouseEvent open(QEvent::MouseButtonPress, QPointF(menuPoint), QPointF(button->mapToGlobal(menuPoint)),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &open);

    EXPECT_TRUE(shownAsPopup);
    EXPECT_TRUE(openWhileShown);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_FALSE(button->isPopupOpen());
    EXPECT_TRUE(panel->testAttribute(Qt::WA_NoMouseReplay)) << "the closing click must not reopen it";
    EXPECT_EQ(hidden.count(), 1);
    EXPECT_TRUE(button->isVisible()) << "the button stays while its pop-up closes";
}

TEST_F(RibbonPanelTest, EveryHideOfThePopupIsSignalledOnce)
{
    TRibbonPanel* panel = addPanel(QStringLiteral("Meters"), {200});
    host->show();
    fold(panel);
    QSignalSpy hidden(panel, &ARibbonPanel::signalHidedPopup);
    for (int round = 1; round <= 2; ++round) {
        panel->show();
        panel->hide();
        EXPECT_EQ(hidden.count(), round);
    }
}

TEST_F(RibbonPanelTest, ComboChoiceEndsTheUserChoiceOnlyFromItsOpenList)
{
    TRibbonPanel* panel = addPanel(QStringLiteral("Format"), {200});
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    AddWidget(panel, combo);
    host->show();
    QSignalSpy autoHide(panel, &ARibbonPanel::signalCanAutoHide);

    combo->setCurrentIndex(1);
    EXPECT_EQ(autoHide.count(), 0) << "changed with the list closed";
    combo->showPopup();
    ASSERT_TRUE(combo->view()->isVisible());
    combo->setCurrentIndex(2);
    EXPECT_EQ(autoHide.count(), 1) << "chosen from the open list";
    combo->hidePopup();
}

TEST_F(RibbonPanelTest, CornerAndOptionButtonsAreReplacedAndWidenTheTitleRow)
{
    TRibbonPanel* panel = addPanel(QStringLiteral("Dither"), {200});
    const int plainWidth = panel->titleSize().width();

    QPointer<QAction> first = new QAction(QStringLiteral("Options"));
    panel->setOptionAction(first);
    EXPECT_TRUE(panel->optionButtonVisible());
    EXPECT_EQ(panel->optionButton()->defaultAction(), first.data());
    EXPECT_EQ(panel->titleSize().width(), plainWidth + panel->optionButtonWidth() + 20);
    panel->setOptionAction(new QAction(QStringLiteral("More options")));
    EXPECT_TRUE(first.isNull()) << "the panel owns its option action";

    QPointer<QToolButton> corner = new QToolButton;
    panel->setCornerButton(corner);
    EXPECT_EQ(panel->cornerButton(), corner.data());
    EXPECT_EQ(corner->parentWidget(), panel);
    panel->setCornerButton(nullptr);
    EXPECT_TRUE(corner.isNull()) << "the old corner button is deleted";
    EXPECT_EQ(panel->cornerButton(), nullptr);
}

TEST_F(RibbonPanelTest, ActionsBecomeControlsAndRemovingOneReleasesAWrappedWidget)
{
    TRibbonPanel* panel = addPanel(QStringLiteral("Edit"), {200});
    panel->computeCandidateWidths(80);
    ASSERT_FALSE(panel->candidateWidths().isEmpty());

    auto* plain = new QAction(QStringLiteral("Cut"), panel);
    panel->addAction(plain);
    EXPECT_TRUE(panel->candidateWidths().isEmpty()) << "a new control changes the widths";
    auto* first = new QAction(QStringLiteral("Copy"), panel);
    panel->insertAction(plain, first);
    ARibbonPanelLayout* layout = panel->panelLayout();
    ASSERT_EQ(layout->count(), 2);
    EXPECT_EQ(layout->indexOfAction(first), 0) << "inserted before the other";
    EXPECT_NE(qobject_cast<TRibbonToolButton*>(layout->widgetAt(1)), nullptr);

    QPointer<QComboBox> inner = new QComboBox;
    QWidgetAction* captioned = AddCaptionedWidget(panel, QIcon(), QStringLiteral("Mode"), false, inner);
    QPointer<QWidget> wrapper = qobject_cast<TWidgetWithCaption*>(layout->widgetAt(2));
    ASSERT_FALSE(wrapper.isNull());
    panel->removeAction(captioned);
    EXPECT_EQ(layout->count(), 2);
    EXPECT_TRUE(wrapper.isNull()) << "the wrapper goes";
    ASSERT_FALSE(inner.isNull()) << "the wrapped widget is the caller's";
    EXPECT_EQ(inner->parentWidget(), nullptr);
    delete inner.data();
}

TEST_F(RibbonPanelTest, NotAllowedToShowUnfoldsAndHides)
{
    TRibbonPanel* panel = addPanel(QStringLiteral("Render"), {200});
    host->show();
    fold(panel);
    ASSERT_NE(panel->foldedButton(), nullptr);
    panel->setAllowedVisible(false);
    EXPECT_EQ(panel->foldedButton(), nullptr);
    EXPECT_FALSE(panel->isWindow());
    EXPECT_FALSE(panel->isShown());
    panel->setAllowedVisible(true);
    EXPECT_TRUE(panel->isShown());
}

TEST_F(RibbonPanelTest, InARibbonAHiddenCommandChangesTheWidthsUnlessFolded)
{
    auto* ribbon = new TRibbonTestRibbon(host.get());
    TRibbonPanel* panel = MakeRibbonTestPanel(QStringLiteral("Clip"), {200}, ribbon);
    auto* command = new QAction(QStringLiteral("Trim"), panel);
    panel->addAction(command);
    EXPECT_TRUE(panel->visibleActionSet().contains(command));

    panel->computeCandidateWidths(80);
    command->setVisible(false);
    EXPECT_TRUE(panel->candidateWidths().isEmpty());
    EXPECT_FALSE(panel->visibleActionSet().contains(command));

    panel->computeCandidateWidths(80);
    panel->setCollapsed(true);
    command->setVisible(true);
    EXPECT_FALSE(panel->candidateWidths().isEmpty()) << "a folded panel keeps its widths";
    panel->rebuildVisibleActions();
    EXPECT_TRUE(panel->visibleActionSet().contains(command));
}

// The title strip of 20 pixels under a content of 66.
class TRibbonPanelTestStyle : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_RibbonPanelCaptionHeight)
            return 20;
        if (metric == PM_RibbonPanelContentHeight)
            return 66;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

TEST_F(RibbonPanelTest, ButtonsSitInTheTitleStripBelowTheControls)
{
    TRibbonPanelTestStyle style;
    TRibbonPanel* panel = addPanel(QStringLiteral("Levels"), {200});
    panel->setStyle(&style);
    panel->setOptionAction(new QAction(QStringLiteral("Options")));
    auto* corner = new QToolButton;
    panel->setCornerButton(corner);
    host->show();
    EXPECT_EQ(panel->sizeHint().height(), 66 + 20);
    EXPECT_GE(panel->sizeHint().width(), panel->titleSize().width());

    panel->setGeometry(0, 0, 200, 90);
    // Strip height 20: buttons of 17 (or their hint), the option button 20
    // from the right edge, the corner button 4 from the left.
    const int side = std::max(17, panel->optionButton()->sizeHint().width());
    EXPECT_EQ(panel->optionButton()->geometry().topLeft(), QPoint(179, 70));
    EXPECT_EQ(panel->optionButton()->width(), side);
    EXPECT_EQ(corner->geometry().topLeft(), QPoint(4, 71));
    panel->setStyle(nullptr);
}

} // namespace
