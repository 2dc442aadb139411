// The question before documents, a group, the project or the program close:
// nothing to ask, the project alone, one document, or the list of modified
// documents, and what is saved afterwards.

#include "tests/lib.qtx/source/documents/document_fixtures.h"

#include "foundation/settings/settings_folder.h"
#include "lib.qtx/source/application/preferred_answers.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/project/project_meta_document.h"
#include "lib.qtx/source/documents/save_question.h"
#include "tests/support/modal_script.h"
#include "tests/support/test_files.h"

#include <memory>

namespace {

class SaveQuestionTest : public DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        // The list dialog records what it was given and answers as told.
        DocumentUiHooks().runSaveAllDialog = [this](QWidget*, QList<TRetainPtr<TDocument>>* documents, int kind,
                                                    bool quitting, bool allowChoice, const QString& title,
                                                    const QString&, bool* discard) {
            ++listShown;
            listed.clear();
            for (const TRetainPtr<TDocument>& document : *documents)
                listed.append(document->doc_displayName(0));
            listKind = kind;
            listQuitting = quitting;
            listChoice = allowChoice;
            listTitle = title;
            *discard = discardAnswer;
            return acceptAnswer;
        };
    }
    void TearDown() override
    {
        RemovePreferredAnswer("AutoQuitOnLastWindow");
        RemovePreferredAnswer("SaveFileBeforeClosing");
        DocumentsTest::TearDown();
    }
    // A modified document in a view, held by the test.
    TSavingDocument* modified(const QString& name, bool isModified = true)
    {
        auto* document = new TSavingDocument(type.get(), makeFile(name));
        document->setDataChanged(isModified);
        held.append(TRetainPtr<TDocument>(document));
        views.push_back(std::make_unique<TFakeView>(document));
        return document;
    }
    bool ask(int kind, const QList<TDocument*>* documents = nullptr, TDocument* excluded = nullptr)
    {
        TCloseRequest request;
        request.kind = kind;
        request.documents = documents;
        request.excludedDocument = excluded;
        return AskSaveBeforeClosing(nullptr, request);
    }

    int listShown = 0;
    QStringList listed;
    int listKind = -1;
    bool listQuitting = false;
    bool listChoice = false;
    QString listTitle;
    bool acceptAnswer = true;
    bool discardAnswer = false;
    QList<TRetainPtr<TDocument>> held;
    std::vector<std::unique_ptr<TFakeView>> views;
};

TEST_F(SaveQuestionTest, NothingModifiedAsksNothing)
{
    modified(QStringLiteral("clean.tst"), false);
    const TScopedRegularRun regular;
    for (int kind : {TCloseRequest::kSaveAll, TCloseRequest::kCloseFiles, TCloseRequest::kCloseProject,
                     TCloseRequest::kExitCommand}) {
        DocumentUiHooks().quittingIrreversibly = [] { return false; };
        TModalScript script;
        EXPECT_TRUE(ask(kind)) << kind;
        EXPECT_EQ(script.shown(), 0) << kind;
        EXPECT_EQ(listShown, 0) << kind;
    }
}

TEST_F(SaveQuestionTest, ClosingTheMainWindowWithNothingToSaveAsksToQuit)
{
    DocumentUiHooks().quittingIrreversibly = [] { return false; };
    const TScopedRegularRun regular;
    {
        TModalScript script({TModalScript::button(QMessageBox::Cancel)});
        EXPECT_FALSE(ask(TCloseRequest::kCloseMainWindow));
        EXPECT_EQ(script.texts, QStringList{QStringLiteral("Are you sure you want to quit $APP_NAME$?")});
    }
    {
        TModalScript script({TModalScript::button(QMessageBox::Ok)});
        EXPECT_TRUE(ask(TCloseRequest::kCloseMainWindow));
        EXPECT_EQ(script.shown(), 1);
    }
    SetPreferredAnswer("AutoQuitOnLastWindow", 1, 0);
    TModalScript script;
    EXPECT_TRUE(ask(TCloseRequest::kCloseMainWindow));
    EXPECT_EQ(script.shown(), 0);
}

