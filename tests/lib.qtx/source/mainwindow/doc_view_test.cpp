#include "lib.qtx/source/mainwindow/doc_view.h"

#include "lib.qtx/source/docking/tab_group.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "tests/lib.qtx/source/mainwindow/doc_view_test_documents.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QVBoxLayout>

#include <functional>
#include <memory>
#include <vector>

namespace {

class DocViewTest : public DocViewTestBase
{
};

// ------------------------------------------------------------ document

TEST_F(DocViewTest, AViewKeepsItsDocumentUntilItIsDeleted)
{
    bool destroyed = false;
    int64_t id = 0;
    {
        TRetainPtr<TDvTestDocument> document = newDocument();
        document->setDestructionCallback([&destroyed](TDocument*) { destroyed = true; });
        auto view = std::make_unique<TDvTestView>(nullptr, document.get());
        id = view->viewId();
        EXPECT_EQ(manager->viewById(id), view.get());
        EXPECT_EQ(document->views(), QList<IDocView*>{view.get()});
        EXPECT_EQ(document->clientCount(), 1);
        EXPECT_EQ(view->contentId().key, QByteArray::number(qlonglong(document->sessionId().value())));
        EXPECT_TRUE(view->contentId().tags.isEmpty());
        EXPECT_EQ(view->dockFlags(), 83);
        document.reset(); // the view holds the last reference now
        EXPECT_FALSE(destroyed);
        view.reset();
    }
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(manager->viewById(id), nullptr);
}

TEST_F(DocViewTest, ClosingOneOfTwoViewsKeepsTheDocumentAndRefreshesTheOther)
{
    TRetainPtr<TDvTestDocument> document = newDocument();
    auto* first = new TDvTestView(nullptr, document.get());
    auto* second = new TDvTestView(nullptr, document.get());
    QPointer<TDvTestView> firstGuard(first);
    const int refreshesBefore = second->captionRefreshes;

    first->dv_close();
    EXPECT_TRUE(first->isClosed());
    EXPECT_EQ(document->views(), QList<IDocView*>{second});
    EXPECT_EQ(document->viewClosings, 1);
    EXPECT_EQ(document->lastViewClosings, 0);
    EXPECT_GT(second->captionRefreshes, refreshesBefore);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(firstGuard.isNull());

    second->dv_close();
    EXPECT_FALSE(document->hasViews());
    EXPECT_EQ(document->viewClosings, 2);
    EXPECT_EQ(document->lastViewClosings, 1);
}

TEST_F(DocViewTest, TheLastCloseMayReleaseTheDocument)
{
    bool destroyed = false;
    TRetainPtr<TDvTestDocument> held = newDocument();
    TDvTestDocument* raw = held.get();
    raw->setDestructionCallback([&destroyed](TDocument*) { destroyed = true; });
    auto* view = new TDvTestView(nullptr, raw);
    held.reset(); // only the view holds it
    view->dv_close();
    EXPECT_EQ(raw->lastViewClosings, 1);
    EXPECT_FALSE(destroyed); // the view goes later and takes the document with it
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(destroyed);
}

struct TDocViewRequestCloseCase
{
    const char* name;
    int views;
    bool documentAgrees;
    int expected;
    int questions;
    int storedMementos;
};

TEST_F(DocViewTest, RequestCloseViewAsksOnlyForTheLastView)
{
    const TDocViewRequestCloseCase cases[] = {
        {"one of two views", 2, false, 0, 0, 0},
        {"last view, the document refuses", 1, false, 2, 1, 0},
        {"last view, the document agrees", 1, true, 0, 1, 1},
    };
    for (const TDocViewRequestCloseCase& item : cases) {
        SCOPED_TRACE(item.name);
        TRetainPtr<TDvTestDocument> document = newDocument();
        document->mayClose = item.documentAgrees;
        std::vector<std::unique_ptr<TDvTestView>> views;
        for (int i = 0; i < item.views; ++i)
            views.push_back(std::make_unique<TDvTestView>(nullptr, document.get()));
        EXPECT_EQ(RequestCloseView(views.front().get(), false), item.expected);
        EXPECT_EQ(document->closeQuestions, item.questions);
        EXPECT_EQ(views.front()->storedMementos, item.storedMementos);
        EXPECT_FALSE(views.front()->isClosed());
        EXPECT_EQ(document->views().size(), item.views);
    }
    EXPECT_EQ(RequestCloseView(nullptr, false), 0);
}

TEST_F(DocViewTest, ARefusedCloseQuestionLeavesTheViewOpen)
{
    TRetainPtr<TDvTestDocument> document = newDocument();
    document->mayClose = false;
    auto view = std::make_unique<TDvTestView>(nullptr, document.get());
    EXPECT_FALSE(view->queryClose(0));
    EXPECT_FALSE(view->isClosed());
    EXPECT_TRUE(document->hasViews());
    document->mayClose = true;
    EXPECT_TRUE(view.release()->queryClose(0));
    EXPECT_FALSE(document->hasViews());
    EXPECT_EQ(document->lastViewClosings, 1);
}

// ------------------------------------------------------------ the tab

TEST_F(DocViewTest, RefreshingTheViewRenamesItsTab)
{
    TRetainPtr<TDvTestDocument> document = newDocument(QStringLiteral("before.dvt"));
    TTabGroup group(nullptr, nullptr, false, QByteArrayLiteral("{group}"));
    auto* view = new TDvTestView(nullptr, document.get());
    const int index = group.tg_insertPanel(kPlaceUnset, view);
    auto* bar = qobject_cast<QTabBar*>(group.tg_tabBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->tabText(index), QStringLiteral("before"));
    EXPECT_EQ(view->dockPlace(), TDockPlace(QByteArrayLiteral("{group}"), index));

    document->bindToPath(makeFile(QStringLiteral("after.dvt")), true);
    document->refreshViewTitles();
    EXPECT_EQ(bar->tabText(index), QStringLiteral("after"));
    EXPECT_EQ(view->windowTitle(), QStringLiteral("after"));
}

// ------------------------------------------------------------ overlay

TEST_F(DocViewTest, AMissingFileIsCoveredByTheOverlay)
{
    TRetainPtr<TDvTestDocument> present = newDocument();
    TDvTestView shown(nullptr, present.get());
    EXPECT_EQ(shown.missingFileOverlay(), nullptr);

    TRetainPtr<TDvTestDocument> missing = newDocument(QStringLiteral("gone.dvt"));
    missing->bindToPath(missing->filePath(), false);
    TDvTestView view(nullptr, missing.get());
    ASSERT_NE(view.missingFileOverlay(), nullptr);
    ASSERT_NE(view.missingFileLabel(), nullptr);
    EXPECT_EQ(view.missingFileLabel()->text(), QStringLiteral("The file cannot be found"));
    EXPECT_EQ(view.missingFileLabel()->alignment(), Qt::AlignCenter);

    // The overlay follows the view's size and stays on top of later children.
    auto* child = new QLabel(QStringLiteral("content"), &view);
    view.resize(400, 300);
    view.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.missingFileOverlay()->geometry(), QRect(0, 0, 400, 300));
    const QObjectList children = view.children();
    EXPECT_GT(children.indexOf(view.missingFileOverlay()), children.indexOf(child));
}

