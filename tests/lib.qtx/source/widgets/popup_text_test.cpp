#include "lib.qtx/source/widgets/popup_arrow.h"
#include "lib.qtx/source/widgets/popup_text.h"

#include "tests/lib.qtx/source/widgets/widget_test_support.h"
#include "tests/support/log_capture.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtGui/QCursor>
#include <QtGui/QScreen>

#include <memory>

namespace {

using namespace std::chrono_literals;

// Tests read geometry and state, never the pixels of these translucent
// windows.
class PopupTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        owner = std::make_unique<QWidget>();
        owner->setGeometry(100, 100, 300, 200);
        owner->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(owner.get()));
        QCursor::setPos(owner->mapToGlobal(QPoint(150, 100)));
    }
    void TearDown() override
    {
        HidePopupText(nullptr);
        CloseAllPopupArrows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::unique_ptr<QWidget> owner;
};

TEST_F(PopupTextTest, EmptyTextCreatesNothingAndRemovesAnotherOwnersPopup)
{
    EXPECT_EQ(ShowPopupText(QString(), owner.get(), QRect(), 0, 0, 0), nullptr);
    EXPECT_EQ(CurrentPopupText(), nullptr);

    QWidget other;
    QPointer<TPopupText> popup = ShowPopupText("-3.0 dB", &other, QRect(), 0, 0, 0);
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(ShowPopupText(QString(), owner.get(), QRect(), 0, 0, 0), nullptr);
    flushDeletes();
    EXPECT_FALSE(popup);
}

TEST_F(PopupTextTest, SameOwnerReusesTheVisiblePopup)
{
    TPopupText* first = ShowPopupText("1", owner.get(), QRect(), 0, 0, 0);
    TPopupText* second = ShowPopupText("2", owner.get(), QRect(), 0, 0, 0);
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->text(), "2");
    // Flag 0x8 places anew but is never stored.
    ShowPopupText("2", owner.get(), QRect(), 0, 0, PopupTextFlag::PlaceAnew);
    EXPECT_EQ(second->flags(), 0);
}

TEST_F(PopupTextTest, ShowsAfterItsDelayUnlessThePointerMoved)
{
    struct TCase
    {
        QPoint move;
        bool shows;
    };
    const TCase cases[] = {
        {{0, 0}, true},
        {{1, 1}, true},  // 2 pixels in all
        {{2, 1}, false}, // 3 pixels: removed instead
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(testing::Message() << test.move.x() << "," << test.move.y());
        const QPoint start = owner->mapToGlobal(QPoint(150, 100));
        QCursor::setPos(start);
        QPointer<TPopupText> popup = ShowPopupText("0:01.250", owner.get(), QRect(), 150, 0, 0);
        ASSERT_TRUE(popup);
        EXPECT_FALSE(popup->isVisible());
        QCursor::setPos(start + test.move);
        if (test.shows) {
            EXPECT_TRUE(PumpUntil([&] { return popup && popup->isVisible(); }, 2s));
        } else {
            EXPECT_TRUE(PumpUntil([&] { return !popup || popup->isClosing(); }, 2s));
            flushDeletes();
            EXPECT_FALSE(popup);
        }
        HidePopupText(nullptr);
        flushDeletes();
    }
}

TEST_F(PopupTextTest, AreaOutsideThePointerKeepsThePopupHidden)
{
    TPopupText* popup = ShowPopupText("hint", owner.get(), QRect(0, 0, 10, 10), 0, 0, 0);
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(PopupTextTest, HideDelayRemovesThePopup)
{
    QPointer<TPopupText> popup = ShowPopupText("gone soon", owner.get(), QRect(), 0, 50, 0);
    ASSERT_TRUE(popup);
    EXPECT_TRUE(PumpUntil([&] { return !popup || popup->isClosing(); }, 2s));
}

TEST_F(PopupTextTest, SmallTextChangesKeepTheWindowSize)
{
    TPopupText* popup = ShowPopupText("WWWWWWWWWW", owner.get(), QRect(), 0, 0, 0);
    ASSERT_NE(popup, nullptr);
    const QSize size = popup->textSize();
    const QFontMetrics metrics(popup->font());
    // One narrow character less stays inside the 12-pixel allowance.
    ShowPopupText("WWWWWWWWW.", owner.get(), QRect(), 0, 0, 0);
    if (size.width() - (metrics.boundingRect("WWWWWWWWW.").width() + 8) <= 12) {
        EXPECT_EQ(popup->textSize(), size);
    }
    ShowPopupText("W", owner.get(), QRect(), 0, 0, 0);
    EXPECT_LT(popup->textSize().width(), size.width());
}

TEST_F(PopupTextTest, PlacementFollowsTheAnchorAndNeverCoversThePointer)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint pointer = screen.center();
    QCursor::setPos(pointer);
    const QPoint target = pointer + QPoint(0, 200);
    struct TCase
    {
        int anchor;
        std::function<bool(const QRect&)> placed;
    };
    const TCase cases[] = {
        {PopupTextAnchor::Above, [&](const QRect& r) { return r.bottom() + 1 == target.y() - 10; }},
        {PopupTextAnchor::Below, [&](const QRect& r) { return r.top() == target.y() + 10; }},
        {PopupTextAnchor::Right, [&](const QRect& r) { return r.left() == target.x() + 10; }},
        {PopupTextAnchor::Left, [&](const QRect& r) { return r.right() + 1 == target.x() - 10; }},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.anchor);
        TPopupText* popup = ShowPopupTextAt("value", owner.get(), target, test.anchor, 10, 0, 0, 0);
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(test.placed(popup->geometry())) << popup->geometry().x() << "," << popup->geometry().y();
        HidePopupText(nullptr);
        flushDeletes();
    }

    // Centred on the pointer, the popup moves just above it.
    TPopupText* popup = ShowPopupTextAt("value", owner.get(), pointer, PopupTextAnchor::Right, -20, 0, 0, 0);
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->geometry().contains(pointer));
    EXPECT_EQ(popup->geometry().bottom(), pointer.y() - 2);
}

