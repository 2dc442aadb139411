// Where a new document view goes once the main workspace answers the
// documents' dock-place hook: the host search by file type precedence, the
// file group it chooses when none was given, and the answers without a
// group or without a main workspace.

#include "lib.qtx/source/mainwindow/main_workspace.h"

#include "lib.qtx/source/docking/dock_site.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/documents/doc_type.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/documents/project/project.h"
#include "lib.qtx/source/mainwindow/doc_view.h"
#include "lib.qtx/source/mainwindow/edit_area.h"
#include "lib.qtx/source/mainwindow/file_item_tabbed_area.h"

#include "tests/lib.qtx/source/mainwindow/main_workspace_environment.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

#include <memory>
#include <vector>

namespace {

constexpr int kDockPlaceAll = -1;
constexpr int kDockPlaceWave = DocTypeId(EDocType::Wave);
constexpr int kDockPlaceMontage = DocTypeId(EDocType::AudioMontage);
constexpr int kDockPlaceScript = DocTypeId(EDocType::Script);

class TDockPlaceTestDocument : public TDocument
{
public:
    using TDocument::TDocument;
};

class TDockPlaceTestType : public TMetaDocument
{
public:
    TDockPlaceTestType(const char* key, int32_t id)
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

void DockPlaceTestSettle()
{
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
}

class MainWorkspaceDockPlaceTest : public ::testing::Test, protected TMainWorkspaceEnvironment
{
protected:
    void SetUp() override
    {
        setUp();
        savedDocumentHooks = DocumentUiHooks();
        DocumentUiHooks().chooseDockPlace = nullptr;
        InstallMainWorkspaceHooks();
        window = new TMainWorkspace;
        window->resize(1000, 700);
        // A file group of two empty tab groups side by side, the first active.
        window->editArea->_NewTwoTabGroupsVert();
        DockPlaceTestSettle();
    }

    void TearDown() override
    {
        delete window.data();
        documents.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DocumentUiHooks() = savedDocumentHooks;
        // The project's items hold the documents, whose type goes last.
        project.reset();
        montage.reset();
        tearDown();
    }

    QList<TFileItemTabbedArea*> tabGroups() const
    {
        QList<TFileItemTabbedArea*> groups;
        TDockSite* site = window->editArea->dockSite;
        if (site == nullptr)
            return groups;
        for (ATabGroup* group : site->dockSpace()->tabGroups()) {
            if (auto* area = dynamic_cast<TFileItemTabbedArea*>(group))
                groups.append(area);
        }
        return groups;
    }

    static TDockPlace choose(TFileGroupId& group, bool groupGiven, int hint)
    {
        return DocumentUiHooks().chooseDockPlace(group, groupGiven, hint);
    }

    TDocumentUiHooks savedDocumentHooks;
    QPointer<TMainWorkspace> window;
    std::vector<TRetainPtr<TDocument>> documents;
    std::unique_ptr<TDockPlaceTestType> montage;
};

TEST_F(MainWorkspaceDockPlaceTest, WithoutAGroupTheTypePrecedencePicksTheTabGroupAndItsFileGroup)
{
    struct TCase
    {
        const char* name;
        int firstOptions;
        int secondOptions;
        int hint;
        int expectedGroup;
    };
    const TCase cases[] = {
        {"the active group takes any type", kDockPlaceAll, kDockPlaceMontage, kDockPlaceWave, 0},
        {"an exact precedence beats the active group", kDockPlaceAll, kDockPlaceMontage, kDockPlaceMontage, 1},
        {"each type to its own group (wave)", kDockPlaceWave, kDockPlaceMontage, kDockPlaceWave, 0},
        {"each type to its own group (montage)", kDockPlaceWave, kDockPlaceMontage, kDockPlaceMontage, 1},
        // No group wants the type: the wider search still gives one.
        {"no group wants the type", kDockPlaceWave, kDockPlaceMontage, kDockPlaceScript, 0},
    };
    const QList<TFileItemTabbedArea*> groups = tabGroups();
    ASSERT_EQ(groups.size(), 2);
    const TFileGroupId active = project->activeFileGroupId();
    ASSERT_TRUE(active.isValid());
    for (const TCase& entry : cases) {
        groups[0]->setOptions(entry.firstOptions);
        groups[1]->setOptions(entry.secondOptions);
        TFileGroupId group;
        const TDockPlace place = choose(group, false, entry.hint);
        EXPECT_EQ(place.area, groups[entry.expectedGroup]->areaKey()) << entry.name;
        EXPECT_EQ(place.code, kPlaceEnd) << entry.name;
        EXPECT_EQ(group, active) << entry.name << ": the file group is chosen too";
    }
}

TEST_F(MainWorkspaceDockPlaceTest, AGivenGroupIsSearchedAndKept)
{
    const QList<TFileItemTabbedArea*> groups = tabGroups();
    ASSERT_EQ(groups.size(), 2);
    groups[0]->setOptions(kDockPlaceWave);
    groups[1]->setOptions(kDockPlaceMontage);

    TFileGroupId group = project->activeFileGroupId();
    EXPECT_EQ(choose(group, true, kDockPlaceMontage).area, groups[1]->areaKey());
    EXPECT_EQ(group, project->activeFileGroupId());

    // A group the project does not know gives no tab group and stays as given.
    TFileGroupId unknown(987654);
    EXPECT_TRUE(choose(unknown, true, kDockPlaceWave).area.isEmpty());
    EXPECT_EQ(unknown, TFileGroupId(987654));
}

TEST_F(MainWorkspaceDockPlaceTest, ADocumentWithADefaultPlacementOpensInTheGroupOfItsType)
{
    montage = std::make_unique<TDockPlaceTestType>("AudioMontage", kDockPlaceMontage);
    const QList<TFileItemTabbedArea*> groups = tabGroups();
    ASSERT_EQ(groups.size(), 2);
    groups[1]->setOptions(kDockPlaceMontage);

    documents.emplace_back(new TDockPlaceTestDocument(montage.get(), QString()));
    const TFileItemId item = project->insertDoc(documents.back(), EVisibility::Persistent,
                                                TDocViewPlacement::makeDefault(), EExecution::Asynchronous);
    DockPlaceTestSettle();
    ASSERT_TRUE(item.isValid());
    EXPECT_EQ(window->editArea->ea_findTabbedArea(item), groups[1]);
    EXPECT_EQ(groups[0]->count(), 0);
}

TEST_F(MainWorkspaceDockPlaceTest, WithoutAMainWorkspaceNothingIsChosen)
{
    delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TFileGroupId group(42);
    const TDockPlace place = choose(group, false, kDockPlaceWave);
    EXPECT_EQ(place.code, kPlaceUnset);
    EXPECT_TRUE(place.area.isEmpty());
    EXPECT_EQ(group, TFileGroupId(42));
}

} // namespace
