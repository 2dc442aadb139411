#include "lib.qtx/source/style/widgets/add_link_dialog.h"
#include "lib.qtx/source/style/widgets/color_action.h"
#include "lib.qtx/source/style/widgets/rich_text_editor.h"
#include "lib.qtx/source/style/widgets/rich_text_editor_tool_bar.h"

#include "lib.qtx/source/dialogs/file_selector.h"
#include "lib.qtx/source/dialogs/folder_path_registry.h"
#include "tests/lib.qtx/source/style/style_test_support.h"
#include "tests/support/modal_script.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextList>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFontComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include <memory>
#include <vector>

namespace rich_text_editor_test {

class RichTextEditorTest : public StyleFixture
{
protected:
    void SetUp() override
    {
        StyleFixture::SetUp();
        editor = std::make_unique<TRichTextEditor>();
        edit = editor->textEdit();
        bar = editor->toolBar();
    }
    void TearDown() override
    {
        editor.reset();
        TFileSelector::SetBackend({});
        TColorAction::SetColorChooser({});
        StyleFixture::TearDown();
    }

    // Puts the text in and the cursor at the position, without selection.
    void setPlainText(const QString& text, int position)
    {
        edit->setPlainText(text);
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(position);
        edit->setTextCursor(cursor);
    }

    // The anchors of the document: (text, address).
    std::vector<std::pair<QString, QString>> anchors() const
    {
        std::vector<std::pair<QString, QString>> found;
        for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (fragment.charFormat().isAnchor())
                    found.emplace_back(fragment.text(), fragment.charFormat().anchorHref());
            }
        }
        return found;
    }

    std::unique_ptr<TRichTextEditor> editor;
    TRichTextEdit* edit = nullptr;
    TRichTextEditorToolBar* bar = nullptr;
};

TEST_F(RichTextEditorTest, ToolBarHoldsTheActionsInOrderWithTheirTextsAndKeys)
{
    struct TEntry
    {
        const char* text; // empty: a separator or a box
        bool checkable;
        const char* shortcut;
    };
    const std::vector<TEntry> expected = {
        {"", false, ""}, {"", false, ""}, {"", false, ""}, {"", false, ""},
        {"Bold", true, "Ctrl+B"}, {"Italic", true, "Ctrl+I"}, {"Underline", true, "Ctrl+U"},
        {"Text Color", false, ""}, {"Text Color", false, ""}, {"", false, ""},
        {"Superscript", true, ""}, {"Subscript", true, ""}, {"", false, ""},
        {"Left Align", true, ""}, {"Center", true, ""}, {"Right Align", true, ""}, {"Justify", true, ""},
        {"", false, ""}, {"Bullet list", true, ""}, {"Numbered list", true, ""},
        {"Increase indentation", false, ""}, {"Decrease indentation", false, ""}, {"", false, ""},
        {"Insert Link", false, ""}, {"Insert Image", false, ""},
    };
    const QList<QAction*> actions = bar->actions();
    ASSERT_EQ(actions.size(), qsizetype(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(actions.at(i)->text(), QString::fromLatin1(expected[i].text));
        EXPECT_EQ(actions.at(i)->isCheckable(), expected[i].checkable);
        // The first look at the empty text checks Left Align only.
        EXPECT_EQ(actions.at(i)->isChecked(), i == 13);
        EXPECT_EQ(actions.at(i)->shortcut().toString(), QString::fromLatin1(expected[i].shortcut));
    }
    EXPECT_EQ(bar->backgroundColorAction()->isBackground(), true);
    EXPECT_EQ(bar->textColorAction()->isBackground(), false);
    EXPECT_TRUE(edit->property("_cm_ColorThemeAware").toBool());
}

TEST_F(RichTextEditorTest, VisibleToolsFollowTheGroupBits)
{
    struct TCase
    {
        int groups;
        bool image, family, size, script, lists, link;
    };
    const std::vector<TCase> cases = {
        {31, true, true, true, true, true, false},
        {52, false, false, true, false, true, true},
        {0, false, false, false, false, false, false},
        {63, true, true, true, true, true, true},
    };
    // The editor starts with every group but the link.
    EXPECT_FALSE(bar->insertLinkAction()->isVisible());
    EXPECT_TRUE(bar->insertImageAction()->isVisible());
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.groups);
        editor->setVisibleTools(test.groups);
        EXPECT_EQ(bar->insertImageAction()->isVisible(), test.image);
        EXPECT_EQ(bar->actions().at(0)->isVisible(), test.family);
        EXPECT_EQ(bar->actions().at(2)->isVisible(), test.size);
        EXPECT_EQ(bar->superscriptAction()->isVisible(), test.script);
        EXPECT_EQ(bar->subscriptAction()->isVisible(), test.script);
        EXPECT_EQ(bar->actions().at(12)->isVisible(), test.script);
        EXPECT_EQ(bar->bulletListAction()->isVisible(), test.lists);
        EXPECT_EQ(bar->numberedListAction()->isVisible(), test.lists);
        EXPECT_EQ(bar->indentAction()->isVisible(), test.lists);
        EXPECT_EQ(bar->outdentAction()->isVisible(), test.lists);
        EXPECT_EQ(bar->insertLinkAction()->isVisible(), test.link);
        // Always shown.
        EXPECT_TRUE(bar->boldAction()->isVisible());
        EXPECT_TRUE(bar->alignJustifyAction()->isVisible());
        EXPECT_TRUE(bar->textColorAction()->isVisible());
    }
}

