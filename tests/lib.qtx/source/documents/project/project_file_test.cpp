// The project file and the default project: derived paths, the record with
// and without named projects, saving and the recent files, the
// modification test, the end of a project, surviving a restart, damaged
// files and a full disk, and opening another project.

#include "tests/lib.qtx/source/documents/document_fixtures.h"

#include "foundation/archives/archive_serializer.h"
#include "foundation/logging/log_categories.h"
#include "foundation/settings/settings_folder.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/application/startup_setup.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/install_document_hooks.h"
#include "lib.qtx/source/documents/project/file_item.h"
#include "lib.qtx/source/documents/project/project_meta_document.h"
#include "tests/support/fresh_process.h"
#include "tests/support/small_disk.h"
#include "tests/support/test_files.h"

#include <QtCore/QLoggingCategory>
#include <QtTest/QSignalSpy>

#include <sys/mount.h>

namespace {

class ProjectFileTest : public DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        ASSERT_TRUE(cache.isValid());
        SetCacheFolder(TPath(cache.path()));
        projectType = ProjectMetaDocument();
    }
    void TearDown() override
    {
        SetCacheFolder(TPath());
        DocumentsTest::TearDown();
    }

    // A project that writes its files, in place of the fixture's.
    TProject* persistentProject()
    {
        project.reset();
        project = std::make_unique<TProject>(nullptr, true);
        return project.get();
    }
    TFileItemId addItem(TProject* target, const QString& name)
    {
        const TRetainPtr<TDocument> document(new TTestDocument(type.get(), makeFile(name)));
        return target->insertDoc(document, EVisibility::Persistent, TDocViewPlacement::makeDefault(),
                                 EExecution::Asynchronous);
    }
    static QStringList itemNames(const TProject* target)
    {
        QStringList names;
        for (const TFileGroup* group : target->fileGroups()) {
            for (const TFileItem* item : group->items())
                names.append(item->paths.names);
        }
        return names;
    }
    QString pathOf(const QString& name) const { return TPath(folder.path(), name).text(); }

    QTemporaryDir cache;
    TMetaDocument* projectType = nullptr;
};

