#include "lib.qtx/source/application/app_settings.h"

#include "foundation/paths/path.h"
#include "foundation/folders/standard_location.h"
#include "tests/support/fresh_process.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <tuple>
#include <utility>
#include <vector>

namespace {

const QString kApp = QStringLiteral("Korvane Zentho 12");

// A sandbox for the three start-up file locations: the user's and the shared
// XDG folders and a program folder, all inside one temporary folder.
class AppSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        for (const auto& [variable, folder] : kXdgFolders) {
            saved.emplace_back(variable, qEnvironmentVariableIsSet(variable), qgetenv(variable));
            qputenv(variable, QFile::encodeName(root() + folder));
        }
        QDir().mkpath(program());
    }
    void TearDown() override
    {
        for (const auto& [variable, wasSet, value] : saved) {
            if (wasSet)
                qputenv(variable, value);
            else
                qunsetenv(variable);
        }
    }

    QString root() const { return temp.path(); }
    QString program() const { return root() + "/program"; }
    QString user() const { return root() + "/config/Korvane Zentho"; }

    static void WriteIni(const QString& path, const QList<std::pair<QString, QVariant>>& values)
    {
        QDir().mkpath(QFileInfo(path).path());
        QSettings ini(path, QSettings::IniFormat);
        for (const auto& [key, value] : values)
            ini.setValue(key, value);
        ini.sync();
    }

    // init with a program folder of the sandbox.
    void Init(TAppSettings& settings, bool* firstStart = nullptr, QString* testingId = nullptr)
    {
        settings.programFolder = TPath(program()).text();
        settings.init(kApp, firstStart, 0, testingId, QStringLiteral("Startup.ini"));
    }

    static QString Sys(const QString& path) { return TPath(path).toSystemPath(); }

    static constexpr std::pair<const char*, const char*> kXdgFolders[] = {
        {"XDG_CONFIG_HOME", "/config"},
        {"XDG_CONFIG_DIRS", "/system"},
        {"XDG_CACHE_HOME", "/cache"},
        {"XDG_STATE_HOME", "/state"},
    };
    std::vector<std::tuple<const char*, bool, QByteArray>> saved;
    QTemporaryDir temp;
};

TEST_F(AppSettingsTest, FirstStartWhenNeitherStartupFileExists)
{
    TAppSettings settings;
    bool firstStart = false;
    Init(settings, &firstStart);
    EXPECT_TRUE(firstStart);
    EXPECT_EQ(settings.scope, TAppSettings::UserSpecific);
    EXPECT_EQ(Sys(settings.path(TAppSettings::Current)), user());
    EXPECT_EQ(settings.activeStartup, settings.userStartup);
    EXPECT_EQ(settings.refusedScope, -1);
}

TEST_F(AppSettingsTest, ProgramStartupFileDecidesOverTheUsersFile)
{
    WriteIni(user() + "/Startup.ini", {{"SettingScope", 0}});
    WriteIni(program() + "/Startup.ini", {{"SettingScope", 1002}});
    TAppSettings settings;
    bool firstStart = true;
    Init(settings, &firstStart);
    EXPECT_FALSE(firstStart);
    EXPECT_EQ(settings.scope, TAppSettings::ProgramFolder);
    EXPECT_EQ(Sys(settings.path(TAppSettings::Current)), program() + "/Settings");
    EXPECT_EQ(settings.activeStartup, settings.programStartup);
}

TEST_F(AppSettingsTest, RequestedScopesAndTheirOutcome)
{
    struct TCase
    {
        int requested;
        int expectedScope;
    };
    // 7 means nothing and 1001 is no folder of its own: both fall back to the user's.
    const TCase cases[] = {{0, 0}, {1, 1}, {7, 0}, {1001, 0}, {1000, 1000}};
    for (const TCase& c : cases) {
        QTemporaryDir custom;
        WriteIni(user() + "/Startup.ini", {{"SettingScope", c.requested}, {"SettingPath", custom.path()}});
        TAppSettings settings;
        Init(settings);
        EXPECT_EQ(settings.scope, c.expectedScope) << c.requested;
        if (c.expectedScope == 1000) {
            EXPECT_EQ(Sys(settings.path(TAppSettings::Current)), custom.path());
            EXPECT_EQ(Sys(settings.activeStartup->fileName()), custom.path() + "/Startup.ini");
        }
    }
}

TEST_F(AppSettingsTest, UnwritableProgramSettingsFolderFallsBackToTheUsersFolder)
{
    // No one may create folders below /proc, not even root.
    const QString unusable = QStringLiteral("/proc/kz-no-program");
    WriteIni(user() + "/Startup.ini", {{"SettingScope", 1002}});
    TAppSettings settings;
    settings.programFolder = TPath(unusable).text();
    settings.init(kApp, nullptr, 0, nullptr, QStringLiteral("Startup.ini"));
    EXPECT_EQ(settings.scope, TAppSettings::UserSpecific);
    EXPECT_EQ(settings.refusedScope, TAppSettings::ProgramFolder);
    EXPECT_EQ(settings.activeStartup, settings.userStartup);
    const QString warning = settings.refusedLocationText();
    EXPECT_TRUE(warning.contains(unusable + "/Settings")) << warning.toStdString();
    EXPECT_TRUE(warning.contains(user())) << warning.toStdString();
}

