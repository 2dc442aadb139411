// The program's project: its own archive content, the master section
// snapshot taken at quit and kept through the saves of the quit, quiet runs
// without side effects, the path registry file and the project commands.

#include "lib.qtx/source/documents/project/korvane_project.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/paths/path.h"
#include "foundation/settings/settings_folder.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace {

class KorvaneProjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cache.isValid());
        SetCacheFolder(TPath(cache.path()));
        saved = ProjectServices();
        ProjectServices() = TProjectServices();
        ProjectServices().snapshotMasterSection = [this] { return masterState; };
        ProjectServices().setActionTexts = [this](const QByteArray& key, const QString& text, const QString&,
                                                  const QString&) { texts.insert(key, text); };
    }
    void TearDown() override
    {
        ProjectServices() = saved;
        SetCacheFolder(TPath());
    }
    static QByteArray written(TKorvaneProject& project)
    {
        TArchiveSerializer writer(0, QByteArrayLiteral("Project"));
        project.serializeOverride(writer, "prj");
        return writer.data();
    }

    QTemporaryDir cache;
    TProjectServices saved;
    QByteArray masterState = "master A";
    QHash<QByteArray, QString> texts;
};

TEST_F(KorvaneProjectTest, ItsArchiveContentRoundTrips)
{
    TKorvaneProject source(nullptr);
    source.copyImportedFiles = false;
    source.askHowToImport = false;
    source.beforeSaving();
    ASSERT_TRUE(source.masterSectionPreset);
    const QByteArray bytes = written(source);

    TKorvaneProject target(nullptr);
    TArchiveDeserializer reader(0, bytes, false, false);
    ASSERT_TRUE(target.deserializeOverride(reader, "prj"));
    EXPECT_FALSE(target.copyImportedFiles);
    EXPECT_FALSE(target.askHowToImport);
    EXPECT_EQ(target.masterSectionPreset, std::optional<QByteArray>("master A"));

    // Without "msp" the preset stays as it was; a missing section reads nothing.
    masterState.clear();
    source.beforeSaving();
    EXPECT_FALSE(source.masterSectionPreset);
    TArchiveDeserializer second(0, written(source), false, false);
    EXPECT_TRUE(target.deserializeOverride(second, "prj"));
    EXPECT_EQ(target.masterSectionPreset, std::optional<QByteArray>("master A"));
    TArchiveDeserializer other(0, written(source), false, false);
    EXPECT_FALSE(target.deserializeOverride(other, "none"));
}

TEST_F(KorvaneProjectTest, TheQuitSnapshotIsWrittenAndKeptThroughTheQuit)
{
    TKorvaneProject project(nullptr);
    project.aboutToQuit();
    EXPECT_TRUE(project.presetStoredAtQuit);
    TArchiveDeserializer reader(0, MasterSectionQuitFile(), true, false);
    ASSERT_TRUE(reader.hasData());
    EXPECT_EQ(reader.archiveName(), QByteArray("MasterSectionPreset"));
    {
        const TArchiveReadSection state(reader, "sta");
        EXPECT_EQ(reader.readBytes(QByteArray(), "dat"), QByteArray("master A"));
    }
    // Saved and closed during the quit: the quit's state stays.
    masterState = "master B";
    project.beforeSaving();
    project.afterClosing({});
    EXPECT_EQ(project.masterSectionPreset, std::optional<QByteArray>("master A"));
}

TEST_F(KorvaneProjectTest, AQuietRunLeavesMasterSectionAndFilesAlone)
{
    ProjectServices().isQuietRun = [] { return true; };
    int resets = 0;
    ProjectServices().resetMasterSection = [&resets] { ++resets; };
    TKorvaneProject project(nullptr);
    project.beforeSaving();
    project.afterClosing({});
    project.aboutToQuit();
    EXPECT_FALSE(project.masterSectionPreset);
    EXPECT_FALSE(project.presetStoredAtQuit);
    EXPECT_EQ(resets, 0);
    EXPECT_FALSE(QFile::exists(TPath(MasterSectionQuitFile()).toSystemPath()));
}

TEST_F(KorvaneProjectTest, ThePathRegistryFileRoundTripsAndRefusesForeignFiles)
{
    TProjectPathRegistry registry;
    registry.recentPaths.append({QStringLiteral("\\renders\\mix.wav"), "Wave", {}, {}});
    registry.renderLocations.insert(7, {QStringLiteral("Mix"), QStringLiteral("\\renders"), "wav", QStringLiteral("sub")});
    const QString path = TPath(cache.path() + QStringLiteral("/system.zpj/path_registry.dat")).text();
    ASSERT_TRUE(registry.writeFile(path));
    const std::optional<TProjectPathRegistry> read = TProjectPathRegistry::readFile(path);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->recentPaths.size(), 1);
    EXPECT_EQ(read->recentPaths.first().path, QStringLiteral("\\renders\\mix.wav"));
    ASSERT_TRUE(read->renderLocations.contains(7));
    EXPECT_EQ(read->renderLocations.value(7).subFolder, QStringLiteral("sub"));
    EXPECT_EQ(read->renderLocations.value(7).lastRenderType, QByteArray("wav"));

    ASSERT_TRUE(WriteMasterSectionFile(path, "other root"));
    EXPECT_FALSE(TProjectPathRegistry::readFile(path));
    QFile file(TPath(path).toSystemPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("garbage");
    file.close();
    EXPECT_FALSE(TProjectPathRegistry::readFile(path));
}

TEST_F(KorvaneProjectTest, TheSaveCommandSaysWhatItDoesForTheDefaultProject)
{
    TKorvaneProject project(nullptr);
    ASSERT_TRUE(project.isDefaultProject());
    project.updateProjectActions();
    EXPECT_EQ(texts.value("ActSaveProject"), QStringLiteral("Save Current Session As New Project..."));
    project.pathRegistry.recentPaths.append(TRecentFileRecord());
    project.resetOwnState();
    EXPECT_TRUE(project.pathRegistry.recentPaths.isEmpty());
}

TEST_F(KorvaneProjectTest, OpeningAnotherProjectEndsTheStateOfTheOldOne)
{
    for (const bool keepMasterSection : {false, true}) {
        SCOPED_TRACE(keepMasterSection ? "keeping the master section" : "resetting the master section");
        int resets = 0;
        ProjectServices().resetMasterSection = [&resets] { ++resets; };
        TKorvaneProject project(nullptr);
        project.startProject(nullptr, QString(), false, QString(), true, true, false, false);
        project.pathRegistry.recentPaths.append(TRecentFileRecord());
        const QString missing = TPath(cache.path(), QStringLiteral("missing.zpj")).text();
        ASSERT_TRUE(project.openProject(nullptr, missing, false, TProject::TOpenOptions{false, keepMasterSection}));
        EXPECT_TRUE(project.pathRegistry.recentPaths.isEmpty());
        EXPECT_EQ(resets, keepMasterSection ? 0 : 1);
        EXPECT_EQ(project.masterSectionPreset.has_value(), !keepMasterSection);
    }
}

} // namespace
