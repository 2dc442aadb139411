// The list of modified documents: its title and buttons per kind, the check
// marks and what stays in the caller's list, and the save question that
// runs it.

#include "tests/lib.qtx/source/document_ui/document_ui_fixture.h"

#include "lib.qtx/source/application/preferred_answers.h"
#include "lib.qtx/source/document_ui/install_document_ui.h"
#include "lib.qtx/source/document_ui/save_all_dialog.h"
#include "lib.qtx/source/documents/doc_type.h"
#include "lib.qtx/source/documents/save_question.h"
#include "tests/support/modal_script.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>

namespace {

class SaveAllDialogTest : public DocumentUiTest
{
protected:
    QList<TRetainPtr<TDocument>> listOf(const QStringList& names)
    {
        QList<TRetainPtr<TDocument>> list;
        for (const QString& name : names)
            list.append(TRetainPtr<TDocument>(document(name)));
        return list;
    }
    static bool shown(const QWidget* widget) { return !widget->isHidden(); }
};

TEST_F(SaveAllDialogTest, TitleAndButtonsFollowTheKindAndQuitting)
{
    struct Case
    {
        const char* name;
        int kind;
        bool quitting;
        QString title;
        QString suffix;
        QString expectedTitle;
        QString closeText;
        QString saveText;
    };
    const QList<Case> cases = {
        {"save all", 0, false, {}, {}, "Modified Files", "Close without Saving", "Save"},
        {"close files", 1, false, {}, {}, "Unsaved Files", "Close without Saving", "Save"},
        {"close project", 2, false, {}, "(Group)", "Modified Files (Group)", "Close without Saving", "Save"},
        {"main window", 3, true, {}, {}, "Modified Files", "Quit without Saving", "Save and Quit"},
        {"exit command", 4, true, "Own Title", "x", "Own Title x", "Quit without Saving", "Save and Quit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<TRetainPtr<TDocument>> list = listOf({QStringLiteral("a.uid")});
        TSaveAllDialog dialog(nullptr, &list, c.kind, c.quitting, true, c.title, c.suffix);
        EXPECT_EQ(dialog.windowTitle(), c.expectedTitle);
        EXPECT_EQ(dialog.closeButton()->text(), c.closeText);
        EXPECT_EQ(dialog.saveButton()->text(), c.saveText);
        EXPECT_EQ(dialog.closeButton()->property("_cm_QuitMode").toBool(), c.quitting);
        held.clear();
    }
}

TEST_F(SaveAllDialogTest, ButtonsFollowTheNumberOfCheckedDocuments)
{
    // {kind, checked rows} -> save enabled, save shown, close shown
    struct Case
    {
        int kind;
        bool allChecked;
        bool saveEnabled;
        bool saveShown;
        bool closeShown;
    };
    const QList<Case> cases = {
        {0, true, true, true, false},  {0, false, false, true, false}, {1, true, true, true, false},
        {1, false, false, true, true}, {2, true, true, true, false},   {2, false, true, false, true},
        {3, true, true, true, false},  {3, false, true, false, true},  {4, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.allChecked ? " checked" : " unchecked"));
        QList<TRetainPtr<TDocument>> list = listOf({QStringLiteral("a.uid"), QStringLiteral("b.uid")});
        TSaveAllDialog dialog(nullptr, &list, c.kind, c.kind >= 3, true, {}, {});
        if (!c.allChecked)
            dialog.m_selectNone->click();
        EXPECT_EQ(dialog.saveButton()->isEnabled(), c.saveEnabled);
        EXPECT_EQ(shown(dialog.saveButton()), c.saveShown);
        EXPECT_EQ(shown(dialog.closeButton()), c.closeShown);
        EXPECT_EQ(dialog.m_selectAll->isEnabled(), !c.allChecked);
        EXPECT_EQ(dialog.m_selectNone->isEnabled(), c.allChecked);
        held.clear();
    }
}

TEST_F(SaveAllDialogTest, ClickingARowTogglesItsMarkAndCheckingOneHidesClose)
{
    QList<TRetainPtr<TDocument>> list = listOf({QStringLiteral("a.uid"), QStringLiteral("b.uid")});
    TSaveAllDialog dialog(nullptr, &list, 1, false, true, {}, {});
    dialog.m_selectNone->click();
    ASSERT_TRUE(shown(dialog.closeButton()));

    emit dialog.m_documentList->cellClicked(1, 2);
    EXPECT_TRUE(list[1]->saveListCheck());
    EXPECT_FALSE(list[0]->saveListCheck());
    EXPECT_EQ(dialog.m_documentList->item(1, 0)->checkState(), Qt::Checked);
    EXPECT_FALSE(shown(dialog.closeButton()));
    EXPECT_TRUE(dialog.saveButton()->isEnabled());

    emit dialog.m_documentList->cellClicked(1, 0);
    EXPECT_FALSE(list[1]->saveListCheck());
    EXPECT_EQ(dialog.m_documentList->item(1, 0)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(shown(dialog.closeButton()));
}

TEST_F(SaveAllDialogTest, WithoutChoiceThereAreNoMarksAndClicksChangeNothing)
{
    QList<TRetainPtr<TDocument>> list = listOf({QStringLiteral("a.uid")});
    TSaveAllDialog dialog(nullptr, &list, 1, false, false, {}, {});
    EXPECT_FALSE(shown(dialog.m_selectAll));
    EXPECT_FALSE(shown(dialog.m_selectNone));
    EXPECT_FALSE(dialog.m_documentList->item(0, 0)->data(Qt::CheckStateRole).isValid());
    emit dialog.m_documentList->cellClicked(0, 0);
    EXPECT_TRUE(list[0]->saveListCheck());
    EXPECT_TRUE(dialog.saveButton()->isEnabled());
}

TEST_F(SaveAllDialogTest, RowsShowNameTypeAndFolderAndCarryTheDocument)
{
    TUiDocument* named = document(QStringLiteral("song.uid"));
    TUiDocument* untitled = document({});
    QList<TRetainPtr<TDocument>> list = {TRetainPtr<TDocument>(named), TRetainPtr<TDocument>(untitled)};
    TSaveAllDialog dialog(nullptr, &list, 0, false, true, {}, {});
    QTableWidget* table = dialog.m_documentList;
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("song.uid"));
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("UiDoc"));
    EXPECT_EQ(table->item(0, 2)->text(), TPath(TPath::parentPath(named->filePath(0))).toNativeText());
    EXPECT_EQ(table->item(0, 0)->data(Qt::UserRole).value<QObject*>(), named);
    EXPECT_TRUE(table->item(1, 2)->text().isEmpty());
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), QStringLiteral("File Name"));
    EXPECT_EQ(table->horizontalHeaderItem(2)->text(), QStringLiteral("Folder"));
}