TEST_F(AppSettingsTest, TestingIdSelectsTheUsersFolderWithSuffix)
{
    WriteIni(user() + "/Startup.ini", {{"SettingScope", 1}, {"AcceptanceTestingId", "  My Test "}});
    TAppSettings settings;
    QString testingId;
    Init(settings, nullptr, &testingId);
    EXPECT_EQ(testingId, "my_test");
    EXPECT_EQ(settings.scope, TAppSettings::CustomFolder);
    EXPECT_EQ(Sys(settings.path(TAppSettings::Current)), user() + "T");
    EXPECT_EQ(Sys(settings.path(TAppSettings::UserFolderBeforeTesting)), user());
    // The language and other user keys are still read from the ordinary file.
    EXPECT_EQ(Sys(settings.userStartup->fileName()), user() + "/Startup.ini");
    EXPECT_EQ(Sys(settings.activeStartup->fileName()), user() + "T/Startup.ini");
}

TEST_F(AppSettingsTest, SetScopeWritesTheActiveAndTheUsersFile)
{
    WriteIni(program() + "/Startup.ini", {{"SettingScope", 1002}});
    TAppSettings settings;
    Init(settings);
    settings.setScope(TAppSettings::CustomFolder, root() + "/custom");
    QString folder;
    EXPECT_EQ(settings.requestedLocation(folder), TAppSettings::CustomFolder);
    EXPECT_EQ(settings.programStartup->value("SettingScope").toInt(), 1000);
    EXPECT_EQ(settings.userStartup->value("SettingScope").toInt(), 1000);
    EXPECT_EQ(settings.userStartup->value("SettingPath").toString(), root() + "/custom");
}

