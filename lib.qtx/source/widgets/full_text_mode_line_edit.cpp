#include "lib.qtx/source/widgets/full_text_mode_line_edit.h"

#include <QtGui/QMouseEvent>

TFullTextModeLineEdit::TFullTextModeLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
}

TFullTextModeLineEdit::~TFullTextModeLineEdit() = default;

void TFullTextModeLineEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_fullTextMode = true;
    QLineEdit::mouseDoubleClickEvent(event);
    setCursorPosition(m_lastReleasePosition);
}

void TFullTextModeLineEdit::mouseReleaseEvent(QMouseEvent* event)
{
    m_lastReleasePosition = cursorPositionAt(event->position().toPoint());
}

void TFullTextModeLineEdit::focusOutEvent(QFocusEvent* event)
{
    m_fullTextMode = false;
    QLineEdit::focusOutEvent(event);
}
