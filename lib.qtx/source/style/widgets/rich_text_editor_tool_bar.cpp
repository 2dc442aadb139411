#include "lib.qtx/source/style/widgets/rich_text_editor_tool_bar.h"

#include "foundation/paths/path.h"
#include "lib.qtx/source/application/gui_utilities.h"
#include "lib.qtx/source/dialogs/file_selector.h"
#include "lib.qtx/source/dialogs/folder_path_registry.h"
#include "lib.qtx/source/style/icons/named_icon.h"
#include "lib.qtx/source/style/widgets/add_link_dialog.h"
#include "lib.qtx/source/style/widgets/color_action.h"
#include "lib.qtx/source/style/widgets/rich_text_editor.h"

#include <QtCore/QSignalBlocker>
#include <QtCore/QUrl>
#include <QtGui/QActionEvent>
#include <QtGui/QActionGroup>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextList>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFontComboBox>
#include <QtWidgets/QLayout>
#include <QtWidgets/QToolButton>

TRichTextEditorToolBar::TRichTextEditorToolBar(TRichTextEdit* edit)
    : m_edit(edit)
{
    setIconSize(QSize(16, 16));

    m_familyBox = new QFontComboBox;
    m_familyAction = addWidget(m_familyBox);
    connect(m_familyBox, &QComboBox::textActivated, this, &TRichTextEditorToolBar::textFamily);
    addSeparator();

    m_sizeBox = new QComboBox;
    m_sizeBox->setEditable(false);
    m_sizeBox->setMaxVisibleItems(25);
    for (const int size : QFontDatabase::standardSizes())
        m_sizeBox->addItem(QString::number(size));
    m_sizeAction = addWidget(m_sizeBox);
    connect(m_sizeBox, &QComboBox::textActivated, this, &TRichTextEditorToolBar::sizeInputActivated);
    addSeparator();

    m_bold = addToggle("text_bold 16", QT_TR_NOOP("Bold"));
    m_bold->setShortcut(QKeySequence(QStringLiteral("CTRL+B")));
    m_italic = addToggle("text_italic 16", QT_TR_NOOP("Italic"));
    m_italic->setShortcut(QKeySequence(QStringLiteral("CTRL+I")));
    m_underline = addToggle("text_underline 16", QT_TR_NOOP("Underline"));
    m_underline->setShortcut(QKeySequence(QStringLiteral("CTRL+U")));
    if (edit) {
        connect(m_bold, &QAction::toggled, edit, &TRichTextEdit::setFontBold);
        connect(m_italic, &QAction::toggled, edit, &QTextEdit::setFontItalic);
        connect(m_underline, &QAction::toggled, edit, &QTextEdit::setFontUnderline);
    }

    m_backgroundColor = new TColorAction(this, true);
    m_backgroundColor->setIcon(GetNamedIcon("text_color_fill 16"));
    addAction(m_backgroundColor);
    connect(m_backgroundColor, &TColorAction::colorChanged, this, &TRichTextEditorToolBar::colorBackgroundChanged);
    m_textColor = new TColorAction(this, false);
    m_textColor->setIcon(GetNamedIcon("text_color 16"));
    addAction(m_textColor);
    connect(m_textColor, &TColorAction::colorChanged, this, &TRichTextEditorToolBar::colorChanged);
    addSeparator();

    m_superscript = addToggle("text_superscript 16", QT_TR_NOOP("Superscript"));
    connect(m_superscript, &QAction::toggled, this, &TRichTextEditorToolBar::setVAlignSuper);
    m_subscript = addToggle("text_subscript 16", QT_TR_NOOP("Subscript"));
    connect(m_subscript, &QAction::toggled, this, &TRichTextEditorToolBar::setVAlignSub);
    m_scriptSeparator = addSeparator();

    m_alignGroup = new QActionGroup(this);
    m_alignGroup->setExclusive(true);
    m_alignLeft = addToggle("text_align_left 16", QT_TR_NOOP("Left Align"));
    m_alignCenter = addToggle("text_align_center 16", QT_TR_NOOP("Center"));
    m_alignRight = addToggle("text_align_right 16", QT_TR_NOOP("Right Align"));
    m_alignJustify = addToggle("text_allign_justify 16", QT_TR_NOOP("Justify"));
    for (QAction* action : {m_alignLeft, m_alignCenter, m_alignRight, m_alignJustify})
        m_alignGroup->addAction(action);
    connect(m_alignGroup, &QActionGroup::triggered, this, &TRichTextEditorToolBar::alignmentActionTriggered);
    addSeparator();

    m_bulletList = addToggle("text_list 16", QT_TR_NOOP("Bullet list"));
    connect(m_bulletList, &QAction::triggered, this, &TRichTextEditorToolBar::bulletList);
    m_numberedList = addToggle("text_numbered 16", QT_TR_NOOP("Numbered list"));
    connect(m_numberedList, &QAction::triggered, this, &TRichTextEditorToolBar::numberedList);
    m_indent = addAction(GetNamedIcon("text_indent 16"), tr("Increase indentation"));
    connect(m_indent, &QAction::triggered, this, &TRichTextEditorToolBar::indent);
    m_outdent = addAction(GetNamedIcon("text_outdent 16"), tr("Decrease indentation"));
    connect(m_outdent, &QAction::triggered, this, &TRichTextEditorToolBar::outdent);
    addSeparator();

    m_insertLink = addAction(GetNamedIcon("linked 16"), tr("Insert Link"));
    connect(m_insertLink, &QAction::triggered, this, &TRichTextEditorToolBar::insertLink);
    // Known before it is added: its button must not join the group.
    m_insertImage = new QAction(GetNamedIcon("image 16"), tr("Insert Image"), this);
    addAction(m_insertImage);
    connect(m_insertImage, &QAction::triggered, this, &TRichTextEditorToolBar::insertImage);

    if (edit) {
        connect(edit, &QTextEdit::currentCharFormatChanged, this, &TRichTextEditorToolBar::currentCharFormatChanged);
        connect(edit, &QTextEdit::textChanged, this, &TRichTextEditorToolBar::updateActions);
        connect(edit, &TRichTextEdit::stateChanged, this, &TRichTextEditorToolBar::updateActions);
    }
    updateActions();
}

