#include "lib.qtx/source/style/help/whats_this_popup.h"

#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtCore/QEvent>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QWhatsThis>

namespace {

// A target that records the What's This clicks and the end of the state.
class TWhatsThisTarget : public QWidget
{
public:
    QStringList clickedLinks;
    int leaveCount = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::WhatsThisClicked)
            clickedLinks.append(static_cast<QWhatsThisClickedEvent*>(event)->href());
        else if (event->type() == QEvent::LeaveWhatsThisMode)
            ++leaveCount;
        return QWidget::event(event);
    }
};

class WhatsThisPopupFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_target.setGeometry(50, 50, 300, 200);
        m_target.show();
        m_area = QGuiApplication::primaryScreen()->availableGeometry();
    }

    void TearDown() override
    {
        ExitWhatsThisMode();
        settle();
    }

    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A point of the popup that lies on the link to the target.
    static QPoint pointOnLink(const TWhatsThisWidget* popup, const QString& target)
    {
        for (int y = 0; y < popup->height(); ++y) {
            for (int x = 0; x < popup->width(); ++x) {
                if (popup->anchorAt(QPoint(x, y)) == target)
                    return {x, y};
            }
        }
        ADD_FAILURE() << "no link to " << target.toStdString();
        return {};
    }

    TWhatsThisTarget m_target;
    QRect m_area;
};

TEST_F(WhatsThisPopupFixture, BarePageNameIsNotShown)
{
    ShowWhatsThisFromLink(QPoint(100, 100), QStringLiteral("file_browser.html"), &m_target);
    EXPECT_EQ(TWhatsThisWidget::current(), nullptr);
    EXPECT_TRUE(IsWhatsThisActive());

    ShowWhatsThisFromLink(QPoint(100, 100), QStringLiteral("See file_browser.HTML for the columns."), &m_target);
    TWhatsThisWidget* popup = TWhatsThisWidget::current();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_FALSE(popup->hasDocumentationLook());
    EXPECT_TRUE(popup->text().contains(QLatin1String("file_browser.HTML")));
    // Placed right of and below the pointer.
    EXPECT_EQ(popup->pos(), QPoint(110, 112));
}

TEST_F(WhatsThisPopupFixture, LoneLinkIsOfferedAsDocumentation)
{
    const QString link = QStringLiteral("<a href=\"meters_vu\">VU meter</a>");
    ShowWhatsThisFromLink(QPoint(100, 100), link, &m_target);
    TWhatsThisWidget* popup = TWhatsThisWidget::current();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->hasDocumentationLook());
    EXPECT_EQ(popup->text(), QStringLiteral("Open documentation about:<br>") + link);
    const QImage picture = popup->grab().toImage();
    EXPECT_EQ(QColor(picture.pixel(3, picture.height() / 2)), QColor(232, 255, 232));
}

TEST_F(WhatsThisPopupFixture, PlainTextIsShownLiterally)
{
    ShowWhatsThisFromLink(QPoint(100, 100), QStringLiteral("Gain <dB> & pan"), &m_target);
    TWhatsThisWidget* popup = TWhatsThisWidget::current();
    ASSERT_NE(popup, nullptr);
    QTextDocument shown;
    shown.setHtml(popup->text());
    EXPECT_EQ(shown.toPlainText(), QStringLiteral("Gain <dB> & pan"));
    // Margins around the laid-out text.
    shown.setDefaultFont(popup->font());
    shown.adjustSize();
    EXPECT_EQ(popup->width(), qCeil(shown.size().width()) + 24);
    EXPECT_EQ(popup->height(), qCeil(shown.size().height()) + 16);
}

TEST_F(WhatsThisPopupFixture, SameTextNearbyKeepsThePlace)
{
    const QString text = QStringLiteral("Shows the level of each channel.");
    ShowWhatsThisFromLink(QPoint(100, 100), text, &m_target);
    TWhatsThisWidget* popup = TWhatsThisWidget::current();
    ASSERT_NE(popup, nullptr);
    const QPoint first = popup->pos();
    ShowWhatsThisText(QPoint(150, 140), text, &m_target);
    EXPECT_EQ(TWhatsThisWidget::current(), popup);
    EXPECT_EQ(popup->pos(), first);
    // Far away, the popup follows.
    ShowWhatsThisText(QPoint(100, 400), text, &m_target);
    EXPECT_EQ(TWhatsThisWidget::current()->pos(), QPoint(110, 412));
}