TEST_F(ProjectFileTest, PathsOfTheDefaultAndOfANamedProject)
{
    const QString named = pathOf(QStringLiteral("Album/Album.zpj"));
    TProject* project = persistentProject();
    project->startUpProject(nullptr, QString());
    EXPECT_EQ(TProject::defaultProjectPath(), TPath(cache.path(), QStringLiteral("DefProject.zpj")).text());
    EXPECT_EQ(project->projectPath(), TProject::defaultProjectPath());
    EXPECT_TRUE(project->projectName().isEmpty());
    EXPECT_TRUE(project->projectFolderOrEmpty().isEmpty());
    EXPECT_FALSE(project->isInProjectFolder(TPath(cache.path(), QStringLiteral("x.wav")).text()));

    ASSERT_TRUE(project->saveAsExplicit(named));
    EXPECT_EQ(project->projectPath(), named);
    EXPECT_EQ(project->projectName(), QStringLiteral("Album"));
    EXPECT_EQ(project->projectFolderOrEmpty(), pathOf(QStringLiteral("Album")));
    EXPECT_EQ(project->projectDataFolder(), pathOf(QStringLiteral("Album/system.zpj")));
    struct TCase
    {
        QString path;
        bool inside;
    } cases[] = {
        {pathOf(QStringLiteral("Album")), true},
        {pathOf(QStringLiteral("Album/Audio/take.wav")), true},
        {pathOf(QStringLiteral("Album2/take.wav")), false},
        {pathOf(QStringLiteral("album/take.wav")), false},
        {QString(), false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(project->isInProjectFolder(c.path), c.inside) << c.path.toStdString();
}

TEST_F(ProjectFileTest, DefaultProjectSurvivesARestart)
{
    TProject* before = persistentProject();
    before->startUpProject(nullptr, QString());
    addItem(before, QStringLiteral("one.tst"));
    TFileGroup* second = before->createFileGroup(2, TFileGroupId(), false);
    addItem(before, QStringLiteral("two.tst"));
    const TFileGroupId activeId = before->activeFileGroupId();
    ASSERT_EQ(activeId, second->groupId());
    before->endProject();
    EXPECT_FALSE(before->isStarted());
    EXPECT_TRUE(before->fileGroups().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(TPath(TProject::defaultProjectPath()).toSystemPath()));

    TProject* after = persistentProject();
    after->startUpProject(nullptr, QString());
    EXPECT_TRUE(after->isDefaultProject());
    ASSERT_EQ(after->fileGroups().size(), 2);
    EXPECT_EQ(itemNames(after), (QStringList{QStringLiteral("one.tst"), QStringLiteral("two.tst")}));
    EXPECT_EQ(after->activeFileGroupId(), activeId);
    EXPECT_EQ(after->rowCount(), 2);
    EXPECT_FALSE(after->isProjectModified());
}

TEST_F(ProjectFileTest, TheStartUpOpensTheDefaultProjectUnlessNamedProjectsAreOn)
{
    const TGuiHooks savedGuiHooks = GuiHooks();
    const TDocumentUiHooks savedHooks = DocumentUiHooks();
    InstallDocumentHooks();
    const auto& open = GuiHooks().openStartupProject;
    ASSERT_TRUE(open);

    TProject* named = persistentProject();
    named->startUpProject(nullptr, QString());
    addItem(named, QStringLiteral("named.tst"));
    DocumentUiHooks().projectsEnabled = [] { return true; };
    const QString namedPath = pathOf(QStringLiteral("Named.zpj"));
    ASSERT_TRUE(named->saveAsExplicit(namedPath));
    named->endProject();
    TProject* byDefault = persistentProject();
    byDefault->startUpProject(nullptr, QString());
    addItem(byDefault, QStringLiteral("default.tst"));
    byDefault->endProject();

    TStartupSetup setup;
    setup.typeKey = "Project";
    setup.paths = {namedPath};
    struct Case
    {
        const char* name;
        bool projectsOn;
        TStartupSetup setup;
        QString lastPath;
        QString expectedItem;
    };
    const QList<Case> cases = {
        {"switch off: the default project", false, setup, namedPath, "default.tst"},
        {"switch on: the project of the options", true, setup, QString(), "named.tst"},
        {"switch on: the last project", true, TStartupSetup(), namedPath, "named.tst"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentUiHooks().projectsEnabled = [&c] { return c.projectsOn; };
        TProject* started = persistentProject();
        open(started, nullptr, c.lastPath, c.setup);
        EXPECT_TRUE(started->isStarted());
        EXPECT_EQ(itemNames(started), QStringList{c.expectedItem});
        // A second call leaves a started project alone.
        open(started, nullptr, QString(), TStartupSetup());
        EXPECT_EQ(itemNames(started), QStringList{c.expectedItem});
        started->endProject();
    }
    DocumentUiHooks() = savedHooks;
    GuiHooks() = savedGuiHooks;
}

TEST_F(ProjectFileTest, DamagedOrForeignDefaultProjectStartsClean)
{
    TProject* writer = persistentProject();
    writer->startUpProject(nullptr, QString());
    addItem(writer, QStringLiteral("kept.tst"));
    writer->saveProject();
    const QString path = TProject::defaultProjectPath();
    const QByteArray good = ReadAll(TPath(path).toSystemPath());
    TArchiveSerializer foreign(0, "WFileGroup");
    {
        const TArchiveWriteSection section(foreign, "sta");
        foreign.writeInt(2, "vo");
    }
    struct TCase
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"truncated", good.left(good.size() / 2)},
        {"garbage", QByteArray(400, '\x33')},
        {"foreign root", foreign.data()},
        {"empty", QByteArray()},
    };
    for (const TCase& c : cases) {
        ASSERT_TRUE(Put(TPath(path).toSystemPath(), c.bytes));
        TProject* started = persistentProject();
        started->startUpProject(nullptr, QString());
        ASSERT_EQ(started->fileGroups().size(), 1) << c.name;
        EXPECT_TRUE(started->fileGroups().first()->items().isEmpty()) << c.name;
        EXPECT_TRUE(started->isStarted()) << c.name;
    }
}

TEST_F(ProjectFileTest, NamedProjectsNeedTheProjectsSwitch)
{
    const QString path = pathOf(QStringLiteral("named.zpj"));
    ASSERT_TRUE(project->saveAsExplicit(path));
    ASSERT_TRUE(project->writeProjectFile(path));
    for (bool switchOn : {false, true}) {
        DocumentUiHooks().projectsEnabled = [switchOn] { return switchOn; };
        TProject loaded(nullptr, false);
        QSignalSpy explicitness(&loaded, &TProject::signalExplicityChange);
        ASSERT_TRUE(loaded.loadProjectFile(path));
        EXPECT_EQ(loaded.isDefaultProject(), !switchOn);
        ASSERT_EQ(explicitness.size(), 1);
        EXPECT_EQ(explicitness.first().first().toBool(), switchOn);
    }
}

TEST_F(ProjectFileTest, WithoutAnActiveGroupTheFirstIsActive)
{
    addItem(project.get(), QStringLiteral("a.tst"));
    project->createFileGroup(2, TFileGroupId(), false);
    const TFileGroupId first = project->fileGroups().first()->groupId();
    for (bool withKey : {false, true}) {
        TArchiveSerializer writer(0, "Project");
        {
            const TArchiveWriteSection section(writer, "sta");
            writer.writeInt(2, "vo");
            {
                const TArchiveWriteSection groups(writer, "Grp");
                for (qsizetype i = 0; i < project->fileGroups().size(); ++i) {
                    const TArchiveWriteSection group(writer, TArchiveKey("grp", int32_t(i)));
                    project->fileGroups()[i]->writeRecord(writer, "emb");
                }
            }
            if (withKey)
                writer.writeInt64(0, "ag");
        }
        const QString path = pathOf(QStringLiteral("ag.zpj"));
        ASSERT_TRUE(writer.saveAs(path));
        TProject loaded(nullptr, false);
        ASSERT_TRUE(loaded.loadProjectFile(path));
        EXPECT_EQ(loaded.activeFileGroupId(), first) << withKey;
        EXPECT_EQ(loaded.activeGroupHistory(), QList<TFileGroupId>{first}) << withKey;
    }
}

TEST_F(ProjectFileTest, SavingAndTheRecentProjects)
{
    TProject* target = persistentProject();
    target->startUpProject(nullptr, QString());
    target->saveProject();
    // The default project never enters the recent files.
    EXPECT_TRUE(manager->history().recentFiles().isEmpty());
    // A new path is a recent project.
    const QString path = pathOf(QStringLiteral("Recent.zpj"));
    ASSERT_TRUE(target->saveAsExplicit(path));
    EXPECT_EQ(target->projectFilePath(), path);
    ASSERT_EQ(manager->history().recentFiles().size(), 1);
    EXPECT_EQ(manager->history().recentFiles().first().path, path);
    EXPECT_EQ(manager->history().recentFiles().first().typeKey, QByteArray("Project"));
    // Saving to the path it holds records nothing.
    manager->history().removePath(path);
    ASSERT_TRUE(target->saveToFile(path, true));
    EXPECT_TRUE(manager->history().recentFiles().isEmpty());
    // A named project's path goes to the recent projects when the main window closes.
    target->onMainWindowClose();
    ASSERT_EQ(manager->history().recentFiles().size(), 1);
}

TEST_F(ProjectFileTest, LastProjectPathIsStoredOnlyWhenItChanges)
{
    QStringList stored;
    DocumentUiHooks().storeStartupValue = [&stored](const QString& key, const QString& value) {
        EXPECT_EQ(key, QStringLiteral("Project12"));
        stored.append(value);
    };
    const QString first = pathOf(QStringLiteral("remembered-1.zpj"));
    const QString second = pathOf(QStringLiteral("remembered-2.zpj"));
    TProject::rememberLastProjectPath(first);
    TProject::rememberLastProjectPath(first);
    TProject::rememberLastProjectPath(second);
    TProject::rememberLastProjectPath(second);
    EXPECT_EQ(stored, (QStringList{first, second}));
}

TEST_F(ProjectFileTest, FailedSaveAsExplicitLeavesTheProjectDefault)
{
    TProject* target = persistentProject();
    target->startUpProject(nullptr, QString());
    QSignalSpy explicitness(target, &TProject::signalExplicityChange);
    EXPECT_FALSE(target->saveAsExplicit(QStringLiteral("/proc/no-such-folder/Named.zpj")));
    EXPECT_TRUE(target->isDefaultProject());
    EXPECT_TRUE(target->projectFilePath().isEmpty() || target->projectFilePath() == TProject::defaultProjectPath());
    EXPECT_TRUE(explicitness.isEmpty());
}

TEST_F(ProjectFileTest, ModificationIsTrackedForNamedProjectsOnly)
{
    TProject* project = persistentProject();
    project->startUpProject(nullptr, QString());
    const TFileItemId id = addItem(project, QStringLiteral("tracked.tst"));
    project->takeSnapshot();
    EXPECT_FALSE(project->isProjectModified());
    project->setItemTemporary(id, true);
    EXPECT_TRUE(project->stateDiffers());
    EXPECT_FALSE(project->isProjectModified()); // the default project never asks
    ASSERT_TRUE(project->saveAsExplicit(pathOf(QStringLiteral("tracked.zpj"))));
    EXPECT_FALSE(project->isProjectModified());
    project->setItemTemporary(id, false);
    EXPECT_TRUE(project->isProjectModified());
    project->setItemTemporary(id, true);
    EXPECT_FALSE(project->stateDiffers());
}

TEST_F(ProjectFileTest, EndingAProjectThatDidNotStartOnlyLogs)
{
    TProject idle(nullptr, false);
    QLoggingCategory::setFilterRules(QStringLiteral("Log.Quitting.info=true"));
    TLogCapture capture;
    idle.endProject();
    QStringList lines;
    for (const TCapturedMessage& message : capture.take()) {
        if (message.category == "Log.Quitting")
            lines.append(message.text);
    }
    QLoggingCategory::setFilterRules(QString());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("Start of")) && lines[0].contains(QStringLiteral("EndProject")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("End of")));
    EXPECT_FALSE(QFileInfo::exists(TPath(TProject::defaultProjectPath()).toSystemPath()));
}

