#include "lib.qtx/source/docking/tool_window.h"

#include "lib.qtx/source/docking/dock_space_hooks.h"
#include "lib.qtx/source/docking/panel_frame.h"
#include "lib.qtx/source/docking/window_manager.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/global_key_store.h"

#include "tab_test_panel.h"
#include "tests/lib.qtx/source/docking/dock_site_test_support.h"

#include <gtest/gtest.h>

#include <QtCore/QStringListModel>
#include <QtGui/QMouseEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

TToolWindowDescriptor ToolWindowTestDescriptor(const QByteArray& key, int flags)
{
    QPixmap picture(8, 8);
    picture.fill(Qt::red);
    return TToolWindowDescriptor(TContent(QByteArray("Common"), key), QStringLiteral("<color1>MARK</color1>ERS"),
                                 QIcon(picture), flags);
}

// A tool window that keeps one number as its state.
class TToolWindowTestWindow : public TToolWindow
{
public:
    explicit TToolWindowTestWindow(const QByteArray& key, int flags = kDockFitsWide | kDockFitsTall,
                                   QWidget* parent = nullptr)
        : TToolWindow(parent, "ToolWindowTestRegistry", {"ToolWindowTestBar", 3},
                      ToolWindowTestDescriptor(key, flags))
    {
    }

    int number = 0;
    bool throwOnWrite = false;

protected:
    void writeToolState(TArchiveSerializer& writer, const char* key) const override
    {
        if (throwOnWrite)
            throw std::runtime_error("no room");
        TArchiveWriteSection section(writer, key);
        writer.writeInt(number, "num");
    }
    bool readToolState(TArchiveDeserializer& reader, const char* key) override
    {
        TArchiveReadSection section(reader, key);
        number = reader.readInt(number, "num");
        return true;
    }
};

// Each test its own content key, so that the hidden-commands values of the
// process-wide key store do not meet.
class ToolWindowTest : public ::testing::Test
{
protected:
    ~ToolWindowTest() override
    {
        for (const QByteArray& key : usedKeys)
            SetGlobalBool(TToolWindow::HideCommandsKey(key), false);
    }

    QByteArray freshKey(const char* name)
    {
        const QByteArray key = QByteArray("ToolWindowTest") + name;
        usedKeys.append(key);
        return key;
    }

    QList<QByteArray> usedKeys;
};

TEST_F(ToolWindowTest, ConstructionMarksTheWindowForShortcutsAndLayoutPropagation)
{
    struct TCase
    {
        const char* name;
        int flags;
        bool stopsPropagation;
    };
    const TCase cases[] = {
        {"plain", kDockFitsWide | kDockFitsTall, true},
        {"propagating", kDockFitsWide | kDockPropagatesLayout, false},
        {"title menu", kDockTitleMenu, true},
    };
    for (const TCase& each : cases) {
        SCOPED_TRACE(each.name);
        TToolWindowTestWindow window(freshKey("Props"), each.flags);
        EXPECT_TRUE(window.property("k_prop_alwaysVisibleToShortcuts").toBool());
        EXPECT_EQ(window.property("_cm_StopLayoutPropagation").isValid(), each.stopsPropagation);
        EXPECT_EQ(window.dockFlags(), each.flags);
        EXPECT_EQ(window.wantsTitleMenu(), (each.flags & kDockTitleMenu) != 0);
    }
}

TEST_F(ToolWindowTest, TextsIconAndModeComeFromTheDescriptor)
{
    TToolWindowTestWindow window(freshKey("Texts"));
    EXPECT_EQ(window.contentText(0), QStringLiteral("MARKERS") + QChar(0x00A0));
    EXPECT_EQ(window.contentText(1), QStringLiteral("<color1>MARK</color1>ERS"));
    EXPECT_EQ(window.contentIcon().cacheKey(), window.descriptor().icon.cacheKey());
    EXPECT_EQ(window.contentMode(), 2);
    EXPECT_EQ(window.contentId().key, usedKeys.last());
}

