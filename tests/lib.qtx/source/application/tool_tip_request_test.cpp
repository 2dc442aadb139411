#include "lib.qtx/source/application/tool_tip_request.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtWidgets/QApplication>

#include <memory>

namespace {

// Records what ShowToolTip hands to the window.
class TRecordingWindow final : public AToolTipWindow
{
public:
    TRecordingWindow(const QString& text, int kind, int look)
        : text(text)
        , kind(kind)
        , look(look)
    {
    }
    void setSecondaryText(const QString& t) override { secondary = t; }
    void setOwner(QWidget*, const QRect& a, const QPoint& p) override
    {
        area = a;
        position = p;
    }
    void placeAt(const QPoint&, QWidget*, int p) override { placement = p; }
    void setExtras(bool a, bool b, int va, int vb) override
    {
        flagA = a;
        flagB = b;
        valueA = va;
        valueB = vb;
    }
    void startShowTimer(int ms, const QPoint&) override { delay = ms; }
    void updateFrom(const TToolTipRequest& request) override
    {
        ++updates;
        text = request.text;
        area = request.area;
    }
    void dismiss() override
    {
        close();
        deleteLater();
    }

    QString text;
    int kind;
    int look;
    QString secondary;
    QRect area;
    QPoint position;
    int placement = -1;
    bool flagA = false;
    bool flagB = false;
    int valueA = 0;
    int valueB = 0;
    int delay = 0;
    int updates = 0;
};

// Ignores the permission event while refusing is set.
class TPermissionFilter : public QObject
{
public:
    bool refusing = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == ToolTipPermissionEventType() && refusing)
            event->ignore();
        return false;
    }
};

class ToolTipRequestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetToolTipWindowFactory([this](const QString& text, QWidget*, int kind, int look) {
            ++created;
            return new TRecordingWindow(text, kind, look);
        });
        qApp->installEventFilter(&permission);
    }
    void TearDown() override
    {
        HideToolTip();
        qApp->removeEventFilter(&permission);
        SetToolTipWindowFactory({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static TRecordingWindow* window() { return static_cast<TRecordingWindow*>(CurrentToolTipWindow()); }

    static TToolTipRequest request(const QString& text)
    {
        TToolTipRequest r;
        r.text = text;
        r.position = QPoint(100, 120);
        r.positionValid = true;
        return r;
    }

    TPermissionFilter permission;
    int created = 0;
};

TEST_F(ToolTipRequestTest, ANewTipGetsEveryField)
{
    TToolTipRequest r = request(QStringLiteral("<b>Gain</b>"));
    r.secondaryText = QStringLiteral("more");
    r.kind = 2;
    r.look = 1;
    r.placement = 3;
    r.valueA = 600;
    r.valueB = 300;
    r.flagA = true;
    ShowToolTip(r);
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->text, QStringLiteral("<b>Gain</b>"));
    EXPECT_EQ(window()->kind, 2);
    EXPECT_EQ(window()->look, 1);
    EXPECT_EQ(window()->secondary, QStringLiteral("more"));
    EXPECT_EQ(window()->position, QPoint(100, 120));
    EXPECT_EQ(window()->placement, 3);
    EXPECT_TRUE(window()->flagA);
    EXPECT_FALSE(window()->flagB);
    EXPECT_EQ(window()->valueA, 600);
    EXPECT_EQ(window()->valueB, 300);
    EXPECT_TRUE(IsToolTipVisible()) << "no delay shows at once";
}

TEST_F(ToolTipRequestTest, ADelayStartsTheShowTimerInstead)
{
    TToolTipRequest r = request(QStringLiteral("later"));
    r.delay = 250;
    ShowToolTip(r);
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->delay, 250);
    EXPECT_FALSE(IsToolTipVisible());
}

TEST_F(ToolTipRequestTest, EmptyTextClosesAndCreatesNothing)
{
    ShowToolTip(request(QString()));
    EXPECT_EQ(created, 0);
    ShowToolTip(request(QStringLiteral("tip")));
    ASSERT_TRUE(IsToolTipVisible());
    ShowToolTip(request(QString()));
    EXPECT_FALSE(IsToolTipVisible());
    EXPECT_EQ(CurrentToolTipWindow(), nullptr);
    EXPECT_EQ(created, 1);
}

TEST_F(ToolTipRequestTest, ARefusingApplicationChangesNothing)
{
    ShowToolTip(request(QStringLiteral("tip")));
    permission.refusing = true;
    ShowToolTip(request(QString()));
    EXPECT_TRUE(IsToolTipVisible()) << "even an empty text leaves the tip";
    ShowToolTip(request(QStringLiteral("other")));
    EXPECT_EQ(window()->text, QStringLiteral("tip"));
    EXPECT_EQ(window()->updates, 0);
}

TEST_F(ToolTipRequestTest, AreaTipWithoutAreaTakesTheWidgetRectangle)
{
    QWidget owner;
    owner.setGeometry(30, 40, 80, 20);
    owner.show();
    TToolTipRequest r = request(QStringLiteral("tip"));
    r.kind = 1;
    r.widget = &owner;
    ShowToolTip(r);
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->area, QRect(owner.mapToGlobal(QPoint(0, 0)), QSize(80, 20)));

    // Other kinds keep their empty area.
    HideToolTip();
    r.kind = 0;
    ShowToolTip(r);
    EXPECT_TRUE(window()->area.isEmpty());
}

TEST_F(ToolTipRequestTest, SecondRequestReusesTheWindow)
{
    ShowToolTip(request(QStringLiteral("one")));
    AToolTipWindow* first = CurrentToolTipWindow();
    ShowToolTip(request(QStringLiteral("two")));
    EXPECT_EQ(CurrentToolTipWindow(), first);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(window()->updates, 1);
    EXPECT_EQ(window()->text, QStringLiteral("two"));
}

TEST_F(ToolTipRequestTest, PlainWindowServesWithoutAFactory)
{
    SetToolTipWindowFactory({});
    ShowToolTip(request(QStringLiteral("plain")));
    EXPECT_TRUE(IsToolTipVisible());
    HideToolTip();
    EXPECT_FALSE(IsToolTipVisible());
}

} // namespace
