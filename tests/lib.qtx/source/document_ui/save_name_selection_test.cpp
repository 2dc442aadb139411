// The name selection of a save: what the save selector proposes, and the
// write to the name the user chose (or nothing when he cancels).

#include "tests/lib.qtx/source/document_ui/document_ui_fixture.h"

#include "lib.qtx/source/dialogs/file_selector.h"
#include "lib.qtx/source/document_ui/install_document_ui.h"
#include "lib.qtx/source/document_ui/save_file_as_dialog.h"
#include "lib.qtx/source/document_ui/save_name_selection.h"
#include "tests/support/modal_script.h"

#include <QtCore/QFileInfo>
#include <QtWidgets/QCheckBox>

namespace {

class SaveNameSelectionTest : public DocumentUiTest
{
protected:
    void SetUp() override
    {
        DocumentUiTest::SetUp();
        InstallDocumentUi();
        // These tests answer through the selector's backend; the save-as
        // dialog itself is driven in SaveAsRunsTheProgramsDialog.
        DocumentUiHooks().runSaveAsDialog = [](TDocument*, TFileSelector* selector, const QByteArray&,
                                               TSaveRequest&, bool, const TSaveOptionsPtr&, const char*) {
            return selector->Select(nullptr);
        };
        // The user answers with the path in `answer`, or cancels when it is empty.
        TFileSelector::SetBackend([this](const TFileDialogRequest& request, QString*) {
            ++asked;
            caption = request.caption;
            return answer.isEmpty() ? QStringList() : QStringList{answer};
        });
    }
    void TearDown() override
    {
        TFileSelector::SetBackend({});
        DocumentUiTest::TearDown();
    }
    QString pathIn(const QString& name) const { return TPath(TPath(folder.path()).text(), name).text(); }

