// The project's import question with its kept answers, and the name and
// folder dialog of a new project.

#include "tests/lib.qtx/source/document_ui/document_ui_fixture.h"

#include "lib.qtx/source/application/preferred_answers.h"
#include "lib.qtx/source/document_ui/project_dialogs.h"
#include "lib.qtx/source/documents/settings/project_options.h"
#include "tests/support/modal_script.h"

#include <QtCore/QDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {

class ProjectDialogsTest : public DocumentUiTest
{
protected:
    void SetUp() override
    {
        DocumentUiTest::SetUp();
        savedImport = ProjectImportFileOptions();
        savedFolder = ProjectSpecificFolder();
    }
    void TearDown() override
    {
        ProjectImportFileOptions() = savedImport;
        ProjectSpecificFolder() = savedFolder;
        DocumentUiTest::TearDown();
    }
    TProjectImportFileOptions savedImport;
    QString savedFolder;
};

TEST_F(ProjectDialogsTest, KeepingTheAnswerForAllProjectsStopsTheQuestion)
{
    ProjectImportFileOptions() = {};
    QString copyText;
    TModalScript script({[&copyText](QWidget* window) {
        auto* dialog = qobject_cast<TProjectImportFilesDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        copyText = dialog->m_copyOption->text();
        dialog->m_copyOption->setChecked(false);
        dialog->m_keepForAllProjects->setChecked(true);
        dialog->accept();
    }});
    TProjectImportAnswer answer = AskProjectImportCopy(nullptr, 2);
    EXPECT_TRUE(answer.accepted);
    EXPECT_FALSE(answer.copy);
    EXPECT_EQ(answer.subFolder, QStringLiteral("audio"));
    EXPECT_EQ(copyText, QStringLiteral("Copy Files to Project Folder"));
    EXPECT_FALSE(ProjectImportFileOptions().showCopyDialogAll);

    // Later imports proceed without copying and without a dialog.
    answer = AskProjectImportCopy(nullptr, 1);
    EXPECT_TRUE(answer.accepted);
    EXPECT_FALSE(answer.copy);
    EXPECT_EQ(script.shown(), 1);
    EXPECT_EQ(script.unexpected, 0);

    TProjectImportFilesDialog single(nullptr, 1);
    EXPECT_EQ(single.m_copyOption->text(), QStringLiteral("Copy File to Project Folder"));
}

TEST_F(ProjectDialogsTest, TheAllProjectsMessageCanBeSilencedAndStandsForBoth)
{
    const QByteArray key("showCopyDialogForAllProjects");
    const struct
    {
        const char* name;
        bool forThis;
        bool forAll;
        bool silenced;
        const char* message; // empty: none
    } cases[] = {
        {"for all", false, true, false, "The selected option will remain active for all Projects"},
        {"for all, silenced", false, true, true, ""},
        {"both boxes", true, true, false, "The selected option will remain active for all Projects"},
        {"both boxes, silenced", true, true, true, ""},
        {"for this project", true, false, true, "The selected option will remain active for the active Project"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectImportFileOptions() = {};
        if (c.silenced)
            SetPreferredAnswer(key, 1, 0);
        else
            RemovePreferredAnswer(key);
        TModalScript script({[&c](QWidget* window) {
            auto* dialog = qobject_cast<TProjectImportFilesDialog*>(window);
            ASSERT_NE(dialog, nullptr);
            dialog->m_keepForThisProject->setChecked(c.forThis);
            dialog->m_keepForAllProjects->setChecked(c.forAll);
            dialog->accept();
        }});
        TLogCapture capture;
        EXPECT_TRUE(AskProjectImportCopy(nullptr, 1).accepted);
        const QStringList texts = MessageBoxTextsOf(capture.take());
        if (*c.message == 0) {
            EXPECT_TRUE(texts.isEmpty()) << texts.join(u'/').toStdString();
        } else {
            ASSERT_EQ(texts.size(), 1);
            EXPECT_TRUE(texts.first().startsWith(QString::fromLatin1(c.message))) << texts.first().toStdString();
        }
    }
    RemovePreferredAnswer(key);
}

TEST_F(ProjectDialogsTest, ACancelledImportQuestionImportsNothing)
{
    ProjectImportFileOptions() = {};
    TModalScript script({TModalScript::reject()});
    EXPECT_FALSE(AskProjectImportCopy(nullptr, 1).accepted);
    EXPECT_TRUE(ProjectImportFileOptions().showCopyDialogAll);
}

TEST_F(ProjectDialogsTest, NameAndFolderGiveTheProjectFolderAndFile)
{
    const QString work = TPath(folder.path() + QStringLiteral("/Work")).text();
    ProjectSpecificFolder() = work;
    TProjectNameAndPathDialog dialog(nullptr, QStringLiteral("Mix"));
    EXPECT_EQ(dialog.computeTargets(),
              (QStringList{QStringLiteral("Mix"), TPath(work, QStringLiteral("Mix")).text(),
                           TPath(work, QStringLiteral("Mix\\Mix.zpj")).text()}));
    EXPECT_TRUE(dialog.m_buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
    EXPECT_FALSE(dialog.m_preview->text().isEmpty());

    for (const char* blank : {"", "   "}) {
        dialog.m_fileName->setText(QString::fromLatin1(blank));
        EXPECT_FALSE(dialog.m_buttonBox->button(QDialogButtonBox::Ok)->isEnabled()) << blank;
        EXPECT_TRUE(dialog.m_preview->text().isEmpty()) << blank;
    }
}

TEST_F(ProjectDialogsTest, AnExistingProjectFileKeepsTheDialogOpen)
{
    const QString work = TPath(folder.path() + QStringLiteral("/Work")).text();
    ASSERT_TRUE(QDir().mkpath(TPath(work, QStringLiteral("Mix")).toSystemPath()));
    ASSERT_TRUE(QFile(TPath(work, QStringLiteral("Mix\\Mix.zpj")).toSystemPath()).open(QIODevice::WriteOnly));
    ProjectSpecificFolder() = work;
    TProjectNameAndPathDialog dialog(nullptr, QStringLiteral("Mix"));
    TLogCapture capture;
    dialog.setResult(-5);
    dialog.accept();
    EXPECT_EQ(dialog.result(), -5);
    EXPECT_EQ(MessageBoxTextsOf(capture.take()),
              QStringList{QStringLiteral("This project file name already exists. Please use another name.")});

    dialog.m_fileName->setText(QStringLiteral("Fresh"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_TRUE(QDir(TPath(work, QStringLiteral("Fresh")).toSystemPath()).exists());
}

TEST_F(ProjectDialogsTest, ACancelledDialogStillKeepsTheTypedFolder)
{
    ProjectSpecificFolder() = TPath(folder.path()).text();
    const QString typed = TPath(folder.path() + QStringLiteral("/Elsewhere")).text();
    TModalScript script({[typed](QWidget* window) {
        auto* dialog = qobject_cast<TProjectNameAndPathDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        dialog->m_fileName->setText(QStringLiteral("Song"));
        dialog->m_folderPath->setText(TPath::nativeText(typed));
        dialog->reject();
    }});
    EXPECT_EQ(QueryProjectNameAndPath(nullptr, QString()), (QStringList{QString(), QString(), QString()}));
    EXPECT_EQ(ProjectSpecificFolder(), typed);
}

} // namespace
