// The main workspace's menus, controller parameters, time formats,
// navigation hooks and numeric-pad functors, with the audio views above
// the main window played by recording stand-ins.

#include "lib.qtx/source/mainwindow/main_workspace.h"

#include "foundation/system/run_mode.h"
#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/command_descriptor.h"
#include "lib.qtx/source/actions/command_tables.h"
#include "lib.qtx/source/application/controllable_parameter.h"
#include "lib.qtx/source/docking/dock_site.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/main_window_hooks.h"
#include "lib.qtx/source/docking/tab_group.h"
#include "lib.qtx/source/docking/window_manager.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/documents/project/project.h"
#include "lib.qtx/source/documents/tab_color.h"
#include "lib.qtx/source/mainwindow/edit_area.h"
#include "lib.qtx/source/mainwindow/file_item_tabbed_area.h"
#include "lib.qtx/source/mainwindow/main_workspace_hooks.h"
#include "lib.qtx/source/mainwindow/main_workspace_menus.h"
#include "lib.qtx/source/mainwindow/main_workspace_transport_hooks.h"
#include "lib.qtx/source/mainwindow/ribbon_control.h"
#include "lib.qtx/source/style/menus/menu.h"

#include "tests/lib.qtx/source/mainwindow/main_workspace_environment.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <functional>
#include <memory>

namespace {

// A montage view or an audio-file control that writes every request to a
// shared log, prefixed with its name.
class TMenusTestView : public IAudioViewControl
{
public:
    TMenusTestView(const char* name, QStringList& log)
        : name(QString::fromLatin1(name))
        , log(log)
    {
    }

    void zoomTimeLine(double value, int mode) override { note("zoom time", value, mode); }
    void scrollTime(double value, int mode) override { note("scroll time", value, mode); }
    void zoomLevel(double value, int mode) override { note("zoom level", value, mode); }
    void scrollVertically(double value, int mode) override { note("scroll vertically", value, mode); }
    void scrollTracks(double value, int mode) override { note("scroll tracks", value, mode); }
    void selectTrack(int step) override { log.append(QStringLiteral("%1 select track %2").arg(name).arg(step)); }
    void undoNavigation(TActionRegistry* registry, int value) override
    {
        log.append(QStringLiteral("%1 undo %2 registry %3").arg(name).arg(value).arg(registry ? "yes" : "no"));
    }
    void redoNavigation(TActionRegistry* registry, int value) override
    {
        log.append(QStringLiteral("%1 redo %2 registry %3").arg(name).arg(value).arg(registry ? "yes" : "no"));
    }
    bool timeFormat(int& flags, TTimeFormatContext& metrics) const override
    {
        flags = formatFlags;
        metrics = TTimeFormatContext(sampleRate);
        return true;
    }
    QString lengthText(qint64 value) const override { return QStringLiteral("%1 length %2").arg(name).arg(value); }
    QString positionText(qint64 position, bool addOffset) const override
    {
        return QStringLiteral("%1 position %2%3").arg(name).arg(position).arg(addOffset ? " +offset" : "");
    }

    void note(const char* what, double value, int mode)
    {
        log.append(QStringLiteral("%1 %2 %3/%4").arg(name, QString::fromLatin1(what)).arg(value).arg(mode));
    }

    QString name;
    QStringList& log;
    int formatFlags = 5;
    double sampleRate = 48000.0;
};

// The previous and next tabs of a plug-in window.
class TMenusTestTabs : public IPrevNextTabBar
{
public:
    int tabCount() const override { return 2; }
    int currentTabIndex() const override { return 0; }
    int previousTabIndex() const override { return -1; }
    void setCurrentTabIndex(int) override {}
};

class TMenusTestAudio : public IMainWorkspaceAudio
{
public:
    IAudioViewControl* activeMontageView() const override { return montage; }
    IAudioViewControl* activeWaveMainControl() const override { return waveMain; }
    IAudioViewControl* activeWaveOverviewControl() const override { return waveOverview; }
    IAudioViewControl* focusedViewOfCurrentObject() const override { return focused; }
    bool activePluginWindowHasTabs() const override { return pluginWindowHasTabs; }
    IPrevNextTabBar* activePluginWindowTabBar() const override { return pluginTabs; }

