// Saving, closing, renaming and deleting a document: the close question,
// the overwrite policies with the backup of the old file, the bookkeeping
// after a write, the name selection, templates, saving lists, the rename
// refusals and deleting a document's files.

#include "tests/lib.qtx/source/documents/document_fixtures.h"

#include "foundation/paths/path.h"
#include "foundation/settings/settings_folder.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/project/file_item.h"
#include "tests/support/modal_script.h"
#include "tests/support/pump_until.h"
#include "tests/support/test_files.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>

namespace {

// Shift held: a key press on a window of the program, released at the end.
class TScopedShift
{
public:
    TScopedShift()
    {
        m_window.resize(10, 10);
        m_window.show();
        QTest::keyPress(&m_window, Qt::Key_Shift, Qt::ShiftModifier);
    }
    ~TScopedShift() { QTest::keyRelease(&m_window, Qt::Key_Shift, Qt::NoModifier); }
    TScopedShift(const TScopedShift&) = delete;
    TScopedShift& operator=(const TScopedShift&) = delete;

private:
    QWindow m_window;
};

class DocumentSavingTest : public DocumentsTest
{
protected:
    TSavingDocument* make(const QString& name, const QByteArray& onDisk = "old")
    {
        const QString path = name.isEmpty() ? QString() : makeFile(name);
        if (!path.isEmpty())
            Put(TPath(path).toSystemPath(), onDisk);
        auto* document = new TSavingDocument(type.get(), path);
        m_held.append(TRetainPtr<TDocument>(document));
        return document;
    }
    QString pathOf(const QString& name) const { return TPath(folder.path(), name).text(); }
    static QByteArray onDisk(const QString& path) { return ReadAllOrEmpty(TPath(path).toSystemPath()); }
    // The name selection chooses this path (empty: cancelled).
    void selectNames(QString* chosen)
    {
        DocumentUiHooks().selectNameAndSave = [chosen](TDocument* document, QWidget*, bool wait,
                                                       const TSaveRequest& request, const TFileFormatPtr& format,
                                                       const TSaveOptionsPtr& options, const QString&) {
            if (chosen->isEmpty())
                return QString();
            return document->saveTo(nullptr, format, *chosen, request, options, {0, 0}, wait) ? *chosen : QString();
        };
    }