TEST_F(RichTextEditorTest, ButtonsAreJoinedInGroupsAndThePictureButtonCarriesNoHint)
{
    auto buttonOf = [this](QAction* action) { return qobject_cast<QToolButton*>(bar->widgetForAction(action)); };
    QToolButton* bold = buttonOf(bar->boldAction());
    QToolButton* italic = buttonOf(bar->italicAction());
    QToolButton* picture = buttonOf(bar->insertImageAction());
    ASSERT_TRUE(bold && italic && picture);
    EXPECT_FALSE(bold->autoRaise());
    EXPECT_TRUE(bold->property("_cm_Group").toBool());
    EXPECT_EQ(bold->property("_cm_GroupPosition").toInt(), 2);
    EXPECT_EQ(italic->property("_cm_GroupPosition").toInt(), 3);
    EXPECT_FALSE(picture->property("_cm_Group").isValid());
    EXPECT_FALSE(picture->autoRaise());
}

TEST_F(RichTextEditorTest, FontFamilyWithoutSelectionChangesTheWholeWordUnderTheCursor)
{
    setPlainText(QStringLiteral("alpha beta gamma"), 8);
    bar->textFamily(QStringLiteral("Serif Family"));
    QTextCursor probe(edit->document());
    for (const int position : {7, 9, 10}) {
        probe.setPosition(position);
        EXPECT_EQ(probe.charFormat().fontFamilies().toStringList(), QStringList{QStringLiteral("Serif Family")})
            << position;
    }
    probe.setPosition(3);
    EXPECT_NE(probe.charFormat().fontFamilies().toStringList(), QStringList{QStringLiteral("Serif Family")});
}

TEST_F(RichTextEditorTest, ListsTakeTheParagraphIndentAndLeaveIt)
{
    setPlainText(QStringLiteral("item"), 2);
    QTextCursor cursor = edit->textCursor();
    QTextBlockFormat block = cursor.blockFormat();
    block.setIndent(2);
    cursor.setBlockFormat(block);

    bar->bulletListAction()->trigger();
    cursor = edit->textCursor();
    ASSERT_TRUE(cursor.currentList());
    EXPECT_EQ(cursor.currentList()->format().indent(), 2);
    EXPECT_EQ(cursor.currentList()->format().style(), QTextListFormat::ListDisc);
    EXPECT_EQ(cursor.blockFormat().indent(), 0);
    EXPECT_TRUE(bar->bulletListAction()->isChecked());
    EXPECT_FALSE(bar->numberedListAction()->isChecked());

    // A list of its own kind turns into the other kind in place.
    bar->numberedListAction()->trigger();
    EXPECT_EQ(edit->textCursor().currentList()->format().style(), QTextListFormat::ListDecimal);

    bar->numberedList(false);
    EXPECT_FALSE(edit->textCursor().currentList());
}

TEST_F(RichTextEditorTest, DecreaseIndentationOnlyAboveZero)
{
    setPlainText(QStringLiteral("text"), 1);
    bar->updateActions();
    EXPECT_FALSE(bar->outdentAction()->isEnabled());
    bar->outdent();
    EXPECT_EQ(edit->textCursor().blockFormat().indent(), 0);
    bar->indent();
    EXPECT_EQ(edit->textCursor().blockFormat().indent(), 1);
    EXPECT_TRUE(bar->outdentAction()->isEnabled());
    bar->outdent();
    EXPECT_EQ(edit->textCursor().blockFormat().indent(), 0);
    EXPECT_FALSE(bar->outdentAction()->isEnabled());
}

