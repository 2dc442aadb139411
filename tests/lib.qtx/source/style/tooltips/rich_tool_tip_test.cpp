#include "lib.qtx/source/style/tooltips/rich_tool_tip.h"

#include "lib.qtx/source/application/tool_tip_request.h"
#include "lib.qtx/source/style/help/help_assistant.h"
#include "lib.qtx/source/style/tooltips/tool_tip_screen.h"
#include "lib.qtx/source/style/tooltips/tool_tip_widget.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTimerEvent>
#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolTip>

namespace {

class RichToolTipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetToolTipLatency(700);
        screen = ToolTipScreenGeometry(QPoint(0, 0), nullptr);
        QCursor::setPos(screen.center());
    }
    void TearDown() override
    {
        if (TRichToolTip* tip = TRichToolTip::current())
            tip->hideTipImmediately();
        HideToolTip();
        QToolTip::hideText();
        SetToolTipLatency(700);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A tip that is up at once, as after a rest of the cursor.
    static TRichToolTip* shownTip(const QString& title, const QString& body, QWidget* widget = nullptr)
    {
        ShowRichToolTip(QPoint(40, 40), title, body, QIcon(), widget, false);
        TRichToolTip* tip = TRichToolTip::current();
        if (tip && !tip->isVisible()) {
            tip->stopTimers();
            tip->show();
        }
        return tip;
    }

    static void fire(QObject* target, int timerId)
    {
        QTimerEvent event(timerId);
        QCoreApplication::sendEvent(target, &event);
    }

    // Presses a button on the body label at a point of the label.
    static void pressLabel(TRichToolTip* tip, const QPoint& labelPoint, Qt::MouseButton button)
    {
        QLabel* label = tip->label();
        const QPoint global = label->mapToGlobal(labelPoint);
        QCursor::setPos(global);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(labelPoint), QPointF(global), button, button,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(label, &press);
    }

    QRect screen;
};

TEST_F(RichToolTipTest, DisplayTimeGrowsWithTheBodyBeyondEightyCharacters)
{
    const struct {
        qsizetype length;
        int ms;
    } cases[] = {{0, 8000}, {80, 8000}, {81, 8040}, {180, 12000}};
    for (const auto& c : cases)
        EXPECT_EQ(TRichToolTip::DisplayTimeFor(c.length), c.ms) << c.length;

    TRichToolTip tip(QStringLiteral("Gain"), QString(180, u'a'), QIcon(), nullptr);
    EXPECT_EQ(tip.displayTime(), 12000);
    EXPECT_TRUE(tip.isExpiring());
}

TEST_F(RichToolTipTest, AShownTipExpires)
{
    TRichToolTip* tip = shownTip(QStringLiteral("Gain"), QStringLiteral("Raises the level."));
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(tip->isVisible());
    // Showing stops every timer first; the display time must still run.
    EXPECT_TRUE(tip->isExpiring());
}

TEST_F(RichToolTipTest, TitlesLoseTheirEllipsisAndShowMarkupLiterally)
{
    const struct {
        const char* title;
        const char* shown;
    } cases[] = {
        {"Save As...", "Save As"},
        {"Open\xe2\x80\xa6", "Open"},
        {"Cut\tCtrl+X", "Cut / Ctrl+X"},
        {"<Untitled> & co", "<Untitled> & co"},
        {"<b>Mix</b> & co.wav", "<span>&lt;b&gt;Mix&lt;/b&gt; &amp; co.wav"},
    };
    for (const auto& c : cases) {
        ShowRichToolTip(QPoint(40, 40), QString::fromUtf8(c.title), QString(), QIcon(), nullptr, false);
        EXPECT_EQ(QToolTip::text(), QString::fromUtf8(c.shown)) << c.title;
        EXPECT_EQ(TRichToolTip::current(), nullptr) << "a title alone is Qt's tool tip";
        QToolTip::hideText();
    }
}

TEST_F(RichToolTipTest, PlainBodyIsEscapedBeforeItBecomesRichText)
{
    TRichToolTip* tip = shownTip(QStringLiteral("a < b"), QStringLiteral("x < y & z"));
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->title(), QStringLiteral("a < b")) << "the title line is drawn as plain text";
    EXPECT_EQ(tip->body(), QStringLiteral("<span>x &lt; y &amp; z"));
}

