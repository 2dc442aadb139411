#include "lib.qtx/source/widgets/hyper_link_control.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

TEST(HyperLinkControl, ClicksAndKeysEmitOnlyWhileEnabled)
{
    const struct
    {
        const char* name;
        std::function<void(THyperLinkControl&)> act;
        int clicks; // while enabled
    } cases[] = {
        {"left click", [](THyperLinkControl& link) { QTest::mouseClick(&link, Qt::LeftButton); }, 1},
        {"right click", [](THyperLinkControl& link) { QTest::mouseClick(&link, Qt::RightButton); }, 0},
        {"release outside",
         [](THyperLinkControl& link) {
             QTest::mousePress(&link, Qt::LeftButton, {}, QPoint(2, 2));
             QTest::mouseRelease(&link, Qt::LeftButton, {}, QPoint(-20, -20));
         },
         0},
        {"space", [](THyperLinkControl& link) { QTest::keyClick(&link, Qt::Key_Space); }, 1},
        {"return", [](THyperLinkControl& link) { QTest::keyClick(&link, Qt::Key_Return); }, 1},
        {"other key", [](THyperLinkControl& link) { QTest::keyClick(&link, Qt::Key_A); }, 0},
    };
    for (const auto& c : cases) {
        for (const bool enabled : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (enabled ? " enabled" : " disabled"));
            THyperLinkControl link(QStringLiteral("Find Current Peak Level"));
            link.resize(200, 20);
            link.setEnabled(enabled);
            link.show();
            QSignalSpy clicked(&link, &THyperLinkControl::clicked);
            c.act(link);
            EXPECT_EQ(clicked.count(), enabled ? c.clicks : 0);
        }
    }
}

TEST(HyperLinkControl, LooksLikeALinkOnlyWhileEnabled)
{
    THyperLinkControl link(QStringLiteral("Link"));
    EXPECT_TRUE(link.font().underline());
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
    link.setEnabled(false);
    EXPECT_FALSE(link.font().underline());
    EXPECT_EQ(link.cursor().shape(), Qt::ArrowCursor);
}