    IAudioViewControl* montage = nullptr;
    IAudioViewControl* waveMain = nullptr;
    IAudioViewControl* waveOverview = nullptr;
    IAudioViewControl* focused = nullptr;
    bool pluginWindowHasTabs = false;
    IPrevNextTabBar* pluginTabs = nullptr;
};

// The backstage view: counts how often it was toggled.
class TMenusTestBackstage : public QWidget
{
    Q_OBJECT

public slots:
    void _Toggle() { ++toggles; }

public:
    int toggles = 0;
};

// A document type the open menu of document kinds lists.
class TMenusTestType : public TMetaDocument
{
public:
    TMenusTestType(const char* key, int32_t id)
        : TMetaDocument(key, id, "150")
    {
        m_displayName = QStringLiteral("%1 Files").arg(QString::fromLatin1(key));
    }
};

class MainWorkspaceMenusTest : public ::testing::Test, protected TMainWorkspaceEnvironment
{
protected:
    void SetUp() override
    {
        setUp();
        InstallMainWorkspaceAudio(&audio);
        window = new TMainWorkspace;
    }

    void TearDown() override
    {
        delete window.data();
        InstallMainWorkspaceAudio(nullptr);
        SetShortcutHintSettingQuery(nullptr);
        tearDown();
    }

    // The entries of a menu: command keys, "-" for a separator, "[title]"
    // for a section.
    static QStringList entries(const QMenu* menu)
    {
        QStringList list;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                list.append(action->text().isEmpty() ? QStringLiteral("-") : '[' + action->text() + ']');
            else if (auto* own = qobject_cast<TAction*>(action))
                list.append(QString::fromLatin1(own->key()));
            else
                list.append(action->text());
        }
        return list;
    }

    TMenusTestAudio audio;
    QStringList log;
    TMenusTestView montage{"montage", log};
    TMenusTestView waveMain{"main", log};
    TMenusTestView waveOverview{"overview", log};
    QPointer<TMainWorkspace> window;
};

TEST_F(MainWorkspaceMenusTest, FileMenusHoldTheirCommandsAndAreBuiltOnce)
{
    QList<int> fills; // the limits the recent files were filled with
    MainWindowHooks().fillRecentFiles = [&fills](QMenu*, TActionRegistry*, int limit) {
        fills.append(limit);
        return 0;
    };
    struct TCase
    {
        const char* name;
        std::function<void(const QPoint&)> popup;
        std::function<TMenu*()> member;
        QStringList entries;
        bool recentFiles;
    };
    const TCase cases[] = {
        {"open",
         [this](const QPoint& point) { window->PopupMenuAt(point); },
         [this] { return window->openFileMenu; },
         {"[Open File]", "ActOpenWave", "ActOpenMontage", "ActOpenClipboardFiles"},
         true},
        {"new",
         [this](const QPoint& point) { window->PopupAlternateMenuAt(point); },
         [this] { return window->newFileMenu; },
         {"[New File]", "ActNewWave", "ActNewMontage"},
         false},
    };
    for (const TCase& entry : cases) {
        fills.clear();
        EXPECT_EQ(entry.member(), nullptr) << entry.name << " is built on first use";
        entry.popup(QPoint(40, 40));
        TMenu* menu = entry.member();
        ASSERT_NE(menu, nullptr) << entry.name;
        EXPECT_EQ(menu->parent(), window.data()) << entry.name;
        EXPECT_EQ(entries(menu), entry.entries) << entry.name;
        menu->close();
        entry.popup(QPoint(50, 50));
        EXPECT_EQ(entry.member(), menu) << entry.name << " is reused";
        EXPECT_EQ(entries(menu), entry.entries) << entry.name;
        // The recent files are filled in each time the menu is about to show.
        const QList<int> expectedFills = entry.recentFiles ? QList<int>{-1, -1} : QList<int>();
        EXPECT_EQ(fills, expectedFills) << entry.name;
        menu->close();
    }
}

