#include "lib.qtx/source/application/input_events.h"

#include <gtest/gtest.h>

#include <QtCore/QEvent>
#include <QtCore/QLoggingCategory>
#include <QtGui/QShortcut>
#include <QtWidgets/QWidget>

namespace {

Qt::KeyboardModifiers ControlHeld()
{
    return Qt::ControlModifier;
}

Qt::MouseButtons RightHeld()
{
    return Qt::RightButton;
}

TEST(InputEvents, NumberedKeySequences)
{
    const struct
    {
        int n;
        QKeySequence expected;
    } cases[] = {
        {3, QKeySequence(Qt::Key_3, Qt::Key_Return)},
        {12, QKeySequence(Qt::Key_1, Qt::Key_2, Qt::Key_Return)},
        {10, QKeySequence(Qt::Key_1, Qt::Key_0, Qt::Key_Return)},
        {0, QKeySequence()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberKeySequence(c.n, Qt::Key_Return), c.expected) << c.n;

    QWidget parent;
    QList<int> handled;
    CreateNumberShortcuts(&parent, 3, Qt::Key_Return, [&handled](int index) { handled.append(index); });
    const QList<QShortcut*> shortcuts = parent.findChildren<QShortcut*>();
    ASSERT_EQ(shortcuts.size(), 3);
    for (QShortcut* shortcut : shortcuts) {
        EXPECT_EQ(shortcut->context(), Qt::ApplicationShortcut);
        emit shortcut->activated();
    }
    std::sort(handled.begin(), handled.end());
    EXPECT_EQ(handled, (QList<int>{0, 1, 2}));
    CreateNumberShortcuts(&parent, 0, Qt::Key_Return, nullptr);
    EXPECT_EQ(parent.findChildren<QShortcut*>().size(), 3);
}

TEST(InputEvents, DominantWheelComponent)
{
    EXPECT_EQ(DominantWheelDelta(QPoint(-120, 120)), 120) << "the vertical one when equal";
    EXPECT_EQ(DominantWheelDelta(QPoint(-120, 30)), -120);
    EXPECT_EQ(DominantWheelDelta(QPoint(0, -240)), -240);
}

TEST(InputEvents, PhysicalStateComesFromTheQuery)
{
    SetPhysicalInputQuery(&ControlHeld, &RightHeld);
    EXPECT_EQ(GetAsyncKeyboardModifiers(), Qt::ControlModifier);
    EXPECT_EQ(GetAsyncMouseButtons(), Qt::RightButton);
    SetPhysicalInputQuery(nullptr, nullptr);
    EXPECT_EQ(GetAsyncMouseButtons(), Qt::NoButton);
}

TEST(InputEvents, CustomEventTypesAreRegisteredOnce)
{
    const int delegate = DelegateEventType();
    const int popup = PopupEventType();
    EXPECT_GE(delegate, QEvent::User);
    EXPECT_NE(delegate, popup);
    EXPECT_EQ(DelegateEventType(), delegate);
    EXPECT_EQ(PopupEventType(), popup);
    EXPECT_EQ(SyntheticShortcutEventType(), SyntheticShortcutEventType());
    EXPECT_STREQ(LogShortcutsCategory().categoryName(), "Log.Shortcuts");
}

TEST(InputEvents, MouseActionChanceRecord)
{
    TMouseActionChance record;
    TMouseActionChance& filled = InitMouseActionChance(record, 1, 3, QPoint(4, 5), 0x4000000);
    EXPECT_EQ(&filled, &record);
    EXPECT_EQ(record.button, 1);
    EXPECT_EQ(record.buttons, 3);
    EXPECT_EQ(record.position, QPoint(4, 5));
    EXPECT_EQ(record.modifiers, 0x4000000);
}

} // namespace