TEST_F(RichToolTipTest, LatencyZeroShowsNothing)
{
    SetToolTipLatency(0);
    ShowRichToolTip(QPoint(40, 40), QStringLiteral("Latency title"), QString(), QIcon(), nullptr, false);
    ShowRichToolTip(QPoint(40, 40), QStringLiteral("Title"), QStringLiteral("Body"), QIcon(), nullptr, false);
    EXPECT_NE(QToolTip::text(), QStringLiteral("Latency title"));
    EXPECT_EQ(TRichToolTip::current(), nullptr);
}

TEST_F(RichToolTipTest, TheSameRequestLeavesAVisibleTipUntouched)
{
    QWidget owner;
    TRichToolTip* tip = shownTip(QStringLiteral("Gain"), QStringLiteral("Raises the level."), &owner);
    ASSERT_NE(tip, nullptr);
    const QPoint where = tip->pos();
    ShowRichToolTip(QPoint(300, 300), QStringLiteral("Gain"), QStringLiteral("Raises the level."), QIcon(), &owner,
                    false);
    EXPECT_EQ(TRichToolTip::current(), tip);
    EXPECT_EQ(tip->pos(), where);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_FALSE(tip->isShowPending());

    ShowRichToolTip(QPoint(40, 40), QStringLiteral("Gain"), QStringLiteral("Other text"), QIcon(), &owner, false);
    EXPECT_EQ(TRichToolTip::current(), tip) << "a changed tip is updated in place";
    EXPECT_EQ(tip->body(), QStringLiteral("<span>Other text"));
}

TEST_F(RichToolTipTest, EmptyRequestStartsTheHideDelayOnly)
{
    TRichToolTip* tip = shownTip(QStringLiteral("Gain"), QStringLiteral("Raises the level."));
    ASSERT_NE(tip, nullptr);
    ShowRichToolTip(QPoint(40, 40), QString(), QString(), QIcon(), nullptr, false);
    EXPECT_EQ(TRichToolTip::current(), tip);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_TRUE(tip->isHidePending());
}

TEST_F(RichToolTipTest, HideTimerWaitsWhileTheCursorIsOverTheTip)
{
    TRichToolTip* tip = shownTip(QStringLiteral("Gain"), QStringLiteral("Raises the level."));
    ASSERT_NE(tip, nullptr);
    tip->hideTip();
    QCursor::setPos(tip->geometry().center());
    fire(tip, tip->hideTimerId());
    EXPECT_FALSE(tip->isClosing());
    EXPECT_TRUE(tip->isHidePending());

    QCursor::setPos(tip->geometry().bottomRight() + QPoint(50, 50));
    fire(tip, tip->hideTimerId());
    EXPECT_TRUE(tip->isClosing());
    EXPECT_EQ(TRichToolTip::current(), nullptr);
}

TEST_F(RichToolTipTest, AMovingCursorPostponesTheFirstAppearance)
{
    auto* tip = new TRichToolTip(QStringLiteral("Gain"), QStringLiteral("Body"), QIcon(), nullptr);
    QCursor::setPos(QPoint(100, 100));
    tip->startShowTimer(700, QCursor::pos());
    QCursor::setPos(QPoint(103, 100));
    fire(tip, tip->showTimerId());
    EXPECT_FALSE(tip->isVisible());
    EXPECT_TRUE(tip->isShowPending());

    QCursor::setPos(QPoint(104, 100)); // one pixel: the cursor rests
    fire(tip, tip->showTimerId());
    EXPECT_TRUE(tip->isVisible());
    EXPECT_FALSE(tip->isShowPending());
}