TEST_F(MainWorkspaceMenusTest, MarkerInsertMenuGroupsTheMarkerCommands)
{
    const QStringList expected{"ActInsertGenericMarker",
                               "-",
                               "ActInsertRegionStartMarker",
                               "ActInsertRegionEndMarker",
                               "ActInsertLoopStartMarker",
                               "ActInsertLoopEndMarker",
                               "-",
                               "ActCreateGenericRegionFromSelection",
                               "ActCreateLoopFromSelection"};
    std::unique_ptr<TMenu> menu(CreateMarkerInsertMenu(window.data()));
    EXPECT_EQ(entries(menu.get()), expected);

    // Shown modally for both document kinds, and gone afterwards.
    for (const int kind : {0, 1}) {
        QStringList shown;
        QPointer<QWidget> popup;
        QTimer::singleShot(50, [&] {
            popup = QApplication::activePopupWidget();
            if (auto* running = qobject_cast<QMenu*>(popup.data())) {
                shown = entries(running);
                running->close();
            }
        });
        ShowMarkerInsertMenu(QPoint(30, 30), kind);
        EXPECT_EQ(shown, expected) << "kind " << kind;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(popup.isNull()) << "kind " << kind;
    }
}

TEST_F(MainWorkspaceMenusTest, OpenMenuListsTheKnownDocumentKinds)
{
    const auto wave = std::make_unique<TMenusTestType>("Wave", 1);
    std::unique_ptr<TMenu> menu(window->openMenuOfDocumentKinds(window.data(), nullptr));
    EXPECT_EQ(entries(menu.get()), QStringList{QStringLiteral("Wave Files...")});

    const auto montageType = std::make_unique<TMenusTestType>("AudioMontage", 2);
    menu.reset(window->openMenuOfDocumentKinds(window.data(), nullptr));
    EXPECT_EQ(entries(menu.get()), (QStringList{QStringLiteral("Wave Files..."), QStringLiteral("AudioMontage Files...")}));
    EXPECT_EQ(menu->parent(), window.data());
}

TEST_F(MainWorkspaceMenusTest, ControllerParametersGoToTheViewTheTableNames)
{
    struct TCase
    {
        bool montageActive;
        bool waveActive;
        const char* name;
        QStringList log;
    };
    const TCase cases[] = {
        {true, true, "ZoomTimeLine", {"montage zoom time 1.5/3"}},
        {false, true, "ZoomTimeLine", {"main zoom time 1.5/3"}},
        {false, true, "ZoomTimeLine2", {"overview zoom time 1.5/3"}},
        {true, true, "ZoomTimeLine2", {}},
        {true, false, "ZoomTimeLine2", {}},
        {true, false, "ScrollTime", {"montage scroll time 1.5/3"}},
        {false, true, "ScrollTime", {"main scroll time 1.5/3"}},
        {false, true, "ScrollTime2", {"overview scroll time 1.5/3"}},
        {false, true, "ScrollVert", {"main scroll vertically 1.5/3"}},
        {false, true, "ScrollVert2", {"overview scroll vertically 1.5/3"}},
        {true, true, "ScrollVert", {}},
        {true, false, "ZoomLevel", {"montage zoom level 1.5/3"}},
        {false, true, "ZoomLevel", {"main zoom level 1.5/3"}},
        {false, true, "ZoomLevel2", {"overview zoom level 1.5/3"}},
        {true, false, "ScrollTracks", {"montage scroll tracks 1.5/3"}},
        {false, true, "ScrollTracks", {}},
        {false, false, "ZoomTimeLine", {}},
        {true, true, "Volume", {}},
    };
    for (const TCase& entry : cases) {
        log.clear();
        audio.montage = entry.montageActive ? &montage : nullptr;
        audio.waveMain = entry.waveActive ? &waveMain : nullptr;
        audio.waveOverview = entry.waveActive ? &waveOverview : nullptr;
        window->setParameterValue(TControllableParameter(QByteArray(entry.name), 0), 1.5, 3);
        EXPECT_EQ(log, entry.log) << entry.name << " montage " << entry.montageActive << " wave " << entry.waveActive;
    }
}