TEST_F(WhatsThisPopupFixture, PlacementKeepsInsideTheScreen)
{
    const QString text = QStringLiteral("A text of some width for the placement.");
    // Near the right edge over a narrow widget: the right edges line up.
    TWhatsThisTarget narrow;
    const int right = m_area.x() + m_area.width();
    narrow.setGeometry(right - 60, 100, 30, 30);
    narrow.show();
    const int narrowRight = narrow.mapToGlobal(QPoint(narrow.width(), 0)).x();
    ShowWhatsThisFromLink(QPoint(right - 50, 110), text, &narrow);
    TWhatsThisWidget* popup = TWhatsThisWidget::current();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->x() + popup->width(), narrowRight);

    // Without a widget: the right edge of the area.
    ShowWhatsThisText(QPoint(right - 5, 300), text + QLatin1String(" Again."), nullptr);
    EXPECT_EQ(popup->x() + popup->width(), right);

    // Near the bottom: above the pointer.
    const int bottom = m_area.y() + m_area.height();
    ShowWhatsThisText(QPoint(200, bottom - 5), text, &m_target);
    EXPECT_EQ(popup->y() + popup->height(), bottom - 5 - 11);
}

TEST_F(WhatsThisPopupFixture, ClickOnLinkReachesTheTarget)
{
    const QString text = QStringLiteral("Levels. <a href=\"meters_vu\">VU</a> or <a href=\"meters_peak\">Peak</a>");
    ShowWhatsThisFromLink(QPoint(100, 100), text, &m_target);
    TWhatsThisWidget* popup = TWhatsThisWidget::current();
    ASSERT_NE(popup, nullptr);
    const QPoint vu = pointOnLink(popup, QStringLiteral("meters_vu"));
    QTest::mousePress(popup, Qt::LeftButton, Qt::NoModifier, vu);
    QTest::mouseRelease(popup, Qt::LeftButton, Qt::NoModifier, vu);
    EXPECT_EQ(m_target.clickedLinks, QStringList{QStringLiteral("meters_vu")});
    EXPECT_EQ(TWhatsThisWidget::current(), nullptr);
    // The state ends once control is back in the event loop.
    EXPECT_TRUE(IsWhatsThisActive());
    ASSERT_TRUE(PumpUntil([] { return !IsWhatsThisActive(); }));
    EXPECT_GE(m_target.leaveCount, 1);
}

TEST_F(WhatsThisPopupFixture, PressAndReleaseOnDifferentLinksOpenNothing)
{
    const QString text = QStringLiteral("Levels. <a href=\"meters_vu\">VU</a> or <a href=\"meters_peak\">Peak</a>");
    ShowWhatsThisFromLink(QPoint(100, 100), text, &m_target);
    TWhatsThisWidget* popup = TWhatsThisWidget::current();
    ASSERT_NE(popup, nullptr);
    QTest::mousePress(popup, Qt::LeftButton, Qt::NoModifier, pointOnLink(popup, QStringLiteral("meters_vu")));
    QTest::mouseRelease(popup, Qt::LeftButton, Qt::NoModifier, pointOnLink(popup, QStringLiteral("meters_peak")));
    EXPECT_TRUE(m_target.clickedLinks.isEmpty());
    EXPECT_EQ(TWhatsThisWidget::current(), nullptr);
}

TEST_F(WhatsThisPopupFixture, VanishedTargetGetsNoClick)
{
    auto* target = new TWhatsThisTarget;
    target->show();
    const QString text = QStringLiteral("<a href=\"meters_vu\">VU</a> meters");
    ShowWhatsThisFromLink(QPoint(100, 100), text, target);
    TWhatsThisWidget* popup = TWhatsThisWidget::current();
    ASSERT_NE(popup, nullptr);
    const QPoint vu = pointOnLink(popup, QStringLiteral("meters_vu"));
    QTest::mousePress(popup, Qt::LeftButton, Qt::NoModifier, vu);
    delete target;
    QTest::mouseRelease(popup, Qt::LeftButton, Qt::NoModifier, vu);
    EXPECT_EQ(TWhatsThisWidget::current(), nullptr);
}