TEST_F(SaveQuestionTest, OneModifiedDocumentGetsItsOwnQuestion)
{
    enum EAnswer { kYes, kNo, kCancel };
    struct TCase
    {
        const char* name;
        EAnswer answer;
        bool result;
        bool saved;
        bool questionAfter;
    } cases[] = {
        {"saved", kYes, true, true, true},
        {"not saved", kNo, true, false, false},
        {"cancelled", kCancel, false, false, true},
    };
    for (const TCase& c : cases) {
        TSavingDocument* document = modified(QStringLiteral("single.tst"));
        const TScopedRegularRun regular;
        TModalScript script({TModalScript::button(c.answer == kYes  ? QMessageBox::Yes
                                                  : c.answer == kNo ? QMessageBox::No
                                                                    : QMessageBox::Cancel)});
        EXPECT_EQ(ask(TCloseRequest::kCloseFiles), c.result) << c.name;
        ASSERT_EQ(script.shown(), 1) << c.name;
        EXPECT_TRUE(script.texts.first().startsWith(QStringLiteral("TestDoc: "))) << c.name;
        EXPECT_EQ(listShown, 0) << c.name;
        EXPECT_EQ(!document->writes.isEmpty(), c.saved) << c.name;
        EXPECT_EQ(document->isSaveQuestionEnabled(), c.questionAfter) << c.name;
        document->setDataChanged(false);
    }
}

TEST_F(SaveQuestionTest, SavingAllAndRunsDrivenByTestsUseTheList)
{
    TSavingDocument* document = modified(QStringLiteral("only.tst"));
    EXPECT_TRUE(ask(TCloseRequest::kSaveAll));
    EXPECT_EQ(listShown, 1);
    document->setDataChanged(true);
    DocumentUiHooks().testPathText = [] { return QStringLiteral("/tests"); };
    EXPECT_TRUE(ask(TCloseRequest::kCloseFiles));
    EXPECT_EQ(listShown, 2);
    EXPECT_EQ(listKind, int(TCloseRequest::kCloseFiles));
}

TEST_F(SaveQuestionTest, ListedDocumentsAreSavedUnlessTheUserDiscards)
{
    TSavingDocument* a = modified(QStringLiteral("b-second.tst"));
    TSavingDocument* b = modified(QStringLiteral("a-first.tst"));
    TSavingDocument* excluded = modified(QStringLiteral("c-excluded.tst"));
    modified(QStringLiteral("clean.tst"), false);

    discardAnswer = true;
    EXPECT_TRUE(ask(TCloseRequest::kCloseFiles, nullptr, excluded));
    EXPECT_EQ(listed, (QStringList{QStringLiteral("a-first"), QStringLiteral("b-second")}));
    EXPECT_TRUE(a->writes.isEmpty() && b->writes.isEmpty());

    discardAnswer = false;
    EXPECT_TRUE(ask(TCloseRequest::kCloseFiles, nullptr, excluded));
    EXPECT_EQ(a->writes.size(), 1);
    EXPECT_EQ(b->writes.size(), 1);
    EXPECT_TRUE(excluded->writes.isEmpty());

    a->setDataChanged(true);
    b->setDataChanged(true);
    acceptAnswer = false;
    EXPECT_FALSE(ask(TCloseRequest::kCloseFiles));
    EXPECT_EQ(a->writes.size(), 1);
    // A failed save says no.
    acceptAnswer = true;
    a->failWrites = true;
    EXPECT_FALSE(ask(TCloseRequest::kCloseFiles));
}

TEST_F(SaveQuestionTest, AGivenListLimitsTheCandidates)
{
    TSavingDocument* listedDocument = modified(QStringLiteral("listed.tst"));
    modified(QStringLiteral("other.tst"));
    TSavingDocument* cleanDocument = modified(QStringLiteral("clean.tst"), false);
    const QList<TDocument*> documents{cleanDocument, listedDocument};
    EXPECT_TRUE(ask(TCloseRequest::kSaveAll, &documents));
    EXPECT_EQ(listed, QStringList{QStringLiteral("listed")});
}

TEST_F(SaveQuestionTest, ABusyDocumentOfTheGroupEndsTheQuestion)
{
    TSavingDocument* document = modified(QStringLiteral("busy.tst"));
    project->insertDoc(TRetainPtr<TDocument>(document), EVisibility::Temporary, TDocViewPlacement::makeDefault(),
                       EExecution::Asynchronous);
    document->lock();
    TCloseRequest request;
    request.fileGroup = activeGroup();
    request.kind = TCloseRequest::kCloseFiles;
    EXPECT_FALSE(AskSaveBeforeClosing(nullptr, request));
    document->unlock();
    EXPECT_EQ(listShown, 0);
}

