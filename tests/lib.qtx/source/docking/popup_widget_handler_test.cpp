#include "lib.qtx/source/docking/popup_widget_handler.h"

#include "lib.qtx/source/docking/tab_group_hooks.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtCore/QUuid>
#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

#include <memory>

namespace {

using namespace std::chrono_literals;

// A client with two areas (left and right half of a 200 x 40 strip); each
// pop-up is a small top-level window just above its area.
class TPopupTestClient : public QWidget, public APopupWidgetProvider
{
public:
    TPopupTestClient()
        : APopupWidgetProvider(this)
    {
        setGeometry(100, 300, 200, 40);
        // Moves without a button reach only tracking widgets, as with tab bars.
        setMouseTracking(true);
    }

    QRect popupAreaAt(const QPoint& point) override
    {
        if (!rect().contains(point))
            return QRect(0, 0, -1, -1);
        return point.x() < 100 ? QRect(0, 0, 100, 40) : QRect(100, 0, 100, 40);
    }

    QWidget* createPopupWidget(const QRect& area) override
    {
        ++created;
        auto* popup = new QWidget(nullptr, Qt::ToolTip);
        popup->setGeometry(QRect(mapToGlobal(area.topLeft()) - QPoint(0, 30), QSize(40, 20)));
        popup->show();
        return popup;
    }

    int created = 0;
};

// Moves the cursor over the client and tells the client, as a real move does.
void PopupMoveTo(QWidget* client, const QPoint& local)
{
    QCursor::setPos(client->mapToGlobal(local));
    QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(client->mapToGlobal(local)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(client, &move);
}

class PopupWidgetHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        client = std::make_unique<TPopupTestClient>();
        client->show();
        QCursor::setPos(0, 0);
        PumpFor(20ms);
    }
    void TearDown() override { TabGroupHooks().isAutoHidePanelSlidOut = nullptr; }

    TPopupWidgetHandler* handler() { return client->popupHandler(); }

    std::unique_ptr<TPopupTestClient> client;
};

TEST_F(PopupWidgetHandlerTest, OpensAfterTheMouseRestsOverAnArea)
{
    PopupMoveTo(client.get(), QPoint(20, 20));
    ASSERT_TRUE(PumpUntil([&] { return handler()->popupWidget() != nullptr; }, 1s));
    EXPECT_EQ(handler()->currentArea(), QRect(0, 0, 100, 40));
    EXPECT_EQ(client->created, 1);
}

TEST_F(PopupWidgetHandlerTest, NeverOpensWhileTheMouseKeepsMoving)
{
    for (int i = 0; i < 25; ++i) {
        PopupMoveTo(client.get(), QPoint(10 + i, 20));
        PumpFor(20ms);
    }
    EXPECT_EQ(client->created, 0);
    EXPECT_TRUE(handler()->isHovering());
}

TEST_F(PopupWidgetHandlerTest, StaysWithinItsAreaAndMovesToAnother)
{
    PopupMoveTo(client.get(), QPoint(20, 20));
    ASSERT_TRUE(PumpUntil([&] { return handler()->popupWidget() != nullptr; }, 1s));
    QPointer<QWidget> first = handler()->popupWidget();
    PopupMoveTo(client.get(), QPoint(60, 20));
    PumpFor(30ms);
    EXPECT_EQ(handler()->popupWidget(), first.data());

    PopupMoveTo(client.get(), QPoint(150, 20));
    ASSERT_TRUE(PumpUntil([&] { return client->created == 2; }, 1s));
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(handler()->currentArea(), QRect(100, 0, 100, 40));
}

TEST_F(PopupWidgetHandlerTest, PressingAButtonClosesThePopup)
{
    PopupMoveTo(client.get(), QPoint(20, 20));
    ASSERT_TRUE(PumpUntil([&] { return handler()->popupWidget() != nullptr; }, 1s));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), QPointF(client->mapToGlobal(QPoint(20, 20))),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(client.get(), &press);
    ASSERT_TRUE(PumpUntil([&] { return handler()->popupWidget() == nullptr; }, 1s));
}

