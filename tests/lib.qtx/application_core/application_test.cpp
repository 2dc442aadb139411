#include "app_test_support.h"

#include "foundation/settings/auto_setting.h"
#include "foundation/settings/settings_folder.h"
#include "foundation/system/exception.h"
#include "foundation/paths/path.h"
#include "foundation/paths/path_rules.h"
#include "foundation/system/run_mode.h"
#include "foundation/folders/standard_location.h"
#include "lib.qtx/source/application/app_settings.h"
#include "lib.qtx/source/dialogs/envelope_config.h"
#include "tests/support/fresh_process.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <functional>
#include <string>

namespace {

std::string Mismatch(const char* what, const QString& got)
{
    return std::string(what) + ": " + got.toStdString();
}

struct TStartCase
{
    const char* name;
    QList<std::pair<QString, QVariant>> startup;
    bool markerPresent;
    int language;
    QChar replacement;
    QString pollProgram;
    bool pollTimer;
};

TEST(ApplicationStart, StartupSwitchesOfTheStartupFile)
{
    const TStartCase cases[] = {
        // No period: no timer, even with a program; a code outside the list is English.
        {"no period", {{"poll_app", "/bin/true"}, {"Language", 31}, {"repChar", "ab"}}, true, QLocale::English,
         QChar(u'_'), "/bin/true", false},
        // A missing program is forgotten; "Chinese" wins over "Language".
        {"missing program",
         {{"poll_period", 5}, {"poll_app", "/no/such/poller"}, {"Chinese", true}, {"Language", 94}, {"repChar", "#"}},
         false, QLocale::Chinese, QChar(u'#'), "", true},
        // A character file names forbid is no replacement.
        {"forbidden character", {{"Language", 94}, {"repChar", "*"}}, false, QLocale::German, QChar(u'_'), "", false},
    };
    for (const TStartCase& c : cases) {
        SCOPED_TRACE(c.name);
        FreshApplication fresh;
        fresh.writeStartup(c.startup);
        if (c.markerPresent)
            Put(fresh.userFolder() + "/RunningOk", "");
        fresh.run([&]() -> std::string {
            // The child process made folders of its own: ask the application.
            TApplication* application = TheApplication();
            const QString userFolder = TPath(application->appSettings()->path(0)).toSystemPath();
            if (application->lastRunWasUnclean() != c.markerPresent)
                return "run marker";
            if (!QFile::exists(userFolder + "/RunningOk"))
                return "no run marker made";
            if (application->language() != c.language)
                return Mismatch("language", QString::number(application->language()));
            if (FileNameReplacementChar() != c.replacement)
                return Mismatch("replacement", FileNameReplacementChar());
            if (application->pollProgram() != c.pollProgram)
                return Mismatch("poll program", application->pollProgram());
            if (application->isPollTimerActive() != c.pollTimer)
                return "poll timer";
            const QSettings written(userFolder + "/Startup.ini", QSettings::IniFormat);
            if (c.pollProgram.isEmpty() && !written.value("poll_app").toString().isEmpty())
                return "missing poll program kept in the file";
            // An empty installation id is made and written at once.
            const QString id = written.value("Install-ID").toString();
            if (id.isEmpty() || id != InstallationId() || !id.startsWith(u'{'))
                return Mismatch("install id", id);
            return {};
        });
    }
}

TEST(ApplicationStart, QuotationMarksFollowTheLanguage)
{
    const std::pair<int, QString> cases[] = {
        {QLocale::Japanese, QString(QChar(0x300E))},
        {QLocale::French, QString(QChar(0x00AB)) + QChar(0x00A0)},
        {QLocale::English, QString(QChar(0x2018))},
    };
    for (const auto& [language, opening] : cases) {
        FreshApplication fresh;
        fresh.writeStartup({{"Language", language}});
        fresh.run([&]() -> std::string {
            const QString got = TheApplication()->commonText(TApplication::kOpeningQuoteText);
            return got == opening ? "" : Mismatch("opening mark", got);
        });
    }
}

TEST(ApplicationStart, KeptInstallationIdAndFirstStart)
{
    FreshApplication fresh;
    fresh.writeStartup({{"Install-ID", "{kept}"}, {"RunOnceOk", true}});
    fresh.run([]() -> std::string {
        TApplication* application = TheApplication();
        if (InstallationId() != "{kept}")
            return Mismatch("id", InstallationId());
        if (application->isFirstStart() || !application->wasRunOnceOk())
            return "start flags";
        return {};
    });
    FreshApplication first;
    first.run([]() -> std::string { return TheApplication()->isFirstStart() ? "" : "not a first start"; });
}

TEST(ApplicationStart, HeadlessRunHasNoMainLog)
{
    FreshApplication fresh;
    fresh.run([]() -> std::string { return TheApplication()->mainLog() == 0 ? "" : "main log"; }, "--unit_test");
}

// The settings folder of the foundation, and with it the preset root, is the
// one the application decided on.
TEST(ApplicationStart, PresetsFollowTheActiveSettingsFolder)
{
    struct TCase
    {
        const char* name;
        bool custom;
    };
    for (const TCase& c : {TCase{"user's folder", false}, TCase{"custom folder", true}}) {
        SCOPED_TRACE(c.name);
        FreshApplication fresh;
        if (c.custom)
            fresh.writeStartup({{"SettingScope", 1000}, {"SettingPath", fresh.home.path() + "/custom settings"}});
        fresh.run([&]() -> std::string {
            // The child process made folders of its own: ask the application.
            const TAppSettings* settings = TheApplication()->appSettings();
            const QString current = TPath(settings->path(TAppSettings::Current)).toSystemPath();
            const QString ending = c.custom ? "/custom settings" : "/config/Korvane Zentho";
            if (settings->scope != (c.custom ? TAppSettings::CustomFolder : TAppSettings::UserSpecific)
                || !current.endsWith(ending))
                return Mismatch("current", current);
            if (SettingsFolder().toSystemPath() != current)
                return Mismatch("settings folder", SettingsFolder().toSystemPath());
            const TEnvelopeConfig preset;
            const QString root = TPath(preset.presetRoot(0)).toSystemPath();
            if (root != current + "/Presets/Audio Clip Envelopes")
                return Mismatch("preset root", root);
            return {};
        });
    }
}

// All versions share the one folder here, so the folder of an older version's
// name is this installation's own and offers nothing to import.
TEST(ApplicationStart, OlderVersionNamesOfTheSameFolderImportNothing)
{
    FreshApplication fresh;
    fresh.run(
        []() -> std::string {
            TApplication* application = TheApplication();
            if (!application->isFirstStart())
                return "not a first start";
            TAppSettings* settings = application->appSettings();
            settings->userStartup->sync();
            // The old names are looked up below the config home the application started with.
            const QString userFolder = TPath(settings->path(TAppSettings::UserSpecific)).toSystemPath();
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(QFileInfo(userFolder).path()));
            if (!QFile::exists(userFolder + "/Startup.ini"))
                return "no start-up file";
            const int result = settings->possiblyImportOldSettings(
                application, {QStringLiteral("Korvane Zentho 11"), QStringLiteral("Korvane Zentho 9.5")});
            return result == -1 ? "" : Mismatch("import result", QString::number(result));
        },
        "--unit_test");
}