TRichTextEditorToolBar::~TRichTextEditorToolBar() = default;

QAction* TRichTextEditorToolBar::addToggle(const char* iconName, const char* text)
{
    QAction* action = addAction(GetNamedIcon(iconName), tr(text));
    action->setCheckable(true);
    action->setChecked(false);
    return action;
}

void TRichTextEditorToolBar::setVisibleTools(int groups)
{
    m_insertImage->setVisible(groups & TRichTextEditor::kToolImage);
    m_familyAction->setVisible(groups & TRichTextEditor::kToolFontFamily);
    m_sizeAction->setVisible(groups & TRichTextEditor::kToolFontSize);
    const bool script = groups & TRichTextEditor::kToolScript;
    m_superscript->setVisible(script);
    m_subscript->setVisible(script);
    m_scriptSeparator->setVisible(script);
    const bool lists = groups & TRichTextEditor::kToolLists;
    for (QAction* action : {m_indent, m_outdent, m_bulletList, m_numberedList})
        action->setVisible(lists);
    m_insertLink->setVisible(groups & TRichTextEditor::kToolLink);
}

void TRichTextEditorToolBar::applyCharFormat(const QTextCharFormat& format)
{
    if (!m_edit)
        return;
    QTextCursor cursor = m_edit->textCursor();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    cursor.mergeCharFormat(format);
    m_edit->mergeCurrentCharFormat(format);
}

void TRichTextEditorToolBar::textFamily(const QString& family)
{
    QTextCharFormat format;
    format.setFontFamilies({family});
    applyCharFormat(format);
}

void TRichTextEditorToolBar::sizeInputActivated(const QString& sizeText)
{
    bool ok = false;
    const int size = sizeText.toInt(&ok);
    if (!ok || !m_edit)
        return;
    m_edit->setFontPointSize(size);
    m_edit->setFocus();
}

void TRichTextEditorToolBar::colorChanged(const QColor& color)
{
    if (!m_edit)
        return;
    m_edit->setTextColor(color);
    m_edit->setFocus();
}

