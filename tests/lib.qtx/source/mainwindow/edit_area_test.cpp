#include "lib.qtx/source/mainwindow/edit_area.h"

#include "foundation/paths/path.h"
#include "foundation/system/run_mode.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/command_descriptor.h"
#include "lib.qtx/source/actions/command_tables.h"
#include "lib.qtx/source/actions/ribbon/quick_access_bar.h"
#include "lib.qtx/source/docking/main_window_hooks.h"
#include "lib.qtx/source/docking/dock_location.h"
#include "lib.qtx/source/docking/dock_site.h"
#include "lib.qtx/source/docking/dock_site_layout.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/dock_space_hooks.h"
#include "lib.qtx/source/docking/tab_group_hooks.h"
#include "lib.qtx/source/docking/window_manager.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/documents/project/file_group.h"
#include "lib.qtx/source/documents/project/file_item.h"
#include "lib.qtx/source/documents/project/project.h"
#include "lib.qtx/source/mainwindow/doc_view.h"
#include "lib.qtx/source/mainwindow/edit_area_hooks.h"
#include "lib.qtx/source/mainwindow/file_groups.h"
#include "lib.qtx/source/mainwindow/file_item_tabbed_area.h"
#include "lib.qtx/source/mainwindow/main_workspace.h"
#include "lib.qtx/source/mainwindow/ribbon_control.h"
#include "lib.qtx/source/mainwindow/transport_bar.h"
#include "lib.qtx/source/style/menus/menu.h"
#include "lib.qtx/source/documents/document_log.h"
#include "tests/support/log_capture.h"
#include "tests/lib.qtx/source/mainwindow/main_workspace_environment.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>
#include <QtGui/QGuiApplication>
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QStackedWidget>

#include <memory>
#include <vector>

namespace {

class TEditAreaTestDocument : public TDocument
{
public:
    using TDocument::TDocument;
};

// A file type whose views are plain document views.
class TEditAreaTestType : public TMetaDocument
{
public:
    TEditAreaTestType(const char* key, int32_t id)
        : TMetaDocument(key, id, "150")
    {
        m_displayName = QString::fromLatin1(key);
        m_flags |= EFlag::PrimaryFileType;
    }

    IDocView* createView(QObject* parent, TDocument* document) override
    {
        return new TDocView(qobject_cast<QWidget*>(parent), document);
    }
};

// Its structure in the dock space: "H(..)" / "V(..)" for splitters, the
// precedence options for a file tab group.
QString EditAreaTestShape(ADockArea* area)
{
    if (auto* splitter = dynamic_cast<ASplitter*>(area)) {
        QStringList children;
        for (int i = 0; i < splitter->count(); ++i)
            children.append(EditAreaTestShape(splitter->areaAt(i)));
        return QStringLiteral("%1(%2)").arg(splitter->orientation() == 1 ? 'H' : 'V').arg(children.join(u','));
    }
    if (auto* group = dynamic_cast<TFileItemTabbedArea*>(area))
        return QString::number(group->options());
    return QStringLiteral("?");
}

QString EditAreaTestShape(const TDockSite* site)
{
    TDockSpace* space = site->dockSpace();
    if (ASplitter* root = space->rootSplitter())
        return EditAreaTestShape(root);
    return space->tabGroups().size() == 1 ? EditAreaTestShape(space->tabGroups().first()) : QStringLiteral("-");
}

// The edit area over a started project with an audio-file and a montage
// type. The dock factories and the main window's host query are stood in
// for as the main window installs them.
class EditAreaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetRunModeFromFirstArgument(u"--unit_test");
        ASSERT_TRUE(folder.isValid());
        savedSpaceHooks = DockSpaceHooks();
        savedDocumentHooks = DocumentUiHooks();
        savedTabHooks = TabGroupHooks();
        savedManagerHooks = WindowManagerHooks();
        project = std::make_unique<TProject>(nullptr, false);
        manager = std::make_unique<TDocManager>(project.get(), false);
        wave = std::make_unique<TEditAreaTestType>("Wave", DocTypeId(EDocType::Wave));
        montage = std::make_unique<TEditAreaTestType>("AudioMontage", DocTypeId(EDocType::AudioMontage));
        project->start();

