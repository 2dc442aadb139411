#include "lib.qtx/source/mainwindow/doc_workspace.h"

#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_mime_data.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/mainwindow/doc_view.h"
#include "tests/lib.qtx/source/mainwindow/doc_view_test_documents.h"
#include "tests/support/setting_groups.h"

#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtGui/QCloseEvent>
#include <QtGui/QCursor>
#include <QtGui/QDragEnterEvent>
#include <QtTest/QTest>

#include <memory>
#include <vector>

namespace {

// An edit area that records the views dropped on it.
class TDocWorkspaceTestEditArea final : public AEditArea
{
public:
    TDockSite* ea_dockSite() const override { return nullptr; }
    QRect ea_captionRect() const override { return {}; }
    QIcon ea_caption(QString&) const override { return {}; }
    QWidget* ea_activeTabGroup() const override { return nullptr; }
    bool ea_setActiveTabGroup(QWidget*, bool) override { return false; }
    void ea_clearTabSelection(TFileItemTabbedArea*) override {}
    QList<QVariant> ea_selectedItems() const override { return {}; }
    TFileItemTabbedArea* ea_findTabbedArea(TFileItemId) const override { return nullptr; }
    void ea_dropView(const TDocViewPlacement& from, const TDocViewPlacement& to) override
    {
        droppedFrom.push_back(from);
        droppedTo.push_back(to);
    }

    std::vector<TDocViewPlacement> droppedFrom;
    std::vector<TDocViewPlacement> droppedTo;
};

class DocWorkspaceTest : public DocViewTestBase
{
protected:
    void SetUp() override
    {
        DocViewTestBase::SetUp();
        savedSettings = DocWorkspaceSettings();
    }

    void TearDown() override
    {
        QCursor::setPos(0, 0);
        for (const QPointer<TDocWorkspace>& workspace : std::as_const(workspaces))
            delete workspace.data();
        SetMainWindow(nullptr);
        DocWorkspaceHooks() = TDocWorkspaceHooks();
        DocWorkspaceSettings() = savedSettings;
        DocViewTestBase::TearDown();
    }

    TDocWorkspace* makeWorkspace(bool show = false)
    {
        auto* workspace = new TDocWorkspace(QStringLiteral("Workspace"), QByteArrayLiteral("DocWorkspaceTestRegistry"),
                                            QByteArray(), 0);
        workspace->setProductTitle(QStringLiteral("Korvane"));
        workspaces.append(workspace);
        workspace->resize(640, 480);
        if (show) {
            workspace->show();
            workspace->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(workspace));
        }
        return workspace;
    }

    static std::unique_ptr<QMimeData> fileData(const QStringList& paths)
    {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        data->setUrls(urls);
        return data;
    }

    // The window's own handlers, as the drag manager would call them: a
    // drag that enters the target with one action, then drops.
    static bool deliver(QWidget* target, QEvent* event)
    {
        static_cast<QObject*>(target)->event(event);
        return event->isAccepted();
    }
    static bool enter(QWidget* target, const QMimeData* data, Qt::DropAction action)
    {
        QDragEnterEvent event(QPoint(10, 10), action, data, Qt::LeftButton, Qt::NoModifier);
        return deliver(target, &event);
    }
    static void drop(QWidget* target, const QMimeData* data, Qt::DropAction action)
    {
        enter(target, data, action);
        QDropEvent event(QPointF(10, 10), action, data, Qt::LeftButton, Qt::NoModifier);
        event.setDropAction(action);
        deliver(target, &event);
    }

    QList<QPointer<TDocWorkspace>> workspaces;
    TDocWorkspaceSettings savedSettings;
};

// ------------------------------------------------------------ title

