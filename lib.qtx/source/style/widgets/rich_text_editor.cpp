#include "lib.qtx/source/style/widgets/rich_text_editor.h"

#include "lib.qtx/source/application/object_properties.h"
#include "lib.qtx/source/style/widgets/rich_text_editor_tool_bar.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QVBoxLayout>

TRichTextEdit::TRichTextEdit(QWidget* parent)
    : QTextEdit(parent)
{
    SetFlagProperty(this, "_cm_ColorThemeAware");
    connect(this, &QTextEdit::currentCharFormatChanged, this, &TRichTextEdit::stateChanged);
    connect(this, &QTextEdit::cursorPositionChanged, this, &TRichTextEdit::stateChanged);
}

void TRichTextEdit::setFontBold(bool bold)
{
    setFontWeight(bold ? 700 : 400);
}

void TRichTextEdit::setFontPointSize(double size)
{
    QTextEdit::setFontPointSize(size);
}

void TRichTextEdit::setText(const QString& text)
{
    setHtml(text);
}

bool TRichTextEdit::event(QEvent* event)
{
    // Page keys scroll the text, whatever shortcut they are bound to.
    if (event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            event->accept();
            return true;
        }
    }
    return QTextEdit::event(event);
}

TRichTextEditor::TRichTextEditor(QWidget* parent)
    : QWidget(parent)
{
    m_edit = new TRichTextEdit(this);
    m_toolBar = new TRichTextEditorToolBar(m_edit);
    m_toolBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_edit);
    setVisibleTools(kToolImage | kToolFontFamily | kToolFontSize | kToolScript | kToolLists);
}

TRichTextEditor::~TRichTextEditor() = default;

QString TRichTextEditor::text() const
{
    return m_edit->acceptRichText() ? m_edit->toHtml() : m_edit->toPlainText();
}

void TRichTextEditor::setText(const QString& text)
{
    m_edit->setHtml(text);
}

void TRichTextEditor::setVisibleTools(int groups)
{
    m_toolBar->setVisibleTools(groups);
}
