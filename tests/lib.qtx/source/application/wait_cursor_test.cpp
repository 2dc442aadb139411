#include "lib.qtx/source/application/wait_cursor.h"

#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>
#include <QtWidgets/QWidget>

#include <thread>

namespace {

// How many override cursors are set: restores them all (counting) and sets
// the same number again.
int OverrideDepth()
{
    int depth = 0;
    while (QGuiApplication::overrideCursor()) {
        QGuiApplication::restoreOverrideCursor();
        ++depth;
    }
    for (int i = 0; i < depth; ++i)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    return depth;
}

} // namespace

TEST(WaitCursor, NestedScopesRestoreOnceEachAndRestoreAllEmptiesThem)
{
    ASSERT_EQ(OverrideDepth(), 0);
    {
        TScopedWaitCursor outer;
        {
            TScopedWaitCursor inner;
            EXPECT_EQ(OverrideDepth(), 2);
            EXPECT_EQ(WaitCursorScopeCount(), 2);
            RestoreAllWaitCursors();
            EXPECT_EQ(OverrideDepth(), 0);
            EXPECT_FALSE(inner.isShown());
            EXPECT_EQ(WaitCursorScopeCount(), 2) << "restored scopes stay registered";
        }
        EXPECT_EQ(OverrideDepth(), 0);
        outer.show();
        EXPECT_EQ(OverrideDepth(), 1);
    }
    EXPECT_EQ(OverrideDepth(), 0);
    EXPECT_EQ(WaitCursorScopeCount(), 0);
}

TEST(WaitCursor, AScopeOnAWorkerRegistersButShowsNothing)
{
    bool shown = true;
    int registered = 0;
    std::thread([&] {
        TScopedWaitCursor scope(true);
        shown = scope.isShown();
        registered = WaitCursorScopeCount();
    }).join();
    EXPECT_FALSE(shown);
    EXPECT_EQ(registered, 1);
    EXPECT_EQ(WaitCursorScopeCount(), 0);
    EXPECT_EQ(OverrideDepth(), 0);
}

TEST(WaitCursor, OverrideCursorStackCountsAndCloses)
{
    TOverrideCursorStack stack;
    EXPECT_EQ(stack.pop(), 0);
    EXPECT_EQ(OverrideDepth(), 0);
    stack.push(Qt::CrossCursor);
    stack.push(Qt::SizeAllCursor);
    stack.change(Qt::PointingHandCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    EXPECT_EQ(stack.pop(), 0);
    EXPECT_EQ(OverrideDepth(), 1);
    stack.push(Qt::CrossCursor);
    stack.releaseAll();
    EXPECT_EQ(OverrideDepth(), 0);
    EXPECT_EQ(stack.pop(), -1);
    stack.change(Qt::CrossCursor);
    EXPECT_EQ(OverrideDepth(), 0);
}

TEST(WaitCursor, TheSetterTouchesTheWidgetOnlyOnAChange)
{
    // Counts the cursor changes the widget sees.
    class TCursorCounter : public QWidget
    {
    public:
        int changes = 0;

    protected:
        bool event(QEvent* event) override
        {
            if (event->type() == QEvent::CursorChange)
                ++changes;
            return QWidget::event(event);
        }
    };
    TCursorCounter widget;
    TWidgetCursorSetter setter(&widget);
    setter.apply(Qt::IBeamCursor);
    setter.apply(Qt::IBeamCursor);
    EXPECT_EQ(widget.changes, 1);
    EXPECT_EQ(widget.cursor().shape(), Qt::IBeamCursor);

    const QCursor custom(Qt::BusyCursor);
    setter.apply(TCursorSpec(&custom));
    setter.apply(TCursorSpec(&custom));
    EXPECT_EQ(widget.changes, 2);
    setter.apply(Qt::IBeamCursor);
    EXPECT_EQ(widget.changes, 3);
    EXPECT_FALSE(TCursorSpec().isSet());
    EXPECT_TRUE(TCursorSpec(&custom).isSet());
}

TEST(WaitCursor, ShiftClassesOfModifiers)
{
    struct TCase
    {
        Qt::KeyboardModifiers modifiers;
        int expected;
    };
    const TCase cases[] = {
        {Qt::NoModifier, 0},
        {Qt::ShiftModifier, 1},
        {Qt::ShiftModifier | Qt::AltModifier, 2},
        {Qt::ShiftModifier | Qt::ControlModifier, 0},
        {Qt::ShiftModifier | Qt::KeypadModifier, 0},
        {Qt::AltModifier, 0},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ClassifyShiftModifiers(int32_t(c.modifiers.toInt())), c.expected) << c.modifiers.toInt();
}
