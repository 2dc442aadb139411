#include "lib.qtx/source/widgets/status_bar_label.h"

#include "lib.qtx/source/actions/action_registry.h"
#include "tests/lib.qtx/source/widgets/widget_test_support.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include <vector>

namespace {

const TActionRegistry* const kStatusRegistry = reinterpret_cast<const TActionRegistry*>(0x1234);

struct TClickCase
{
    const char* name;
    int clickable;
    Qt::MouseButton button;
    bool releaseInside;
    int left;
    int right;
    int any;
};

TEST(StatusBarLabel, ClicksAreReportedWithTheRegistryByButtonAndPlace)
{
    const std::vector<TClickCase> cases = {
        {"left on a left label", TStatusBarLabel::LeftClickable, Qt::LeftButton, true, 1, 0, 1},
        {"right on a left label", TStatusBarLabel::LeftClickable, Qt::RightButton, true, 0, 0, 1},
        {"right on a right label", TStatusBarLabel::RightClickable, Qt::RightButton, true, 0, 1, 1},
        {"left on a passive label", TStatusBarLabel::NotClickable, Qt::LeftButton, true, 0, 0, 1},
        {"right on a passive label", TStatusBarLabel::NotClickable, Qt::RightButton, true, 0, 0, 1},
        {"middle is no click", TStatusBarLabel::LeftClickable, Qt::MiddleButton, true, 0, 0, 0},
        {"left released outside", TStatusBarLabel::LeftClickable, Qt::LeftButton, false, 0, 0, 0},
        // The right click was reported at the press already.
        {"right released outside", TStatusBarLabel::RightClickable, Qt::RightButton, false, 0, 1, 0},
    };
    for (const TClickCase& test : cases) {
        SCOPED_TRACE(test.name);
        TActiveWindow window;
        auto* label = window.add(new TStatusBarLabel(nullptr, test.clickable, kStatusRegistry));
        label->setText(QStringLiteral("44.1 kHz"));
        ASSERT_TRUE(window.show());
        int left = 0;
        int right = 0;
        int any = 0;
        std::vector<const TActionRegistry*> registries;
        const auto count = [&registries](int& counter) {
            return [&registries, &counter](const TActionRegistry* registry) {
                ++counter;
                registries.push_back(registry);
            };
        };
        QObject::connect(label, &TStatusBarLabel::signalLeftClick, count(left));
        QObject::connect(label, &TStatusBarLabel::signalRightClick, count(right));
        QObject::connect(label, &TStatusBarLabel::signalAnyClick, count(any));
        QSignalSpy clicked(label, &QToolButton::clicked);

        const QPoint inside = label->rect().center();
        QCursor::setPos(label->mapToGlobal(inside));
        QTest::mousePress(label, test.button, {}, inside);
        const QPoint release = test.releaseInside ? inside : label->mapFrom(window.window.get(), window.other->geometry().center());
        QCursor::setPos(label->mapToGlobal(release));
        QTest::mouseRelease(label, test.button, {}, release);

        EXPECT_EQ(left, test.left);
        EXPECT_EQ(right, test.right);
        EXPECT_EQ(any, test.any);
        EXPECT_EQ(clicked.count(), 0);
        for (const TActionRegistry* registry : registries)
            EXPECT_EQ(registry, kStatusRegistry);
    }
}

TEST(StatusBarLabel, NeverNarrowsWhenTheTextShrinks)
{
    TStatusBarLabel label(nullptr, TStatusBarLabel::NotClickable, nullptr);
    label.setText(QStringLiteral("00:00:00.000 - 01:23:45.678"));
    const int wide = label.sizeHint().width();
    label.setText(QStringLiteral("0"));
    EXPECT_EQ(label.sizeHint().width(), wide);
    label.setText(QStringLiteral("00:00:00.000 - 01:23:45.678 (selection)"));
    EXPECT_GT(label.sizeHint().width(), wide);
}

TEST(StatusBarLabel, OnlyClickableLabelsTakeHoverEvents)
{
    EXPECT_TRUE(TStatusBarLabel(nullptr, TStatusBarLabel::RightClickable, nullptr).testAttribute(Qt::WA_Hover));
    EXPECT_FALSE(TStatusBarLabel(nullptr, TStatusBarLabel::NotClickable, nullptr).testAttribute(Qt::WA_Hover));
}

} // namespace