    QString answer;
    QString caption;
    int asked = 0;
};

TEST_F(SaveNameSelectionTest, TheSelectorProposesNameFolderAndCaption)
{
    TUiDocument* named = document(QStringLiteral("song.uid"), false);
    // The type strips extensions (the default): the name is proposed without one.
    const QString proposed = TPath::withFileName(named->filePath(0), QStringLiteral("song"), false).text();
    struct Case
    {
        const char* name;
        TSaveRequest request;
        QString caption;
    };
    TSaveRequest withText(2);
    withText.path = QStringLiteral("copy");
    const QList<Case> cases = {
        {"save as", TSaveRequest(2), "Save UiDoc \"song\""},
        {"base dialog", TSaveRequest(3), "Save UiDoc"},
        {"with a text", withText, "Save UiDoc \"song\" (copy)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFileSelector selector;
        TFileFormatPtr format;
        PrepareSaveAs(named, &selector, c.request, {}, nullptr, &format);
        EXPECT_EQ(selector.mode, TFileSelector::kSaveFile);
        EXPECT_EQ(selector.caption, c.caption);
        EXPECT_EQ(selector.proposedPath, proposed);
        EXPECT_EQ(selector.initialFolder, TPath::parentPath(named->filePath(0)).text());
        EXPECT_EQ(selector.defaultSuffix, QStringLiteral("uid"));
        EXPECT_EQ(selector.document, named);
        EXPECT_TRUE(format);
        EXPECT_FALSE(selector.createFolder);
    }
}

TEST_F(SaveNameSelectionTest, WithoutStrippingTheNameKeepsItsExtension)
{
    type->setFlagsForTest(type->flags() & ~TMetaDocument::TFlags(TMetaDocument::EFlag::StripExtension));
    TUiDocument* named = document(QStringLiteral("song.uid"), false);
    TFileSelector selector;
    QByteArray fileTypeKey("unchanged");
    PrepareSaveAs(named, &selector, TSaveRequest(2), {}, &fileTypeKey, nullptr);
    EXPECT_EQ(selector.caption, QStringLiteral("Save UiDoc \"song.uid\""));
    EXPECT_EQ(selector.proposedPath, named->filePath(0));
    EXPECT_EQ(fileTypeKey, QByteArray("unchanged"));
}

TEST_F(SaveNameSelectionTest, AMissingFolderIsMarkedForCreation)
{
    auto* gone = new TUiDocument(type.get(), pathIn(QStringLiteral("gone/x.uid")));
    held.append(TRetainPtr<TDocument>(gone));
    TFileSelector selector;
    PrepareSaveAs(gone, &selector, TSaveRequest(2), {}, nullptr, nullptr);
    EXPECT_TRUE(selector.createFolder);
}

TEST_F(SaveNameSelectionTest, SavingAnUntitledDocumentAdoptsTheChosenName)
{
    TUiDocument* untitled = document({});
    answer = pathIn(QStringLiteral("chosen.uid"));
    EXPECT_TRUE(untitled->doc_save(nullptr, {}, true));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(untitled->filePath(0), answer);
    EXPECT_EQ(untitled->writes, QStringList{answer});
    EXPECT_FALSE(untitled->doc_isModified());
    EXPECT_TRUE(QFileInfo::exists(TPath(answer).toSystemPath()));
    EXPECT_EQ(type->lastUsedSaveFilter(), QByteArray("uid"));
}

TEST_F(SaveNameSelectionTest, CancellingLeavesTheDocumentUntitled)
{
    TUiDocument* untitled = document({});
    EXPECT_FALSE(untitled->doc_save(nullptr, {}, true));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(untitled->isUntitled());
    EXPECT_TRUE(untitled->writes.isEmpty());
    EXPECT_TRUE(untitled->doc_isModified());
}

TEST_F(SaveNameSelectionTest, ACopyToTheDocumentsOwnFileIsRefused)
{
    TUiDocument* named = document(QStringLiteral("own.uid"));
    answer = named->filePath(0);
    TLogCapture capture;
    EXPECT_TRUE(SelectNameAndSave(named, nullptr, true, TSaveRequest(4), {}, {}, {}).isEmpty());
    EXPECT_TRUE(named->writes.isEmpty());
    const QStringList texts = MessageBoxTextsOf(capture.take());
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.first().startsWith(QStringLiteral("The name you have specified is used by a file")));

    // A copy elsewhere is written and not adopted.
    answer = pathIn(QStringLiteral("copy.uid"));
    EXPECT_EQ(SelectNameAndSave(named, nullptr, true, TSaveRequest(4), {}, {}, {}), answer);
    EXPECT_EQ(named->writes, QStringList{answer});
    EXPECT_EQ(named->filePath(0), pathIn(QStringLiteral("own.uid")));
}

TEST_F(SaveNameSelectionTest, AGivenNameSkipsTheDialog)
{
    TUiDocument* untitled = document({});
    const QString target = pathIn(QStringLiteral("given.uid"));
    EXPECT_EQ(SelectNameAndSave(untitled, nullptr, true, TSaveRequest(2), {}, {}, target), target);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(untitled->filePath(0), target);
}

// A document type with a save-as dialog of its own.
class TOwnDialogDocument : public TUiDocument
{
public:
    using TUiDocument::TUiDocument;
    bool doc_runSaveAsDialog(TFileSelector* selector, const QByteArray&, TSaveRequest&, bool,
                             const TSaveOptionsPtr&, const char* settingsKey) override
    {
        ++ownDialogRuns;
        lastSettingsKey = settingsKey;
        selector->chosenPaths = {answer};
        return true;
    }
    int ownDialogRuns = 0;
    QByteArray lastSettingsKey;
    QString answer;
};

TEST_F(SaveNameSelectionTest, ModeThreeTakesTheBaseDialogOthersTheTypesOwn)
{
    auto* own = new TOwnDialogDocument(type.get());
    held.append(TRetainPtr<TDocument>(own));
    own->answer = pathIn(QStringLiteral("own.uid"));
    answer = pathIn(QStringLiteral("base.uid"));

    EXPECT_EQ(SelectNameAndSave(own, nullptr, true, TSaveRequest(2), {}, {}, {}), own->answer);
    EXPECT_EQ(own->ownDialogRuns, 1);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(own->lastSettingsKey, QByteArray("SaveDialog_UiDoc"));

    EXPECT_EQ(SelectNameAndSave(own, nullptr, true, TSaveRequest(3), {}, {}, {}), answer);
    EXPECT_EQ(own->ownDialogRuns, 1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(caption, QStringLiteral("Save UiDoc"));
}

TEST_F(SaveNameSelectionTest, TheSaveAsPageWritesWhatItsSelectorHolds)
{
    TUiDocument* untitled = document({});
    TFileSelector selector;
    PrepareSaveAs(untitled, &selector, TSaveRequest(2), {}, nullptr, nullptr);
    selector.chosenPaths = {pathIn(QStringLiteral("page.uid"))};
    QString written;
    EXPECT_TRUE(SaveNowFromSaveAsPage(untitled, nullptr, true, &selector, TSaveRequest(2), {}, {}, true, &written));
    EXPECT_EQ(written, pathIn(QStringLiteral("page.uid")));
    selector.chosenPaths.clear();
    EXPECT_FALSE(SaveNowFromSaveAsPage(untitled, nullptr, true, &selector, TSaveRequest(2), {}, {}, true, &written));
    EXPECT_TRUE(written.isEmpty());
}

TEST_F(SaveNameSelectionTest, SaveAsRunsTheProgramsDialog)
{
    InstallDocumentUi();
    type->setFavouriteFolders({pathIn(QStringLiteral("favourites"))});
    TUiDocument* named = document(QStringLiteral("take.uid"));
    const QString original = named->filePath(0);
    struct Case
    {
        const char* name;
        bool saveCopy;
        int writtenMode;
        bool adopted;
    };
    for (const Case& c : {Case{"save a copy", true, 4, false}, Case{"save as", false, 2, true}}) {
        SCOPED_TRACE(c.name);
        const QString target = pathIn(QString::fromLatin1(c.saveCopy ? "copy.uid" : "renamed.uid"));
        QStringList suggestions;
        QString shownName;
        TModalScript script({[&](QWidget* window) {
            auto* dialog = qobject_cast<TSaveFileAsDialog*>(window);
            ASSERT_NE(dialog, nullptr);
            shownName = dialog->m_fileName->text();
            for (const QString& other : dialog->m_folderName->otherPaths())
                suggestions << TPath::nativeText(other);
            dialog->m_fileName->setText(TPath::fileName(target, false));
            dialog->m_saveCopy->setChecked(c.saveCopy);
            dialog->accept();
        }});
        EXPECT_EQ(SelectNameAndSave(named, nullptr, true, TSaveRequest(2), {}, {}, {}), target);
        EXPECT_EQ(script.unexpected, 0);
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(named->modes.value(named->modes.size() - 1), c.writtenMode);
        EXPECT_EQ(named->filePath(0), c.adopted ? target : original);
        EXPECT_TRUE(suggestions.contains(TPath::nativeText(pathIn(QStringLiteral("favourites")))));
        EXPECT_EQ(shownName, QStringLiteral("take"));
    }
}

} // namespace