TEST_F(MainWorkspaceMenusTest, TrackTriggersSelectInTheMontageViewOnly)
{
    struct TCase
    {
        bool montageActive;
        const char* name;
        QStringList log;
    };
    const TCase cases[] = {
        {true, "SelectPrevTrack", {"montage select track -1"}},
        {true, "SelectNextTrack", {"montage select track 1"}},
        {false, "SelectNextTrack", {}},
        {true, "ZoomTimeLine", {}},
    };
    audio.waveMain = &waveMain;
    for (const TCase& entry : cases) {
        log.clear();
        audio.montage = entry.montageActive ? &montage : nullptr;
        window->triggerParameter(TControllableParameter(QByteArray(entry.name), 0));
        EXPECT_EQ(log, entry.log) << entry.name;
    }
}

TEST_F(MainWorkspaceMenusTest, NavigationHooksStepTheMontageViewElseTheMainControl)
{
    audio.montage = &montage;
    audio.waveMain = &waveMain;
    window->wk_integerHook(2);
    window->wk_secondIntegerHook(4);
    audio.montage = nullptr;
    window->wk_integerHook(6);
    window->wk_secondIntegerHook(8);
    audio.waveMain = nullptr;
    window->wk_integerHook(10);
    EXPECT_EQ(log, (QStringList{"montage undo 2 registry yes", "montage redo 4 registry yes", "main undo 6 registry yes",
                                "main redo 8 registry yes"}));
}

TEST_F(MainWorkspaceMenusTest, TimeFormatChangesAreReEmittedOnce)
{
    QSignalSpy formats(window->notifier(), &TTimeFormatNotifier::signalNewTimeFormat);
    EXPECT_FALSE(window->currentTimeFormat());
    EXPECT_TRUE(window->lengthText(10).isEmpty());
    EXPECT_TRUE(window->positionText(10, true).isEmpty());
    EXPECT_EQ(formats.count(), 0);

    audio.focused = &waveMain;
    EXPECT_TRUE(window->currentTimeFormat());
    ASSERT_EQ(formats.count(), 1);
    EXPECT_EQ(formats.at(0).at(0).toInt(), 5);
    EXPECT_EQ(window->timeFormatFlags(nullptr), 5);
    EXPECT_EQ(window->timeMetrics(nullptr).sampleRate(), 48000.0);

    // The same format again: nothing to tell the time boxes.
    EXPECT_TRUE(window->currentTimeFormat());
    EXPECT_EQ(formats.count(), 1);

    waveMain.formatFlags = 9;
    EXPECT_TRUE(window->currentTimeFormat());
    EXPECT_EQ(formats.count(), 2);
    waveMain.sampleRate = 96000.0;
    EXPECT_TRUE(window->currentTimeFormat());
    EXPECT_EQ(formats.count(), 3);

    // Without a view the supplier keeps the format it took last.
    audio.focused = nullptr;
    EXPECT_FALSE(window->currentTimeFormat());
    EXPECT_EQ(window->timeFormatFlags(nullptr), 9);
    EXPECT_EQ(window->timeMetrics(nullptr).sampleRate(), 96000.0);
    EXPECT_EQ(formats.count(), 3);
}