TEST_F(SaveAllDialogTest, TheProjectRowIsDrawnInTheAccentColour)
{
    TUiMetaDocument projectType("Project", kProjectTypeId, QStringLiteral("zpj"));
    DocumentUiHooks().accentColor = [] { return QColor(Qt::red); };
    QList<TRetainPtr<TDocument>> list = {TRetainPtr<TDocument>(document(QStringLiteral("p.zpj"), true, &projectType)),
                                         TRetainPtr<TDocument>(document(QStringLiteral("a.uid")))};
    TSaveAllDialog dialog(nullptr, &list, 0, false, true, {}, {});
    QTableWidget* table = dialog.m_documentList;
    EXPECT_EQ(table->item(0, 0)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(table->item(0, 1)->foreground().color(), QColor(Qt::red));
    EXPECT_NE(table->item(1, 0)->foreground().color(), QColor(Qt::red));
    held.clear();
}

TEST_F(SaveAllDialogTest, AcceptanceKeepsTheCheckedDocumentsAndClearsTheQuestionWhereClosing)
{
    // kind, quitting -> save-question flags cleared
    const QList<std::tuple<int, bool, bool>> cases = {
        {0, false, false}, {1, false, true}, {2, false, false}, {3, true, true}, {4, true, true}};
    for (const auto& [kind, quitting, cleared] : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        QList<TRetainPtr<TDocument>> list = listOf({QStringLiteral("a.uid"), QStringLiteral("b.uid")});
        const QList<TRetainPtr<TDocument>> all = list;
        TSaveAllDialog dialog(nullptr, &list, kind, quitting, true, {}, {});
        emit dialog.m_documentList->cellClicked(0, 0);
        dialog.saveButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(dialog.discard());
        ASSERT_EQ(list.size(), 1);
        EXPECT_EQ(list[0], all[1]);
        EXPECT_EQ(all[0]->isSaveQuestionEnabled(), !cleared);
        EXPECT_EQ(all[1]->isSaveQuestionEnabled(), !cleared);
        held.clear();
    }
}

TEST_F(SaveAllDialogTest, CloseButtonAcceptsWithDiscardAndCancelChangesNothing)
{
    QList<TRetainPtr<TDocument>> list = listOf({QStringLiteral("a.uid")});
    {
        TSaveAllDialog dialog(nullptr, &list, 3, true, true, {}, {});
        dialog.m_selectNone->click();
        dialog.closeButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(dialog.discard());
        EXPECT_TRUE(list.isEmpty());
    }
    list = listOf({QStringLiteral("b.uid")});
    {
        TSaveAllDialog dialog(nullptr, &list, 3, true, true, {}, {});
        int finished = 0;
        QObject::connect(&dialog, &QDialog::finished, [&finished] { ++finished; });
        dialog.m_selectNone->click();
        dialog.m_buttonBox->button(QDialogButtonBox::Help)->click();
        EXPECT_EQ(finished, 0);
        dialog.m_buttonBox->button(QDialogButtonBox::Cancel)->click();
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_FALSE(dialog.discard());
        ASSERT_EQ(list.size(), 1);
        EXPECT_TRUE(list[0]->isSaveQuestionEnabled());
    }
}

TEST_F(SaveAllDialogTest, MarkCheckedEntriesFollowsTheList)
{
    QObject a, b, c;
    QList<QList<TCheckedEntry>> sections = {{{&a, false}, {&b, true}}, {{&c, true}}, {}};
    MarkCheckedEntries(sections, {&a});
    EXPECT_TRUE(sections[0][0].checked);
    EXPECT_FALSE(sections[0][1].checked);
    EXPECT_FALSE(sections[1][0].checked);
}

// The save question with the dialog installed: what the user leaves
// checked is saved, Cancel saves nothing.
class SaveQuestionWithDialogTest : public SaveAllDialogTest
{
protected:
    void SetUp() override
    {
        SaveAllDialogTest::SetUp();
        InstallDocumentUi();
    }
    void TearDown() override
    {
        RemovePreferredAnswer("SaveFileBeforeClosing");
        SaveAllDialogTest::TearDown();
    }
    bool ask(int kind, const QList<TDocument*>& documents)
    {
        TCloseRequest request;
        request.kind = kind;
        request.documents = &documents;
        return AskSaveBeforeClosing(nullptr, request);
    }
};

TEST_F(SaveQuestionWithDialogTest, SavesOnlyTheCheckedDocuments)
{
    TUiDocument* a = document(QStringLiteral("a.uid"));
    TUiDocument* b = document(QStringLiteral("b.uid"));
    TModalScript script({[](QWidget* window) {
        auto* dialog = qobject_cast<TSaveAllDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        emit dialog->m_documentList->cellClicked(0, 0);
        dialog->saveButton()->click();
    }});
    EXPECT_TRUE(ask(0, {a, b}));
    EXPECT_TRUE(a->writes.isEmpty());
    EXPECT_EQ(b->writes, QStringList{b->filePath(0)});
    EXPECT_EQ(script.unexpected, 0);
}

TEST_F(SaveQuestionWithDialogTest, CancelSavesNothingAndDiscardSavesNothingButGoesOn)
{
    TUiDocument* a = document(QStringLiteral("a.uid"));
    TUiDocument* b = document(QStringLiteral("b.uid"));
    {
        TModalScript script({TModalScript::reject()});
        EXPECT_FALSE(ask(0, {a, b}));
    }
    {
        TModalScript script({[](QWidget* window) {
            auto* dialog = qobject_cast<TSaveAllDialog*>(window);
            ASSERT_NE(dialog, nullptr);
            dialog->m_selectNone->click();
            dialog->closeButton()->click();
        }});
        EXPECT_TRUE(ask(1, {a, b}));
    }
    EXPECT_TRUE(a->writes.isEmpty());
    EXPECT_TRUE(b->writes.isEmpty());
    EXPECT_FALSE(a->isSaveQuestionEnabled());
}

} // namespace