TEST_F(DocWorkspaceTest, TitleForms)
{
    TRetainPtr<TDvTestDocument> saved = newDocument();
    TRetainPtr<TDvTestDocument> modified = newDocument(QStringLiteral("two.dvt"));
    modified->modified = true;
    TRetainPtr<TDvTestDocument> untitled(new TDvTestDocument(type.get(), QString()));
    TDvTestView savedView(nullptr, saved.get());
    TDvTestView modifiedView(nullptr, modified.get());
    TDvTestView untitledView(nullptr, untitled.get());
    const QString folderText = QDir::toNativeSeparators(folder.path());
    const QString untitledName = untitled->untitledDisplayName();
    ASSERT_FALSE(untitledName.isEmpty());

    const struct
    {
        const char* name;
        QString project;
        const TDocView* view;
        bool filePathInTitleBar;
        QString expected;
    } cases[] = {
        {"no view, default project", QString(), nullptr, true, QStringLiteral("Korvane")},
        {"no view, named project", QStringLiteral("Album"), nullptr, true, QStringLiteral("Korvane / Album")},
        {"path in the title", QString(), &savedView, true, QStringLiteral("Korvane / one.dvt (%1)").arg(folderText)},
        {"path in the title, modified", QString(), &modifiedView, true,
         QStringLiteral("Korvane / two.dvt * (%1)").arg(folderText)},
        {"name in the title", QString(), &savedView, false, QStringLiteral("Korvane / one")},
        {"name in the title, named project", QStringLiteral("Album"), &savedView, false,
         QStringLiteral("Korvane / Album / one")},
        {"path in the title, named project", QStringLiteral("Album"), &savedView, true,
         QStringLiteral("Korvane / Album / one.dvt (%1)").arg(folderText)},
        {"unsaved new document takes the view's title", QString(), &untitledView, true,
         QStringLiteral("Korvane / %1").arg(untitledName)},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(TDocWorkspace::ComposeTitle(QStringLiteral("Korvane"), item.project, item.view,
                                              item.filePathInTitleBar),
                  item.expected);
    }
}

TEST_F(DocWorkspaceTest, TheTitleFollowsTheActiveViewAndItsDocument)
{
    TDocWorkspace* workspace = makeWorkspace();
    SetMainWindow(workspace);
    DocWorkspaceSettings().filePathInTitleBar = false;
    workspace->_UpdateTitle();
    EXPECT_EQ(workspace->windowTitle(), QStringLiteral("Korvane"));

    TRetainPtr<TDvTestDocument> document = newDocument(QStringLiteral("first.dvt"));
    TDvTestView view(nullptr, document.get());
    DefineActiveView(&view);
    workspace->_UpdateTitle();
    EXPECT_EQ(workspace->windowTitle(), QStringLiteral("Korvane / first"));

    // The document's name changes: its views refresh, the title follows.
    document->bindToPath(makeFile(QStringLiteral("renamed.dvt")), true);
    document->refreshViewTitles();
    EXPECT_EQ(workspace->windowTitle(), QStringLiteral("Korvane / renamed"));

    // A view that is not the active one leaves the title alone.
    TRetainPtr<TDvTestDocument> other = newDocument(QStringLiteral("other.dvt"));
    TDvTestView otherView(nullptr, other.get());
    otherView.refreshCaption();
    EXPECT_EQ(workspace->windowTitle(), QStringLiteral("Korvane / renamed"));
}

TEST_F(DocWorkspaceTest, ThePathOptionRoundTripsAndDamagedBytesKeepIt)
{
    TAutoSetting* group = FindAutoSettingGroup("DocWorkspace");
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(TDocWorkspaceSettings().filePathInTitleBar);
    DocWorkspaceSettings().filePathInTitleBar = false;
    const QByteArray written = WrittenGroup(*group);
    DocWorkspaceSettings().filePathInTitleBar = true;
    ReadGroup(*group, written);
    EXPECT_FALSE(DocWorkspaceSettings().filePathInTitleBar);

    QByteArray damaged = written;
    damaged.truncate(damaged.size() / 2);
    for (const QByteArray& bytes : {damaged, QByteArray("not an archive"), QByteArray()}) {
        ReadGroup(*group, bytes);
        EXPECT_FALSE(DocWorkspaceSettings().filePathInTitleBar);
    }
}

// ------------------------------------------------------------ close

struct TDocWorkspaceCloseCase
{
    const char* name;
    bool quitQuestionAgrees;
    bool documentAgrees;
    bool closed;
    int documentQuestions;
};