TEST_F(MainWorkspaceMenusTest, TimeTextsComeFromTheViewsInTheirOrder)
{
    struct TCase
    {
        IAudioViewControl* focused;
        IAudioViewControl* montageView;
        IAudioViewControl* wave;
        const char* length;
        const char* position;
    };
    const TCase cases[] = {
        {&waveMain, &montage, &waveMain, "main length 7", "main position 9 +offset"},
        {&montage, &montage, nullptr, "montage length 7", "montage position 9 +offset"},
        {&montage, &montage, &waveMain, "montage length 7", "main position 9 +offset"},
        {nullptr, nullptr, nullptr, "", ""},
    };
    for (const TCase& entry : cases) {
        audio.focused = entry.focused;
        audio.montage = entry.montageView;
        audio.waveMain = entry.wave;
        EXPECT_EQ(window->lengthText(7), QString::fromLatin1(entry.length));
        EXPECT_EQ(window->positionText(9, true), QString::fromLatin1(entry.position));
    }
    audio.waveMain = &waveMain;
    EXPECT_EQ(window->positionText(9, false), QStringLiteral("main position 9"));
}

TEST_F(MainWorkspaceMenusTest, FileTabFunctorClampsToTheActiveArea)
{
    const std::function<void(int)> activate = window->getActivateFileTabFunctor();
    activate(2); // no active area: nothing happens

    auto* area = new TFileItemTabbedArea(window->editArea, QByteArrayLiteral("{menus-test}"), QByteArray());
    for (int index = 0; index < 4; ++index)
        area->insertTab(-1, new QWidget, QIcon(), QStringLiteral("tab %1").arg(index), QString(), TTabColor(),
                        QString(), QVariant(qint64(index + 1)), false);
    ASSERT_EQ(area->count(), 4);
    window->editArea->activeTabGroup = area;

    struct TCase
    {
        int number;
        int current;
    };
    for (const TCase& entry : {TCase{99, 3}, TCase{-5, 0}, TCase{2, 2}, TCase{0, 0}, TCase{3, 3}}) {
        activate(entry.number);
        EXPECT_EQ(area->currentIndex(), entry.current) << entry.number;
    }
}

TEST_F(MainWorkspaceMenusTest, RibbonFunctorSelectsTabsAndTogglesTheBackstage)
{
    TRibbonControl* ribbon = window->editArea->m_ribbon;
    ASSERT_NE(ribbon, nullptr);
    EXPECT_EQ(window->AuxiliaryObject(), ribbon);
    for (int index = 0; index < 7; ++index)
        ribbon->addSection(QByteArray("Section") + QByteArray::number(index), QIcon(), QString::number(index),
                           QByteArray(), 0);
    auto* backstage = new TMenusTestBackstage;
    backstage->setParent(window.data());
    window->backstageView = backstage;

    const std::function<void(int)> activate = window->getActivateRibbonTabFunctor();
    struct TCase
    {
        int number;
        int section;
    };
    for (const TCase& entry : {TCase{3, 2}, TCase{8, 0}, TCase{7, 6}, TCase{-1, 0}, TCase{1, 0}, TCase{5, 4}}) {
        ribbon->setCurrentSection(entry.number == 1 ? 3 : 1, true);
        activate(entry.number);
        EXPECT_EQ(ribbon->currentSectionIndex(), entry.section) << entry.number;
    }
    EXPECT_EQ(backstage->toggles, 0);
    activate(0);
    activate(0);
    EXPECT_EQ(backstage->toggles, 2);
}

TEST_F(MainWorkspaceMenusTest, ShortcutHintFollowsTheSetting)
{
    bool canShow = false;
    SetShortcutHintSettingQuery([&canShow] { return canShow; });
    ShowShortcutHint(QStringLiteral("Shift: copy"));
    QLabel* label = ShortcutHintLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->text().isEmpty());
    EXPECT_TRUE(label->isHidden());

    canShow = true;
    ShowShortcutHint(QStringLiteral("Shift: copy"));
    EXPECT_EQ(label->text(), QStringLiteral("Shift: copy"));
    EXPECT_FALSE(label->isHidden());
    ShowShortcutHint(QString());
    EXPECT_TRUE(label->isHidden());

    // Clearing works whatever the setting says.
    ShowShortcutHint(QStringLiteral("Alt: snap"));
    canShow = false;
    ShowShortcutHint(QStringLiteral("Control: fine"));
    EXPECT_EQ(label->text(), QStringLiteral("Alt: snap"));
    ClearShortcutHint();
    EXPECT_TRUE(label->text().isEmpty());
    EXPECT_TRUE(label->isHidden());
    EXPECT_EQ(ShortcutHintLabel(), label);
}