TEST_F(PopupWidgetHandlerTest, RefusedPermissionOpensNothing)
{
    struct TRefuser : QObject
    {
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == HoverPopupPermissionEventType())
                event->setAccepted(false);
            return false;
        }
    } refuser;
    qApp->installEventFilter(&refuser);
    PopupMoveTo(client.get(), QPoint(20, 20));
    PumpFor(300ms);
    qApp->removeEventFilter(&refuser);
    EXPECT_EQ(client->created, 0);
    EXPECT_FALSE(handler()->isHovering());
}

// Leaving towards the top-level pop-up keeps it within a Manhattan distance
// of 199 px of its centre; at 200 px the next check deletes it.
TEST_F(PopupWidgetHandlerTest, LeaveCheckKeepsAPopupNearTheCursor)
{
    PopupMoveTo(client.get(), QPoint(20, 20));
    ASSERT_TRUE(PumpUntil([&] { return handler()->popupWidget() != nullptr; }, 1s));
    const QPoint centre = handler()->popupWidget()->frameGeometry().center();

    QCursor::setPos(centre + QPoint(-150, -49)); // 199: outside the client, near the pop-up
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(client.get(), &leave);
    EXPECT_TRUE(handler()->hasPendingLeaveCheck());
    PumpFor(500ms);
    EXPECT_NE(handler()->popupWidget(), nullptr);

    QCursor::setPos(centre + QPoint(-150, -50)); // 200
    QCoreApplication::sendEvent(client.get(), &leave);
    ASSERT_TRUE(PumpUntil([&] { return handler()->popupWidget() == nullptr; }, 1s));
}

TEST_F(PopupWidgetHandlerTest, ReEnteringReplacesThePendingLeaveCheck)
{
    PopupMoveTo(client.get(), QPoint(20, 20));
    ASSERT_TRUE(PumpUntil([&] { return handler()->popupWidget() != nullptr; }, 1s));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(client.get(), &leave);
    QCoreApplication::sendEvent(client.get(), &leave);
    EXPECT_TRUE(handler()->hasPendingLeaveCheck());
    // Cursor back over the area: the one remaining check finds an area and keeps the pop-up.
    QCursor::setPos(client->mapToGlobal(QPoint(20, 20)));
    PumpFor(500ms);
    EXPECT_NE(handler()->popupWidget(), nullptr);
}

TEST_F(PopupWidgetHandlerTest, APopupLivesThreeSecondsUnlessItsMenuIsOpen)
{
    PopupMoveTo(client.get(), QPoint(20, 20));
    ASSERT_TRUE(PumpUntil([&] { return handler()->popupWidget() != nullptr; }, 1s));
    QMenu menu;
    menu.addAction("Entry");
    menu.move(400, 450);
    menu.show();
    handler()->setAttachedMenu(&menu);
    // The user moves onto the menu.
    QCursor::setPos(menu.geometry().center());
    const QPointer<QWidget> popup = handler()->popupWidget();
    PumpFor(3300ms);
    EXPECT_FALSE(popup.isNull());

    menu.hide();
    ASSERT_TRUE(PumpUntil([&] { return popup.isNull(); }, 500ms));
}

TEST_F(PopupWidgetHandlerTest, NothingOpensWhileAnAutoHidePanelIsSlidOut)
{
    TabGroupHooks().isAutoHidePanelSlidOut = [] { return true; };
    PopupMoveTo(client.get(), QPoint(20, 20));
    PumpFor(300ms);
    EXPECT_EQ(client->created, 0);
}

TEST(VariantToKeyBytes, IntegersOfEveryWidthGiveTheSameEightBytes)
{
    const qint64 seven = 7;
    const QByteArray expected(reinterpret_cast<const char*>(&seven), 8);
    EXPECT_EQ(VariantToKeyBytes(QVariant(int(7))), expected);
    EXPECT_EQ(VariantToKeyBytes(QVariant(qint64(7))), expected);
    EXPECT_EQ(VariantToKeyBytes(QVariant(quint64(7))), expected);
    EXPECT_EQ(VariantToKeyBytes(QVariant(7u)), expected);
    EXPECT_EQ(VariantToKeyBytes(QVariant(QByteArray("abc"))), QByteArray("abc"));

    const QUuid uuid = QUuid::createUuid();
    EXPECT_EQ(VariantToKeyBytes(QVariant(uuid)), VariantToKeyBytes(QVariant(uuid)));
    EXPECT_NE(VariantToKeyBytes(QVariant(uuid)), VariantToKeyBytes(QVariant(QUuid::createUuid())));
}

} // namespace
