// The factory window layouts built into the program, applied to a real main
// workspace: the default layout reads as a window-layout preset, names what
// it is meant to name, and after applying it every panel stands where its
// record says, with the main workspace's own edit area as the centre, also
// when it is applied again over itself. Names this edition does not ship
// change nothing.

#include "lib.qtx/source/mainwindow/main_workspace.h"

#include "foundation/paths/path.h"
#include "lib.qtx/source/dialogs/preset.h"
#include "lib.qtx/source/docking/content_registry.h"
#include "lib.qtx/source/docking/dock_site.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/tool_window.h"
#include "lib.qtx/source/docking/window_layout.h"
#include "lib.qtx/source/mainwindow/edit_area.h"

#include "tests/lib.qtx/source/mainwindow/main_workspace_environment.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QTimer>

#include <functional>

namespace {

constexpr char kFactoryLayoutsTestDefault[] = ":/Presets/WindowLayout/Zentho/def.dat";

void FactoryLayoutsTestSettle()
{
    for (int round = 0; round < 4; ++round)
        QCoreApplication::processEvents();
}

// Every content of the tree's leaves, depth first.
void FactoryLayoutsTestContents(const TDockLayoutNode& node, QList<TContent>& contents)
{
    contents += node.contents;
    for (const TDockLayoutNode& child : node.children)
        FactoryLayoutsTestContents(child, contents);
}

const TDockLayoutNode* FactoryLayoutsTestCenter(const TDockLayoutNode& node)
{
    if (node.type == TDockLayoutNode::kCenterLeaf)
        return &node;
    for (const TDockLayoutNode& child : node.children) {
        if (const TDockLayoutNode* found = FactoryLayoutsTestCenter(child))
            return found;
    }
    return nullptr;
}

// "type key [contents] (children)", for a readable failure.
QString FactoryLayoutsTestText(const TDockLayoutNode& node)
{
    QString text = QStringLiteral("%1 %2").arg(node.type).arg(QString::fromLatin1(node.key));
    for (const TContent& content : node.contents)
        text += QLatin1Char(' ') + QString::fromLatin1(content.id.tags.join('+') + ':' + content.id.key);
    if (!node.children.isEmpty()) {
        QStringList children;
        for (const TDockLayoutNode& child : node.children)
            children.append(FactoryLayoutsTestText(child));
        text += QStringLiteral(" (") + children.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return text;
}

// Every pane keeps some room, and where the record gives one child more
// room than each of its siblings, that child gets the most. (The shares
// themselves depend on the screen: the panels' minimum sizes win on a
// small one.)
void FactoryLayoutsTestExpectShares(const TDockLayoutNode& wanted, const TDockLayoutNode& shown)
{
    ASSERT_EQ(wanted.children.size(), shown.children.size()) << wanted.key.constData();
    qsizetype wantedLargest = 0;
    qsizetype shownLargest = 0;
    bool strictlyLargest = true;
    for (qsizetype i = 0; i < wanted.children.size(); ++i) {
        SCOPED_TRACE(wanted.children[i].key.constData());
        EXPECT_GT(shown.children[i].absoluteSize, 20);
        if (i > 0 && wanted.children[i].relativeSize == wanted.children[wantedLargest].relativeSize)
            strictlyLargest = false;
        if (wanted.children[i].relativeSize > wanted.children[wantedLargest].relativeSize) {
            wantedLargest = i;
            strictlyLargest = true;
        }
        if (shown.children[i].relativeSize > shown.children[shownLargest].relativeSize)
            shownLargest = i;
        FactoryLayoutsTestExpectShares(wanted.children[i], shown.children[i]);
    }
    if (strictlyLargest && !wanted.children.isEmpty()) {
        EXPECT_EQ(shownLargest, wantedLargest) << wanted.key.constData();
    }
}

class FactoryWindowLayoutsTest : public ::testing::Test, protected TMainWorkspaceEnvironment
{
protected:
    void SetUp() override
    {
        setUp();
        window = new TMainWorkspace;
        window->resize(1400, 900);
        window->show();
        FactoryLayoutsTestSettle();
    }

    void TearDown() override
    {
        delete window.data();
        deleteOrphanEditArea();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        tearDown();
    }

    // An edit area no layout placed is nobody's child: it goes with its window.
    static void deleteOrphanEditArea()
    {
        if (TEditArea* editArea = TEditArea::existingInstance(); editArea && editArea->parent() == nullptr)
            delete editArea;
    }

    TDockSpace* mainSpace() const { return window->dockSite()->dockSpace(); }

    // The shipped record, read the way the program reads it.
    static TWindowLayoutConfig shippedDefault()
    {
        // Applying registers the resources first.
        ApplyFactoryWindowLayout("no such layout");
        TWindowLayoutConfig layout;
        EXPECT_TRUE(layout.ap_load(TPath(QString::fromLatin1(kFactoryLayoutsTestDefault)).toSystemPath(), false,
                                   kLoadFactoryDefault, false));
        return layout;
    }

    // The arrangement of the main window against the record: the same tree
    // of splitters, tab groups and centre under the same keys, each group
    // with its panels in order, the room shared out as the record asks.
    void expectArrangedAsRecorded(const TWorkspaceLayout& record)
    {
        const TWorkspaceLayout shown = window->wk_captureLayout();
        // The panels' own saved states are theirs: the contents compare by id.
        EXPECT_EQ(FactoryLayoutsTestText(shown.dockSiteLayout.dockSpace),
                  FactoryLayoutsTestText(record.dockSiteLayout.dockSpace));
        FactoryLayoutsTestExpectShares(record.dockSiteLayout.dockSpace, shown.dockSiteLayout.dockSpace);

        ASSERT_NE(window->editArea, nullptr);
        EXPECT_EQ(mainSpace()->center(), static_cast<ACenter*>(window->editArea)) << "the window's own edit area";
        EXPECT_TRUE(window->editArea->isVisible());

        QList<TContent> contents;
        FactoryLayoutsTestContents(record.dockSiteLayout.dockSpace, contents);
        for (const TContent& content : contents) {
            if (content.id.key == "EditArea")
                continue;
            SCOPED_TRACE(content.id.key.constData());
            APanel* panel = mainSpace()->findPanel(content.id.key);
            ASSERT_NE(panel, nullptr);
            EXPECT_NE(dynamic_cast<TToolWindow*>(panel), nullptr);
            EXPECT_EQ(panel->contentId(), FindRegisteredContentKey(content.id.key).id) << "the registered tags";
        }
        EXPECT_EQ(mainSpace()->panels().size(), contents.size() - 1) << "no panel twice, none left over";
    }

    QPointer<TMainWorkspace> window;
};

// The record names what the default layout is made of.
TEST_F(FactoryWindowLayoutsTest, DefaultRecordNamesTheEditAreaTheToolWindowsAndTheControlWindows)
{
    const TWindowLayoutConfig layout = shippedDefault();
    ASSERT_EQ(layout.layouts.size(), 1);
    EXPECT_EQ(layout.layouts[0].key, "AppMainWindow");
    EXPECT_FALSE(layout.layouts[0].hidden);
    EXPECT_FALSE(layout.screenSizes.isEmpty());

    const TDockLayoutNode* center = FactoryLayoutsTestCenter(layout.layouts[0].dockSiteLayout.dockSpace);
    ASSERT_NE(center, nullptr);
    ASSERT_EQ(center->contents.size(), 1);
    EXPECT_EQ(center->contents[0].id, TContentId(QByteArrayLiteral("Center"), QByteArrayLiteral("EditArea")));

    QList<TContent> contents;
    FactoryLayoutsTestContents(layout.layouts[0].dockSiteLayout.dockSpace, contents);
    QSet<QByteArray> keys;
    for (const TContent& content : contents) {
        EXPECT_FALSE(keys.contains(content.id.key)) << content.id.key.constData() << " twice";
        keys.insert(content.id.key);
    }
    const QSet<QByteArray> wanted = {
        "EditArea",         "FileBrowserWindow",  "MarkersWindow",      "SampleAttributesWindow",
        "ClipListWindow",   "MetaDataWindow",     "NotesWindow",        "LevelMeterWindow",
        "WavescopeWindow",  "SpectrometerWindow", "SpectroscopeWindow", "OscilloscopeWindow",
        "PhasescopeWindow", "TimeCodeWindow",     "InspectorWindow",    "MasterSectionWindow",
        "BitMeterWindow"};
    EXPECT_EQ(keys, wanted);

    EXPECT_EQ(QSet<QByteArray>(layout.panelPlaces.keyBegin(), layout.panelPlaces.keyEnd()),
              (QSet<QByteArray>{"OscilloscopeWindow", "LevelMeterWindow"}));
    for (const TPanelPlacementMemento& place : layout.panelPlaces)
        EXPECT_EQ(place.dockSpaceKey, mainSpace()->areaKey());
    EXPECT_EQ(layout.controlWindowNames, (QList<QString>{"Control Window #1", "Control Window #2",
                                                          "Control Window #3", "Control Window #4"}));
}

TEST_F(FactoryWindowLayoutsTest, DefaultPutsEveryPanelWhereItsRecordSays)
{
    const TWindowLayoutConfig layout = shippedDefault();
    ASSERT_EQ(layout.layouts.size(), 1);

    ApplyFactoryWindowLayout("def");
    FactoryLayoutsTestSettle();
    expectArrangedAsRecorded(layout.layouts[0]);
    EXPECT_TRUE(window->isMaximized()) << "the factory layouts apply maximised";
    // With the edit area at its smallest the panels still fit a screen of
    // 1280 x 1024 pixels.
    const QSize smallest = window->minimumSizeHint().expandedTo(window->minimumSize());
    EXPECT_LE(smallest.width(), 1280) << smallest.width() << " x " << smallest.height();
    EXPECT_LE(smallest.height(), 1024 - 64) << smallest.width() << " x " << smallest.height();

    // The remembered places lead into the groups the layout made.
    for (auto it = layout.panelPlaces.cbegin(); it != layout.panelPlaces.cend(); ++it) {
        SCOPED_TRACE(it.key().constData());
        APanel* panel = mainSpace()->findPanel(it.key());
        ASSERT_NE(panel, nullptr);
        ATabGroup* group = mainSpace()->findTabGroup(it.value().tabGroupKey);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(panel->hostGroup(), group);
        EXPECT_EQ(group->tg_indexOfPanel(panel), it.value().tabIndex);
    }
}

// Applied over itself (the edit area already the centre, a file group in
// it) and through the window's reset: the same edit area, no panel twice.
TEST_F(FactoryWindowLayoutsTest, DefaultAppliedAgainKeepsTheEditAreaAndMakesNoPanelTwice)
{
    const TWindowLayoutConfig layout = shippedDefault();
    ASSERT_EQ(layout.layouts.size(), 1);
    ApplyFactoryWindowLayout("def");
    FactoryLayoutsTestSettle();
    const QPointer<TEditArea> editArea = window->editArea;
    ASSERT_FALSE(editArea.isNull());

    const std::function<void()> again[] = {[] { ApplyFactoryWindowLayout("def"); },
                                           [this] { window->applyDefaultLayout(); }};
    for (const auto& apply : again) {
        apply();
        FactoryLayoutsTestSettle();
        ASSERT_FALSE(editArea.isNull());
        EXPECT_EQ(window->editArea, editArea.data());
        expectArrangedAsRecorded(layout.layouts[0]);
    }
}

// Applying processes events: a quit handled in there (a signal, a second
// start's command line) deletes the main window under the layout, which
// then stops instead of building into the deleted window.
TEST_F(FactoryWindowLayoutsTest, AWindowDeletedWhileTheDefaultIsAppliedEndsTheApply)
{
    int quitDuringApply = 0;
    for (int pass = 0; pass < 12; ++pass) {
        SCOPED_TRACE(pass);
        if (window.isNull()) {
            window = new TMainWorkspace;
            window->show();
            FactoryLayoutsTestSettle();
        }
        // The quit lands at a later turn of the event loop in each pass;
        // in the last ones the layout is done before it comes.
        int rounds = pass;
        QTimer quit;
        quit.setInterval(0);
        QObject::connect(&quit, &QTimer::timeout, [&] {
            if (rounds-- <= 0) {
                quit.stop();
                delete window.data();
            }
        });
        quit.start();
        ApplyFactoryWindowLayout("def");
        quit.stop();
        if (window.isNull()) {
            ++quitDuringApply;
            // The panels made before went with the window; none came after.
            EXPECT_EQ(windowManager->FindToolPanel("FileBrowserWindow"), nullptr);
            EXPECT_EQ(windowManager->FindToolPanel("MasterSectionWindow"), nullptr);
        } else {
            delete window.data();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        deleteOrphanEditArea();
    }
    EXPECT_GE(quitDuringApply, 3);
}

// This edition ships only "def": the other names leave the windows as they are.
TEST_F(FactoryWindowLayoutsTest, NamesThisEditionDoesNotShipChangeNothing)
{
    ApplyFactoryWindowLayout("def");
    FactoryLayoutsTestSettle();
    const TWorkspaceLayout before = window->wk_captureLayout();
    for (const char* name : {"complete", "laptop", "mini_laptop", "", "../def"}) {
        SCOPED_TRACE(name);
        ApplyFactoryWindowLayout(name);
        FactoryLayoutsTestSettle();
        EXPECT_EQ(window->wk_captureLayout().dockSiteLayout, before.dockSiteLayout);
    }
}

} // namespace