TEST_F(MainWorkspaceMenusTest, RenamedControlWindowsRenameTheirCommands)
{
    TActionRegistry* registry = window->actionRegistry();
    for (const char* key : {"ActControlWindow1", "ActControlWindow2", "ActControlWindow3"})
        ASSERT_NE(registry->createAction(QByteArray(key)), nullptr) << key;
    QStringList names = windowManager->controlWindowNames();
    while (names.size() < 4)
        names.append(QStringLiteral("Control Window #%1").arg(names.size() + 1));
    names[1] = QStringLiteral("Mastering");
    windowManager->SetControlWindowNames(names);
    QMetaObject::invokeMethod(window.data(), "_UpdatedControlWindowNames");
    for (int index = 1; index <= 3; ++index) {
        TAction* action = registry->action(QByteArray("ActControlWindow") + QByteArray::number(index));
        EXPECT_EQ(action->text(), windowManager->controlWindowNames().value(index - 1)) << index;
    }
    EXPECT_EQ(registry->action(QByteArrayLiteral("ActControlWindow2"))->text(), QStringLiteral("Mastering"));
}

TEST_F(MainWorkspaceMenusTest, NextTabCommandsStepThroughAPluginWindowsTabs)
{
    TMenusTestTabs tabs;
    audio.pluginWindowHasTabs = true;
    audio.pluginTabs = &tabs;
    EXPECT_EQ(window->currentFileTabGroup(), &tabs);
    // A plug-in window whose tab area has no bar gives none, not the file tabs.
    audio.pluginTabs = nullptr;
    EXPECT_EQ(window->currentFileTabGroup(), nullptr);
}

TEST_F(MainWorkspaceMenusTest, TheFirstRestoredLayoutFocusesTheMainContentOnce)
{
    int focusRequests = 0;
    MainWorkspaceHooks().bestFocusWidget = [&focusRequests]() -> QWidget* {
        ++focusRequests;
        return nullptr;
    };
    window->wk_restoredGeneralLayout();
    EXPECT_TRUE(window->focusedAfterRestore);
    const int afterFirst = focusRequests;
    EXPECT_GE(afterFirst, 1);
    window->wk_restoredGeneralLayout();
    EXPECT_EQ(focusRequests, afterFirst);
}

TEST_F(MainWorkspaceMenusTest, ARemoveButtonTakesAwayItsEmptyTabGroup)
{
    TEditArea* area = window->editArea;
    area->_NewTwoTabGroupsVert();
    ASSERT_NE(area->dockSite, nullptr);
    TDockSpace* space = area->dockSite->dockSpace();
    ASSERT_EQ(space->tabGroups().size(), 2);
    auto* second = dynamic_cast<TFileItemTabbedArea*>(space->tabGroups().last());
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->count(), 0);

    // A button outside every file-tab area removes nothing.
    QPushButton outside;
    QObject::connect(&outside, SIGNAL(clicked()), window.data(), SLOT(_RemoveTabGroup()));
    outside.click();
    EXPECT_EQ(space->tabGroups().size(), 2);

    auto* button = new QPushButton(second);
    QObject::connect(button, SIGNAL(clicked()), window.data(), SLOT(_RemoveTabGroup()));
    button->click();
    EXPECT_EQ(space->tabGroups().size(), 1);
    EXPECT_FALSE(space->tabGroups().contains(second));
}

TEST_F(MainWorkspaceMenusTest, HostSearchInAMissingFileGroupGivesNone)
{
    TFileGroupId missing(987654);
    EXPECT_TRUE(window->hostTabGroupKey(missing, true, 1, false).isEmpty());
}

} // namespace

#include "main_workspace_menus_test.moc"