// ------------------------------------------------------------ companions

TEST_F(DocViewTest, CompanionsFollowTheViewAndThoseDeletedElsewhereAreSkipped)
{
    TRetainPtr<TDvTestDocument> document = newDocument();
    auto* view = new TDvTestView(nullptr, document.get());
    auto* kept = new QWidget();
    auto* lost = new QWidget();
    QPointer<QWidget> keptGuard(kept);
    view->setCompanion(7, lost);
    view->setCompanion(3, new QWidget());
    view->setCompanion(3, kept); // replaces the entry of its key
    EXPECT_EQ(view->companion(3), kept);
    EXPECT_EQ(view->companion(7), lost);
    EXPECT_EQ(view->companion(5), nullptr);

    delete lost;
    EXPECT_EQ(view->companion(7), nullptr);
    view->show();
    EXPECT_TRUE(kept->isVisible());
    EXPECT_TRUE(view->wasShownOnce());
    view->hide();
    EXPECT_FALSE(kept->isVisible());

    view->dv_close();
    EXPECT_TRUE(keptGuard.isNull());
}

// ------------------------------------------------------------ drop actions

TEST(DocViewDropActionsTest, FlagsChooseTheDropActions)
{
    const struct
    {
        int flags;
        int actions;
    } cases[] = {
        {0, 0},
        {0x20, 2},
        {0x20000, 1},
        {1, 3},
        {0x20 | 0x20000, 2},
        {0x10, 3},
    };
    TDvTestView view(nullptr, nullptr);
    for (const auto& item : cases) {
        SCOPED_TRACE(item.flags);
        EXPECT_EQ(view.dv_dropActions(item.flags), item.actions);
    }
}