TEST_F(ToolWindowTest, LeavingAndEnteringAPanelFrameSwitchesLayoutPropagationAndReportsTheDockStatus)
{
    QWidget dockHost;
    TPanelFrame frame(nullptr, nullptr, true);
    auto* window = new TToolWindowTestWindow(freshKey("Frames"), kDockPropagatesLayout, &dockHost);
    ASSERT_FALSE(window->property("_cm_StopLayoutPropagation").isValid());
    QSignalSpy docked(window, &TToolWindow::signalNewDockStatus);

    window->setParent(&frame);
    EXPECT_FALSE(window->property("_cm_StopLayoutPropagation").isValid());
    window->setParent(&dockHost);
    EXPECT_TRUE(window->property("_cm_StopLayoutPropagation").toBool());

    ASSERT_EQ(docked.count(), 2);
    EXPECT_FALSE(docked.at(0).at(0).toBool());
    EXPECT_TRUE(docked.at(1).at(0).toBool());
}

TEST_F(ToolWindowTest, DockStateFollowsTheParentAndTheFrame)
{
    TToolWindowTestWindow window(freshKey("State"));
    EXPECT_EQ(window.dockState(), 0);

    QWidget host;
    window.setParent(&host);
    EXPECT_EQ(window.dockState(), 1);

    TPanelFrame slideOut(&host, nullptr, true);
    window.setParent(&slideOut);
    EXPECT_EQ(window.dockState(), 2);

    TPanelFrame floating(nullptr, nullptr, true);
    floating.setFloating(true);
    auto* inner = new QWidget(&floating);
    window.setParent(inner);
    EXPECT_EQ(window.dockState(), 3);
    window.setParent(nullptr);
}

TEST_F(ToolWindowTest, TheDockedSizeHintIsTheWindowsOwnOnlyWhenDocked)
{
    QWidget host;
    TToolWindowTestWindow window(freshKey("Hint"));
    const QSize fallback(123, 45);
    EXPECT_EQ(window.dockedSizeHint(fallback), fallback);
    window.setParent(&host);
    EXPECT_EQ(window.dockedSizeHint(fallback), window.QMainWindow::sizeHint());
    window.setParent(nullptr);
}

TEST_F(ToolWindowTest, StateRoundTripsUnderItsContentKeyOnly)
{
    const QByteArray key = freshKey("Round");
    TToolWindowTestWindow source(key);
    source.number = 42;
    const QByteArray bytes = source.saveContentState();
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_EQ(TArchiveDeserializer(0, bytes, false, false).archiveName(), key);

    TToolWindowTestWindow same(key);
    same.restoreContentState(bytes);
    EXPECT_EQ(same.number, 42);

    TToolWindowTestWindow other(freshKey("Other"));
    other.number = 7;
    other.restoreContentState(bytes);
    EXPECT_EQ(other.number, 7);
}

TEST_F(ToolWindowTest, DamagedOrEmptyStateChangesNothingAndNeverThrows)
{
    const QByteArray key = freshKey("Damaged");
    TToolWindowTestWindow source(key);
    source.number = 42;
    const QByteArray good = source.saveContentState();

    const QList<QByteArray> damaged = {
        QByteArray(),
        QByteArray("noise that is no archive at all"),
        good.left(good.size() / 2),
        good.left(good.size() - 1),
        QByteArray(good.size(), '\xff'),
    };
    for (qsizetype i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE(i);
        TToolWindowTestWindow target(key);
        target.number = 5;
        EXPECT_NO_THROW(target.restoreContentState(damaged.at(i)));
        EXPECT_TRUE(target.number == 5 || target.number == 42);
    }

    source.throwOnWrite = true;
    QByteArray failed("unchanged");
    EXPECT_NO_THROW(failed = source.saveContentState());
    EXPECT_TRUE(failed.isEmpty());
}

TEST_F(ToolWindowTest, HiddenCommandsAreKeptPerContentAndHideTheCommandBar)
{
    const QByteArray key = freshKey("Commands");
    TToolWindowTestWindow window(key);
    EXPECT_FALSE(window.commandsHidden());

    QToolBar* bar = window.commandBarBuilder().createCommandBar();
    ASSERT_NE(bar, nullptr);
    window.addToolBar(bar);
    window.show();

    window.setCommandsHidden(true);
    EXPECT_TRUE(window.commandsHidden());
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(GetGlobalBool(key + "HideCommands"));
    EXPECT_TRUE(TToolWindowTestWindow(key).commandsHidden());
    EXPECT_FALSE(TToolWindowTestWindow(freshKey("Untouched")).commandsHidden());

    window.setCommandsHidden(false);
    EXPECT_FALSE(window.commandsHidden());
    EXPECT_FALSE(bar->isHidden());
}