    QList<TRetainPtr<TDocument>> m_held;
};

// --- the close question ---

TEST_F(DocumentSavingTest, CloseQuestionCases)
{
    enum EAnswer { kNone, kYes, kNo, kCancel };
    struct TCase
    {
        const char* name;
        bool modified = true;
        bool view = true;
        bool locked = false;
        bool shift = false;
        bool quitting = false;
        bool force = false;
        bool declinedBefore = false;
        EAnswer answer = kNone;
        bool result = true;
        bool asked = false;
        bool written = false;
        bool questionAfter = true;
    } cases[] = {
        {.name = "modified, saved", .answer = kYes, .asked = true, .written = true},
        {.name = "modified, declined", .answer = kNo, .asked = true, .questionAfter = false},
        {.name = "modified, cancelled", .answer = kCancel, .result = false, .asked = true},
        {.name = "declined before", .declinedBefore = true, .questionAfter = false},
        {.name = "unmodified", .modified = false},
        {.name = "without a view", .view = false},
        {.name = "Shift held", .shift = true},
        {.name = "forced", .force = true},
        {.name = "locked", .locked = true, .result = false},
        {.name = "locked while quitting", .locked = true, .quitting = true},
        {.name = "quitting", .quitting = true},
    };
    for (const TCase& c : cases) {
        TSavingDocument* document = make(QStringLiteral("close.tst"));
        std::unique_ptr<TFakeView> view(c.view ? new TFakeView(document) : nullptr);
        document->setDataChanged(c.modified);
        document->setSaveQuestionEnabled(!c.declinedBefore);
        if (c.locked)
            document->lock();
        DocumentUiHooks().quittingIrreversibly = [&c] { return c.quitting; };
        const TScopedRegularRun regular;
        TModalScript script;
        if (c.answer == kYes)
            script.add(TModalScript::button(QMessageBox::Yes));
        else if (c.answer == kNo)
            script.add(TModalScript::button(QMessageBox::No));
        else if (c.answer == kCancel)
            script.add(TModalScript::button(QMessageBox::Cancel));
        bool result = false;
        {
            std::unique_ptr<TScopedShift> shift(c.shift ? new TScopedShift : nullptr);
            result = document->doc_queryClose(nullptr, 0, c.force);
        }
        if (c.locked)
            document->unlock();
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(script.shown(), c.asked ? 1 : 0) << c.name;
        EXPECT_EQ(script.unexpected, 0) << c.name;
        EXPECT_EQ(!document->writes.isEmpty(), c.written) << c.name;
        EXPECT_EQ(document->isSaveQuestionEnabled(), c.questionAfter) << c.name;
        EXPECT_EQ(document->discards, c.answer == kNo ? 1 : 0) << c.name;
        if (c.asked) {
            EXPECT_TRUE(script.texts.first().startsWith(QStringLiteral("TestDoc: "))) << c.name;
            EXPECT_TRUE(script.texts.first().contains(QStringLiteral("close.tst"))) << c.name;
            EXPECT_TRUE(script.texts.first().contains(
                QStringLiteral("Do you want to save this document before closing it?")))
                << c.name;
        }
    }
}

TEST_F(DocumentSavingTest, DecliningOnceAsksNothingLater)
{
    TSavingDocument* document = make(QStringLiteral("once.tst"));
    const TFakeView view(document);
    document->setDataChanged(true);
    const TScopedRegularRun regular;
    TModalScript script({TModalScript::button(QMessageBox::No)});
    EXPECT_TRUE(document->doc_queryClose(nullptr, 0, false));
    EXPECT_TRUE(document->doc_queryClose(nullptr, 0, false));
    EXPECT_EQ(script.shown(), 1);
}

TEST_F(DocumentSavingTest, CloseTakesTheDocumentOutOfEveryGroup)
{
    TSavingDocument* document = make(QStringLiteral("grouped.tst"));
    project->insertDoc(TRetainPtr<TDocument>(document), EVisibility::Temporary, TDocViewPlacement::makeDefault(),
                       EExecution::Asynchronous);
    TFileGroup* second = project->createFileGroup(2, TFileGroupId(), false);
    second->addItem(new TFileItem(type.get()));
    second->items().last()->attachDocument(document);
    ASSERT_EQ(project->fileGroups().size(), 2);
    EXPECT_TRUE(document->close(nullptr, false));
    EXPECT_FALSE(project->isDocumentInProject(document));
}

// --- writing ---

TEST_F(DocumentSavingTest, OverwritePolicies)
{
    struct TCase
    {
        const char* name;
        bool backupFlag;
        TOverwritePolicy typePolicy;
        int mode;
        TOverwritePolicy given;
        int protocolAnswer; // 0: no protocol installed
        bool asked;
        bool written;
        const char* backup; // bytes of the backup file, null: none
        bool uniqueName;
    } cases[] = {
        {"plain save replaces", false, {1, 1}, 1, {0, 0}, kOverwriteCancel, false, true, nullptr, false},
        {"backup type keeps the old file", true, {1, 1}, 1, {0, 0}, kOverwriteCancel, false, true, "old", false},
        {"backup type, save as, replaces", true, {1, 1}, 2, {0, 0}, kOverwriteCancel, false, true, nullptr, false},
        {"own policy asks: keep old", false, {3, 1}, 2, {0, 0}, kOverwriteKeepOld, true, true, "old", false},
        {"own policy asks: unique name", false, {4, 1}, 2, {0, 0}, kOverwriteUniqueName, true, true, nullptr, true},
        {"own policy asks: cancel", false, {2, 1}, 2, {0, 0}, kOverwriteCancel, true, false, nullptr, false},
        {"own policy without a protocol", false, {2, 1}, 2, {0, 0}, 0, false, false, nullptr, false},
        {"own policy, own path, save", false, {2, 1}, 1, {0, 0}, kOverwriteCancel, false, true, nullptr, false},
        {"mode 6 never asks", false, {2, 1}, 6, {2, 4}, kOverwriteCancel, false, true, nullptr, false},
        {"given policy asks", false, {1, 1}, 1, {3, 2}, kOverwriteKeepOld, true, true, "old", false},
        {"template request ignores the type", true, {2, 1}, 9, {0, 0}, kOverwriteCancel, false, true, nullptr, false},
    };
    for (const TCase& c : cases) {
        TSavingDocument* document = make(QStringLiteral("policy.tst"));
        const QString path = document->filePath(0);
        QFile::remove(TPath(path + QStringLiteral(".bak")).toSystemPath());
        type->setFlag(TMetaDocument::EFlag::BackupOnSave, c.backupFlag);
        type->setOverwritePolicy(c.typePolicy);
        int asked = 0;
        if (c.protocolAnswer != 0)
            DocumentUiHooks().askFileOverwrite = [&asked, &c](const QString&, int, int) {
                ++asked;
                return c.protocolAnswer;
            };
        else
            DocumentUiHooks().askFileOverwrite = nullptr;
        const bool saved = document->saveTo(nullptr, {}, path, TSaveRequest(c.mode), {}, c.given, true);
        EXPECT_EQ(saved, c.written) << c.name;
        EXPECT_EQ(asked > 0, c.asked) << c.name;
        const QByteArray backup = onDisk(path + QStringLiteral(".bak"));
        EXPECT_EQ(backup, QByteArray(c.backup ? c.backup : "")) << c.name;
        if (c.uniqueName) {
            ASSERT_EQ(document->writes.size(), 1) << c.name;
            EXPECT_NE(document->writes.first(), path) << c.name;
            EXPECT_EQ(onDisk(path), QByteArray("old")) << c.name;
            EXPECT_EQ(onDisk(document->writes.first()), QByteArray("new")) << c.name;
            QFile::remove(TPath(document->writes.first()).toSystemPath());
        } else {
            EXPECT_EQ(onDisk(path), QByteArray(c.written ? "new" : "old")) << c.name;
        }
    }
    type->setFlag(TMetaDocument::EFlag::BackupOnSave, false);
}

TEST_F(DocumentSavingTest, AnOlderBackupMakesRoomForTheNewOne)
{
    type->setFlag(TMetaDocument::EFlag::BackupOnSave);
    TSavingDocument* document = make(QStringLiteral("twice.tst"), "first");
    const QString path = document->filePath(0);
    document->content = "second";
    ASSERT_TRUE(document->doc_save(nullptr, {}, true));
    document->content = "third";
    ASSERT_TRUE(document->doc_save(nullptr, {}, true));
    EXPECT_EQ(onDisk(path + QStringLiteral(".bak")), QByteArray("second"));
    EXPECT_EQ(onDisk(path), QByteArray("third"));
    type->setFlag(TMetaDocument::EFlag::BackupOnSave, false);
}

TEST_F(DocumentSavingTest, FileThatCannotBeWrittenIsRefusedUntouched)
{
    TSavingDocument* document = make(QStringLiteral("locked.tst"));
    const QString system = TPath(document->filePath(0)).toSystemPath();
    ASSERT_TRUE(QFile::setPermissions(system, QFileDevice::ReadOwner));
    if (QFile(system).open(QIODevice::ReadWrite))
        GTEST_SKIP() << "permissions do not bind this user";
    TLogCapture capture;
    EXPECT_FALSE(document->doc_save(nullptr, {}, true));
    EXPECT_TRUE(document->writes.isEmpty());
    EXPECT_EQ(MessageBoxTexts(capture.take()),
              QStringList{QStringLiteral("This file cannot be overwritten because it is already in use. Please use "
                                         "another name.")});
    QFile::setPermissions(system, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(onDisk(document->filePath(0)), QByteArray("old"));
}

TEST_F(DocumentSavingTest, SavingUnderANewNameAdoptsItAndRecordsTheOldName)
{
    TSavingDocument* document = make(QStringLiteral("before.tst"));
    document->setDataChanged(true);
    const QString before = document->filePath(0);
    const QString after = pathOf(QStringLiteral("after.tst"));
    QSignalSpy renamed(manager.get(), &TDocManager::signalRenamedDocument);
    QSignalSpy saved(document, &TDocument::signalSaved);
    ASSERT_TRUE(document->saveTo(nullptr, {}, after, TSaveRequest(after), {}, {0, 0}, true));
    EXPECT_EQ(document->filePath(0), after);
    EXPECT_FALSE(document->isDataChanged());
    EXPECT_EQ(renamed.size(), 1);
    EXPECT_EQ(saved.size(), 1);
    ASSERT_EQ(manager->history().recentFiles().size(), 1);
    EXPECT_EQ(manager->history().recentFiles().first().path, before);
}

TEST_F(DocumentSavingTest, WritesThatTheDocumentDoesNotAdopt)
{
    struct TCase
    {
        const char* name;
        int mode;
        bool stillModified;
        bool recordedAsWritten;
    } cases[] = {
        {"a copy", 4, true, true},
        {"a location not adopted", 8, true, false},
    };
    for (const TCase& c : cases) {
        TSavingDocument* document = make(QStringLiteral("kept.tst"));
        document->setDataChanged(true);
        const QString copy = pathOf(QStringLiteral("copy.tst"));
        ASSERT_TRUE(document->saveTo(nullptr, {}, copy, TSaveRequest(c.mode), {}, {0, 0}, true)) << c.name;
        EXPECT_EQ(document->filePath(0), pathOf(QStringLiteral("kept.tst"))) << c.name;
        EXPECT_EQ(document->isDataChanged(), c.stillModified) << c.name;
        const bool recorded = !manager->history().recentFiles().isEmpty()
                              && manager->history().recentFiles().first().path == copy
                              && manager->history().recentFiles().first().savedTime.isValid();
        EXPECT_EQ(recorded, c.recordedAsWritten) << c.name;
        manager->history().removePath(copy);
    }
}

TEST_F(DocumentSavingTest, UntitledDocumentAsksForAName)
{
    TSavingDocument* document = make(QString());
    QString chosen;
    selectNames(&chosen);
    EXPECT_FALSE(document->doc_save(nullptr, {}, true));
    EXPECT_TRUE(document->isUntitled());

    chosen = pathOf(QStringLiteral("named.tst"));
    EXPECT_TRUE(document->doc_save(nullptr, {}, true));
    EXPECT_EQ(document->filePath(0), chosen);
    EXPECT_EQ(onDisk(chosen), QByteArray("new"));
    EXPECT_EQ(document->modes, QList<int>{2});
    EXPECT_TRUE(manager->history().recentFiles().isEmpty()); // an untitled document leaves no old name
    // Without a name selection nothing is saved.
    DocumentUiHooks().selectNameAndSave = nullptr;
    TSavingDocument* other = make(QString());
    EXPECT_FALSE(other->doc_save(nullptr, {}, true));
}

TEST_F(DocumentSavingTest, AskingToSaveAnUntitledDocumentFirst)
{
    TSavingDocument* titled = make(QStringLiteral("titled.tst"));
    EXPECT_TRUE(titled->askSaveUntitled(nullptr, QStringLiteral("Save it?")));
    TSavingDocument* untitled = make(QString());
    QString chosen = pathOf(QStringLiteral("asked.tst"));
    selectNames(&chosen);
    {
        const TScopedRegularRun regular;
        TModalScript script({TModalScript::button(QMessageBox::Cancel)});
        EXPECT_FALSE(untitled->askSaveUntitled(nullptr, QStringLiteral("Save it?")));
        EXPECT_EQ(script.texts, QStringList{QStringLiteral("Save it?")});
    }
    EXPECT_TRUE(untitled->isUntitled());
    EXPECT_TRUE(untitled->askSaveUntitled(nullptr, QString()));
    EXPECT_EQ(untitled->filePath(0), chosen);
}

TEST_F(DocumentSavingTest, ListsAreSavedTypeByTypeAndStopAtAFailure)
{
    TTestMetaDocument early("Early", kOtherTypeId, "100", QStringLiteral("ear"));
    QStringList order;
    const auto track = [&order](TSavingDocument* document) {
        QObject::connect(document, &TDocument::signalAboutToSave, [document, &order] {
            order.append(TPath::fileName(document->filePath(0)));
        });
    };
    TSavingDocument* late = make(QStringLiteral("late.tst"));
    auto* first = new TSavingDocument(&early, makeFile(QStringLiteral("first.ear")));
    m_held.append(TRetainPtr<TDocument>(first));
    for (TSavingDocument* document : {late, first})
        track(document);
    EXPECT_TRUE(TDocument::saveDocumentsInTypeOrder(nullptr, {late, first}));
    EXPECT_EQ(order, (QStringList{QStringLiteral("first.ear"), QStringLiteral("late.tst")}));

    order.clear();
    first->failWrites = true;
    EXPECT_FALSE(TDocument::saveDocumentsInTypeOrder(nullptr, {late, first}));
    EXPECT_EQ(order, QStringList{QStringLiteral("first.ear")});
    EXPECT_TRUE(TDocument::saveDocumentsInTypeOrder(nullptr, {}));
}

TEST_F(DocumentSavingTest, TemplateIsWrittenToTheTypesTemplateFolder)
{
    TSavingDocument* document = make(QStringLiteral("source.tst"));
    QTemporaryDir settings;
    SetSettingsFolder(TPath(settings.path()));
    document->templateName = QStringLiteral("Mine");
    for (bool fromDialog : {false, true}) {
        document->templateFromDialog = fromDialog;
        int asked = 0;
        DocumentUiHooks().askFileOverwrite = [&asked](const QString&, int type, int kind) {
            ++asked;
            EXPECT_EQ(type, 2);
            EXPECT_EQ(kind, 4);
            return int(kOverwriteReplace);
        };
        ASSERT_TRUE(document->doc_saveAsTemplate(nullptr, QStringLiteral("Mine")));
        const QString path = type->templatePath(QStringLiteral("Mine"));
        EXPECT_EQ(onDisk(path), QByteArray("template"));
        // The second save meets the first template and asks.
        EXPECT_EQ(asked, fromDialog ? 1 : 0);
    }
    document->templateName.clear();
    EXPECT_FALSE(document->doc_saveAsTemplate(nullptr, QStringLiteral("None")));
    SetSettingsFolder(TPath());
}

TEST_F(DocumentSavingTest, SavedPathsNeedASavedDocument)
{
    TSavingDocument* document = make(QStringLiteral("saved.tst"));
    QStringList paths;
    EXPECT_TRUE(document->doc_savedFilePaths(true, &paths));
    EXPECT_EQ(paths, QStringList{document->filePath(0)});
    document->setDataChanged(true);
    TLogCapture capture;
    EXPECT_FALSE(document->doc_savedFilePaths(true, &paths));
    EXPECT_FALSE(make(QString())->checkSavedForOperation(false));
    EXPECT_EQ(MessageBoxTexts(capture.take()),
              QStringList{QStringLiteral("The active file is not saved. Please save it, then call this function again.")});
}

// --- rename ---

TEST_F(DocumentSavingTest, RenameRefusals)
{
    TSavingDocument* document = make(QStringLiteral("name.tst"));
    const QString path = document->filePath(0);
    makeFile(QStringLiteral("taken.tst"));
    makeFile(QStringLiteral("NAME.tst"));
    struct TCase
    {
        const char* name;
        QString target;
        bool readOnly;
        const char* message;
    } cases[] = {
        {"read-only file", pathOf(QStringLiteral("other.tst")), true,
         "The file is set as \"read-only\". It cannot be modified."},
        {"another volume", QStringLiteral("/proc/moved.tst"), false,
         "The file could not be renamed: it must remain on the same volume."},
        {"existing target", pathOf(QStringLiteral("taken.tst")), false,
         "The file could not be renamed because the following file already exists:"},
        {"existing target differing in case", pathOf(QStringLiteral("NAME.tst")), false,
         "The file could not be renamed because the following file already exists:"},
    };
    for (const TCase& c : cases) {
        const QString system = TPath(path).toSystemPath();
        if (c.readOnly)
            QFile::setPermissions(system, QFileDevice::ReadOwner);
        TLogCapture capture;
        EXPECT_FALSE(document->rename(c.target, nullptr)) << c.name;
        QFile::setPermissions(system, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QStringList texts = MessageBoxTexts(capture.take());
        ASSERT_EQ(texts.size(), 1) << c.name;
        EXPECT_TRUE(texts.first().startsWith(QString::fromLatin1(c.message))) << c.name << texts.first().toStdString();
        EXPECT_EQ(document->filePath(0), path) << c.name;
        EXPECT_TRUE(QFileInfo::exists(system)) << c.name;
    }
}

TEST_F(DocumentSavingTest, RenameMovesTheFileAndTellsEveryone)
{
    TSavingDocument* document = make(QStringLiteral("old.tst"));
    TSavingDocument* watcher = make(QStringLiteral("watcher.tst"));
    const QString before = document->filePath(0);
    const QString after = pathOf(QStringLiteral("New.tst"));
    QSignalSpy renamed(manager.get(), &TDocManager::signalRenamedDocument);
    QStringList oldPaths;
    ASSERT_TRUE(document->rename(after, &oldPaths));
    EXPECT_EQ(oldPaths, QStringList{before});
    EXPECT_EQ(document->filePath(0), after);
    EXPECT_FALSE(QFileInfo::exists(TPath(before).toSystemPath()));
    EXPECT_EQ(onDisk(after), QByteArray("old"));
    EXPECT_EQ(renamed.size(), 1);
    EXPECT_EQ(watcher->renamedPairs, QStringList{before + QStringLiteral(" > ") + after});
    // A change of case alone renames too, when no such file exists.
    const QString lower = pathOf(QStringLiteral("new.tst"));
    ASSERT_TRUE(document->rename(lower, nullptr));
    EXPECT_EQ(document->filePath(0), lower);
}

TEST_F(DocumentSavingTest, RenameIntoAMissingFolderAsksToCreateIt)
{
    TSavingDocument* document = make(QStringLiteral("moving.tst"));
    const QString target = pathOf(QStringLiteral("sub/moving.tst"));
    {
        const TScopedRegularRun regular;
        TModalScript script({TModalScript::button(QMessageBox::No)});
        EXPECT_FALSE(document->rename(target, nullptr));
        ASSERT_EQ(script.shown(), 1);
        EXPECT_TRUE(script.texts.first().startsWith(
            QStringLiteral("The following directory does not exist. Do you want to create it?")));
    }
    EXPECT_FALSE(QFileInfo::exists(TPath(pathOf(QStringLiteral("sub"))).toSystemPath()));
    // The test run answers yes.
    EXPECT_TRUE(document->rename(target, nullptr));
    EXPECT_EQ(onDisk(target), QByteArray("old"));
}

TEST_F(DocumentSavingTest, RenamingAnUntitledDocumentRenamesItsName)
{
    TSavingDocument* document = make(QString());
    QSignalSpy renamed(manager.get(), &TDocManager::signalRenamedDocument);
    ASSERT_TRUE(document->rename(QStringLiteral("Take 5"), nullptr));
    EXPECT_EQ(document->doc_displayName(0), QStringLiteral("Take 5"));
    EXPECT_TRUE(document->isUntitled());
    EXPECT_EQ(renamed.size(), 1);
}

TEST_F(DocumentSavingTest, RenameDialogRunsOnlyForAChangedName)
{
    TSavingDocument* document = make(QStringLiteral("dialog.tst"));
    QString answer;
    DocumentUiHooks().renameDialog = [&answer](TDocument*, QWidget*) { return answer; };
    document->doc_renameWithDialog(nullptr);
    EXPECT_EQ(document->filePath(0), pathOf(QStringLiteral("dialog.tst")));
    answer = pathOf(QStringLiteral("renamed.tst"));
    document->doc_renameWithDialog(nullptr);
    EXPECT_EQ(document->filePath(0), answer);
}

// --- delete ---

TEST_F(DocumentSavingTest, ReferencedDocumentIsDeletableOnlyWhenNotAskedAloud)
{
    TSavingDocument* document = make(QStringLiteral("used.tst"));
    struct TClient : TClientOfDocumentsProxy
    {
        void documentNotification(TDocument*) override {}
    } client;
    document->addClient(&client);
    QStringList paths;
    EXPECT_TRUE(document->doc_canDelete(false, &paths));
    EXPECT_EQ(paths, QStringList{document->filePath(0)});
    TLogCapture capture;
    EXPECT_FALSE(document->doc_canDelete(true, &paths));
    EXPECT_EQ(MessageBoxTexts(capture.take()),
              QStringList{QStringLiteral("Some open documents have a reference to this file. It is not possible to "
                                         "delete it.")});
    document->removeClient(&client, false);
    EXPECT_TRUE(document->doc_canDelete(true, &paths));
    EXPECT_FALSE(make(QString())->doc_canDelete(false, &paths));
}

TEST_F(DocumentSavingTest, DeletingCloseTheDocumentThenItsFiles)
{
    const QString path = makeFile(QStringLiteral("doomed.tst"));
    TSavingDocument* watcher = make(QStringLiteral("watching.tst"));
    QPointer<TDocument> doomed;
    {
        auto* document = new TSavingDocument(type.get(), path);
        doomed = document;
        const TRetainPtr<TDocument> hold(document);
        project->insertDoc(hold, EVisibility::Persistent, TDocViewPlacement::makeDefault(), EExecution::Asynchronous);
        document->doc_deleteFile(true);
        EXPECT_FALSE(document->isSaveQuestionEnabled());
        EXPECT_FALSE(project->isDocumentInProject(document));
        EXPECT_TRUE(QFileInfo::exists(TPath(path).toSystemPath())); // deleted from the event loop
    }
    EXPECT_TRUE(PumpUntil([&] { return !QFileInfo::exists(TPath(path).toSystemPath()); }));
    EXPECT_TRUE(doomed.isNull());
    EXPECT_EQ(watcher->deletedPaths, QStringList{path});
}

} // namespace
