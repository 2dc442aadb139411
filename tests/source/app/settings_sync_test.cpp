#include "source/app/settings_sync.h"

#include "foundation/paths/path.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

namespace {

// A master folder and a workstation's settings folder side by side.
class SettingsSync : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_root.isValid()); }

    QString master(const QString& relative = {}) const { return join(QStringLiteral("master"), relative); }
    QString local(const QString& relative = {}) const { return join(QStringLiteral("local"), relative); }

    // A file with a given age in seconds (a larger age is older).
    void file(const QString& path, const QByteArray& content, int age = 100) const
    {
        ASSERT_TRUE(Put(path, content));
        QFile handle(path);
        ASSERT_TRUE(handle.open(QIODevice::ReadWrite));
        ASSERT_TRUE(handle.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-age), QFileDevice::FileModificationTime));
    }

    QByteArray content(const QString& path) const { return ReadAllOrEmpty(path); }
    bool exists(const QString& path) const { return QFileInfo::exists(path); }

    QSettings& startup()
    {
        if (!m_startup)
            m_startup = std::make_unique<QSettings>(m_root.path() + QStringLiteral("/Startup.ini"), QSettings::IniFormat);
        return *m_startup;
    }

private:
    QString join(const QString& folder, const QString& relative) const
    {
        return m_root.path() + u'/' + folder + (relative.isEmpty() ? QString() : u'/' + relative);
    }

    QTemporaryDir m_root;
    std::unique_ptr<QSettings> m_startup;
};

} // namespace

TEST_F(SettingsSync, ModesCopyAndReplaceAsTheyShould)
{
    struct TCase
    {
        int mode;
        const char* newerLocal;  // content of a local file newer than the master's
        const char* olderLocal;  // content of a local file older than the master's
        bool extraKept;          // a local file the master lacks
    };
    const TCase cases[] = {
        {1, "master b", "master c", false},
        {2, "local b", "master c", true},
        {3, "local b", "master c", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mode);
        QTemporaryDir root;
        const QString from = root.path() + QStringLiteral("/m");
        const QString to = root.path() + QStringLiteral("/l");
        file(from + "/a.dat", "master a");
        file(from + "/sub/b.dat", "master b", 500);
        file(to + "/sub/b.dat", "local b", 100);
        file(from + "/c.dat", "master c", 100);
        file(to + "/c.dat", "local c", 500);
        file(to + "/extra.dat", "extra");
        EXPECT_TRUE(SyncFolder(from, to, c.mode, {}));
        EXPECT_EQ(content(to + "/a.dat"), "master a");
        EXPECT_EQ(content(to + "/sub/b.dat"), c.newerLocal);
        EXPECT_EQ(content(to + "/c.dat"), c.olderLocal);
        EXPECT_EQ(exists(to + "/extra.dat"), c.extraKept);
    }
}

TEST_F(SettingsSync, CopiesKeepTheTimesOfTheMaster)
{
    file(master("x.dat"), "x", 3600);
    ASSERT_TRUE(SyncFolder(master(), local(), 2, {}));
    EXPECT_EQ(QFileInfo(local("x.dat")).lastModified().toSecsSinceEpoch(),
              QFileInfo(master("x.dat")).lastModified().toSecsSinceEpoch());
    // A second pass finds equal times and copies nothing.
    file(local("x.dat"), "changed", 3600);
    QFile changed(local("x.dat"));
    ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
    ASSERT_TRUE(changed.setFileTime(QFileInfo(master("x.dat")).lastModified(), QFileDevice::FileModificationTime));
    changed.close();
    ASSERT_TRUE(SyncFolder(master(), local(), 1, {}));
    EXPECT_EQ(content(local("x.dat")), "changed");
}

TEST_F(SettingsSync, MirrorModeLeavesIgnoredFoldersAlone)
{
    file(master("Presets/Mine/a.dat"), "master a", 500);
    file(local("Presets/Mine/a.dat"), "local a", 100);
    file(local("Presets/Mine/only-local.dat"), "kept");
    file(local("Presets/Deep/MINE stuff/x.dat"), "kept too");
    file(local("Presets/Other/gone.dat"), "gone");
    file(local("Presets/top.dat"), "top level");
    ASSERT_TRUE(SyncFolder(master("Presets"), local("Presets"), 1, {QStringLiteral("mine")}));
    EXPECT_EQ(content(local("Presets/Mine/a.dat")), "local a");
    EXPECT_EQ(content(local("Presets/Mine/only-local.dat")), "kept");
    EXPECT_EQ(content(local("Presets/Deep/MINE stuff/x.dat")), "kept too");
    EXPECT_FALSE(exists(local("Presets/Other/gone.dat")));
    EXPECT_FALSE(exists(local("Presets/top.dat"))) << "files directly in the folder are never protected";
}

TEST_F(SettingsSync, AFolderIsNeverSynchronisedWithItselfOrInsideItself)
{
    file(local("Presets/a.dat"), "a");
    struct TCase
    {
        QString source;
        QString destination;
    };
    const TCase cases[] = {
        {local("Presets"), local("Presets")},
        {local("Presets"), local("presets")},
        {local("Presets"), local("Presets/inner")},
        {local("Presets/inner"), local("Presets")},
        {local("Presets"), TPath(local("Presets")).text()},
    };
    for (const TCase& c : cases)
        EXPECT_FALSE(SyncFolder(c.source, c.destination, 1, {})) << c.destination.toStdString();
    EXPECT_EQ(content(local("Presets/a.dat")), "a");
    EXPECT_TRUE(SyncFolder(local("Presets"), local("Presets"), 0, {})) << "mode 0 does nothing at once";
}