TEST_F(WhatsThisPopupFixture, ReleaseWithoutPressDoesNothing)
{
    ShowWhatsThisFromLink(QPoint(100, 100), QStringLiteral("Some help"), &m_target);
    TWhatsThisWidget* popup = TWhatsThisWidget::current();
    ASSERT_NE(popup, nullptr);
    QTest::mouseRelease(popup, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(TWhatsThisWidget::current(), popup);
    EXPECT_TRUE(popup->isVisible());
}

TEST_F(WhatsThisPopupFixture, TabsSwitchWithoutEndingTheState)
{
    QTabBar tabs;
    tabs.addTab(QStringLiteral("One"));
    tabs.addTab(QStringLiteral("Two"));
    tabs.addTab(QStringLiteral("Off"));
    tabs.setTabEnabled(2, false);
    tabs.resize(400, 30);
    tabs.show();
    ShowWhatsThisFromLink(QPoint(100, 300), QStringLiteral("Some help"), &m_target);
    TWhatsThisWidget* popup = TWhatsThisWidget::current();
    ASSERT_NE(popup, nullptr);

    QTest::mouseClick(&tabs, Qt::LeftButton, Qt::NoModifier, tabs.tabRect(1).center());
    EXPECT_EQ(tabs.currentIndex(), 1);
    EXPECT_TRUE(IsWhatsThisActive());
    EXPECT_EQ(TWhatsThisWidget::current(), popup);

    QTest::mouseClick(&tabs, Qt::LeftButton, Qt::NoModifier, tabs.tabRect(2).center());
    EXPECT_FALSE(IsWhatsThisActive());
    EXPECT_EQ(TWhatsThisWidget::current(), nullptr);

    // An empty part of the bar ends it as well.
    ShowWhatsThisFromLink(QPoint(100, 300), QStringLiteral("Some help"), &m_target);
    ASSERT_TRUE(IsWhatsThisActive());
    QTest::mouseClick(&tabs, Qt::LeftButton, Qt::NoModifier, QPoint(395, 15));
    EXPECT_FALSE(IsWhatsThisActive());
}

TEST_F(WhatsThisPopupFixture, ClickElsewhereEndsTheStateButNavigationWidgetsDoNot)
{
    QWidget navigation;
    navigation.setProperty("_cm_NavigationWidget", true);
    navigation.resize(50, 50);
    navigation.show();
    ShowWhatsThisFromLink(QPoint(100, 100), QStringLiteral("Some help"), &m_target);
    QTest::mouseClick(&navigation, Qt::LeftButton);
    EXPECT_TRUE(IsWhatsThisActive());
    QTest::mouseClick(&m_target, Qt::LeftButton);
    EXPECT_FALSE(IsWhatsThisActive());
    EXPECT_EQ(TWhatsThisWidget::current(), nullptr);
    EXPECT_GE(m_target.leaveCount, 1);
}

TEST_F(WhatsThisPopupFixture, KeysOnThePopup)
{
    struct TCase
    {
        const char* name;
        Qt::Key key;
        bool stateStays;
    } const cases[] = {
        {"Shift closes only the popup", Qt::Key_Shift, true},
        {"Control closes only the popup", Qt::Key_Control, true},
        {"A ends the state", Qt::Key_A, false},
        {"Escape ends the state", Qt::Key_Escape, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShowWhatsThisFromLink(QPoint(100, 100), QStringLiteral("Some help"), &m_target);
        TWhatsThisWidget* popup = TWhatsThisWidget::current();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(QWidget::keyboardGrabber(), popup);
        QTest::keyPress(popup, c.key);
        EXPECT_EQ(TWhatsThisWidget::current(), nullptr);
        EXPECT_EQ(IsWhatsThisActive(), c.stateStays);
        ExitWhatsThisMode();
        settle();
    }
}

TEST_F(WhatsThisPopupFixture, KeysElsewhere)
{
    ShowWhatsThisFromLink(QPoint(100, 100), QStringLiteral("Some help"), &m_target);
    QTest::keyPress(&m_target, Qt::Key_F10, Qt::ShiftModifier);
    QTest::keyPress(&m_target, Qt::Key_Menu);
    EXPECT_TRUE(IsWhatsThisActive());
    m_target.setAttribute(Qt::WA_CustomWhatsThis);
    QTest::keyPress(&m_target, Qt::Key_B);
    EXPECT_TRUE(IsWhatsThisActive());
    m_target.setAttribute(Qt::WA_CustomWhatsThis, false);
    QTest::keyPress(&m_target, Qt::Key_B);
    EXPECT_FALSE(IsWhatsThisActive());
}

TEST_F(WhatsThisPopupFixture, HideKeepsTheControllerAndExitEndsIt)
{
    ShowWhatsThisFromLink(QPoint(100, 100), QStringLiteral("Some help"), &m_target);
    HideWhatsThisPopup();
    EXPECT_EQ(TWhatsThisWidget::current(), nullptr);
    EXPECT_TRUE(IsWhatsThisActive());
    settle();
    ExitWhatsThisMode();
    EXPECT_FALSE(IsWhatsThisActive());
    EXPECT_EQ(m_target.leaveCount, 1);
    // A second popup replaces nothing left behind.
    ShowWhatsThisText(QPoint(100, 100), QStringLiteral("Other help"), &m_target);
    ASSERT_NE(TWhatsThisWidget::current(), nullptr);
    EXPECT_FALSE(IsWhatsThisActive());
}

} // namespace
