#pragma once

// The small document type of the document framework's tests ("TestDoc",
// files "*.tst"), a view that stands for the docking engine's, and a fixture
// with a started project, the manager, the type and a folder of files. The
// fixture plays the main window: every inserted item is shown (open).

#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/doc_view.h"
#include "lib.qtx/source/documents/project/file_group.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/documents/project/project.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <memory>
#include <vector>

inline constexpr int32_t kTestTypeId = 0x8;
inline constexpr int32_t kOtherTypeId = 0x10;

// Writes the bytes as the whole file at the path (in the tree's path form).
bool PutFile(const QString& path, const QByteArray& bytes);

class TTestDocument : public TDocument
{
    Q_OBJECT

public:
    using TDocument::TDocument;

    bool doc_isSavingInBackground() override { return savingInBackground; }

    bool savingInBackground = false;
    TDocMementoPtr memento; // what the type was given when it opened
};

// A document that writes its content as the whole file.
class TSavingDocument : public TTestDocument
{
public:
    using TTestDocument::TTestDocument;

    bool doc_writeToFile(QWidget*, const TFileFormatPtr&, const QString& path, const TSaveRequest& request,
                         bool*, const TSaveOptionsPtr&, bool) override
    {
        writes.append(path);
        modes.append(request.mode);
        if (failWrites)
            return false;
        return PutFile(path, content);
    }
    void doc_discardChanges() override { ++discards; }
    bool doc_onReferencedFileRenamed(TDocument*, const QString& oldPath, const QString& newPath) override
    {
        renamedPairs.append(oldPath + QStringLiteral(" > ") + newPath);
        return true;
    }
    bool doc_onFileDeleted(const QString& path) override
    {
        deletedPaths.append(path);
        return true;
    }
    bool doc_refersTo(TDocument* other) override { return other && other == refersTo; }
    TRetainPtr<TDocument> doc_createTemplateDocument(QWidget*, QString* name, bool* fromDialog) override
    {
        if (templateName.isEmpty())
            return {};
        *name = templateName;
        *fromDialog = templateFromDialog;
        auto* made = new TSavingDocument(type(), QString());
        made->content = "template";
        madeTemplate = made;
        return TRetainPtr<TDocument>(made);
    }
    void doc_onTemplateSaved() override { ++templatesSaved; }

    QByteArray content = "new";
    QStringList writes;
    QList<int> modes;
    bool failWrites = false;
    int discards = 0;
    QStringList renamedPairs;
    QStringList deletedPaths;
    TDocument* refersTo = nullptr;
    QString templateName;
    bool templateFromDialog = false;
    QPointer<TDocument> madeTemplate;
    int templatesSaved = 0;
};

// Reads "val" from its archive; refuses a negative value.
class TTestMemento : public ADocMemento
{
public:
    bool read(TArchiveDeserializer& reader) override;
    int32_t value = 0;
};

class TTestMetaDocument : public TMetaDocument
{
public:
    // "TestDoc" opening "*.tst", or another key, id and suffix for a second type.
    explicit TTestMetaDocument(const char* key = "TestDoc", int32_t id = kTestTypeId, const char* sortKey = "150",
                               const QString& suffix = QStringLiteral("tst"));

    TRetainPtr<TDocument> openDocument(QWidget* window, const QString& path, const TDocMementoPtr& memento,
                                       bool typeOption, bool flag, bool skipReuse, const TOpenContext& context,
                                       bool* handled) override;
    TDocMementoPtr createMemento() override { return std::make_shared<TTestMemento>(); }
    QString variantName(const QString& path, int kind) override;
    bool beginBatch(int count) override;
    void endBatch() override { ++endBatchCalls; }
    int classifyFile(const QString& path) override { return classified.value(path, 0); }
    TRetainPtr<TDocument> openFile(QWidget* window, const QString& path, int kind) override;

    void setFlagsForTest(TFlags flags) { m_flags = flags; }
    void setTag(const char* tag) { m_tag = tag; }
    void setDefaultExtension(const QString& extension) { m_defaultExtension = extension; }
    void setInitialOpenFolder(const QString& folder) { m_initialOpenFolder = folder; }
    void setIconName(const QByteArray& name) { m_iconName = name; }
    void setRecentListName(const QByteArray& name) { m_recentListName = name; }
    void setOpenFilterText(const QString& text, const QString& allFilesLabel)
    {
        m_openFilterText = text;
        m_allFilesLabel = allFilesLabel;
        resetOpenFilter();
    }
    void setOrder(int32_t order) { m_order = order; }
    void setOverwritePolicy(TOverwritePolicy policy) { m_overwritePolicy = policy; }
    void setBackupSuffix(const char* suffix) { m_backupSuffix = suffix; }

    QStringList opened;              // paths given to openDocument, in order
    QList<bool> lastOfBatch;         // the manager's flag at each openDocument
    QList<bool> waitCursorAtOpen;    // whether the wait cursor showed at each openDocument
    QStringList failing;             // paths whose open gives nothing
    QString cancelAt;                // the open of this path reports a cancel
    QHash<QString, int> classified;  // paths with a kind of their own
    QStringList openedByKind;        // paths given to openFile
    bool refuseBatch = false;
    int beginBatchCalls = 0;
    int endBatchCalls = 0;
};

// A view of the docking engine as far as documents see it. Closing it
// leaves its document as a view does; a view made by Show deletes itself
// when it closes, one on the stack only leaves.
class TFakeView : public IDocView
{
public:
    explicit TFakeView(TDocument* document);
    ~TFakeView() override;
    // A view on the heap that goes when it closes.
    static TFakeView* Show(TDocument* document);

    TDocument* viewDocument() const override { return m_document.get(); }
    int64_t viewId() const override { return m_id; }
    QWidget* viewWidget() override { return nullptr; }
    void refreshCaption() override { ++captionRefreshes; }
    void activateView() override { ++activations; }
    // As the document's last view the document is asked first.
    bool queryClose(int argument) override;
    void closeView() override;
    TDockPlace dockPlace() const override { return place; }
    int askView(int a, int, int) override { return a == int(m_id) ? 0 : 1; }
    void storeState() override { ++storedStates; }

    int captionRefreshes = 0;
    int activations = 0;
    int storedStates = 0;
    bool vetoClose = false;
    bool closed = false;
    TDockPlace place;

private:
    void leave();

    TRetainPtr<TDocument> m_document;
    int64_t m_id;
    bool m_deleteOnClose = false;
};

// Message boxes run (and a test answers them) while it lives; the
// fixtures' default is the test run, where they answer by themselves.
class TScopedRegularRun
{
public:
    TScopedRegularRun();
    ~TScopedRegularRun();
    TScopedRegularRun(const TScopedRegularRun&) = delete;
    TScopedRegularRun& operator=(const TScopedRegularRun&) = delete;
};

// The texts of the message boxes of a test run ("Message box: " removed),
// from the messages of a log capture.
QStringList MessageBoxTexts(const std::vector<TCapturedMessage>& messages);

class DocumentsTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An empty file of that name in the folder; its path.
    QString makeFile(const QString& name);
    // Opens through the manager as a user's open of one file does.
    TRetainPtr<TDocument> open(const QString& path, int insertMode = TDocManager::kInsertAndActivate);
    TFileGroup* activeGroup() const { return project->fileGroup(project->activeFileGroupId()); }

    QTemporaryDir folder;
    std::unique_ptr<TProject> project;
    std::unique_ptr<TDocManager> manager;
    std::unique_ptr<TTestMetaDocument> type;
};