TEST_F(ToolWindowTest, TheFocusSlotPrefersAnItemViewThenALineEditThenTheWindow)
{
    struct TCase
    {
        const char* name;
        bool view;
        bool lineEdit;
    };
    const TCase cases[] = {
        {"view and line edit", true, true},
        {"line edit only", false, true},
        {"neither", false, false},
    };
    for (const TCase& each : cases) {
        SCOPED_TRACE(each.name);
        TToolWindowTestWindow window(freshKey("Focus"));
        auto* central = new QWidget(&window);
        auto* layout = new QVBoxLayout(central);
        auto* edit = each.lineEdit ? new QLineEdit(central) : nullptr;
        auto* view = each.view ? new QListView(central) : nullptr;
        if (edit)
            layout->addWidget(edit);
        if (view)
            layout->addWidget(view);
        window.setCentralWidget(central);
        window.setFocusPolicy(Qt::StrongFocus);
        window.show();

        window._SetBestFocus();
        QWidget* expected = view ? static_cast<QWidget*>(view) : edit ? static_cast<QWidget*>(edit) : &window;
        EXPECT_EQ(window.focusWidget(), expected);
    }
}

TEST_F(ToolWindowTest, ActivationFocusTakesAFilledViewThenAnEditableTextAndOtherwiseNothing)
{
    struct TCase
    {
        const char* name;
        bool filledView;
        bool textEditReadOnly;
        const char* expected; // object name, or empty: the focus stays where it was
    };
    const TCase cases[] = {
        {"a filled view wins", true, false, "view"},
        {"an empty view gives way to the text edit", false, false, "text"},
        {"a read-only text edit gives way to the plain text edit", false, true, "plain"},
    };
    for (const TCase& each : cases) {
        SCOPED_TRACE(each.name);
        TToolWindowTestWindow window(freshKey("Activation"));
        auto* central = new QWidget(&window);
        auto* layout = new QVBoxLayout(central);
        auto* start = new QLineEdit(central);
        start->setObjectName("start");
        auto* view = new QListView(central);
        view->setObjectName("view");
        auto* model = new QStringListModel(each.filledView ? QStringList{"one"} : QStringList{}, view);
        view->setModel(model);
        auto* text = new QTextEdit(central);
        text->setObjectName("text");
        text->setReadOnly(each.textEditReadOnly);
        auto* plain = new QPlainTextEdit(central);
        plain->setObjectName("plain");
        for (QWidget* widget : {static_cast<QWidget*>(start), static_cast<QWidget*>(view),
                                static_cast<QWidget*>(text), static_cast<QWidget*>(plain)})
            layout->addWidget(widget);
        window.setCentralWidget(central);
        window.show();
        start->setFocus();

        window.setBestFocus();
        ASSERT_NE(window.focusWidget(), nullptr);
        EXPECT_EQ(window.focusWidget()->objectName(), QString::fromLatin1(each.expected));
    }

    // Nothing to focus: the focus stays.
    TToolWindowTestWindow window(freshKey("ActivationNone"));
    auto* central = new QWidget(&window);
    auto* layout = new QVBoxLayout(central);
    auto* start = new QLineEdit(central);
    auto* readOnly = new QPlainTextEdit(central);
    readOnly->setReadOnly(true);
    layout->addWidget(start);
    layout->addWidget(readOnly);
    window.setCentralWidget(central);
    window.show();
    start->setFocus();
    window.setBestFocus();
    EXPECT_EQ(window.focusWidget(), start);
}

TEST_F(ToolWindowTest, ShowingAndHidingAreReported)
{
    TToolWindowTestWindow window(freshKey("Visibility"));
    QSignalSpy visible(&window, &TToolWindow::signalVisibilityChange);
    window.show();
    window.hide();
    ASSERT_EQ(visible.count(), 2);
    EXPECT_TRUE(visible.at(0).at(0).toBool());
    EXPECT_FALSE(visible.at(1).at(0).toBool());
}

// The title menu opens non-modally; whatever popup is open closes with the
// test. The windows stay hidden: a shown window with a menu bar upsets the
// title-bar hold of the window manager's tests that follow.
class ToolWindowTitleMenuTest : public ToolWindowTest
{
protected:
    ~ToolWindowTitleMenuTest() override
    {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }

    std::unique_ptr<TToolWindowTestWindow> windowWithMenus(int flags, const QStringList& titles)
    {
        auto window = std::make_unique<TToolWindowTestWindow>(freshKey("TitleMenu"), flags);
        QMenuBar* bar = window->commandBarBuilder().createMenuBar(nullptr);
        for (const QString& title : titles)
            bar->addMenu(title)->addAction(title + QStringLiteral(" entry"));
        window->setMenuBar(bar);
        window->resize(200, 150);
        return window;
    }

