#pragma once

// TRichTextEditorToolBar: the formatting tool bar of a rich-text edit: font
// family and size, bold, italic, underline, colours, super- and subscript,
// alignment, lists, indentation, links and pictures. It holds the edit by a
// guarded pointer and does nothing once the edit is gone. Main thread only.

#include <QtCore/QPointer>
#include <QtGui/QTextCharFormat>
#include <QtGui/QTextListFormat>
#include <QtWidgets/QToolBar>

class QAction;
class QActionGroup;
class QComboBox;
class QFontComboBox;
class TColorAction;
class TRichTextEdit;

class TRichTextEditorToolBar : public QToolBar
{
    Q_OBJECT

public:
    explicit TRichTextEditorToolBar(TRichTextEdit* edit);
    ~TRichTextEditorToolBar() override;

    // Shows or hides the tool groups (TRichTextEditor::EToolGroup bits).
    void setVisibleTools(int groups);

    QFontComboBox* fontFamilyBox() const { return m_familyBox; }
    QComboBox* fontSizeBox() const { return m_sizeBox; }
    QAction* boldAction() const { return m_bold; }
    QAction* italicAction() const { return m_italic; }
    QAction* underlineAction() const { return m_underline; }
    TColorAction* backgroundColorAction() const { return m_backgroundColor; }
    TColorAction* textColorAction() const { return m_textColor; }
    QAction* superscriptAction() const { return m_superscript; }
    QAction* subscriptAction() const { return m_subscript; }
    QAction* alignLeftAction() const { return m_alignLeft; }
    QAction* alignCenterAction() const { return m_alignCenter; }
    QAction* alignRightAction() const { return m_alignRight; }
    QAction* alignJustifyAction() const { return m_alignJustify; }
    QAction* bulletListAction() const { return m_bulletList; }
    QAction* numberedListAction() const { return m_numberedList; }
    QAction* indentAction() const { return m_indent; }
    QAction* outdentAction() const { return m_outdent; }
    QAction* insertLinkAction() const { return m_insertLink; }
    QAction* insertImageAction() const { return m_insertImage; }

public slots:
    void updateActions();
    void alignmentActionTriggered(QAction* action);
    void sizeInputActivated(const QString& sizeText);
    void colorChanged(const QColor& color);
    void colorBackgroundChanged(const QColor& color);
    void setVAlignSuper(bool on);
    void setVAlignSub(bool on);
    void insertLink();
    void insertImage();
    void indent();
    void outdent();
    void bulletList(bool on);
    void numberedList(bool on);
    void currentCharFormatChanged(const QTextCharFormat& format);
    void textFamily(const QString& family);

protected:
    void actionEvent(QActionEvent* event) override;

private:
    void applyCharFormat(const QTextCharFormat& format);
    void setListStyle(bool on, QTextListFormat::Style style);
    void showFont(const QFont& font);
    QAction* addToggle(const char* iconName, const char* text);

    QPointer<TRichTextEdit> m_edit;
    QFontComboBox* m_familyBox = nullptr;
    QComboBox* m_sizeBox = nullptr;
    QAction* m_familyAction = nullptr;
    QAction* m_sizeAction = nullptr;
    QAction* m_bold = nullptr;
    QAction* m_italic = nullptr;
    QAction* m_underline = nullptr;
    TColorAction* m_backgroundColor = nullptr;
    TColorAction* m_textColor = nullptr;
    QAction* m_superscript = nullptr;
    QAction* m_subscript = nullptr;
    QAction* m_scriptSeparator = nullptr;
    QActionGroup* m_alignGroup = nullptr;
    QAction* m_alignLeft = nullptr;
    QAction* m_alignCenter = nullptr;
    QAction* m_alignRight = nullptr;
    QAction* m_alignJustify = nullptr;
    QAction* m_bulletList = nullptr;
    QAction* m_numberedList = nullptr;
    QAction* m_indent = nullptr;
    QAction* m_outdent = nullptr;
    QAction* m_insertLink = nullptr;
    QAction* m_insertImage = nullptr;
};