TEST_F(RichTextEditorTest, SuperscriptAndSubscriptExcludeEachOther)
{
    setPlainText(QStringLiteral("x"), 1);
    bar->subscriptAction()->setChecked(true);
    EXPECT_EQ(edit->currentCharFormat().verticalAlignment(), QTextCharFormat::AlignSubScript);
    bar->superscriptAction()->setChecked(true);
    EXPECT_EQ(edit->currentCharFormat().verticalAlignment(), QTextCharFormat::AlignSuperScript);
    EXPECT_TRUE(bar->superscriptAction()->isChecked());
    EXPECT_FALSE(bar->subscriptAction()->isChecked());
    // Typed text takes the superscript.
    edit->textCursor().insertText(QStringLiteral("2"));
    QTextCursor probe(edit->document());
    probe.setPosition(2);
    EXPECT_EQ(probe.charFormat().verticalAlignment(), QTextCharFormat::AlignSuperScript);
    bar->superscriptAction()->setChecked(false);
    EXPECT_EQ(edit->currentCharFormat().verticalAlignment(), QTextCharFormat::AlignNormal);
}

TEST_F(RichTextEditorTest, SizeBoxShowsOnlyStandardSizesAndIgnoresOtherTexts)
{
    setPlainText(QStringLiteral("x"), 0);
    edit->setFontPointSize(12);
    bar->updateActions();
    EXPECT_EQ(bar->fontSizeBox()->currentText(), QStringLiteral("12"));
    edit->setFontPointSize(13.5);
    bar->updateActions();
    EXPECT_EQ(bar->fontSizeBox()->currentIndex(), -1);

    bar->sizeInputActivated(QStringLiteral("large"));
    EXPECT_EQ(edit->fontPointSize(), 13.5);
    bar->sizeInputActivated(QStringLiteral("18"));
    EXPECT_EQ(edit->fontPointSize(), 18);
}

TEST_F(RichTextEditorTest, ColourButtonsShowBlackAndWhiteForPlainTextAndEmitOnlyChanges)
{
    setPlainText(QStringLiteral("plain"), 2);
    bar->updateActions();
    EXPECT_EQ(bar->textColorAction()->color(), QColor(Qt::black));
    EXPECT_EQ(bar->backgroundColorAction()->color(), QColor(Qt::white));
    EXPECT_EQ(bar->textColorAction()->text(), QStringLiteral("Text Color"));
    EXPECT_EQ(bar->backgroundColorAction()->text(), QStringLiteral("Text Color"));

    QColor answer = Qt::black;
    TColorAction::SetColorChooser([&answer](QWidget*, const QColor&) { return answer; });
    QSignalSpy spy(bar->textColorAction(), &TColorAction::colorChanged);
    bar->textColorAction()->trigger();
    EXPECT_EQ(spy.count(), 0);
    answer = QColor();
    bar->textColorAction()->trigger();
    EXPECT_EQ(spy.count(), 0);
    answer = QColor(200, 10, 10);
    bar->textColorAction()->trigger();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(edit->textColor(), QColor(200, 10, 10));
}

TEST_F(RichTextEditorTest, LinksKeepTitleAndAddressLiteral)
{
    struct TCase
    {
        const char* title;
        const char* url;
        const char* text;
        const char* href;
    };
    const std::vector<TCase> cases = {
        {"home", "www.example.org", "home", "http://www.example.org"},
        {"slashes", "//host/page", "slashes", "http://host/page"},
        {"secure", "https://example.org/a", "secure", "https://example.org/a"},
        {"file", "ftp://example.org/f", "file", "ftp://example.org/f"},
        {"<b>bold</b> & more", "https://example.org/?a=1&b=2", "<b>bold</b> & more", "https://example.org/?a=1&b=2"},
        {"quote", "https://example.org/\"><script>", "quote", "https://example.org/\"><script>"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.title);
        edit->clear();
        TAddLinkDialog dialog(edit, nullptr);
        dialog.findChild<QLineEdit*>(QStringLiteral("titleInput"))->setText(QString::fromUtf8(test.title));
        dialog.findChild<QLineEdit*>(QStringLiteral("urlInput"))->setText(QString::fromUtf8(test.url));
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        const auto found = anchors();
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].first, QString::fromUtf8(test.text));
        EXPECT_EQ(found[0].second, QString::fromUtf8(test.href));
        EXPECT_TRUE(dialog.findChild<QLineEdit*>(QStringLiteral("titleInput"))->text().isEmpty());
    }
}