void TRichTextEditorToolBar::colorBackgroundChanged(const QColor& color)
{
    if (!m_edit)
        return;
    m_edit->setTextBackgroundColor(color);
    m_edit->setFocus();
}

void TRichTextEditorToolBar::setVAlignSuper(bool on)
{
    if (!m_edit)
        return;
    QTextCharFormat format = m_edit->currentCharFormat();
    format.setVerticalAlignment(on ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignNormal);
    m_edit->setCurrentCharFormat(format);
    // Only the button: its own slot would set the alignment back to normal.
    const QSignalBlocker blocker(m_subscript);
    m_subscript->setChecked(false);
}

void TRichTextEditorToolBar::setVAlignSub(bool on)
{
    if (!m_edit)
        return;
    QTextCharFormat format = m_edit->currentCharFormat();
    format.setVerticalAlignment(on ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignNormal);
    m_edit->setCurrentCharFormat(format);
    const QSignalBlocker blocker(m_superscript);
    m_superscript->setChecked(false);
}

void TRichTextEditorToolBar::alignmentActionTriggered(QAction* action)
{
    if (!m_edit)
        return;
    if (action == m_alignLeft)
        m_edit->setAlignment(Qt::AlignLeft);
    else if (action == m_alignCenter)
        m_edit->setAlignment(Qt::AlignCenter);
    else if (action == m_alignRight)
        m_edit->setAlignment(Qt::AlignRight);
    else
        m_edit->setAlignment(Qt::AlignJustify);
}

void TRichTextEditorToolBar::setListStyle(bool on, QTextListFormat::Style style)
{
    if (!m_edit)
        return;
    QTextCursor cursor = m_edit->textCursor();
    if (!on) {
        // A format with object index -1 carries no index at all, so merging
        // it would leave the block in its list: the list lets it go instead.
        if (QTextList* list = cursor.currentList())
            list->remove(cursor.block());
        return;
    }
    cursor.beginEditBlock();
    QTextBlockFormat block = cursor.blockFormat();
    QTextListFormat list;
    if (QTextList* current = cursor.currentList()) {
        list = current->format();
    } else {
        list.setIndent(block.indent() == 0 ? 1 : block.indent());
        block.setIndent(0);
        cursor.setBlockFormat(block);
    }
    list.setStyle(style);
    cursor.createList(list);
    cursor.endEditBlock();
}

void TRichTextEditorToolBar::bulletList(bool on)
{
    setListStyle(on, QTextListFormat::ListDisc);
}

void TRichTextEditorToolBar::numberedList(bool on)
{
    setListStyle(on, QTextListFormat::ListDecimal);
}

void TRichTextEditorToolBar::indent()
{
    if (!m_edit)
        return;
    QTextCursor cursor = m_edit->textCursor();
    cursor.beginEditBlock();
    QTextBlockFormat block = cursor.blockFormat();
    block.setIndent(block.indent() + 1);
    cursor.setBlockFormat(block);
    cursor.endEditBlock();
}

void TRichTextEditorToolBar::outdent()
{
    if (!m_edit)
        return;
    QTextCursor cursor = m_edit->textCursor();
    QTextBlockFormat block = cursor.blockFormat();
    if (block.indent() <= 0)
        return;
    cursor.beginEditBlock();
    block.setIndent(block.indent() - 1);
    cursor.setBlockFormat(block);
    cursor.endEditBlock();
}

void TRichTextEditorToolBar::insertLink()
{
    if (!m_edit)
        return;
    TAddLinkDialog dialog(m_edit, this);
    dialog.execForSelection();
}

void TRichTextEditorToolBar::insertImage()
{
    if (!m_edit)
        return;
    const QString startFolder =
        GetRegisteredFolderPath("Picture", int(EFolderContextKind::Open),
                                StandardLocationPath(QStandardPaths::PicturesLocation).toSystemPath());
    TFileSelector selector;
    SetupImageFileSelector(selector, TFileSelector::kOpenFile, this, startFolder, nullptr,
                           kImagePng | kImageJpeg | kImageBmpTiff | kImageGif);
    selector.setFolderContext("Picture", int(EFolderContextKind::Open));
    if (!selector.Select() || selector.chosenPaths.isEmpty() || !m_edit)
        return;
    // The image is named by its file URL, escaped: a path may hold any
    // character, also outside Latin-1 and also "&" or a quote.
    const QUrl url = QUrl::fromLocalFile(TPath(selector.chosenPaths.first()).toSystemPath());
    m_edit->textCursor().insertHtml(QStringLiteral("<img src=\"") + url.toString().toHtmlEscaped() +
                                    QStringLiteral("\"/>"));
}

