#include "lib.qtx/source/application/wait_cursor.h"

#include "lib.qtx/source/application/application_thread.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace {

QMutex& BusyMutex()
{
    static QMutex mutex;
    return mutex;
}

QList<TScopedWaitCursor*>& BusyList()
{
    static QList<TScopedWaitCursor*> list;
    return list;
}

} // namespace

TScopedWaitCursor::TScopedWaitCursor(bool showNow)
{
    if (showNow)
        show();
    const QMutexLocker lock(&BusyMutex());
    BusyList().append(this);
}

TScopedWaitCursor::~TScopedWaitCursor()
{
    restore();
    const QMutexLocker lock(&BusyMutex());
    BusyList().removeOne(this);
}

void TScopedWaitCursor::show()
{
    if (m_shown || !OnMainThread())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_shown = true;
}

void TScopedWaitCursor::restore()
{
    if (!m_shown)
        return;
    QApplication::restoreOverrideCursor();
    m_shown = false;
}

void RestoreAllWaitCursors()
{
    const QMutexLocker lock(&BusyMutex());
    for (TScopedWaitCursor* scope : std::as_const(BusyList()))
        scope->restore();
}

int WaitCursorScopeCount()
{
    const QMutexLocker lock(&BusyMutex());
    return int(BusyList().size());
}

// --- override cursor stack ---

void TOverrideCursorStack::push(const QCursor& cursor)
{
    ++m_count;
    QApplication::setOverrideCursor(cursor);
}

void TOverrideCursorStack::change(const QCursor& cursor)
{
    if (m_count > 0)
        QApplication::changeOverrideCursor(cursor);
}

int TOverrideCursorStack::pop()
{
    if (m_count <= 0)
        return m_count;
    --m_count;
    QApplication::restoreOverrideCursor();
    return 0;
}

void TOverrideCursorStack::releaseAll()
{
    for (; m_count > 0; --m_count)
        QApplication::restoreOverrideCursor();
    m_count = -1;
}

// --- cursor specs ---

void TWidgetCursorSetter::apply(const TCursorSpec& spec)
{
    if (!spec.custom)
        setShape(spec.shape);
    else if (spec.custom != m_applied.custom)
        setCustom(spec.custom);
}

void TWidgetCursorSetter::setShape(Qt::CursorShape shape)
{
    if (shape == m_applied.shape)
        return;
    m_applied = TCursorSpec(shape);
    if (m_widget)
        m_widget->setCursor(shape);
}

void TWidgetCursorSetter::setCustom(const QCursor* cursor)
{
    if (cursor == m_applied.custom)
        return;
    m_applied = TCursorSpec(cursor);
    if (m_widget && cursor)
        m_widget->setCursor(*cursor);
}

void ApplyCursorSpec(QWidget* widget, const TCursorSpec& spec)
{
    if (!widget)
        return;
    if (spec.custom)
        widget->setCursor(*spec.custom);
    else
        widget->setCursor(spec.shape);
}

QPoint CursorPositionIn(const QWidget* widget)
{
    const QPoint global = QCursor::pos();
    return widget ? widget->mapFromGlobal(global) : global;
}

int ClassifyShiftModifiers(int32_t modifiers)
{
    if (modifiers >= 0x02000000 && modifiers <= 0x03FFFFFF)
        return 1;
    if (modifiers >= 0x0A000000 && modifiers <= 0x0BFFFFFF)
        return 2;
    return 0;
}