TEST_F(RichTextEditorTest, EmptyTitleInsertsNothingButAccepts)
{
    TAddLinkDialog dialog(edit, nullptr);
    dialog.findChild<QLineEdit*>(QStringLiteral("urlInput"))->setText(QStringLiteral("example.org"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(edit->toPlainText().isEmpty());
}

TEST_F(RichTextEditorTest, InsertLinkTakesTitleAndAddressFromTheSelection)
{
    edit->setHtml(QStringLiteral("<p>see <a href=\"https://old.example.org\">the page</a></p>"));
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(4);
    cursor.setPosition(12, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
    QString shownTitle;
    QString shownUrl;
    TModalScript script({[&](QWidget* window) {
        auto* dialog = qobject_cast<QDialog*>(window);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->objectName(), QStringLiteral("AddLinkDialog"));
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Insert Link"));
        shownTitle = dialog->findChild<QLineEdit*>(QStringLiteral("titleInput"))->text();
        shownUrl = dialog->findChild<QLineEdit*>(QStringLiteral("urlInput"))->text();
        dialog->findChild<QLineEdit*>(QStringLiteral("urlInput"))->setText(QStringLiteral("new.example.org"));
        dialog->accept();
    }});
    bar->insertLink();
    EXPECT_EQ(shownTitle, QStringLiteral("the page"));
    EXPECT_EQ(shownUrl, QStringLiteral("https://old.example.org"));
    const auto found = anchors();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].second, QStringLiteral("http://new.example.org"));
}

TEST_F(RichTextEditorTest, PicturesAreNamedByTheirLocalFileUrl)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    RegisterFolderPath("Picture", int(EFolderContextKind::Open), folder.path());
    const std::vector<QString> names = {
        QStringLiteral("plain.png"),
        QStringLiteral("Bild & \"Zeichen\" <1>.png"),
        QString::fromUtf8("Grüße €.jpg"),
        QString::fromUtf8("日本.gif"),
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString path = folder.path() + QLatin1Char('/') + name;
        QString startFolder;
        TFileSelector::SetBackend([&](const TFileDialogRequest& request, QString*) {
            startFolder = request.location;
            return QStringList{path};
        });
        edit->clear();
        bar->insertImage();
        EXPECT_EQ(startFolder, QDir::toNativeSeparators(folder.path()));
        QTextCursor cursor(edit->document());
        cursor.setPosition(1);
        ASSERT_TRUE(cursor.charFormat().isImageFormat());
        EXPECT_EQ(cursor.charFormat().toImageFormat().name(), QUrl::fromLocalFile(path).toString());
    }
}

TEST_F(RichTextEditorTest, CancelledPictureChangesNothing)
{
    QTemporaryDir folder;
    RegisterFolderPath("Picture", int(EFolderContextKind::Open), folder.path());
    TFileSelector::SetBackend([](const TFileDialogRequest&, QString*) { return QStringList(); });
    edit->setPlainText(QStringLiteral("kept"));
    bar->insertImage();
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("kept"));
}

TEST_F(RichTextEditorTest, TextIsHtmlOnlyWhenTheEditTakesRichText)
{
    editor->setText(QStringLiteral("<b>bold</b>"));
    EXPECT_TRUE(editor->text().contains(QStringLiteral("<html>")));
    edit->setAcceptRichText(false);
    EXPECT_EQ(editor->text(), QStringLiteral("bold"));
}

TEST_F(RichTextEditorTest, BarStopsAndDisablesOnceTheEditIsGone)
{
    auto* ownEdit = new TRichTextEdit;
    TRichTextEditorToolBar ownBar(ownEdit);
    delete ownEdit;
    ownBar.updateActions();
    EXPECT_FALSE(ownBar.isEnabled());
    ownBar.indent();
    ownBar.bulletList(true);
    ownBar.textFamily(QStringLiteral("Serif"));
    ownBar.insertLink();
    ownBar.insertImage();
}

TEST_F(RichTextEditorTest, PageKeysAlwaysReachTheEdit)
{
    for (const Qt::Key key : {Qt::Key_PageUp, Qt::Key_PageDown}) {
        QKeyEvent event(QEvent::ShortcutOverride, key, Qt::NoModifier);
        event.ignore();
        QCoreApplication::sendEvent(edit, &event);
        EXPECT_TRUE(event.isAccepted()) << key;
    }
}

} // namespace rich_text_editor_test