        area = new TEditArea();
        DockSpaceHooks().createTabGroup = [this](const QByteArray& key, const QByteArray& custom, QWidget* parent) {
            auto* group = new TFileItemTabbedArea(parent, key, custom);
            QObject::connect(group, &TTabGroup::currentChanged, area, &TEditArea::_SelectedFileTab);
            return static_cast<ATabGroup*>(group);
        };
        DockSpaceHooks().isFileItemArea = [](ATabGroup* group) {
            return dynamic_cast<TFileItemTabbedArea*>(group) != nullptr;
        };
        DocumentUiHooks().chooseDockPlace = [this](TFileGroupId& group, bool groupGiven, int hint) {
            TDockPlace place;
            place.code = kPlaceEnd;
            if (groupGiven)
                place.area = FindHostTabGroupKeyInDockSite(area->dockSiteOfFileGroup(group), EDocType(hint), true);
            else
                place.area = area->FindHostTabGroupKey(EDocType(hint), true, &group);
            return place;
        };
        area->setupContent();
        area->resize(1000, 700);
        area->instantiateActiveProjectTabGroups(TFileItemId(), false);
    }

    void TearDown() override
    {
        delete area.data();
        documents.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefineActiveView(nullptr);
        project.reset();
        wave.reset();
        montage.reset();
        manager.reset();
        DockSpaceHooks() = savedSpaceHooks;
        DocumentUiHooks() = savedDocumentHooks;
        TabGroupHooks() = savedTabHooks;
        WindowManagerHooks() = savedManagerHooks;
        TTransportBar::setPosition(TTransportBar::kBelowEditArea);
        SetRunModeFromFirstArgument(u"");
    }

    static void settle()
    {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // A document of the type on a new file, inserted as an open does.
    TDocument* insert(TEditAreaTestType& type, const QString& name, TFileItemId* item = nullptr)
    {
        const QString path = QDir(folder.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        auto* document = new TEditAreaTestDocument(&type, TPath(path).text());
        documents.emplace_back(document);
        const TFileItemId id = project->insertDoc(documents.back(), EVisibility::Persistent,
                                                  TDocViewPlacement::makeDefault(), EExecution::Asynchronous);
        settle();
        if (item)
            *item = id;
        return document;
    }

    QList<TFileItemTabbedArea*> groupsOf(const TDockSite* site) const
    {
        QList<TFileItemTabbedArea*> groups;
        for (ATabGroup* group : site->dockSpace()->tabGroups()) {
            if (auto* fileGroup = dynamic_cast<TFileItemTabbedArea*>(group))
                groups.append(fileGroup);
        }
        return groups;
    }

    QAction* precedenceAction(TMenu* menu, int value) const
    {
        for (QAction* action : menu->actions()) {
            if (action->isCheckable() && action->data().toInt() == value)
                return action;
        }
        return nullptr;
    }

    QTemporaryDir folder;
    TDockSpaceHooks savedSpaceHooks;
    TDocumentUiHooks savedDocumentHooks;
    TTabGroupHooks savedTabHooks;
    TWindowManagerHooks savedManagerHooks;
    std::unique_ptr<TProject> project;
    std::unique_ptr<TDocManager> manager;
    std::unique_ptr<TEditAreaTestType> wave;
    std::unique_ptr<TEditAreaTestType> montage;
    std::vector<TRetainPtr<TDocument>> documents;
    QPointer<TEditArea> area;
};

} // namespace

// ---- Activation

TEST_F(EditAreaTest, ActivationRunsOncePerChangeAndAgainAfterAReset)
{
    TFileItemId first;
    TFileItemId second;
    TDocument* one = insert(*wave, QStringLiteral("one.wav"), &first);
    TDocument* two = insert(*wave, QStringLiteral("two.wav"), &second);
    ASSERT_EQ(area->activeDocument.data(), two);
    EXPECT_EQ(area->activeDocType, DocTypeId(EDocType::Wave));

    QSignalSpy focused(area.data(), &TEditArea::signalNewFocusedDocument);
    area->OnActivatedFileItem(second, false);
    EXPECT_EQ(focused.count(), 0) << "the active document again";

    area->OnActivatedFileItem(first, false);
    ASSERT_EQ(focused.count(), 1);
    EXPECT_EQ(focused.at(0).at(0).value<TDocument*>(), two);
    EXPECT_EQ(focused.at(0).at(1).value<TDocument*>(), one);
    area->OnActivatedFileItem(first, false);
    EXPECT_EQ(focused.count(), 1);

    // After a reset the first activation runs whole, once.
    emit project->signalProjectReset();
    area->OnActivatedFileItem(first, false);
    EXPECT_EQ(focused.count(), 2);
    area->OnActivatedFileItem(first, false);
    EXPECT_EQ(focused.count(), 2);

    ASSERT_FALSE(one->views().isEmpty());
    EXPECT_EQ(area->liveVisitedViews().last(), one->views().first()->viewWidget());
    EXPECT_EQ(GetActiveDocView(), one->views().first()->viewWidget());
}

TEST_F(EditAreaTest, ActivatingNoDocumentClearsTheActiveDocument)
{
    TDocument* one = insert(*montage, QStringLiteral("one.mon"));
    ASSERT_EQ(area->activeDocType, DocTypeId(EDocType::AudioMontage));
    QSignalSpy focused(area.data(), &TEditArea::signalNewFocusedDocument);

    area->OnActivatedFileItem(TFileItemId(), true);

    ASSERT_EQ(focused.count(), 1);
    EXPECT_EQ(focused.at(0).at(0).value<TDocument*>(), one);
    EXPECT_EQ(focused.at(0).at(1).value<TDocument*>(), nullptr);
    EXPECT_EQ(area->activeDocument.data(), nullptr);
    EXPECT_EQ(area->activeDocType, 0);
    EXPECT_EQ(GetActiveDocView(), nullptr);
}

TEST_F(EditAreaTest, NestedFileItemActivationsDoNothing)
{
    TFileItemId first;
    TFileItemId second;
    TDocument* one = insert(*wave, QStringLiteral("one.wav"), &first);
    insert(*wave, QStringLiteral("two.wav"), &second);
    // Each activation announces the next one from inside its own sequence.
    int announced = 0;
    QObject::connect(area.data(), &TEditArea::signalNewFocusedDocument, area.data(), [&](TDocument*, TDocument*) {
        ++announced;
        area->_ActivatedFileItem(second, BTakeFocus(false));
    });
    area->_ActivatedFileItem(first, BTakeFocus(false));
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(area->activeDocument.data(), one);
}