TEST_F(AppSettingsTest, ScopeFoldersFollowTheXdgVariables)
{
    struct TCase
    {
        const char* label;
        int scope;
        const char* name;
        const char* configDirs; // null: unset
        QString expected;
    };
    const TCase cases[] = {
        {"user", 0, "Korvane Zentho 12", nullptr, "/config/Korvane Zentho"},
        {"older versions share the folder", 0, "Korvane Zentho 9.5", nullptr, "/config/Korvane Zentho"},
        {"a name without version", 0, "Other Tool", nullptr, "/config/Other Tool"},
        {"first absolute entry", 1, "Korvane Zentho 12", "relative/xdg::/first:/second", "/first/Korvane Zentho"},
        {"no entries", 1, "Korvane Zentho 12", "", "/etc/xdg/Korvane Zentho"},
        {"unset", 1, "Korvane Zentho 12", nullptr, "/etc/xdg/Korvane Zentho"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.configDirs)
            qputenv("XDG_CONFIG_DIRS", c.configDirs);
        else
            qunsetenv("XDG_CONFIG_DIRS");
        const QString expected = c.scope == 0 ? root() + c.expected : c.expected;
        EXPECT_EQ(Sys(TAppSettings::scopeFolderFor(c.scope, c.name)), expected);
    }
    // An unusable user base falls back to the home folder.
    qputenv("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(Sys(TAppSettings::scopeFolderFor(0, kApp)), QDir::homePath() + "/.config/Korvane Zentho");
}

TEST_F(AppSettingsTest, AllUsersScopeReadsTheSharedStartupFile)
{
    WriteIni(user() + "/Startup.ini", {{"SettingScope", 1}});
    WriteIni(root() + "/system/Korvane Zentho/Startup.ini", {{"Language", 7}});
    TAppSettings settings;
    Init(settings);
    EXPECT_EQ(settings.scope, TAppSettings::AllUsers);
    EXPECT_EQ(Sys(settings.path(TAppSettings::Current)), root() + "/system/Korvane Zentho");
    EXPECT_EQ(settings.activeStartup->value("Language").toInt(), 7);
}

TEST_F(AppSettingsTest, CacheAndLogOfXdgSettingsFollowTheXdgFolders)
{
    struct TCase
    {
        const char* label;
        QList<std::pair<QString, QVariant>> startup;
        QString testingId;
        QString folderName; // below the cache and state bases
        QString preferences;
    };
    const TCase cases[] = {
        {"user", {}, {}, "Korvane Zentho", "/config/Korvane Zentho/Preferences"},
        {"all users", {{"SettingScope", 1}}, {}, "Korvane Zentho", "/system/Korvane Zentho/Preferences"},
        {"acceptance test", {}, "run", "Korvane ZenthoT", "/config/Korvane ZenthoT/Preferences"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.label);
        WriteIni(user() + "/Startup.ini", c.startup);
        TAppSettings settings;
        QString testingId = c.testingId;
        Init(settings, nullptr, &testingId);
        EXPECT_EQ(Sys(settings.subFolder("Cache")), root() + "/cache/" + c.folderName + "/Cache");
        EXPECT_EQ(Sys(settings.subFolder("Log")), root() + "/state/" + c.folderName + "/Log");
        EXPECT_EQ(Sys(settings.subFolder("Preferences")), root() + c.preferences);
        QFile::remove(user() + "/Startup.ini");
    }

    // Custom and program folders keep everything inside themselves.
    WriteIni(user() + "/Startup.ini", {{"SettingScope", 1000}, {"SettingPath", root() + "/custom"}});
    TAppSettings custom;
    Init(custom);
    EXPECT_EQ(Sys(custom.subFolder("Cache")), root() + "/custom/Cache");
    EXPECT_EQ(Sys(custom.subFolder("Log")), root() + "/custom/Log");
    WriteIni(user() + "/Startup.ini", {{"SettingScope", 1002}});
    TAppSettings inProgram;
    Init(inProgram);
    EXPECT_EQ(Sys(inProgram.subFolder("Log")), program() + "/Settings/Log");
}

TEST_F(AppSettingsTest, PresetFilesComeFromTheUserThenTheFactory)
{
    TAppSettings settings;
    Init(settings);
    bool factory = true;
    EXPECT_EQ(Sys(settings.findPresetFile("Gain/a.dat", &factory)), user() + "/Presets/Gain/a.dat");
    EXPECT_FALSE(factory);
    ASSERT_TRUE(Put(program() + "/Factory Presets/Presets/Gain/a.dat", "f"));
    EXPECT_EQ(Sys(settings.findPresetFile("Gain/a.dat", &factory)), program() + "/Factory Presets/Presets/Gain/a.dat");
    EXPECT_TRUE(factory);
    ASSERT_TRUE(Put(user() + "/Presets/Gain/a.dat", "u"));
    EXPECT_EQ(Sys(settings.findPresetFile("Gain/a.dat", nullptr)), user() + "/Presets/Gain/a.dat");
}

TEST_F(AppSettingsTest, UnwritableTemporaryFolderBecomesTheSystemFolder)
{
    TAppFolderValues& values = AppFolderValues();
    const TAppFolderValues saved = values;
    values.tempFolders = QStringList{QString()};
    TAppSettings::setTempFolder(0, "/proc/no such folder");
    EXPECT_EQ(TAppSettings::tempFolderAt(0), TPath(ESpecialLocation::SystemTempFolder).text());
    TAppSettings::setTempFolder(0, root() + "/tmp");
    EXPECT_EQ(TPath(TAppSettings::tempFolderAt(0)).toSystemPath(), root() + "/tmp");
    EXPECT_TRUE(TPath(TAppSettings::tempFolder()).toSystemPath().startsWith(root() + "/tmp/"));
    EXPECT_TRUE(QFileInfo(TPath(TAppSettings::tempFolderPath(0)).toSystemPath()).isDir());
    // An index out of range names the system folder.
    EXPECT_TRUE(TAppSettings::tempFolderPath(3).startsWith(TPath(ESpecialLocation::SystemTempFolder).text()));
    values = saved;
}

TEST_F(AppSettingsTest, PurgeKeepsRecentAndVsFilesAndRunsOncePerProcess)
{
    const QString cacheRoot = root() + "/cacheroot";
    ExpectInFreshProcess([&]() -> std::string {
        AppFolderValues().tempFolders.clear();
        AppFolderValues().cacheDays = 10;
        TAppSettings::setCachePath(cacheRoot);
        const QString folder = TPath(TAppSettings::cacheFolder()).toSystemPath();
        const QDateTime old = QDateTime::currentDateTime().addDays(-11);
        const auto make = [&](const QString& name, bool aged) {
            Put(folder + "/" + name, "x");
            QFile file(folder + "/" + name);
            file.open(QIODevice::ReadWrite);
            if (aged)
                file.setFileTime(old, QFileDevice::FileModificationTime);
        };
        make("old.dat", true);
        make("sub/old.dat", true);
        make("old.vs", true);
        make("new.dat", false);
        TAppSettings::purgeCache();
        if (QFile::exists(folder + "/old.dat") || QFile::exists(folder + "/sub/old.dat"))
            return "old files stayed";
        if (!QFile::exists(folder + "/old.vs") || !QFile::exists(folder + "/new.dat"))
            return "kept files went";
        make("old2.dat", true);
        TAppSettings::purgeCache();
        return QFile::exists(folder + "/old2.dat") ? "" : "the second purge deleted";
    });
}

TEST_F(AppSettingsTest, UnwritableCachePathFallsBackToTheTemporaryFolder)
{
    TAppFolderValues& values = AppFolderValues();
    const TAppFolderValues saved = values;
    values.tempFolders = QStringList{TPath(root() + "/tmp").text()};
    QDir().mkpath(root() + "/tmp");
    TAppSettings::setCachePath("/proc/no cache");
    EXPECT_EQ(TPath(values.cachePath).toSystemPath(), root() + "/tmp");
    EXPECT_TRUE(QFileInfo(TPath(TAppSettings::cacheFolder()).toSystemPath()).isDir());
    values = saved;
}

} // namespace