TEST(ApplicationSettingsGroup, UnwritableStoredTemporaryFolderReadsBackAsTheDefault)
{
    QTemporaryDir folder;
    TAppFolderValues& values = AppFolderValues();
    const TAppFolderValues saved = values;
    values.tempFolders = QStringList{QStringLiteral("/proc/kz-no-temp")};
    SaveAutoSettings(folder.path(), QStringLiteral("Preferences/General.dat"));
    values.tempFolders = QStringList{QString()};
    values.cacheDays = 99;
    LoadAutoSettings(folder.path(), QStringLiteral("Preferences/General.dat"));
    EXPECT_NE(values.tempFolders.first(), TPath(QStringLiteral("/proc/kz-no-temp")).text());
    EXPECT_FALSE(values.tempFolders.first().isEmpty());
    EXPECT_EQ(values.cacheDays, saved.cacheDays);
    EXPECT_FALSE(values.cachePath.isEmpty());
    // The application's temporary location now resolves through the settings.
    EXPECT_EQ(TPath(ESpecialLocation::ApplicationTempFolder).text(), TAppSettings::tempFolder());
    values = saved;
}

// The program caches in one place: the "Cache" folder of its settings. A
// stored path that was Qt's own cache location (what earlier runs stored by
// default) moves there; a path the user chose stays.
TEST(ApplicationSettingsGroup, CachesGoBelowTheSettingsOwnCacheFolder)
{
    QTemporaryDir folder;
    TAppFolderValues& values = AppFolderValues();
    const TAppFolderValues saved = values;
    const QString ownCache = TheApplication()->appSettings()->subFolder(QStringLiteral("Cache"));
    EXPECT_EQ(TAppSettings::defaultCachePath(), ownCache);
    const QString qtCache = TPath(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).text();
    const QString chosen = TPath(folder.path() + QStringLiteral("/chosen")).text();
    const struct
    {
        const char* name;
        QString stored; // empty: nothing stored
        QString expected;
    } cases[] = {
        {"nothing stored", QString(), ownCache},
        {"Qt's location stored", qtCache, ownCache},
        {"a chosen folder", chosen, chosen},
    };
    for (const auto& c : cases) {
        QTemporaryDir settingsFolder;
        if (!c.stored.isEmpty()) {
            values.cachePath = c.stored;
            SaveAutoSettings(settingsFolder.path(), QStringLiteral("Preferences/General.dat"));
        }
        values.cachePath.clear();
        LoadAutoSettings(settingsFolder.path(), QStringLiteral("Preferences/General.dat"));
        EXPECT_EQ(values.cachePath, c.expected) << c.name;
        EXPECT_TRUE(TPath::isSameOrInside(TAppSettings::cacheFolder(), c.expected)) << c.name;
    }
    EXPECT_FALSE(QFileInfo::exists(TPath(qtCache).toSystemPath())) << "no second cache folder";
    values = saved;
}