TEST_F(EditAreaTest, ActivationLogsItsStepsOnlyWhenAsked)
{
    TFileItemId first;
    TFileItemId second;
    insert(*wave, QStringLiteral("one.wav"), &first);
    insert(*montage, QStringLiteral("two.mon"), &second);
    const auto logged = [](const std::vector<TCapturedMessage>& messages) {
        QStringList lines;
        for (const TCapturedMessage& message : messages) {
            if (message.category == "Bench.DocActivation")
                lines.append(message.text);
        }
        return lines;
    };
    {
        TLogCapture capture;
        area->OnActivatedFileItem(first, false);
        EXPECT_TRUE(logged(capture.take()).isEmpty());
    }

    // The category is the documents' own; its switch is flipped for this run only.
    auto& category = const_cast<QLoggingCategory&>(BenchDocActivation());
    category.setEnabled(QtInfoMsg, true);
    TLogCapture capture;
    area->OnActivatedFileItem(second, false);
    category.setEnabled(QtInfoMsg, false);
    const QStringList lines = logged(capture.take());
    // A change of document type runs every step but the backstage's.
    const QStringList steps = {
        QStringLiteral("Start of"),
        QStringLiteral("After DefineActiveView"),
        QStringLiteral("After SetLogoPixmap"),
        QStringLiteral("After ConfigureMainWindowsForDocumentType"),
        QStringLiteral("After transportBar()->ConfigureForDocType"),
        QStringLiteral("After doc->connectActions"),
        QStringLiteral("After signalNewFocusedDocument"),
        QStringLiteral("After vw_frontViewChange"),
        QStringLiteral("After m_ribbon->rb_configureForDocument"),
        QStringLiteral("After g_workspace->actionRegistry()->configureForDocType"),
        QStringLiteral("After g_workspace->actionRegistry()->NotifyActiveDocChange"),
        QStringLiteral("End of"),
    };
    ASSERT_EQ(lines.size(), steps.size()) << lines.join(u'\n').toStdString();
    for (int i = 0; i < steps.size(); ++i)
        EXPECT_TRUE(lines.at(i).contains(steps.at(i))) << lines.at(i).toStdString();
    EXPECT_TRUE(lines.first().contains(QStringLiteral("TEditArea::OnActivatedFileItem")));
}

TEST_F(EditAreaTest, VisitedViewsKeepTheNewest31)
{
    std::vector<std::unique_ptr<QWidget>> views;
    for (int i = 0; i < 40; ++i) {
        views.push_back(std::make_unique<QWidget>());
        area->pushVisitedView(views.back().get());
    }
    QList<QWidget*> live = area->liveVisitedViews();
    ASSERT_EQ(live.size(), TEditArea::kVisitedViewsLimit);
    EXPECT_EQ(live.first(), views[9].get());
    EXPECT_EQ(live.last(), views[39].get());

    area->pushVisitedView(views[39].get());
    area->pushVisitedView(nullptr);
    EXPECT_EQ(area->liveVisitedViews(), live);

    // A view visited again moves to the end, once.
    area->pushVisitedView(views[20].get());
    live = area->liveVisitedViews();
    EXPECT_EQ(live.size(), TEditArea::kVisitedViewsLimit);
    EXPECT_EQ(live.count(views[20].get()), 1);
    EXPECT_EQ(area->previousVisitedView(views[20].get()), views[39].get());

    // Deleted views drop out.
    views[39].reset();
    EXPECT_EQ(area->previousVisitedView(views[20].get()), views[38].get());
    EXPECT_EQ(area->liveVisitedViews().size(), TEditArea::kVisitedViewsLimit - 1);
    EXPECT_EQ(area->previousVisitedView(nullptr), views[20].get());
}

// ---- File tabs and the project's file items

TEST_F(EditAreaTest, FileTabsFollowTheProjectsFileItems)
{
    TFileItemId first;
    TFileItemId second;
    insert(*wave, QStringLiteral("one.wav"), &first);
    TDocument* two = insert(*wave, QStringLiteral("two.wav"), &second);

    TFileItemTabbedArea* group = area->ea_findTabbedArea(first);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(area->ea_findTabbedArea(second), group);
    ASSERT_EQ(group->count(), 2);
    EXPECT_EQ(group->fileItemIdAt(0), first);
    EXPECT_EQ(group->fileItemIdAt(1), second);
    EXPECT_EQ(group->currentFileItemId(), second);

    // Closed while its view is kept: the tab goes, the item stays.
    const TFileItem* item = project->findFileItem(first, TFileGroupId());
    ASSERT_NE(item, nullptr);
    area->_ClosedProjectItem(item, true);
    EXPECT_EQ(area->ea_findTabbedArea(first), nullptr);
    EXPECT_EQ(group->count(), 1);

    // Activating an item without a tab gives it one at the end and makes it active.
    area->_ActivatedFileItem(first, BTakeFocus(false));
    ASSERT_EQ(area->ea_findTabbedArea(first), group);
    EXPECT_EQ(group->fileItemIdAt(1), first);
    EXPECT_EQ(group->currentFileItemId(), first);
    EXPECT_EQ(area->activeDocument.data(), project->findFileItem(first, TFileGroupId())->document());

    // Closed with a view that is not to be kept: only the view closes.
    ASSERT_TRUE(two->hasViews());
    QPointer<QWidget> view = two->views().first()->viewWidget();
    area->_ClosedProjectItem(project->findFileItem(second, TFileGroupId()), false);
    settle();
    EXPECT_TRUE(view.isNull());
    EXPECT_FALSE(two->hasViews());
}