    // Sent, not simulated: a simulated press without its release would leave
    // the button held for the tests that follow.
    static void rightPress(QWidget* window)
    {
        const QPointF local(100, 100);
        QMouseEvent press(QEvent::MouseButtonPress, local, window->mapToGlobal(local), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(window, &press);
    }
};

TEST_F(ToolWindowTitleMenuTest, ASingleMenuOpensDirectly)
{
    auto window = windowWithMenus(kDockTitleMenu, {"Edit"});
    rightPress(window.get());
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->title(), QStringLiteral("Edit"));
}

TEST_F(ToolWindowTitleMenuTest, SeveralMenusOpenAsSubmenusOfOnePopup)
{
    auto window = windowWithMenus(kDockTitleMenu, {"Edit", "View"});
    rightPress(window.get());
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    const QList<QAction*> entries = popup->actions();
    ASSERT_EQ(entries.size(), 2);
    ASSERT_NE(entries.at(0)->menu(), nullptr);
    EXPECT_EQ(entries.at(0)->menu()->title(), QStringLiteral("Edit"));
    EXPECT_EQ(entries.at(1)->menu()->title(), QStringLiteral("View"));
}

TEST_F(ToolWindowTitleMenuTest, WithoutTheTitleMenuFlagNothingOpens)
{
    auto window = windowWithMenus(kDockFitsWide, {"Edit"});
    rightPress(window.get());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// The window manager asks the panel factory; only tool windows are answered.
class ToolWindowFindTest : public ToolWindowTest
{
protected:
    ToolWindowFindTest()
    {
        savedCreatePanel = DockSpaceHooks().createPanel;
        manager = std::make_unique<TWindowManager>();
        tool = std::make_unique<TToolWindowTestWindow>(freshKey("Found"));
        view = std::make_unique<TTabTestPanel>("ToolWindowTestView");
        DockSpaceHooks().createPanel = [this](const TContent& content, bool&) -> APanel* {
            ++created;
            if (content.id.key == tool->contentId().key)
                return tool.get();
            if (content.id.key == view->contentId().key)
                return view.get();
            return nullptr;
        };
    }
    ~ToolWindowFindTest() override
    {
        DockSpaceHooks().createPanel = savedCreatePanel;
        manager.reset();
    }

    std::function<APanel*(const TContent&, bool&)> savedCreatePanel;
    std::unique_ptr<TWindowManager> manager;
    std::unique_ptr<TToolWindowTestWindow> tool;
    std::unique_ptr<TTabTestPanel> view;
    int created = 0;
};

TEST_F(ToolWindowFindTest, FindToolWindowGivesTheFactorysToolWindowOnly)
{
    EXPECT_EQ(manager->FindToolWindow(tool->contentId().key), tool.get());
    EXPECT_EQ(manager->FindToolWindow("ToolWindowTestView"), nullptr);
    EXPECT_EQ(manager->FindToolWindow("ToolWindowTestUnknown"), nullptr);
    EXPECT_EQ(created, 3);
}

} // namespace

namespace {

// A tool window that turns: its content mode is 0 (wide) or 1 (tall).
class TToolWindowTestTurningWindow : public TToolWindowTestWindow
{
public:
    using TToolWindowTestWindow::TToolWindowTestWindow;

    int contentMode() const override { return mode; }
    void setContentMode(int newMode) override { mode = newMode; }

    int mode = 0;
};

// The docking controller's stand-in: emits the location the test picks.
class TToolWindowTestDocker : public ADocker
{
public:
    using ADocker::ADocker;

    void Start(const QList<TDockSpace*>&) override {}
    void Finish() override {}
    void choose(const TDockLocation& location) { emit signalWantTerminate(location); }
};

// The main site with one group [anchor]; a tool window and a plain panel
// that would both turn at the chosen place.
class ToolWindowDockingTest : public ::testing::Test, public TDockSiteTestBase
{
protected:
    ToolWindowDockingTest()
    {
        WindowManagerHooks() = TWindowManagerHooks();
        WindowManagerHooks().createDocker = [this](QObject* parent, TDockSpace* source, ADockable* dockable,
                                                   EDockingMode mode, EPickMode pick, const TFakePanelData*) {
            auto* made = new TToolWindowTestDocker(parent, source, dockable, mode, pick);
            docker = made;
            return made;
        };
        manager = std::make_unique<TWindowManager>();
        manager->SetMainWindow(window.get(), site);
        manager->RegisterDockSpace(site->dockSpace());
        space = site->dockSpace();
        anchor = panel("ToolWindowTestAnchor");
        space->dock(anchor, TDockLocation(space, kDockIntoGroup, -1));
        settle();
    }
    ~ToolWindowDockingTest() override
    {
        delete tool.data();
        manager.reset();
        WindowManagerHooks() = TWindowManagerHooks();
    }

