#include "lib.qtx/source/style/tooltips/tool_tip_widget.h"

#include "lib.qtx/source/style/help/help_assistant.h"
#include "lib.qtx/source/style/tooltips/tool_tip_screen.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTimerEvent>
#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QLabel>

namespace {

class ToolTipWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TToolTipWidget::InstallAsToolTipWindow();
        screen = ToolTipScreenGeometry(QPoint(0, 0), nullptr);
        QCursor::setPos(screen.topLeft() + QPoint(5, 5));
        owner.setGeometry(100, 100, 120, 30);
    }
    void TearDown() override
    {
        HideToolTip();
        SetToolTipWindowFactory({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TToolTipRequest request(const QString& text) const
    {
        TToolTipRequest r;
        r.kind = 1;
        r.text = text;
        r.position = QPoint(110, 110);
        r.positionValid = true;
        r.widget = const_cast<QWidget*>(&owner);
        r.valueB = 300; // hide delay
        r.flagA = true; // close on click
        return r;
    }

    // The window of a request, up at once.
    TToolTipWidget* shown(const TToolTipRequest& r)
    {
        ShowToolTip(r);
        return TToolTipWidget::current();
    }

    static void fire(QObject* target, int timerId)
    {
        QTimerEvent event(timerId);
        QCoreApplication::sendEvent(target, &event);
    }

    static void press(QWidget* target, const QPoint& global, Qt::MouseButton button = Qt::LeftButton)
    {
        QCursor::setPos(global);
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(target->mapFromGlobal(global)), QPointF(global), button,
                          button, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    }

    QWidget owner;
    QRect screen;
};

TEST_F(ToolTipWidgetTest, RequestsBuildTheOneWindow)
{
    TToolTipWidget* window = shown(request(QStringLiteral("Level")));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(CurrentToolTipWindow(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->objectName(), QStringLiteral("tooltip_label"));
    EXPECT_EQ(window->tipRect(), QRect(owner.mapToGlobal(QPoint(0, 0)), owner.size()));
    EXPECT_TRUE(window->closesOnClick());
    EXPECT_EQ(window->hideDelay(), 300);
}

TEST_F(ToolTipWidgetTest, DisplayTimeGrowsWithTheTextBeyondAHundredCharacters)
{
    const struct {
        qsizetype length;
        int ms;
    } cases[] = {{0, 10000}, {100, 10000}, {101, 10040}, {150, 12000}};
    for (const auto& c : cases)
        EXPECT_EQ(TToolTipWidget::DisplayTimeFor(c.length), c.ms) << c.length;

    TToolTipWidget* window = shown(request(QString(150, u'a')));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isExpiring());
    EXPECT_EQ(window->expireInterval(), 12000);

    // A requested display time wins.
    HideToolTip();
    TToolTipRequest timed = request(QStringLiteral("Done"));
    timed.valueA = 600;
    window = shown(timed);
    EXPECT_EQ(window->expireInterval(), 600);
}

TEST_F(ToolTipWidgetTest, KeysCloseExceptModifiersAndLocks)
{
    const struct {
        int key;
        bool closes;
    } cases[] = {
        {Qt::Key_Shift, false}, {Qt::Key_Control, false}, {Qt::Key_Alt, false}, {Qt::Key_Meta, false},
        {Qt::Key_CapsLock, false}, {Qt::Key_NumLock, false}, {Qt::Key_ScrollLock, false},
        {Qt::Key_A, true}, {Qt::Key_Escape, true}, {Qt::Key_Space, true},
    };
    for (const auto& c : cases) {
        ASSERT_NE(shown(request(QStringLiteral("Level"))), nullptr);
        QKeyEvent key(QEvent::KeyPress, c.key, Qt::NoModifier);
        QCoreApplication::sendEvent(&owner, &key);
        EXPECT_EQ(CurrentToolTipWindow() == nullptr, c.closes) << c.key;
        HideToolTip();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ToolTipWidgetTest, PressesCloseOnlyWhenAskedAndWheelsAlways)
{
    TToolTipWidget* window = shown(request(QStringLiteral("Level")));
    press(&owner, owner.mapToGlobal(QPoint(5, 5)));
    EXPECT_EQ(CurrentToolTipWindow(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    TToolTipRequest keep = request(QStringLiteral("Level"));
    keep.flagA = false;
    window = shown(keep);
    press(&owner, owner.mapToGlobal(QPoint(5, 5)));
    EXPECT_EQ(CurrentToolTipWindow(), window) << "without closeOnClick a press is ignored";

    QWheelEvent wheel(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&owner, &wheel);
    EXPECT_EQ(CurrentToolTipWindow(), nullptr);
}

TEST_F(ToolTipWidgetTest, ATipWithALinkStaysWhileTheCursorIsOnIt)
{
    TToolTipWidget* window = shown(request(QStringLiteral("Level <a href=\"meters\">Help</a>")));
    ASSERT_NE(window, nullptr);
    // The cursor leaves the area onto the tool tip.
    const QPoint onTip = window->geometry().center();
    QCursor::setPos(onTip);
    QMouseEvent move(QEvent::MouseMove, QPointF(owner.mapFromGlobal(onTip)), QPointF(onTip), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&owner, &move);
    ASSERT_TRUE(window->isHidePending());
    fire(window, window->hideTimerId());
    EXPECT_EQ(CurrentToolTipWindow(), window);
    EXPECT_FALSE(window->isHidePending());

    // Leaving it starts the 300 ms delay, which then closes it.
    QCursor::setPos(screen.bottomRight() - QPoint(5, 5));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(window, &leave);
    ASSERT_TRUE(window->isHidePending());
    fire(window, window->hideTimerId());
    EXPECT_EQ(CurrentToolTipWindow(), nullptr);
}

TEST_F(ToolTipWidgetTest, ATipWithoutLinksClosesWhenItsHideDelayEnds)
{
    TToolTipWidget* window = shown(request(QStringLiteral("Level")));
    QCursor::setPos(window->geometry().center());
    window->hideTip();
    fire(window, window->hideTimerId());
    EXPECT_EQ(CurrentToolTipWindow(), nullptr);
}

TEST_F(ToolTipWidgetTest, HideDelayZeroNeverStartsTheHideTimer)
{
    TToolTipWidget* window = shown(request(QStringLiteral("Level")));
    window->setExtras(true, false, 0, 0);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(window, &leave);
    EXPECT_FALSE(window->isHidePending());
    EXPECT_EQ(CurrentToolTipWindow(), window);
}

TEST_F(ToolTipWidgetTest, TheSameRequestChangesNothingAndCancelsAPendingHide)
{
    TToolTipWidget* window = shown(request(QStringLiteral("Level")));
    const QPoint where = window->pos();
    window->hideTip();
    ShowToolTip(request(QStringLiteral("Level")));
    EXPECT_EQ(TToolTipWidget::current(), window);
    EXPECT_FALSE(window->isHidePending());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->pos(), where);

    // New text of a kind-1 request: hidden quietly, shown again after the wake-up delay.
    ShowToolTip(request(QStringLiteral("Other")));
    EXPECT_EQ(TToolTipWidget::current(), window);
    EXPECT_EQ(window->text(), QStringLiteral("Other"));
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->isShowPending());
}

TEST_F(ToolTipWidgetTest, AnExpandedTipKeepsItsHelp)
{
    owner.setToolTip(QStringLiteral("Level"));
    owner.setWhatsThis(QStringLiteral("The level of the output in dB."));
    TToolTipRequest r = request(QStringLiteral("Level <a href=\"_WhatsThis_\">more</a>"));
    r.secondaryText = owner.whatsThis();
    TToolTipWidget* window = shown(r);
    emit window->label()->linkActivated(QStringLiteral("_WhatsThis_"));
    ASSERT_TRUE(window->isExpanded());
    EXPECT_EQ(window->text(), QStringLiteral("<b>Level </b>The level of the output in dB."));

    ShowToolTip(r);
    EXPECT_TRUE(window->isExpanded()) << "the text shown before expanding does not replace the help";
    EXPECT_TRUE(window->isVisible());
}

TEST_F(ToolTipWidgetTest, NearTheScreenEdgesTheTipStaysEightPixelsInside)
{
    TToolTipRequest r = request(QStringLiteral("A text long enough to have some width on the screen"));
    r.widget = nullptr;
    r.kind = 0;
    const struct {
        QPoint pos;
        int placement;
    } cases[] = {
        {QPoint(screen.right() - 3, 200), 0},
        {QPoint(200, screen.bottom() - 3), 0},
        {QPoint(screen.right() - 3, screen.bottom() - 3), 0},
        {QPoint(screen.left() + 2, screen.top() + 2), 1},
    };
    for (const auto& c : cases) {
        r.position = c.pos;
        r.placement = c.placement;
        TToolTipWidget* window = shown(r);
        const QRect inner = screen.adjusted(8, 8, -8, -8);
        EXPECT_TRUE(inner.contains(window->geometry())) << c.pos.x() << "," << c.pos.y() << " "
                                                        << window->geometry().x() << "," << window->geometry().y();
        HideToolTip();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ToolTipWidgetTest, TextIsNotBeautifiedAgainAndWrapsByItsLength)
{
    TToolTipWidget* window = shown(request(QStringLiteral("Short")));
    EXPECT_FALSE(window->label()->wordWrap());
    window->setText(QString(60, u'x'));
    EXPECT_TRUE(window->label()->wordWrap());
    window->setText(QStringLiteral("one<br>two"));
    EXPECT_TRUE(window->label()->wordWrap());
}

} // namespace