TEST_F(EditAreaTest, ClosingFileItemsTakesTheirTabsAway)
{
    TFileItemId first;
    TFileItemId second;
    insert(*wave, QStringLiteral("one.wav"), &first);
    TDocument* two = insert(*wave, QStringLiteral("two.wav"), &second);
    TFileItemTabbedArea* group = area->ea_findTabbedArea(second);
    ASSERT_NE(group, nullptr);

    // With its document: the view closes, and with it the tab.
    ASSERT_TRUE(project->closeFileItem(second, true, 0));
    settle();
    EXPECT_FALSE(two->hasViews());
    EXPECT_EQ(area->ea_findTabbedArea(second), nullptr);

    // Without its document: the tab goes at once.
    ASSERT_TRUE(project->closeFileItem(first, false, 0));
    EXPECT_EQ(area->ea_findTabbedArea(first), nullptr);
    EXPECT_EQ(group->count(), 0);
}

TEST_F(EditAreaTest, ADroppedViewMovesToTheOtherTabGroup)
{
    TFileItemTabbedArea* left = groupsOf(area->dockSite).first();
    area->_SplitVertically(left);
    TFileItemTabbedArea* right = groupsOf(area->dockSite).at(groupsOf(area->dockSite).at(0) == left ? 1 : 0);
    area->ea_setActiveTabGroup(left, false);
    TFileItemId item;
    TDocument* document = insert(*wave, QStringLiteral("one.wav"), &item);
    ASSERT_EQ(area->ea_findTabbedArea(item), left);
    ASSERT_TRUE(document->hasViews());
    QPointer<QWidget> view = document->views().first()->viewWidget();

    const TFileGroupId group = project->activeFileGroupId();
    TDocViewPlacement from = TDocViewPlacement::forPlace(group, TDockPlace(left->areaKey(), 0));
    from.documentId = document->sessionId();
    area->ea_dropView(from, from);
    EXPECT_EQ(area->ea_findTabbedArea(item), left) << "a drop on its own group changes nothing";

    area->ea_dropView(from, TDocViewPlacement::forPlace(group, TDockPlace(right->areaKey(), kPlaceEnd)));
    settle();
    EXPECT_EQ(area->ea_findTabbedArea(item), right);
    EXPECT_EQ(left->count(), 0);
    ASSERT_FALSE(view.isNull()) << "the view moves; it is not made again";
    EXPECT_EQ(right->currentWidget(), view.data());
    EXPECT_EQ(document->views().size(), 1);
}

TEST_F(EditAreaTest, AnInsertedFileGoesToTheGroupThatPrefersItsType)
{
    area->_NewThreeTabGroupsVert();
    const QList<TFileItemTabbedArea*> created = groupsOf(area->dockSite);
    ASSERT_EQ(created.size(), 3);
    // The montage group is the active one; the audio file still goes to its own group.
    area->ea_setActiveTabGroup(created.at(0), false);

    TFileItemId item;
    insert(*wave, QStringLiteral("one.wav"), &item);
    TFileItemTabbedArea* host = area->ea_findTabbedArea(item);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->options(), DocTypeId(EDocType::Wave));
    EXPECT_EQ(host->currentFileItemId(), item);
}

// ---- File type precedence and the host search

struct TEditAreaHostCase
{
    const char* name;
    std::vector<int> options;
    int active; // index of the active group; -1 none
    EDocType type;
    bool force;
    int expected; // index; -1 none
    EFileItemTabbedAreaAffinity level;
};

class EditAreaHostSearchTest : public EditAreaTest, public ::testing::WithParamInterface<TEditAreaHostCase>
{
};

TEST_P(EditAreaHostSearchTest, PicksTheGroupByPrecedence)
{
    const TEditAreaHostCase& row = GetParam();
    std::unique_ptr<TDockSite> site(CreateFileGroupDockSite(nullptr));
    TDockSpace* space = site->dockSpace();
    QList<TFileItemTabbedArea*> groups;
    for (const int options : row.options) {
        auto* group = new TFileItemTabbedArea(space, QUuid::createUuid().toByteArray(),
                                              TFileItemTabbedArea::writeOptions(options));
        space->dock(group, TDockLocation(space, groups.isEmpty() ? kDockIntoGroup : kDockBottom, -1));
        groups.append(group);
    }
    ASSERT_EQ(space->tabGroups().size(), qsizetype(row.options.size()));
    space->setActiveTabGroup(row.active >= 0 ? groups.at(row.active) : nullptr);

    EFileItemTabbedAreaAffinity level = EFileItemTabbedAreaAffinity::kAnyTypeMatch;
    TFileItemTabbedArea* found = FindBestFileItemTabbedAreaToHostDocument(*space, row.type, row.force, &level);
    EXPECT_EQ(found, row.expected >= 0 ? groups.at(row.expected) : nullptr);
    EXPECT_EQ(level, row.level);
    EXPECT_EQ(FindHostTabGroupKeyInDockSite(site.get(), row.type, row.force),
              found ? found->areaKey() : QByteArray());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditAreaHostSearchTest,
    ::testing::Values(
        TEditAreaHostCase{"ExactBeatsTheActiveGroup", {-1, 1}, 0, EDocType::Wave, false, 1,
                          EFileItemTabbedAreaAffinity::kExactMatch},
        TEditAreaHostCase{"SharedBeforeNoPrecedence", {-1, 3}, 0, EDocType::Wave, false, 1,
                          EFileItemTabbedAreaAffinity::kSharedTypeMatch},
        TEditAreaHostCase{"ActiveGroupFirstInAPass", {1, 1}, 1, EDocType::Wave, false, 1,
                          EFileItemTabbedAreaAffinity::kExactMatch},
        TEditAreaHostCase{"FirstGroupWithoutPrecedence", {2, -1, -1}, 0, EDocType::Wave, false, 1,
                          EFileItemTabbedAreaAffinity::kAnyTypeMatch},
        TEditAreaHostCase{"ActiveGroupWithoutPrecedence", {-1, -1}, 1, EDocType::Script, false, 1,
                          EFileItemTabbedAreaAffinity::kAnyTypeMatch},
        TEditAreaHostCase{"EveryGroupPrefersAnother", {2, 2}, 1, EDocType::Wave, false, -1,
                          EFileItemTabbedAreaAffinity::kNoMatch},
        TEditAreaHostCase{"ForcedIntoTheActiveGroup", {2, 2}, 1, EDocType::Wave, true, 1,
                          EFileItemTabbedAreaAffinity::kNoMatch},
        TEditAreaHostCase{"ForcedIntoTheFirstGroup", {2, 2}, -1, EDocType::Wave, true, 0,
                          EFileItemTabbedAreaAffinity::kNoMatch}),
    [](const ::testing::TestParamInfo<TEditAreaHostCase>& info) { return std::string(info.param.name); });