TEST_F(ProjectFileTest, AFullDiskKeepsTheOldProjectFile)
{
    if (!PrivateMountsAvailable())
        GTEST_SKIP() << "mount namespaces are not available to this user";
    ExpectInFreshProcess([this]() -> std::string {
        QTemporaryDir work;
        const QString small = work.filePath("small");
        if (!MountSmallDisk(small, "size=16k"))
            return "cannot mount the small file system";
        const QString path = TPath(small, QStringLiteral("Big.zpj")).text();
        if (!Put(TPath(path).toSystemPath(), "old project"))
            return "cannot write the old file";
        TProject* target = persistentProject();
        target->startUpProject(nullptr, QString());
        for (int i = 0; i < 300; ++i)
            addItem(target, QStringLiteral("item-with-a-long-name-%1.tst").arg(i));
        std::string failure;
        if (target->saveToFile(path, true))
            failure += " / saved on a full disk";
        if (target->projectFilePath() == path)
            failure += " / the failed path was taken";
        if (ReadAll(TPath(path).toSystemPath()) != "old project")
            failure += " / the old file was damaged";
        ::umount(QFile::encodeName(small).constData());
        return failure;
    });
}

TEST_F(ProjectFileTest, OpeningAnotherProjectReplacesTheGroups)
{
    const QString otherPath = pathOf(QStringLiteral("Other.zpj"));
    {
        TProject other(nullptr, true);
        other.startProject(nullptr, QString(), false, otherPath, true, true, false, false);
        addItem(&other, QStringLiteral("theirs.tst"));
        ASSERT_TRUE(other.saveAsExplicit(otherPath));
    }
    TProject* target = persistentProject();
    target->startUpProject(nullptr, QString());
    addItem(target, QStringLiteral("mine.tst"));
    QSignalSpy reset(target, &TProject::signalProjectReset);
    QSignalSpy explicitness(target, &TProject::signalExplicityChange);
    ASSERT_TRUE(target->openProject(nullptr, otherPath, false, TProject::TOpenOptions{false, false}));
    EXPECT_EQ(itemNames(target), QStringList{QStringLiteral("theirs.tst")});
    EXPECT_FALSE(target->isDefaultProject());
    EXPECT_EQ(target->projectFilePath(), otherPath);
    EXPECT_EQ(reset.size(), 1);
    EXPECT_TRUE(explicitness.last().first().toBool());
    // The project file it opened counts as viewed.
    ASSERT_FALSE(manager->history().recentFiles().isEmpty());
    EXPECT_EQ(manager->history().recentFiles().first().path, otherPath);

    // A new project that the user does not name changes nothing.
    EXPECT_FALSE(target->openProject(nullptr, QString(), true, TProject::TOpenOptions{false, false}));
    EXPECT_EQ(target->projectFilePath(), otherPath);
    DocumentUiHooks().queryNewProject = [this](QWidget*, const QString&) {
        return QStringList{QStringLiteral("Fresh"), pathOf(QStringLiteral("Fresh")),
                           pathOf(QStringLiteral("Fresh/Fresh.zpj"))};
    };
    ASSERT_TRUE(target->openProject(nullptr, QString(), true, TProject::TOpenOptions{false, false}));
    EXPECT_EQ(target->projectFilePath(), pathOf(QStringLiteral("Fresh/Fresh.zpj")));
    EXPECT_TRUE(QFileInfo::exists(TPath(target->projectFilePath()).toSystemPath())); // a new project saves at once
    ASSERT_EQ(target->fileGroups().size(), 1);
    EXPECT_TRUE(target->fileGroups().first()->items().isEmpty());
}