TEST_F(DocWorkspaceTest, TheCloseAsksAboutUnsavedDocuments)
{
    const TDocWorkspaceCloseCase cases[] = {
        {"the quit question is refused", false, true, false, 0},
        {"the document refuses to close", true, false, false, 1},
        {"both agree", true, true, true, 1},
    };
    for (const TDocWorkspaceCloseCase& item : cases) {
        SCOPED_TRACE(item.name);
        TDocWorkspace* workspace = makeWorkspace();
        QPointer<TDocWorkspace> guard(workspace);
        TRetainPtr<TDvTestDocument> document = newDocument();
        document->modified = true;
        auto* view = new TDvTestView(nullptr, document.get());
        QPointer<TDvTestView> viewGuard(view);
        int quitQuestions = 0;
        QList<TDocument*> asked;
        DocumentUiHooks().runSaveAllDialog = [&](QWidget*, QList<TRetainPtr<TDocument>>* candidates, int kind, bool,
                                                 bool, const QString&, const QString&, bool* discard) {
            ++quitQuestions;
            EXPECT_EQ(kind, 3);
            for (const TRetainPtr<TDocument>& candidate : *candidates)
                asked.append(candidate.get());
            *discard = true;
            return item.quitQuestionAgrees;
        };
        document->mayClose = item.documentAgrees;

        EXPECT_EQ(workspace->close(), item.closed);
        EXPECT_EQ(quitQuestions, 1);
        EXPECT_EQ(asked, QList<TDocument*>{document.get()});
        EXPECT_EQ(document->closeQuestions, item.documentQuestions);
        if (item.closed) {
            EXPECT_EQ(view->storedMementos, 1);
            EXPECT_TRUE(view->isClosed());
            EXPECT_FALSE(document->hasViews());
            EXPECT_FALSE(workspace->isAnimated());
        } else {
            EXPECT_EQ(view->storedMementos, 0);
            EXPECT_FALSE(view->isClosed());
            EXPECT_TRUE(document->hasViews());
            EXPECT_FALSE(document->isClosing());
            delete view;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(viewGuard.isNull());
        delete guard.data();
        DocumentUiHooks() = TDocumentUiHooks();
    }
}

// ------------------------------------------------------------ opening

TEST_F(DocWorkspaceTest, WantedFilesOpenAsTheUsersRequestWithAWaitCursorAboveThree)
{
    TDocWorkspace* workspace = makeWorkspace();
    const struct
    {
        int files;
        bool waitCursor;
    } cases[] = {{3, false}, {4, true}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.files);
        type->opened.clear();
        type->waitCursorAtOpen.clear();
        type->explicitAtOpen.clear();
        TPathVector paths;
        for (int i = 0; i < item.files; ++i)
            paths.append(TPath(makeFile(QStringLiteral("wanted%1-%2.dvt").arg(item.files).arg(i))));
        EXPECT_TRUE(workspace->_WantedFiles(EFileAction::kOpen, EDocType(0x100), paths));
        EXPECT_EQ(type->opened.size(), item.files);
        EXPECT_EQ(type->waitCursorAtOpen, QList<bool>(item.files, item.waitCursor));
        EXPECT_EQ(type->explicitAtOpen, QList<bool>(item.files, true));
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

TEST_F(DocWorkspaceTest, WantedFilesOfNoKnownTypeOpenNothing)
{
    TDocWorkspace* workspace = makeWorkspace();
    const TPathVector paths{TPath(makeFile(QStringLiteral("notes.xyz")))};
    EXPECT_FALSE(workspace->_WantedFiles(EFileAction::kOpen, EDocType(0x100), paths));
    EXPECT_TRUE(type->opened.isEmpty());
}

// ------------------------------------------------------------ drops

TEST_F(DocWorkspaceTest, OnlyOpenableFilesAndDocumentViewsAreAccepted)
{
    TDocWorkspace* workspace = makeWorkspace();
    TRetainPtr<TDvTestDocument> document = newDocument();
    TDvTestView view(nullptr, document.get());
    TDocViewMimeData viewData(&view, false, TDocViewPlacement::fromView(&view));
    const std::unique_ptr<QMimeData> openable = fileData({makeFile(QStringLiteral("a.dvt"))});
    const std::unique_ptr<QMimeData> foreign = fileData({makeFile(QStringLiteral("a.xyz"))});
    QMimeData text;
    text.setText(QStringLiteral("a.dvt"));
    const struct
    {
        const char* name;
        const QMimeData* data;
        bool accepted;
    } cases[] = {
        {"nothing", nullptr, false},
        {"a document view", &viewData, true},
        {"text without URLs", &text, false},
        {"a file of a known type", openable.get(), true},
        {"a file of no known type", foreign.get(), false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(workspace->wk_canAcceptMime(item.data), item.accepted);
    }
}

TEST_F(DocWorkspaceTest, DroppedFilesOpenFromTheEventLoop)
{
    TDocWorkspace* workspace = makeWorkspace();
    const QString first = makeFile(QStringLiteral("b.dvt"));
    const QString second = makeFile(QStringLiteral("a.dvt"));
    const std::unique_ptr<QMimeData> data = fileData({first, second});
    drop(workspace, data.get(), Qt::CopyAction);
    EXPECT_TRUE(type->opened.isEmpty()); // the drop returns before anything opens
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(type->opened, (QStringList{second, first}));

    type->opened.clear();
    const std::unique_ptr<QMimeData> foreign = fileData({makeFile(QStringLiteral("c.xyz"))});
    drop(workspace, foreign.get(), Qt::CopyAction);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(type->opened.isEmpty());
}

TEST_F(DocWorkspaceTest, AWidgetMarkedAgainstWorkspaceDropsRefusesOpenableFiles)
{
    TDocWorkspace* workspace = makeWorkspace(true);
    auto* marked = new QWidget(workspace);
    marked->setGeometry(100, 100, 200, 150);
    marked->setProperty("_cm_NoWorkspaceDrop", true);
    marked->show();
    const std::unique_ptr<QMimeData> data = fileData({makeFile(QStringLiteral("d.dvt"))});

    QCursor::setPos(workspace->mapToGlobal(QPoint(20, 20)));
    EXPECT_TRUE(enter(workspace, data.get(), Qt::CopyAction));
    QCursor::setPos(marked->mapToGlobal(marked->rect().center()));
    ASSERT_EQ(QApplication::widgetAt(QCursor::pos()), marked);
    EXPECT_FALSE(enter(workspace, data.get(), Qt::CopyAction));
    drop(workspace, data.get(), Qt::CopyAction);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(type->opened.isEmpty());
}

TEST_F(DocWorkspaceTest, AViewMovedOntoItsOwnWorkspaceIsMovedNotOpenedAgain)
{
    TDocWorkspace* workspace = makeWorkspace();
    auto* area = new TDocWorkspaceTestEditArea();
    area->setParent(workspace);
    workspace->setEditArea(area);
    TRetainPtr<TDvTestDocument> document = newDocument();
    auto* view = new TDvTestView(workspace, document.get());
    TDocViewPlacement source = TDocViewPlacement::fromView(view);
    source.place.area = QByteArrayLiteral("{from}");
    TDocViewMimeData data(view, true, source);

    drop(workspace, &data, Qt::MoveAction);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(area->droppedFrom.size(), 1u);
    EXPECT_EQ(area->droppedFrom.front().place.area, QByteArrayLiteral("{from}"));
    EXPECT_EQ(area->droppedTo.front().kind, TDocViewPlacement::kDefault);
    EXPECT_TRUE(type->opened.isEmpty());
    EXPECT_EQ(document->views().size(), 1);
}

TEST_F(DocWorkspaceTest, ACopiedViewAsksItsDocumentForAViewHere)
{
    TDocWorkspace* workspace = makeWorkspace();
    TRetainPtr<TDvTestDocument> document = newDocument();
    TDvTestView view(nullptr, document.get());
    TDocViewMimeData data(&view, false, TDocViewPlacement::fromView(&view));
    QList<int> modes;
    DocWorkspaceHooks().openViewIn = [&](TDocument* asked, QWidget* target, int mode) {
        EXPECT_EQ(asked, document.get());
        EXPECT_EQ(target, workspace);
        modes.append(mode);
        return true;
    };
    drop(workspace, &data, Qt::CopyAction);
    QCoreApplication::processEvents();
    EXPECT_EQ(modes, QList<int>{2});
}

// ------------------------------------------------------------ edit area

TEST_F(DocWorkspaceTest, AttachedWidgetsShowOnceAndThoseDeletedAreSkipped)
{
    TDocWorkspaceTestEditArea area;
    EXPECT_EQ(area.contentId().key, QByteArrayLiteral("EditArea"));
    EXPECT_EQ(area.contentId().tags, QList<QByteArray>{QByteArrayLiteral("Center")});
    EXPECT_EQ(area.areaKey(), QByteArrayLiteral("EditArea"));
    auto* kept = new QWidget(&area);
    auto* lost = new QWidget(&area);
    area.attachWidget(kept);
    area.attachWidget(lost);
    delete lost;
    area.show();
    kept->hide();
    area.showAttachedWidgets();
    EXPECT_TRUE(kept->isVisible());
    EXPECT_EQ(area.attachedWidgetCount(), 0);
}

} // namespace