TEST_F(EditAreaTest, HostSearchLooksIntoTheStoredLayoutsOfGroupsNotShown)
{
    // The shown group prefers montages only; a group never shown has an
    // audio-file group in its stored layout.
    const QList<TFileItemTabbedArea*> shown = groupsOf(area->dockSite);
    ASSERT_EQ(shown.size(), 1);
    shown.first()->setOptions(2);

    const TFileGroupId shownGroup = project->activeFileGroupId();
    TFileGroup* hidden = project->createFileGroup(2, TFileGroupId(), true);
    TDockSiteLayout stored;
    stored.dockSpace.key = QByteArrayLiteral("{stored-audio}");
    stored.dockSpace.customData = TFileItemTabbedArea::writeOptions(1);
    ASSERT_TRUE(StoreFileGroupLayout(*hidden, stored));

    TFileGroupId group;
    EXPECT_EQ(area->FindHostTabGroupKey(EDocType::Wave, false, &group), QByteArrayLiteral("{stored-audio}"));
    EXPECT_EQ(group, hidden->groupId());

    // A montage stays in the shown group, found at the exact level.
    group = TFileGroupId();
    EXPECT_EQ(area->FindHostTabGroupKey(EDocType::AudioMontage, false, &group), shown.first()->areaKey());
    EXPECT_EQ(group, shownGroup);
}

TEST_F(EditAreaTest, PrecedenceMenuTogglesTheOptions)
{
    TFileItemTabbedArea* group = groupsOf(area->dockSite).first();
    std::unique_ptr<TMenu> menu(area->createTabGroupMenu(group));
    QAction* none = precedenceAction(menu.get(), -1);
    QAction* audio = precedenceAction(menu.get(), 1);
    QAction* montageAction = precedenceAction(menu.get(), 2);
    ASSERT_TRUE(none && audio && montageAction);
    EXPECT_TRUE(none->isChecked());

    audio->trigger();
    EXPECT_EQ(group->options(), 1);
    EXPECT_FALSE(none->isChecked());
    EXPECT_TRUE(audio->isChecked());

    // Both offered types checked is the same as no precedence.
    montageAction->trigger();
    EXPECT_EQ(group->options(), -1);
    EXPECT_TRUE(none->isChecked());
    EXPECT_FALSE(audio->isChecked());
    EXPECT_FALSE(montageAction->isChecked());

    // So is unchecking the last checked type.
    montageAction->trigger();
    EXPECT_EQ(group->options(), 2);
    montageAction->trigger();
    EXPECT_EQ(group->options(), -1);
    EXPECT_TRUE(none->isChecked());

    // A second menu reuses the group's actions.
    std::unique_ptr<TMenu> again(area->createPrecedenceMenu(group));
    EXPECT_EQ(precedenceAction(again.get(), 1), audio);
}

// ---- File groups: dock sites, layouts, splitting

struct TEditAreaLayoutCase
{
    const char* name;
    void (TEditArea::*create)();
    const char* shape;
};

class EditAreaNewFileGroupTest : public EditAreaTest, public ::testing::WithParamInterface<TEditAreaLayoutCase>
{
};