TEST_F(RichToolTipTest, PlacementAvoidsTheRightAndBottomEdges)
{
    auto* tip = new TRichToolTip(QStringLiteral("Gain"), QStringLiteral("Raises the level."), QIcon(), nullptr);
    const QSize size = tip->size();

    tip->placeTip(QPoint(100, 100), nullptr);
    EXPECT_EQ(tip->pos(), QPoint(100, 100));

    const QPoint nearRight(screen.right() - 5, 100);
    tip->placeTip(nearRight, nullptr);
    EXPECT_EQ(tip->pos(), QPoint(nearRight.x() - size.width() - 4, 100));

    QWidget owner(nullptr, Qt::Window);
    owner.setGeometry(screen.right() - 60, 80, 50, 20);
    tip->placeTip(nearRight, &owner);
    EXPECT_EQ(tip->x(), owner.mapToGlobal(QPoint(0, 0)).x() - size.width()) << "left of the widget";

    const QPoint nearBottom(100, screen.bottom() - 5);
    tip->placeTip(nearBottom, nullptr);
    EXPECT_EQ(tip->pos(), QPoint(100, nearBottom.y() - size.height() - 24));
}

TEST_F(RichToolTipTest, ClickOpensTheLinkUnderItAndNothingOffALink)
{
    QWidget owner;
    TRichToolTip* tip = shownTip(QStringLiteral("Gain"),
                                 QStringLiteral("<a href=\"first_key\">Open</a><br>plain words<br>"
                                                "<a href=\"second_key\">More</a>"),
                                 &owner);
    ASSERT_NE(tip, nullptr);
    tip->label()->adjustSize();
    QSignalSpy links(tip, &TRichToolTip::signalLinkActivated);
    const int line = tip->label()->fontMetrics().height();
    const QRect text = tip->label()->contentsRect();

    pressLabel(tip, text.topLeft() + QPoint(4, line / 2), Qt::LeftButton);
    ASSERT_EQ(links.count(), 1);
    EXPECT_EQ(links.at(0).at(0).toString(), QStringLiteral("first_key"));
    EXPECT_FALSE(tip->isClosing());

    pressLabel(tip, text.bottomLeft() + QPoint(4, -line / 2), Qt::LeftButton);
    ASSERT_EQ(links.count(), 2);
    EXPECT_EQ(links.at(1).at(0).toString(), QStringLiteral("second_key"));

    // The plain line opens nothing, not even the first link; the tip closes.
    TRichToolTip* again = shownTip(QStringLiteral("Gain"),
                                   QStringLiteral("<a href=\"first_key\">Open</a><br>plain words"), &owner);
    QSignalSpy none(again, &TRichToolTip::signalLinkActivated);
    pressLabel(again, again->label()->contentsRect().bottomLeft() + QPoint(4, -line / 2), Qt::LeftButton);
    EXPECT_EQ(none.count(), 0);
    EXPECT_TRUE(again->isClosing());
}

TEST_F(RichToolTipTest, PointerAndWheelClose)
{
    TRichToolTip* tip = shownTip(QStringLiteral("Gain"), QStringLiteral("<a href=\"key\">Open</a> words"));
    ASSERT_NE(tip, nullptr);
    pressLabel(tip, tip->label()->contentsRect().topLeft() + QPoint(4, 4), Qt::RightButton);
    EXPECT_TRUE(tip->isClosing()) << "a right-button press closes";

    tip = shownTip(QStringLiteral("Gain"), QStringLiteral("Body"));
    QWidget other;
    QWheelEvent wheel(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&other, &wheel);
    EXPECT_TRUE(tip->isClosing());
}

TEST_F(RichToolTipTest, OneToolTipWindowOfEitherKind)
{
    TToolTipWidget::InstallAsToolTipWindow();
    TToolTipRequest request;
    request.text = QStringLiteral("plain tip");
    request.position = QPoint(50, 50);
    request.positionValid = true;
    ShowToolTip(request);
    ASSERT_TRUE(IsToolTipVisible());

    shownTip(QStringLiteral("Gain"), QStringLiteral("Body"));
    EXPECT_EQ(CurrentToolTipWindow(), nullptr) << "a new rich tip closes the tool-tip window";

    ShowToolTip(request);
    EXPECT_TRUE(IsToolTipVisible());
    EXPECT_FALSE(IsRichToolTipVisible()) << "the tool-tip window closes the rich tip when it shows";
    SetToolTipWindowFactory({});
}

} // namespace