TEST_F(PopupTextTest, NearTheTopOfTheScreenThePopupMovesBelowThePointer)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint pointer(screen.center().x(), screen.top() + 3);
    QCursor::setPos(pointer);
    TPopupText* popup = ShowPopupTextAt("value", owner.get(), pointer, PopupTextAnchor::Right, -20, 0, 0, 0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->geometry().top(), pointer.y() + 2);
}

TEST_F(PopupTextTest, UnknownAnchorGoesToTheOriginAndWarnsOnce)
{
    TLogCapture log;
    TPopupText* popup = ShowPopupTextAt("value", owner.get(), QPoint(400, 400), 3, 10, 0, 0,
                                        PopupTextFlag::MayCoverPointer);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->pos(), QPoint(0, 0));
    ShowPopupTextAt("value 2", owner.get(), QPoint(400, 400), 3, 10, 0, 0, PopupTextFlag::MayCoverPointer);
    const std::vector<QString> messages = log.texts();
    const auto warnings = std::count_if(messages.begin(), messages.end(),
                                        [](const QString& text) { return text.contains("PositionText"); });
    EXPECT_LE(warnings, 1);
}

TEST(PopupArrow, ReuseKeepsTheSameArrowAndAnotherPointReplacesIt)
{
    QPointer<TPopupArrow> first = ShowPopupArrow("Marker 1", TPopupArrow::kTipRight, QPoint(300, 300), 0, true);
    ASSERT_TRUE(first);
    EXPECT_EQ(ShowPopupArrow("Marker 1", TPopupArrow::kTipRight, QPoint(300, 300), 0, true), first.data());
    EXPECT_EQ(ShowPopupArrow("Marker 1", TPopupArrow::kTipRight, QPoint(300, 340), 0, true, false, true),
              first.data());
    TPopupArrow* second = ShowPopupArrow("Marker 1", TPopupArrow::kTipRight, QPoint(310, 300), 0, true);
    EXPECT_FALSE(first);
    EXPECT_EQ(PopupArrowCount(), 1);
    EXPECT_EQ(FindPopupArrow(TPopupArrow::kTipRight), second);
    EXPECT_EQ(FindPopupArrow(TPopupArrow::kTipLeft), nullptr);
    CloseAllPopupArrows();
    EXPECT_EQ(PopupArrowCount(), 0);
}

TEST(PopupArrow, TipTouchesTheTargetInBothDirections)
{
    for (int direction : {TPopupArrow::kTipRight, TPopupArrow::kTipLeft}) {
        SCOPED_TRACE(direction);
        TPopupArrow* arrow = ShowPopupArrow("Track 2", direction, QPoint(400, 250), 0, false);
        EXPECT_EQ(arrow->pos() + arrow->tipOffset(), QPoint(400, 250));
        SetArrowContent(arrow, "Track 3", direction, QPoint(420, 260), 0);
        EXPECT_EQ(arrow->pos() + arrow->tipOffset(), QPoint(420, 260));
    }
    CloseAllPopupArrows();
}

TEST(PopupArrow, TimeoutAndCloseTakeTheArrowOutOfTheList)
{
    QPointer<TPopupArrow> timed = ShowPopupArrow("snap", TPopupArrow::kTipLeft, QPoint(10, 10), 30, false);
    EXPECT_TRUE(PumpUntil([&] { return !timed || timed->isClosing(); }, 2s));
    EXPECT_EQ(FindPopupArrow(TPopupArrow::kTipLeft), nullptr);
    QPointer<TPopupArrow> closed = ShowPopupArrow("snap", TPopupArrow::kTipLeft, QPoint(10, 10), 0, false);
    ClosePopupArrow(closed);
    ClosePopupArrow(closed); // already going: nothing
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(closed);
    EXPECT_EQ(PopupArrowCount(), 0);
}

} // namespace