TEST_F(SettingsSync, IgnoreTextSplitsAtSemicolonsWithoutTrimming)
{
    struct TCase
    {
        const char* text;
        QStringList list;
    };
    const TCase cases[] = {
        {"", {}},
        {"Mine;;Yours", {"Mine", "Yours"}},
        {" a ; b", {" a ", " b"}},
        {";;", {}},
    };
    for (const TCase& c : cases) {
        TSettingsSyncOptions options;
        options.SetFoldersToIgnore(QString::fromLatin1(c.text));
        EXPECT_EQ(options.foldersToIgnore, c.list) << c.text;
    }
}

TEST_F(SettingsSync, OptionsRoundTripThroughTheStartupFile)
{
    TSettingsSyncOptions written;
    written.presetSync = 3;
    written.prefSync = 1;
    written.masterFolder = QStringLiteral("/srv/master");
    written.foldersToIgnore = {"Mine", "Yours"};
    written.syncAlways = true;
    WriteSyncOptions(startup(), written);
    EXPECT_EQ(startup().value("MasterFolder").toString(), QStringLiteral("\\srv\\master"));
    EXPECT_EQ(startup().value("FoldersToIgnore").toString(), QStringLiteral("Mine;Yours"));
    const TSettingsSyncOptions read = ReadSyncOptions(startup());
    EXPECT_TRUE(read.sameAs(written));
    EXPECT_EQ(read.masterFolder, QStringLiteral("\\srv\\master"));
}

TEST_F(SettingsSync, DamagedKeysReadAsTheirDefaults)
{
    startup().setValue("PresetSync", "many");
    startup().setValue("PrefSync", 2);
    startup().setValue("SyncOnce", "perhaps");
    startup().setValue("SyncAlways", "1");
    startup().setValue("FoldersToIgnore", QStringList{"a", "b"});
    const TSettingsSyncOptions read = ReadSyncOptions(startup());
    EXPECT_EQ(read.presetSync, 0);
    EXPECT_EQ(read.prefSync, 0);
    EXPECT_FALSE(read.syncOnce);
    EXPECT_TRUE(read.syncAlways);
    EXPECT_TRUE(read.masterFolder.isEmpty());
    startup().setValue("PresetSync", -1);
    EXPECT_EQ(ReadSyncOptions(startup()).presetSync, 0);
    startup().setValue("PresetSync", 4);
    EXPECT_EQ(ReadSyncOptions(startup()).presetSync, 0);
}

TEST_F(SettingsSync, AOneTimeSynchronisationIsConsumed)
{
    file(master("Presets/p.dat"), "preset");
    file(master("Preferences/General.dat"), "general");
    TSettingsSyncOptions request;
    request.presetSync = 2;
    request.prefSync = 1;
    request.masterFolder = master();
    request.syncOnce = true;
    WriteSyncOptions(startup(), request);

    TSettingsSyncOptions options;
    SyncSettingsAtStartup(startup(), local(), options, true);
    EXPECT_FALSE(options.errorPending);
    EXPECT_EQ(content(local("Presets/p.dat")), "preset");
    EXPECT_EQ(content(local("Preferences/General.dat")), "general");
    EXPECT_FALSE(startup().value("SyncOnce").toBool());

    // The next launch copies nothing.
    file(master("Presets/q.dat"), "later");
    SyncSettingsAtStartup(startup(), local(), options, true);
    EXPECT_FALSE(exists(local("Presets/q.dat")));
}

TEST_F(SettingsSync, FailuresAtStartupAreLeftForTheUser)
{
    struct TCase
    {
        const char* name;
        QString masterFolder;
    };
    file(local("Presets/p.dat"), "p");
    const TCase cases[] = {
        {"no master presets", master()},
        {"master is the local folder", local()},
    };
    for (const TCase& c : cases) {
        TSettingsSyncOptions request;
        request.presetSync = 1;
        request.masterFolder = c.masterFolder;
        request.syncAlways = true;
        WriteSyncOptions(startup(), request);
        TSettingsSyncOptions options;
        SyncSettingsAtStartup(startup(), local(), options, true);
        EXPECT_TRUE(options.errorPending) << c.name;
        EXPECT_EQ(content(local("Presets/p.dat")), "p") << c.name;
    }
}

TEST_F(SettingsSync, RunsWithoutUserInterfaceWriteNothing)
{
    TSettingsSyncOptions current;
    TSettingsSyncOptions given;
    given.presetSync = 2;
    EXPECT_FALSE(WriteSyncOptionsIfDue(startup(), current, given, true, false));
    EXPECT_FALSE(startup().contains("PresetSync"));
    EXPECT_FALSE(WriteSyncOptionsIfDue(startup(), current, current, false, true)) << "nothing changed";
    EXPECT_TRUE(WriteSyncOptionsIfDue(startup(), current, given, false, true));
    EXPECT_EQ(startup().value("PresetSync").toInt(), 2);
    EXPECT_EQ(current.presetSync, 2);
}

TEST_F(SettingsSync, TheMasterIsRefreshedFromTheWorkstation)
{
    file(local("Presets/p.dat"), "local preset");
    file(local("Preferences/General.dat"), "local general");
    file(master("Presets/old.dat"), "old");
    TSettingsSyncOptions options;
    options.presetSync = 1;
    options.prefSync = 1;
    options.masterFolder = master();
    EXPECT_TRUE(SyncMasterFromLocal(local(), options));
    EXPECT_EQ(content(master("Presets/p.dat")), "local preset");
    EXPECT_EQ(content(master("Preferences/General.dat")), "local general");
    EXPECT_FALSE(exists(master("Presets/old.dat")));
}