TEST_P(EditAreaNewFileGroupTest, GetsItsDockSiteAndTabGroups)
{
    const TEditAreaLayoutCase& row = GetParam();
    TDockSite* firstSite = area->dockSite;
    const TFileGroupId firstGroup = project->activeFileGroupId();
    const int pages = area->groupStack->count();

    (area.data()->*row.create)();

    const TFileGroupId created = project->activeFileGroupId();
    ASSERT_NE(created, firstGroup);
    ASSERT_NE(area->dockSite, firstSite);
    EXPECT_EQ(area->dockSiteOfFileGroup(created), area->dockSite);
    EXPECT_EQ(area->groupStack->currentWidget(), area->dockSite);
    EXPECT_EQ(area->groupStack->count(), pages + 1);
    EXPECT_EQ(EditAreaTestShape(area->dockSite), QString::fromLatin1(row.shape));
    EXPECT_EQ(project->fileGroup(created)->pendingLayoutRequest(), 0) << "the kind is used up";
    for (TFileItemTabbedArea* group : groupsOf(area->dockSite))
        EXPECT_EQ(group->fileGroupId(), created);

    // Back and forth: each group finds its own site as it was left.
    ASSERT_TRUE(project->setActiveFileGroup(firstGroup, false));
    area->instantiateActiveProjectTabGroups(TFileItemId(), false);
    EXPECT_EQ(area->dockSite, firstSite);
    TDockSite* createdSite = area->dockSiteOfFileGroup(created);
    ASSERT_TRUE(project->setActiveFileGroup(created, false));
    area->instantiateActiveProjectTabGroups(TFileItemId(), false);
    EXPECT_EQ(area->dockSite, createdSite);
    EXPECT_EQ(EditAreaTestShape(area->dockSite), QString::fromLatin1(row.shape));
    EXPECT_EQ(area->groupStack->count(), pages + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EditAreaNewFileGroupTest,
    ::testing::Values(TEditAreaLayoutCase{"AsActive", &TEditArea::_NewAsActiveFileGroup, "-1"},
                      TEditAreaLayoutCase{"Single", &TEditArea::_NewSingleTabGroup, "-1"},
                      TEditAreaLayoutCase{"TwoHorz", &TEditArea::_NewTwoTabGroupsHorz, "V(-1,1)"},
                      TEditAreaLayoutCase{"TwoVert", &TEditArea::_NewTwoTabGroupsVert, "H(-1,1)"},
                      TEditAreaLayoutCase{"ThreeHorz", &TEditArea::_NewThreeTabGroupsHorz, "V(2,H(1,-1))"},
                      TEditAreaLayoutCase{"ThreeVert", &TEditArea::_NewThreeTabGroupsVert, "V(2,1,-1)"},
                      TEditAreaLayoutCase{"ThreeExt", &TEditArea::_NewThreeTabGroupsExt, "H(-1,V(2,1))"}),
    [](const ::testing::TestParamInfo<TEditAreaLayoutCase>& info) { return std::string(info.param.name); });

TEST_F(EditAreaTest, AFileGroupKeepsItsLayoutWhileNotShown)
{
    const TFileGroupId firstGroup = project->activeFileGroupId();
    area->_NewTwoTabGroupsVert();
    TFileGroup* created = project->fileGroup(project->activeFileGroupId());
    ASSERT_NE(created, nullptr);

    // Stored from its own site, also while another group is shown.
    ASSERT_TRUE(project->setActiveFileGroup(firstGroup, false));
    area->instantiateActiveProjectTabGroups(TFileItemId(), false);
    created->layout().arrangement.clear();
    area->storeFileGroupLayout(created);
    const TDockSiteLayout stored = StoredFileGroupLayout(*created);
    ASSERT_EQ(stored.dockSpace.type, 1);
    ASSERT_EQ(stored.dockSpace.children.size(), 2);
    EXPECT_EQ(TFileItemTabbedArea::readOptions(stored.dockSpace.children.at(1).customData), 1);

    // A group without a site of its own keeps what it has.
    TFileGroup* neverShown = project->createFileGroup(2, TFileGroupId(), true);
    neverShown->layout().arrangement = QByteArrayLiteral("kept");
    area->storeFileGroupLayout(neverShown);
    EXPECT_EQ(neverShown->layout().arrangement, QByteArrayLiteral("kept"));
}

TEST_F(EditAreaTest, OnlyAResetReappliesAStoredLayout)
{
    TFileGroup* group = project->activeFileGroup();
    area->storeFileGroupLayout(group);
    ASSERT_FALSE(group->layout().arrangement.isEmpty());
    area->_SplitVertically(groupsOf(area->dockSite).first());
    ASSERT_EQ(EditAreaTestShape(area->dockSite), QStringLiteral("H(-1,-1)"));

    area->instantiateActiveProjectTabGroups(TFileItemId(), false);
    EXPECT_EQ(EditAreaTestShape(area->dockSite), QStringLiteral("H(-1,-1)"));

    // The deferred store of the split has not run yet: the stored layout
    // still has the one group.
    area->instantiateActiveProjectTabGroups(TFileItemId(), true);
    EXPECT_EQ(EditAreaTestShape(area->dockSite), QStringLiteral("-1"));
}

TEST_F(EditAreaTest, StoredLayoutsRoundTripAndDamagedOnesGiveNone)
{
    TFileGroup* group = project->activeFileGroup();
    ASSERT_NE(group, nullptr);
    area->_SplitVertically(groupsOf(area->dockSite).first());
    TDockSiteLayout captured;
    area->dockSite->captureLayout(captured);
    ASSERT_TRUE(StoreFileGroupLayout(*group, captured));
    const QByteArray bytes = group->layout().arrangement;

    TDockSiteLayout read = StoredFileGroupLayout(*group);
    EXPECT_EQ(read.dockSpace, captured.dockSpace);
    EXPECT_EQ(read.id, group->layout().id);

    for (const QByteArray& damaged : {bytes.left(bytes.size() / 2), QByteArray("not a layout"), QByteArray(1, '\0'),
                                      QByteArray(bytes).replace(bytes.size() - 8, 4, "\xff\xff\xff\xff")}) {
        group->layout().arrangement = damaged;
        const TDockSiteLayout none = StoredFileGroupLayout(*group);
        EXPECT_TRUE(none.dockSpace.children.isEmpty());
        EXPECT_TRUE(none.dockSpace.key.isEmpty());
        EXPECT_EQ(none.id, group->layout().id);
    }
}

TEST_F(EditAreaTest, SplittingAddsAGroupBesideTheReference)
{
    QList<TFileItemTabbedArea*> groups = groupsOf(area->dockSite);
    ASSERT_EQ(groups.size(), 1);
    TFileItemTabbedArea* reference = groups.first();
    std::unique_ptr<TMenu> menu(area->createTabGroupMenu(reference));
    const auto enabled = [&menu](const char* name) {
        for (QAction* action : menu->actions()) {
            if (action->objectName() == QLatin1String(name))
                return action->isEnabled();
        }
        ADD_FAILURE() << name;
        return false;
    };
    emit menu->aboutToShow();
    EXPECT_TRUE(enabled("SplitVertically"));
    EXPECT_TRUE(enabled("SplitHorizontally"));
    EXPECT_FALSE(enabled("Maximize"));

    area->_SplitVertically(reference);
    EXPECT_EQ(EditAreaTestShape(area->dockSite), QStringLiteral("H(-1,-1)"));
    groups = groupsOf(area->dockSite);
    ASSERT_EQ(groups.size(), 2);
    for (TFileItemTabbedArea* group : groups)
        EXPECT_EQ(group->fileGroupId(), project->activeFileGroupId());

    emit menu->aboutToShow();
    EXPECT_FALSE(enabled("SplitVertically"));
    EXPECT_FALSE(enabled("SplitHorizontally"));
    EXPECT_TRUE(enabled("Maximize"));

    area->_SplitHorizontally(groups.at(1));
    EXPECT_EQ(EditAreaTestShape(area->dockSite), QStringLiteral("H(-1,V(-1,-1))"));

    // The layout change reaches the file group once the event loop runs.
    TFileGroup* fileGroup = project->activeFileGroup();
    fileGroup->layout().arrangement.clear();
    settle();
    EXPECT_EQ(StoredFileGroupLayout(*fileGroup).dockSpace.type, 1);
}

TEST_F(EditAreaTest, OnlyEmptyTabGroupsAreRemoved)
{
    TFileItemTabbedArea* first = groupsOf(area->dockSite).first();
    area->_SplitVertically(first);
    TFileItemId item;
    insert(*wave, QStringLiteral("one.wav"), &item);
    TFileItemTabbedArea* holder = area->ea_findTabbedArea(item);
    ASSERT_NE(holder, nullptr);
    TFileItemTabbedArea* empty = groupsOf(area->dockSite).at(holder == first ? 1 : 0);

    EXPECT_EQ(area->removeEmptyTabGroup(holder), 1);
    EXPECT_EQ(groupsOf(area->dockSite).size(), 2);
    QPointer<TFileItemTabbedArea> gone(empty);
    EXPECT_EQ(area->removeEmptyTabGroup(empty), 0);
    EXPECT_EQ(groupsOf(area->dockSite).size(), 1);
    settle();
    EXPECT_TRUE(gone.isNull());
}

TEST_F(EditAreaTest, AFileOpenedIntoASiteWithoutTabGroupsGetsOne)
{
    TFileGroup* other = project->createFileGroup(2, TFileGroupId(), true);
    ASSERT_NE(other, nullptr);
    TDockSite* site = area->ensureDockSiteOfFileGroup(other);
    ASSERT_NE(site, nullptr);
    ASSERT_TRUE(site->dockSpace()->tabGroups().isEmpty());
    EXPECT_EQ(area->groupStack->currentWidget(), area->dockSite) << "a site made on demand is not shown";

    auto* document = new TEditAreaTestDocument(wave.get(), QString());
    documents.emplace_back(document);
    const TFileItemId item = project->insertDoc(documents.back(), EVisibility::Persistent,
                                                TDocViewPlacement::forFileGroup(other->groupId()),
                                                EExecution::Asynchronous);
    ASSERT_TRUE(item.isValid());
    const QList<TFileItemTabbedArea*> groups = groupsOf(site);
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups.first()->fileItemIdAt(0), item);
    EXPECT_EQ(groups.first()->fileGroupId(), other->groupId());
}

