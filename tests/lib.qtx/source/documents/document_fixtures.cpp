#include "tests/lib.qtx/source/documents/document_fixtures.h"

#include <QtWidgets/QApplication>

#include "foundation/archives/archive_deserializer.h"
#include "foundation/system/run_mode.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/project/file_item.h"
#include "lib.qtx/source/documents/task_scopes.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <atomic>

bool TTestMemento::read(TArchiveDeserializer& reader)
{
    value = reader.readInt(-1, "val");
    return value >= 0;
}

TTestMetaDocument::TTestMetaDocument(const char* key, int32_t id, const char* sortKey, const QString& suffix)
    : TMetaDocument(key, id, sortKey)
{
    m_displayName = QString::fromLatin1(key);
    m_pluralName = m_displayName + u's';
    m_categoryWord = QStringLiteral("tests");
    m_openFilterText = QStringLiteral("{%1}Test File (*.%1)|*.%1|").arg(suffix);
    m_defaultExtension = suffix;
    m_flags |= EFlag::PrimaryFileType | EFlag::ProjectTracked | EFlag::RecordInRecentFiles
               | EFlag::MultipleSelection;
}

TRetainPtr<TDocument> TTestMetaDocument::openDocument(QWidget*, const QString& path, const TDocMementoPtr& memento,
                                                      bool, bool, bool, const TOpenContext&, bool*)
{
    opened.append(path);
    lastOfBatch.append(GetDocManager() && GetDocManager()->isLastOfBatch());
    waitCursorAtOpen.append(QApplication::overrideCursor() != nullptr &&
                            QApplication::overrideCursor()->shape() == Qt::WaitCursor);
    if (path == cancelAt) {
        if (TValueTaskScope* scope = FindValueTaskScope(TaskTagId<kCancelledOperation>()))
            scope->value = 1;
        return {};
    }
    if (failing.contains(path))
        return {};
    auto* document = new TTestDocument(this, path);
    document->memento = memento;
    return TRetainPtr<TDocument>(document);
}

QString TTestMetaDocument::variantName(const QString& path, int kind)
{
    return kind == 2 ? path + QStringLiteral(".mem") : QString();
}

bool TTestMetaDocument::beginBatch(int)
{
    ++beginBatchCalls;
    return !refuseBatch;
}

TRetainPtr<TDocument> TTestMetaDocument::openFile(QWidget*, const QString& path, int)
{
    openedByKind.append(path);
    return TRetainPtr<TDocument>(new TTestDocument(this, path));
}

namespace {

std::atomic<int64_t> gNextViewId{1};

} // namespace

TFakeView::TFakeView(TDocument* document)
    : m_document(document)
    , m_id(gNextViewId.fetch_add(1))
{
    document->addView(this);
    if (TDocManager* manager = document->manager())
        manager->registerView(this);
}

TFakeView::~TFakeView()
{
    leave();
}

TFakeView* TFakeView::Show(TDocument* document)
{
    auto* view = new TFakeView(document);
    view->m_deleteOnClose = true;
    return view;
}

void TFakeView::leave()
{
    if (!m_document)
        return;
    if (TDocManager* manager = m_document->manager())
        manager->unregisterView(this);
    m_document->removeView(this);
}

bool TFakeView::queryClose(int argument)
{
    if (vetoClose)
        return false;
    if (m_document && m_document->views().size() == 1 && !m_document->doc_queryClose(nullptr, argument, false))
        return false;
    closeView();
    return true;
}

void TFakeView::closeView()
{
    if (closed || !m_document)
        return;
    closed = true;
    m_document->doc_onViewClosing(this);
    leave();
    if (!m_document->hasViews()) {
        m_document->recordInRecentFiles();
        m_document->doc_onLastViewClosed();
    }
    // The view's reference goes with it; the document may go too.
    TRetainPtr<TDocument> released = std::move(m_document);
    released.reset();
    if (m_deleteOnClose)
        delete this;
}

bool PutFile(const QString& path, const QByteArray& bytes)
{
    const QString system = TPath(path).toSystemPath();
    QDir().mkpath(QFileInfo(system).path());
    QFile file(system);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

TScopedRegularRun::TScopedRegularRun()
{
    SetRunModeFromFirstArgument(u"");
}

TScopedRegularRun::~TScopedRegularRun()
{
    SetRunModeFromFirstArgument(u"--unit_test");
}

QStringList MessageBoxTexts(const std::vector<TCapturedMessage>& messages)
{
    const QString prefix = QStringLiteral("Message box: ");
    QStringList texts;
    for (const TCapturedMessage& message : messages) {
        if (message.category == "Log.Testing" && message.text.startsWith(prefix))
            texts.append(message.text.mid(prefix.size()));
    }
    return texts;
}

void DocumentsTest::SetUp()
{
    // Questions answer with their default button and log their text.
    SetRunModeFromFirstArgument(u"--unit_test");
    ASSERT_TRUE(folder.isValid());
    project = std::make_unique<TProject>(nullptr, false);
    manager = std::make_unique<TDocManager>(project.get(), false);
    type = std::make_unique<TTestMetaDocument>();
    project->start();
    // The main window shows the view of every inserted item.
    QObject::connect(project.get(), &TProject::signalInsertedFileItem, project.get(), [this](TFileItemId id) {
        if (TFileItem* item = project->findFileItem(id, TFileGroupId()))
            project->setItemOpen(item, true, false);
    });
}

void DocumentsTest::TearDown()
{
    project.reset();
    type.reset();
    manager.reset();
    DocumentUiHooks() = TDocumentUiHooks();
    SetRunModeFromFirstArgument(u"");
}

QString DocumentsTest::makeFile(const QString& name)
{
    const QString path = QDir(folder.path()).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return TPath(path).text();
}

TRetainPtr<TDocument> DocumentsTest::open(const QString& path, int insertMode)
{
    return manager->openFile(nullptr, type.get(), path, insertMode, true, false, TDocManager::kOpenPlain,
                             TOpenContext(), TDocViewPlacement::makeDefault());
}
