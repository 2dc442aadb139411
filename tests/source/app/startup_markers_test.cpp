#include "source/app/startup_markers.h"

#include "program_run.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

TEST(StartupMarkers, FactoryTemplatesAreSetUpOnce)
{
    QTemporaryDir folder;
    QSettings startup(folder.path() + QStringLiteral("/Startup.ini"), QSettings::IniFormat);
    EXPECT_TRUE(SetupFactoryDocTemplates(startup));
    EXPECT_TRUE(startup.value(QStringLiteral("FactoryTemplates2")).toBool());
    EXPECT_FALSE(SetupFactoryDocTemplates(startup));
    // An imported older file has the marker reset.
    startup.setValue(QStringLiteral("FactoryTemplates2"), false);
    EXPECT_TRUE(SetupFactoryDocTemplates(startup));
}

TEST(StartupMarkers, WithoutAnApplicationTheDeviceMarkIsNotKept)
{
    MarkTolvexInitDone();
    EXPECT_FALSE(IsTolvexInitDone());
}

// The markers a start leaves in the user's start-up file.
TEST_F(ProgramRun, OnlyAStartWithUserInterfaceSetsUpTheFactoryTemplates)
{
    const TRun headless = run(Program(), {"--unit_test", "--filter", "NoSuchTest"});
    EXPECT_TRUE(headless.output.contains(QStringLiteral("Before quitting main"))) << headless.output.toStdString();
    {
        const QSettings startup(settingsFolder() + QStringLiteral("/Startup.ini"), QSettings::IniFormat);
        EXPECT_FALSE(startup.contains(QStringLiteral("FactoryTemplates2")));
    }
    const TRun regular = run(Program(), {"--quit"});
    EXPECT_EQ(regular.exitCode, 0) << regular.output.toStdString();
    const QSettings startup(settingsFolder() + QStringLiteral("/Startup.ini"), QSettings::IniFormat);
    EXPECT_TRUE(startup.value(QStringLiteral("FactoryTemplates2")).toBool());
}