    TDockLocation besideAnchor() const { return TDockLocation(anchor->hostGroup(), kDockRight, -1); }

    // Docks the dockable (floating so far) beside the anchor's group through
    // the controller.
    void dockBeside(ADockable* dockable)
    {
        const TDockLocation location = besideAnchor();
        manager->LetUserSetDockLocation(space, dockable, kDockingAnywhere, nullptr, kPickByClick, nullptr);
        ASSERT_FALSE(docker.isNull());
        docker->choose(location);
        settle();
    }

    std::unique_ptr<TWindowManager> manager;
    QPointer<TToolWindowTestDocker> docker;
    QPointer<TToolWindowTestTurningWindow> tool;
    TDockSpace* space = nullptr;
    TSiteTestPanel* anchor = nullptr;
};

TEST_F(ToolWindowDockingTest, OnlyAToolWindowTurnsWhenDockedWhereTheOtherOrientationFits)
{
    tool = new TToolWindowTestTurningWindow("ToolWindowTestTurning");
    // The other orientation than the place prefers.
    tool->mode = 1 - space->preferredOrientation(besideAnchor(), tool.data());
    ASSERT_TRUE(tool->mode == 0 || tool->mode == 1);
    const int before = tool->mode;
    dockBeside(tool.data());
    ASSERT_NE(tool->hostGroup(), nullptr);
    EXPECT_EQ(tool->mode, 1 - before);

    TSiteTestPanel* plain = panel("ToolWindowTestPlain");
    plain->mode = before;
    dockBeside(plain);
    ASSERT_NE(plain->hostGroup(), nullptr);
    EXPECT_EQ(plain->mode, before) << "a panel that is no tool window keeps its mode";
}

} // namespace

namespace {

// The edit area as the tool windows see it: a centre with the signal of the
// focused document.
class TToolWindowTestEditArea : public QWidget, public ACenter
{
    Q_OBJECT

public:
    TToolWindowTestEditArea()
        : ACenter(this, "ToolWindowTestCenter", TContentId(QByteArray("Center"), "ToolWindowTestCenter"))
    {
    }
    QString contentText(int) const override { return {}; }
    QIcon contentIcon() const override { return {}; }
    int contentMode() const override { return 0; }

signals:
    void signalNewFocusedDocument(TDocument* oldDocument, TDocument* newDocument);
};

class TToolWindowTestFollower : public TToolWindowTestWindow
{
public:
    using TToolWindowTestWindow::TToolWindowTestWindow;

    void _OnNewFocusedDocument(TDocument* oldDocument, TDocument* newDocument) override
    {
        seen.append(qMakePair(oldDocument, newDocument));
    }

    QList<QPair<TDocument*, TDocument*>> seen;
};

TEST(ToolWindowEditArea, ANewToolWindowFollowsTheFocusedDocumentOfTheMainWindowsEditArea)
{
    WindowManagerHooks() = TWindowManagerHooks();
    TToolWindowTestEditArea editArea;
    QWidget mainWindow;
    auto manager = std::make_unique<TWindowManager>();
    manager->SetMainWindow(&mainWindow, nullptr);
    WindowManagerHooks().editArea = [&](QWidget* window) -> ACenter* {
        return window == &mainWindow ? &editArea : nullptr;
    };

    TToolWindowTestFollower follower("ToolWindowTestFollower");
    auto* first = reinterpret_cast<TDocument*>(0x10);
    auto* second = reinterpret_cast<TDocument*>(0x20);
    emit editArea.signalNewFocusedDocument(nullptr, first);
    emit editArea.signalNewFocusedDocument(first, second);
    ASSERT_EQ(follower.seen.size(), 2);
    EXPECT_EQ(follower.seen.at(0), qMakePair(static_cast<TDocument*>(nullptr), first));
    EXPECT_EQ(follower.seen.at(1), qMakePair(first, second));

    manager.reset();
    WindowManagerHooks() = TWindowManagerHooks();
}

} // namespace

#include "tool_window_test.moc"
