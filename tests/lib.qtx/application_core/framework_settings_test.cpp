// The settings groups of the application framework in the settings file:
// written and read back, and their defaults without a file.

#include "app_test_support.h"

#include "foundation/settings/auto_setting.h"
#include "lib.qtx/source/application/font_registry.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/log_model.h"
#include "lib.qtx/source/application/script_base.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

namespace {

const QString kSettingsFile = QStringLiteral("Preferences/General.dat");

void SetNonDefaults()
{
    LogModelSettings() = TLogModelSettings{false, false, false, 7};
    SetCopyScriptLogToLogList(true);
    GuiGeneralPreferences() = TGuiGeneralPreferences{true, false, true};
    FileHistorySettings() = TFileHistorySettings{3, 4, 5};
}

void SetDefaults()
{
    LogModelSettings() = TLogModelSettings();
    SetCopyScriptLogToLogList(false);
    GuiGeneralPreferences() = TGuiGeneralPreferences();
    FileHistorySettings() = TFileHistorySettings();
}

TEST(FrameworkSettings, GroupsRoundTripThroughTheSettingsFile)
{
    QTemporaryDir folder;
    SetNonDefaults();
    SaveAutoSettings(folder.path(), kSettingsFile);
    SetDefaults();
    LoadAutoSettings(folder.path(), kSettingsFile);

    const TLogModelSettings& log = LogModelSettings();
    EXPECT_FALSE(log.showInfos);
    EXPECT_FALSE(log.showWarnings);
    EXPECT_FALSE(log.showErrors);
    EXPECT_EQ(log.con, 7);
    EXPECT_TRUE(CopyScriptLogToLogList());
    EXPECT_TRUE(GuiGeneralPreferences().autoOpenSystemFileSelectorOnSaveAs);
    EXPECT_FALSE(GuiGeneralPreferences().autoHideTopLevelWindows);
    EXPECT_TRUE(GuiGeneralPreferences().lockWorkspaceLayout);
    EXPECT_EQ(FileHistorySettings().lruMax, 3);
    EXPECT_EQ(FileHistorySettings().lruMaxEx, 4);
    EXPECT_EQ(FileHistorySettings().nRecentFolders, 5);
    SetDefaults();
}

TEST(FrameworkSettings, MissingFileGivesTheDefaults)
{
    QTemporaryDir folder;
    SetNonDefaults();
    LoadAutoSettings(folder.path(), kSettingsFile);
    EXPECT_TRUE(LogModelSettings().showInfos);
    EXPECT_TRUE(LogModelSettings().showErrors);
    EXPECT_EQ(LogModelSettings().con, 7) << "\"con\" keeps its value when it is missing";
    EXPECT_FALSE(CopyScriptLogToLogList());
    EXPECT_TRUE(GuiGeneralPreferences().autoHideTopLevelWindows);
    EXPECT_FALSE(GuiGeneralPreferences().lockWorkspaceLayout);
    EXPECT_EQ(FileHistorySettings().lruMax, 10);
    EXPECT_EQ(FileHistorySettings().lruMaxEx, 100);
    EXPECT_EQ(FileHistorySettings().nRecentFolders, 20);
    SetDefaults();
}

TEST(FrameworkSettings, TheFontsGoWhenTheSettingsAreWritten)
{
    QTemporaryDir folder;
    TFontRegistry::create();
    ASSERT_NE(TFontRegistry::instance(), nullptr);
    SaveAutoSettings(folder.path(), kSettingsFile);
    EXPECT_EQ(TFontRegistry::instance(), nullptr);
}

} // namespace
