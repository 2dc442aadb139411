#pragma once

// The mouse cursor of views, mouse actions and dialogs: a scoped wait
// cursor registered in a process-wide busy list (a modal dialog takes every
// wait cursor away before it opens), a counted stack of override cursors,
// a value naming a cursor by shape or by a custom cursor, a per-widget
// setter that only touches the widget on a change, and two small queries.
//
// The busy list may be used from any thread; only the main thread changes
// the application's override cursor. Everything else is main-thread only.

#include <QtCore/QPoint>
#include <QtGui/QCursor>

#include <cstdint>

class QWidget;

class TScopedWaitCursor
{
public:
    explicit TScopedWaitCursor(bool showNow = true);
    ~TScopedWaitCursor();
    TScopedWaitCursor(const TScopedWaitCursor&) = delete;
    TScopedWaitCursor& operator=(const TScopedWaitCursor&) = delete;

    // Sets the wait cursor once, and only on the main thread.
    void show();
    // Restores the cursor this scope set.
    void restore();
    bool isShown() const { return m_shown; }

private:
    bool m_shown = false;
};

// Restores every registered wait cursor; the scopes stay registered.
void RestoreAllWaitCursors();
// The number of living scopes.
int WaitCursorScopeCount();

class TOverrideCursorStack
{
public:
    void push(const QCursor& cursor);
    // Changes the current override cursor while one is counted.
    void change(const QCursor& cursor);
    // 0 after restoring one; otherwise the count unchanged (0, or -1 once closed).
    int pop();
    // Restores every counted cursor and closes the stack.
    void releaseAll();
    int count() const { return m_count; }

private:
    int m_count = 0;
};

struct TCursorSpec
{
    // Qt::CustomCursor stands for no shape.
    Qt::CursorShape shape = Qt::CustomCursor;
    const QCursor* custom = nullptr; // not owned

    TCursorSpec() = default;
    TCursorSpec(Qt::CursorShape shape)
        : shape(shape)
    {
    }
    explicit TCursorSpec(const QCursor* custom)
        : custom(custom)
    {
    }
    bool isSet() const { return custom != nullptr || shape != Qt::CustomCursor; }
};

class TWidgetCursorSetter
{
public:
    explicit TWidgetCursorSetter(QWidget* widget)
        : m_widget(widget)
    {
    }

    void apply(const TCursorSpec& spec);
    void setShape(Qt::CursorShape shape);
    void setCustom(const QCursor* cursor);
    const TCursorSpec& lastApplied() const { return m_applied; }

private:
    QWidget* m_widget; // not owned
    TCursorSpec m_applied;
};

void ApplyCursorSpec(QWidget* widget, const TCursorSpec& spec);
// The mouse position on the screen, or in the widget's coordinates.
QPoint CursorPositionIn(const QWidget* widget);
// 1 for Shift alone, 2 for Shift with Alt, else 0: any other modifier bit
// (Control, Meta, keypad) gives 0.
int ClassifyShiftModifiers(int32_t modifiers);
