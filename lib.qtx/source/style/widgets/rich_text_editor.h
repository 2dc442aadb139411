#pragma once

// TRichTextEditor: a small word processor for short formatted texts kept
// as HTML (montage notes, acceptance-test reports): a formatting tool bar
// above a rich-text edit. Main thread only.

#include <QtWidgets/QTextEdit>
#include <QtWidgets/QWidget>

class TRichTextEditorToolBar;

class TRichTextEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit TRichTextEdit(QWidget* parent = nullptr);

signals:
    // The current character format changed or the cursor moved.
    void stateChanged();

public slots:
    void setFontBold(bool bold);
    void setFontPointSize(double size);
    void setText(const QString& text);

protected:
    bool event(QEvent* event) override;
};

class TRichTextEditor : public QWidget
{
    Q_OBJECT

public:
    // Tool groups of setVisibleTools.
    enum EToolGroup : int {
        kToolImage = 1,
        kToolFontFamily = 2,
        kToolFontSize = 4,
        kToolScript = 8,
        kToolLists = 16,
        kToolLink = 32,
    };

    explicit TRichTextEditor(QWidget* parent = nullptr);
    ~TRichTextEditor() override;

    // The HTML of the edit; its plain text when it takes no rich text.
    QString text() const;
    void setText(const QString& text);
    void setVisibleTools(int groups);

    TRichTextEdit* textEdit() const { return m_edit; }
    TRichTextEditorToolBar* toolBar() const { return m_toolBar; }

private:
    TRichTextEdit* m_edit = nullptr;
    TRichTextEditorToolBar* m_toolBar = nullptr;
};