TEST_F(SaveQuestionTest, QuittingRearmsTheQuestionsAndMayBeRefused)
{
    TSavingDocument* declined = modified(QStringLiteral("declined.tst"));
    modified(QStringLiteral("other.tst"));
    declined->setSaveQuestionEnabled(false);
    bool mayQuit = false;
    int reports = 0;
    DocumentUiHooks().mayQuit = [&mayQuit] { return mayQuit; };
    DocumentUiHooks().reportUnexpectedErrors = [&reports] { ++reports; };
    EXPECT_FALSE(ask(TCloseRequest::kExitCommand));
    EXPECT_EQ(listShown, 0);
    EXPECT_FALSE(declined->isSaveQuestionEnabled());

    mayQuit = true;
    discardAnswer = true;
    EXPECT_TRUE(ask(TCloseRequest::kExitCommand));
    EXPECT_TRUE(declined->isSaveQuestionEnabled());
    EXPECT_TRUE(listQuitting);
    EXPECT_EQ(reports, 1);
    // Not quitting: no report.
    EXPECT_TRUE(ask(TCloseRequest::kCloseFiles));
    EXPECT_EQ(reports, 1);
}

TEST_F(SaveQuestionTest, SuppressedOrIrreversibleQuittingAsksNothing)
{
    modified(QStringLiteral("one.tst"));
    modified(QStringLiteral("two.tst"));
    DocumentUiHooks().questionsSuppressed = [] { return true; };
    EXPECT_TRUE(ask(TCloseRequest::kCloseFiles));
    DocumentUiHooks().questionsSuppressed = nullptr;
    DocumentUiHooks().quittingIrreversibly = [] { return true; };
    EXPECT_TRUE(ask(TCloseRequest::kCloseMainWindow));
    EXPECT_EQ(listShown, 0);
}

class SaveQuestionProjectTest : public SaveQuestionTest
{
protected:
    void SetUp() override
    {
        SaveQuestionTest::SetUp();
        ASSERT_TRUE(cache.isValid());
        SetCacheFolder(TPath(cache.path()));
        ProjectMetaDocument();
        DocumentUiHooks().projectsEnabled = [] { return true; };
        project.reset();
        project = std::make_unique<TProject>(nullptr, true);
        project->startUpProject(nullptr, QString());
        path = TPath(folder.path(), QStringLiteral("Named.zpj")).text();
        ASSERT_TRUE(project->saveAsExplicit(path));
        // A new group changes the project's state.
        project->createFileGroup(2, TFileGroupId(), false);
        ASSERT_TRUE(project->isProjectModified());
    }
    void TearDown() override
    {
        SetCacheFolder(TPath());
        SaveQuestionTest::TearDown();
    }

    QTemporaryDir cache;
    QString path;
};

TEST_F(SaveQuestionProjectTest, OnlyTheProjectGetsItsOwnQuestion)
{
    struct TCase
    {
        int kind;
        const char* text;
    } cases[] = {
        {TCloseRequest::kCloseProject, "The current project will be closed. Do you want to save it?"},
        {TCloseRequest::kExitCommand, "Do you want to save the Project before quitting $APP_NAME$?"},
        {TCloseRequest::kCloseFiles, "Do you want to save the Project?"},
    };
    for (const TCase& c : cases) {
        const TScopedRegularRun regular;
        TModalScript script({TModalScript::button(QMessageBox::Cancel)});
        EXPECT_FALSE(ask(c.kind)) << c.kind;
        EXPECT_EQ(script.texts, QStringList{QString::fromLatin1(c.text)}) << c.kind;
        EXPECT_EQ(listShown, 0);
    }
    const QByteArray before = ReadAllOrEmpty(TPath(path).toSystemPath());
    {
        const TScopedRegularRun regular;
        TModalScript script({TModalScript::button(QMessageBox::Yes)});
        EXPECT_TRUE(ask(TCloseRequest::kCloseFiles));
    }
    EXPECT_FALSE(project->isProjectModified());
    EXPECT_NE(ReadAllOrEmpty(TPath(path).toSystemPath()), before);
}

TEST_F(SaveQuestionProjectTest, TheProjectComesFirstInTheList)
{
    modified(QStringLiteral("file.tst"));
    discardAnswer = true;
    EXPECT_TRUE(ask(TCloseRequest::kCloseFiles));
    ASSERT_EQ(listShown, 1);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Named"), QStringLiteral("file")}));
    // A request that leaves out the project, or names a group, does not list it.
    TCloseRequest request;
    request.kind = TCloseRequest::kCloseFiles;
    request.leaveOutProject = true;
    EXPECT_TRUE(AskSaveBeforeClosing(nullptr, request));
    EXPECT_EQ(listShown, 1); // one document left: its own question, answered by the test run
}

} // namespace