// ------------------------------------------------------------ focus

struct TDocViewFocusCase
{
    const char* name;
    // Builds the children of the view; the name of the widget that should
    // have the focus afterwards ("outside" for the widget outside the view).
    std::function<void(TDocView* view)> build;
    const char* expected;
    // The child that has the focus before the view is asked; null for the
    // widget outside the view.
    const char* focusedBefore = nullptr;
};

QWidget* DocViewFocusChild(QWidget* parent, const char* name, Qt::FocusPolicy policy)
{
    auto* child = new QWidget(parent);
    child->setObjectName(QString::fromLatin1(name));
    child->setFocusPolicy(policy);
    return child;
}

TEST_F(DocViewTest, TheDefaultChildGetsTheFocus)
{
    const TDocViewFocusCase cases[] = {
        {"the last focused child first",
         [](TDocView* view) {
             DocViewFocusChild(view, "first", Qt::StrongFocus);
             view->setLastFocusWidget(DocViewFocusChild(view, "last", Qt::StrongFocus));
         },
         "last"},
        {"a marked child anywhere before the first focusable",
         [](TDocView* view) {
             DocViewFocusChild(view, "plain", Qt::StrongFocus);
             QWidget* box = DocViewFocusChild(view, "box", Qt::NoFocus);
             DocViewFocusChild(box, "marked", Qt::StrongFocus)->setProperty("_cm_DefaultFocus", true);
         },
         "marked"},
        {"the first focusable child of the shallowest level",
         [](TDocView* view) {
             QWidget* box = DocViewFocusChild(view, "box", Qt::NoFocus);
             DocViewFocusChild(box, "deep", Qt::StrongFocus);
             DocViewFocusChild(view, "shallow", Qt::StrongFocus);
         },
         "shallow"},
        {"a deeper level when a level has none",
         [](TDocView* view) {
             QWidget* box = DocViewFocusChild(view, "box", Qt::NoFocus);
             QWidget* inner = DocViewFocusChild(box, "inner", Qt::NoFocus);
             DocViewFocusChild(inner, "deepest", Qt::ClickFocus);
         },
         "deepest"},
        {"nothing focusable leaves the focus alone",
         [](TDocView* view) {
             QWidget* box = DocViewFocusChild(view, "box", Qt::NoFocus);
             DocViewFocusChild(box, "label", Qt::NoFocus);
         },
         "outside"},
        {"the focus already inside stays",
         [](TDocView* view) {
             view->setLastFocusWidget(DocViewFocusChild(view, "last", Qt::StrongFocus));
             DocViewFocusChild(view, "current", Qt::StrongFocus);
         },
         "current", "current"},
    };
    TRetainPtr<TDvTestDocument> document = newDocument();
    for (const TDocViewFocusCase& item : cases) {
        SCOPED_TRACE(item.name);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* outside = new QLineEdit(&window);
        outside->setObjectName(QStringLiteral("outside"));
        layout->addWidget(outside);
        auto* view = new TDvTestView(&window, document.get());
        layout->addWidget(view);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        outside->setFocus();
        item.build(view);
        for (QWidget* child : view->findChildren<QWidget*>())
            child->show();
        if (item.focusedBefore)
            view->findChild<QWidget*>(QString::fromLatin1(item.focusedBefore))->setFocus();
        view->_SetFocusOnDefaultChildWidget();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus->objectName(), QString::fromLatin1(item.expected));
    }
}

// ------------------------------------------------------------ active view

TEST_F(DocViewTest, TheActiveViewIsForgottenWhenItGoes)
{
    TRetainPtr<TDvTestDocument> document = newDocument();
    auto view = std::make_unique<TDvTestView>(nullptr, document.get());
    DefineActiveView(view.get());
    EXPECT_EQ(GetActiveDocView(), view.get());
    EXPECT_EQ(GetActiveDocument(), document.get());
    EXPECT_TRUE(IsActiveDocumentPresent());
    view.reset();
    EXPECT_EQ(GetActiveDocView(), nullptr);
    EXPECT_FALSE(IsActiveDocumentPresent());
}

} // namespace
