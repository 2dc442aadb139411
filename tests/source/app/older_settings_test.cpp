#include "source/app/older_settings.h"

#include "lib.qtx/source/application/app_settings.h"
#include "lib.qtx/source/application/startup_options.h"
#include "lib.qtx/source/application/test_mode.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

namespace {

class OlderSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        SetStartupFileImportedThisRun(false);
    }
    void TearDown() override { SetStartupFileImportedThisRun(false); }

    QString path(const QString& relative) const { return m_root.path() + u'/' + relative; }
    // The older versions' start-up files, one folder per name.
    QString olderStartup(const QString& name) const { return path(QStringLiteral("old/") + name + "/Startup.ini"); }
    void import(TStartupOptions& options)
    {
        ImportOldStartupFile(path("new"), options, [this](const QString& name) { return olderStartup(name); });
    }

    QTemporaryDir m_root;
};

} // namespace

TEST_F(OlderSettings, EditsOfAnImportedStartupFile)
{
    struct TCase
    {
        const char* before;
        const char* after;
    };
    const TCase cases[] = {
        {"RunOnce=true\nRunOnceOk=true\n", "RunOnce=false\nRunOnceOk=false\n"},
        {"FactoryTemplates2=true\nFactoryTemplates3=true\n", "FactoryTemplates2=false\nFactoryTemplates3=false\n"},
        {"Project=a.zpj\n-Project=b.zpj\n", "-Project=a.zpj\n--Project=b.zpj\n"},
        {"RunOnce=false\nhdpi=true\n", "RunOnce=false\nhdpi=true\n"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(EditedOldStartupFile(c.before), QByteArray(c.after)) << c.before;
}

TEST_F(OlderSettings, NoOlderInstallationWritesNothing)
{
    TStartupOptions options;
    import(options);
    EXPECT_FALSE(QFileInfo::exists(path("new/Startup.ini")));
    EXPECT_FALSE(options.oldSettingsImported);
    EXPECT_FALSE(StartupFileImportedThisRun());
}

TEST_F(OlderSettings, TheNewestInstallationIsTheOnlyOneConsidered)
{
    Put(olderStartup("Korvane Zentho 9"), "RunOnce=true\n");
    Put(olderStartup("Korvane Zentho 11"), "Project=x.zpj\nRunOnceOk=true\n");
    TStartupOptions options;
    import(options);
    EXPECT_EQ(ReadAll(path("new/Startup.ini")), "-Project=x.zpj\nRunOnceOk=false\n");
    EXPECT_TRUE(options.oldSettingsImported);
    EXPECT_TRUE(StartupFileImportedThisRun());
}

TEST_F(OlderSettings, ARefusalInTheNewestStopsTheImport)
{
    Put(olderStartup("Korvane Zentho 9"), "RunOnce=true\n");
    Put(olderStartup("Korvane Zentho 11"), "DoNoImport=true\n");
    TStartupOptions options;
    import(options);
    EXPECT_FALSE(QFileInfo::exists(path("new/Startup.ini")));
    EXPECT_FALSE(options.oldSettingsImported);
}

TEST_F(OlderSettings, AnExistingStartupFileOrNoHistoryImportsNothing)
{
    Put(olderStartup("Korvane Zentho 11"), "RunOnce=true\n");
    TStartupOptions noHistory;
    noHistory.noFileHistory = true;
    import(noHistory);
    EXPECT_FALSE(QFileInfo::exists(path("new/Startup.ini")));
    Put(path("new/Startup.ini"), "mine\n");
    TStartupOptions options;
    import(options);
    EXPECT_EQ(ReadAll(path("new/Startup.ini")), "mine\n");
}

TEST_F(OlderSettings, AFolderInPlaceOfAnOlderFileIsPassedOver)
{
    // Not a file: the next older version is looked at.
    ASSERT_TRUE(QDir().mkpath(olderStartup("Korvane Zentho 11")));
    Put(olderStartup("Korvane Zentho 10.0"), "RunOnce=true\n");
    TStartupOptions options;
    import(options);
    EXPECT_EQ(ReadAll(path("new/Startup.ini")), "RunOnce=false\n");
}

TEST_F(OlderSettings, OlderVersionsOfThisPlatformShareTheCurrentFolder)
{
    // Every version keeps its settings in one folder: its own file is not an older one.
    for (const QString& name : OlderVersionNames())
        EXPECT_EQ(OlderStartupFilePath(name), OlderStartupFilePath(QStringLiteral("Korvane Zentho 12"))) << name.toStdString();
    EXPECT_EQ(OlderVersionNames().size(), 7);
    EXPECT_EQ(OlderVersionNames().first(), QStringLiteral("Korvane Zentho 11"));
}

TEST_F(OlderSettings, TheOlderFolderIsCopiedWithItsRenames)
{
    const QString older = path("older");
    const QString newer = path("newer");
    Put(older + "/Presets/Batch Renaming/Files/f.dat", "f");
    Put(older + "/Presets/batch renaming/markers/m.dat", "m");
    Put(older + "/Presets/Gain/g.dat", "g");
    Put(older + "/Cache/DefProject.zpj", "project");
    Put(older + "/Cache/Window Config/w.dat", "window");
    Put(older + "/Preferences/.__Last__", "last");
    Put(older + "/Preferences/.__last__", "last exact");
    Put(older + "/Preferences/General.dat", "general");
    ImportOldSettingsFolder(older, newer, {});
    EXPECT_EQ(ReadAll(newer + "/Presets/Renaming/f.dat"), "f");
    EXPECT_EQ(ReadAll(newer + "/Presets/Renaming/m.dat"), "m");
    EXPECT_EQ(ReadAll(newer + "/Presets/Gain/g.dat"), "g");
    EXPECT_EQ(ReadAll(newer + "/Preferences/General.dat"), "general");
    EXPECT_EQ(ReadAll(newer + "/Preferences/__last"), "last exact");
    EXPECT_EQ(ReadAll(newer + "/Preferences/__last__"), "last");
    EXPECT_FALSE(QFileInfo::exists(newer + "/Cache/DefProject.zpj"));
    EXPECT_FALSE(QFileInfo::exists(newer + "/Cache/Window Config/w.dat"));
    EXPECT_FALSE(QFileInfo::exists(newer + "/Presets/Batch Renaming"));
}

TEST_F(OlderSettings, TheMakersPresetsMoveWithoutOverwriting)
{
    const QString company = path("VST3 Presets/") + kMakerCompanyName;
    const QString earlier = path("VST3 Presets/Halvorn");
    Put(earlier + "/Limiter/soft.vstpreset", "old soft");
    Put(earlier + "/Limiter/hard.vstpreset", "old hard");
    Put(company + "/Limiter/hard.vstpreset", "new hard");
    ImportOldSettingsFolder(path("none"), path("newer"), company);
    EXPECT_EQ(ReadAll(company + "/Limiter/soft.vstpreset"), "old soft");
    EXPECT_EQ(ReadAll(company + "/Limiter/hard.vstpreset"), "new hard");
}

TEST_F(OlderSettings, TheSingleInstanceKeySeparatesRunsWithoutUserInterface)
{
    const int saved = TestMode;
    const struct
    {
        int mode;
        const char* key;
    } cases[] = {{kNoTestMode, "KorvaneZentho-12"},
                 {kIntegrationUiTestMode, "KorvaneZentho-12"},
                 {kIntegrationTestMode, "KorvaneZentho-12-oneShot"},
                 {kBenchmarkTestMode, "KorvaneZentho-12-oneShot"},
                 {kUnitTestMode, "KorvaneZentho-12-oneShot"}};
    for (const auto& c : cases) {
        TestMode = c.mode;
        EXPECT_EQ(SingleInstanceKey(), QString::fromLatin1(c.key)) << c.mode;
    }
    TestMode = saved;
}