TEST(ApplicationLogs, MainLogFormatsAndCounts)
{
    static std::vector<std::pair<int, QString>> entries;
    entries.clear();
    SetLogModelSink([](int type, const QString& text) { entries.emplace_back(type, text); });
    TApplication* application = TheApplication();
    const int id = application->mainLog();
    ASSERT_GT(id, 0);
    const int errorsBefore = application->findLog(id)->errorCount();
    application->writeLog(id, kLogError, "a\r\n\r\nb\nc", QString());
    application->WriteLogRaw(id, "raw text", true);
    application->writeLog(12345, kLogError, "nowhere", QString());
    SetLogModelSink(nullptr);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, kLogError);
    EXPECT_TRUE(entries[0].second.endsWith(";Error;a b c;"));
    EXPECT_EQ(entries[1], (std::pair<int, QString>{kLogInfo, "raw text"}));
    EXPECT_EQ(application->findLog(id)->errorCount(), errorsBefore + 1);
    EXPECT_FALSE(application->IsHtmlLog(0));
    EXPECT_EQ(application->LogConfig(0), nullptr);
    EXPECT_NE(application->LogConfig(id), nullptr);
}

TEST(ApplicationErrors, ErrorRecordsGoToTheLogOrTheUser)
{
    TApplication* application = TheApplication();
    int warnings = 0;
    QString warned;
    const auto connection = QObject::connect(application, &TApplication::signalWarnUser, [&](const QString& text) {
        ++warnings;
        warned = text;
    });
    SetRunModeFromFirstArgument(u"--unit_test"); // the queued warning box answers itself
    application->logErrorRecord(TException(QString(), 0), true);
    EXPECT_EQ(warnings, 0);
    application->logErrorRecord(TException(QStringLiteral("disk gone"), 5), true);
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(warned, "disk gone\n");
    QCoreApplication::processEvents();
    SetRunModeFromFirstArgument(u"");
    QObject::disconnect(connection);
}

} // namespace