TEST_F(ProjectFileTest, CancellingTheSaveQuestionKeepsTheProject)
{
    TProject* target = persistentProject();
    target->startUpProject(nullptr, QString());
    // Two modified documents: the list of the save question is shown.
    QList<TRetainPtr<TDocument>> documents;
    for (const char* name : {"dirty.tst", "dirtier.tst"}) {
        documents.append(TRetainPtr<TDocument>(new TTestDocument(type.get(), makeFile(QString::fromLatin1(name)))));
        target->insertDoc(documents.last(), EVisibility::Persistent, TDocViewPlacement::makeDefault(),
                          EExecution::Asynchronous);
        documents.last()->setDataChanged(true);
    }
    DocumentUiHooks().runSaveAllDialog = [](QWidget*, QList<TRetainPtr<TDocument>>*, int, bool, bool,
                                            const QString& title, const QString&, bool*) {
        EXPECT_EQ(title, QStringLiteral("Modified files to optionally save before opening a new project"));
        return false;
    };
    EXPECT_FALSE(target->openProject(nullptr, pathOf(QStringLiteral("nowhere.zpj")), false, TProject::TOpenOptions{}));
    EXPECT_EQ(itemNames(target), (QStringList{QStringLiteral("dirty.tst"), QStringLiteral("dirtier.tst")}));
}

} // namespace