TEST_F(EditAreaTest, InstalledHooksAnswerForTheEditArea)
{
    DocumentUiHooks().dockSiteFileGroup = nullptr;
    TabGroupHooks().handToEditArea = nullptr;
    InstallEditAreaHooks();

    EXPECT_EQ(DocumentUiHooks().dockSiteFileGroup(area->dockSite), project->activeFileGroupId());
    EXPECT_EQ(DocumentUiHooks().dockSiteFileGroup(area), TFileGroupId());

    // Contents made while a layout is built wait in the edit area.
    auto* content = new QWidget(area);
    EXPECT_TRUE(TabGroupHooks().handToEditArea(groupsOf(area->dockSite).first(), content));
    EXPECT_EQ(area->attachedWidgetCount(), 1);
    QWidget outside;
    EXPECT_FALSE(TabGroupHooks().handToEditArea(&outside, content));
    area->showAttachedWidgets();
    EXPECT_EQ(area->attachedWidgetCount(), 0);
}

// ---- Size, transport bar, quick command bar

TEST(EditAreaSizeTest, DefaultMinimumSizeFollowsTheScreen)
{
    struct TRow
    {
        QSize screen;
        QSize expected;
    };
    const TRow rows[] = {
        {{1920, 1080}, {960, 580}},  {{2560, 1440}, {1024, 580}}, {{3840, 2160}, {1536, 648}},
        {{1280, 800}, {800, 580}},   {{1920, 1200}, {960, 600}},  {{2200, 1600}, {880, 640}},
        {{1600, 1201}, {800, 580}},
    };
    for (const TRow& row : rows)
        EXPECT_EQ(TEditArea::DefaultMinimumSizeFor(row.screen), row.expected) << row.screen.width() << "x"
                                                                              << row.screen.height();
}

