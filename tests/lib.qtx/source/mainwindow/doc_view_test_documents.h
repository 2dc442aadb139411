#pragma once

// A small document type for the tests of document views and the document
// workspace ("DvTest", files "*.dvt"), its documents, a view that counts what
// the base asks of it, and a fixture with a started project, the manager,
// the type and a folder of files. Message boxes answer by themselves.

#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/documents/project/project.h"
#include "lib.qtx/source/documents/task_scopes.h"
#include "lib.qtx/source/mainwindow/doc_view.h"

#include "foundation/paths/path.h"
#include "foundation/system/run_mode.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>

#include <memory>

class TDvTestDocument : public TDocument
{
public:
    using TDocument::TDocument;

    bool doc_queryClose(QWidget*, int, bool) override
    {
        ++closeQuestions;
        return mayClose;
    }
    void doc_onViewClosing(IDocView*) override { ++viewClosings; }
    void doc_onLastViewClosed() override { ++lastViewClosings; }
    bool doc_isModified() override { return modified; }

    bool mayClose = true;
    bool modified = false;
    int closeQuestions = 0;
    int viewClosings = 0;
    int lastViewClosings = 0;
};

class TDvTestType : public TMetaDocument
{
public:
    TDvTestType()
        : TMetaDocument("DvTest", 0x100, "150")
    {
        m_displayName = QStringLiteral("DvTest");
        m_pluralName = QStringLiteral("DvTests");
        m_openFilterText = QStringLiteral("{dvt}Test File (*.dvt)|*.dvt|");
        m_defaultExtension = QStringLiteral("dvt");
        m_flags |= EFlag::PrimaryFileType | EFlag::MultipleSelection;
    }

    TRetainPtr<TDocument> openDocument(QWidget*, const QString& path, const TDocMementoPtr&, bool, bool, bool,
                                       const TOpenContext&, bool*) override
    {
        opened.append(path);
        const QCursor* cursor = QGuiApplication::overrideCursor();
        waitCursorAtOpen.append(cursor && cursor->shape() == Qt::WaitCursor);
        explicitAtOpen.append(IsTaskScopeActive(TaskTagId<kUserExplitlyOpensDoc>()));
        return TRetainPtr<TDocument>(new TDvTestDocument(this, path));
    }

    QStringList opened;
    QList<bool> waitCursorAtOpen;
    QList<bool> explicitAtOpen;
};

// Counts the captions it is asked to refresh and the mementos it stores.
class TDvTestView : public TDocView
{
public:
    TDvTestView(QWidget* parent, TDocument* document)
        : TDocView(parent, document)
    {
    }

    void refreshCaption() override
    {
        ++captionRefreshes;
        TDocView::refreshCaption();
    }
    void dv_storeMemento() override { ++storedMementos; }

    int captionRefreshes = 0;
    int storedMementos = 0;
};

class DocViewTestBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Questions answer with their default button and log their text.
        SetRunModeFromFirstArgument(u"--unit_test");
        quitOnLastWindow = QGuiApplication::quitOnLastWindowClosed();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        ASSERT_TRUE(folder.isValid());
        project = std::make_unique<TProject>(nullptr, false);
        manager = std::make_unique<TDocManager>(project.get(), false);
        type = std::make_unique<TDvTestType>();
        project->start();
    }

    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefineActiveView(nullptr);
        project.reset();
        type.reset();
        manager.reset();
        DocumentUiHooks() = TDocumentUiHooks();
        QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindow);
        SetRunModeFromFirstArgument(u"");
    }

    // An empty file of that name in the folder; its path in the tree's form.
    QString makeFile(const QString& name)
    {
        const QString path = QDir(folder.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return TPath(path).text();
    }
    // A document of the type bound to a file that exists.
    TRetainPtr<TDvTestDocument> newDocument(const QString& name = QStringLiteral("one.dvt"))
    {
        return TRetainPtr<TDvTestDocument>(new TDvTestDocument(type.get(), makeFile(name)));
    }

    QTemporaryDir folder;
    std::unique_ptr<TProject> project;
    std::unique_ptr<TDocManager> manager;
    std::unique_ptr<TDvTestType> type;
    bool quitOnLastWindow = true;
};