void TRichTextEditorToolBar::showFont(const QFont& font)
{
    const int family = m_familyBox->findText(QFontInfo(font).family(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    m_familyBox->setCurrentIndex(family);
    const QString size = QString::number(font.pointSizeF());
    m_sizeBox->setCurrentIndex(m_sizeBox->findText(size, Qt::MatchExactly));
    m_bold->setChecked(font.bold());
    m_italic->setChecked(font.italic());
    m_underline->setChecked(font.underline());
}

void TRichTextEditorToolBar::currentCharFormatChanged(const QTextCharFormat& format)
{
    showFont(format.font());
}

void TRichTextEditorToolBar::updateActions()
{
    if (!m_edit) {
        setEnabled(false);
        return;
    }
    const Qt::Alignment alignment = m_edit->alignment();
    const QTextCursor cursor = m_edit->textCursor();
    const QTextCharFormat format = cursor.charFormat();
    const QTextBlockFormat block = cursor.blockFormat();
    // Reflecting the text must not apply anything back to it.
    const QSignalBlocker blockBold(m_bold);
    const QSignalBlocker blockItalic(m_italic);
    const QSignalBlocker blockUnderline(m_underline);
    const QSignalBlocker blockSuper(m_superscript);
    const QSignalBlocker blockSub(m_subscript);
    showFont(format.font());
    m_outdent->setEnabled(block.indent() > 0);
    const QTextList* list = cursor.currentList();
    const QTextListFormat::Style style = list ? list->format().style() : QTextListFormat::ListStyleUndefined;
    m_bulletList->setChecked(style == QTextListFormat::ListDisc);
    m_numberedList->setChecked(style == QTextListFormat::ListDecimal);
    if (alignment & Qt::AlignLeft)
        m_alignLeft->setChecked(true);
    else if (alignment & Qt::AlignRight)
        m_alignRight->setChecked(true);
    else if (alignment & Qt::AlignHCenter)
        m_alignCenter->setChecked(true);
    else
        m_alignJustify->setChecked(true);
    m_superscript->setChecked(format.verticalAlignment() == QTextCharFormat::AlignSuperScript);
    m_subscript->setChecked(format.verticalAlignment() == QTextCharFormat::AlignSubScript);
    m_textColor->setColor(format.foreground().style() == Qt::NoBrush ? QColor(Qt::black)
                                                                     : format.foreground().color());
    m_backgroundColor->setColor(format.background().style() == Qt::NoBrush ? QColor(Qt::white)
                                                                           : format.background().color());
}

void TRichTextEditorToolBar::actionEvent(QActionEvent* event)
{
    QToolBar::actionEvent(event);
    if (event->type() != QEvent::ActionAdded || !layout())
        return;
    // The style joins neighbouring buttons into groups from these hints;
    // the picture button, added last, keeps none.
    const bool image = event->action() == m_insertImage && m_insertImage;
    QLayout* bar = layout();
    const int count = bar->count();
    auto buttonAt = [bar, count](int index) -> QToolButton* {
        if (index < 0 || index >= count)
            return nullptr;
        return qobject_cast<QToolButton*>(bar->itemAt(index)->widget());
    };
    for (int i = 0; i < count; ++i) {
        QToolButton* button = buttonAt(i);
        if (!button)
            continue;
        button->setAutoRaise(false);
        if (image)
            continue;
        const bool before = buttonAt(i - 1);
        const bool after = buttonAt(i + 1);
        button->setProperty("_cm_Group", true);
        if (!before)
            button->setProperty("_cm_GroupPosition", 2);
        else if (after)
            button->setProperty("_cm_GroupPosition", 3);
        else
            button->setProperty("_cm_GroupPosition", 4);
    }
}