TEST_F(EditAreaTest, TransportBarPositionOrdersTheRows)
{
    struct TRow
    {
        int position;
        std::vector<QWidget*> rows;
        bool visible;
        bool compact;
    };
    QWidget* ribbon = area->m_ribbon;
    QWidget* stack = area->groupStack;
    QWidget* bar = area->transportBar;
    const TRow rows[] = {
        {TTransportBar::kAboveRibbon, {bar, ribbon, stack}, true, true},
        {TTransportBar::kBelowEditArea, {ribbon, stack, bar}, true, false},
        {TTransportBar::kBelowRibbon, {ribbon, bar, stack}, true, true},
        {TTransportBar::kHidden, {ribbon, stack}, false, true},
    };
    area->show();
    for (const TRow& row : rows) {
        area->setTransportBarPosition(row.position);
        EXPECT_EQ(TEditArea::TransportBarPosition(), row.position);
        EXPECT_EQ(bar->isVisible(), row.visible) << row.position;
        EXPECT_EQ(area->transportBar->isCompactMode(), row.compact) << row.position;
        for (int i = 0; i < int(row.rows.size()); ++i) {
            QLayoutItem* item = area->gridLayout->itemAtPosition(i, 0);
            EXPECT_EQ(item ? item->widget() : nullptr, row.rows.at(i)) << row.position << " row " << i;
        }
        if (row.rows.size() == 2) {
            EXPECT_EQ(area->gridLayout->itemAtPosition(2, 0), nullptr);
        }
    }
}

TEST_F(EditAreaTest, QuickSaveAsFollowsTheFocusedDocument)
{
    TQuickAccessBar* bar = area->m_ribbon->quickCommandBar();
    ASSERT_NE(bar, nullptr);
    QAction* saveAs = nullptr;
    QStringList keys;
    for (QAction* action : bar->actions()) {
        const QByteArray key = action->property("_cm_QuickActionKey").toByteArray();
        if (!key.isEmpty())
            keys.append(QString::fromLatin1(key));
        if (key == "QuickSaveAs")
            saveAs = action;
    }
    // Without a main window only the edit area's own entries exist.
    EXPECT_EQ(keys,
              (QStringList{QStringLiteral("QuickNew"), QStringLiteral("QuickOpen"), QStringLiteral("QuickSaveAs")}));
    ASSERT_NE(saveAs, nullptr);
    EXPECT_FALSE(saveAs->isEnabled());
    insert(*wave, QStringLiteral("one.wav"));
    EXPECT_TRUE(saveAs->isEnabled());
    area->OnActivatedFileItem(TFileItemId(), false);
    EXPECT_FALSE(saveAs->isEnabled());
}

// ---- The quick command bar of the main window

namespace {

class EditAreaQuickCommandBarTest : public ::testing::TestWithParam<bool>, protected TMainWorkspaceEnvironment
{
protected:
    void SetUp() override
    {
        setUp();
        const bool disabled = GetParam();
        EditAreaHooks().exchangeDisabled = [disabled] { return disabled; };
        window = new TMainWorkspace;
    }

    void TearDown() override
    {
        delete window.data();
        EditAreaHooks() = TEditAreaHooks();
        tearDown();
    }

    QPointer<TMainWorkspace> window;
};

} // namespace

TEST_P(EditAreaQuickCommandBarTest, HoldsItsEntriesInOrder)
{
    const bool exchangeDisabled = GetParam();
    ASSERT_NE(window->editArea, nullptr);
    TQuickAccessBar* bar = window->editArea->m_ribbon->quickCommandBar();
    ASSERT_NE(bar, nullptr);
    QStringList keys;
    QStringList separated;
    for (QAction* action : bar->actions()) {
        const QByteArray key = action->property("_cm_QuickActionKey").toByteArray();
        if (key.isEmpty())
            continue;
        keys.append(QString::fromLatin1(key));
        if (action->property("_cm_NeedSeparatorBefore").toBool())
            separated.append(QString::fromLatin1(key));
    }
    TActionRegistry* registry = window->actionRegistry();
    ASSERT_NE(registry, nullptr);
    // Entries of registry commands appear exactly when the command is known.
    QStringList expected;
    const auto expect = [&](const char* key, const char* command) {
        if (command == nullptr || FindActionDescriptor(QByteArray(command)) != nullptr)
            expected.append(QString::fromLatin1(key));
    };
    expect("StartupWindow", "ActOpenStartupWindow");
    expect("QuickNew", nullptr);
    expect("QuickOpen", nullptr);
    expect("QuickSave", "ActSave");
    expect("QuickSaveAs", nullptr);
    if (!exchangeDisabled)
        expect("TriggerSequencerUpdate", "ActTriggerDrovarnEventUpdate");
    expect("QuickUndo", "ActUndo2");
    expect("QuickRedo", "ActRedo2");
    expect("QuickBackwards", "ActNavigateBackwards2");
    expect("QuickForwards", "ActNavigateForwards2");
    EXPECT_EQ(keys, expected);
    EXPECT_TRUE(keys.contains(QStringLiteral("QuickSave"))) << keys.join(u' ').toStdString();
    if (exchangeDisabled) {
        EXPECT_FALSE(keys.contains(QStringLiteral("TriggerSequencerUpdate")));
    }
    EXPECT_FALSE(separated.contains(QStringLiteral("QuickOpen")));
    EXPECT_FALSE(separated.contains(QStringLiteral("QuickSaveAs")));
    EXPECT_EQ(separated.contains(QStringLiteral("QuickNew")), keys.contains(QStringLiteral("StartupWindow")));
}

INSTANTIATE_TEST_SUITE_P(Exchange, EditAreaQuickCommandBarTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "NoExchange" : "WithExchange");
                         });
