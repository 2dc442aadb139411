#include "lib.qtx/source/application/preferred_answers.h"

#include "foundation/settings/auto_setting.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace {

TEST(PreferredAnswers, StoreLookUpForget)
{
    ForgetPreferredAnswer("pa-b");
    EXPECT_FALSE(LookupPreferredAnswer("pa-b").has_value());
    StorePreferredAnswer("pa-b", 1, 1);
    ASSERT_TRUE(LookupPreferredAnswer("pa-b").has_value());
    EXPECT_EQ(*LookupPreferredAnswer("pa-b")->value, 1);
    EXPECT_EQ(LookupPreferredAnswer("pa-b")->scope, 1);
    StorePreferredAnswer("pa-b", 2, 0);
    EXPECT_EQ(*LookupPreferredAnswer("pa-b")->value, 2);
    ForgetPreferredAnswer("pa-b");
    EXPECT_FALSE(LookupPreferredAnswer("pa-b").has_value());
}

TEST(PreferredAnswers, OnlySavedScopeSurvivesTheFile)
{
    if (AutoSettingList() == nullptr)
        GTEST_SKIP() << "no settings groups registered";
    QTemporaryDir folder;
    // Loading tells every group where the settings folder is.
    LoadAutoSettings(folder.path(), QStringLiteral("Preferences/General.dat"));
    StorePreferredAnswer("pa-saved", 1, 0);
    StorePreferredAnswer("pa-session", 1, 1);
    SaveAutoSettings(folder.path(), QStringLiteral("Preferences/General.dat"));
    ASSERT_TRUE(QFile::exists(folder.path() + "/Preferences/UserPreferredAnswers.dat"));
    ForgetPreferredAnswer("pa-saved");
    ForgetPreferredAnswer("pa-session");
    LoadAutoSettings(folder.path(), QStringLiteral("Preferences/General.dat"));
    ASSERT_TRUE(LookupPreferredAnswer("pa-saved").has_value());
    EXPECT_EQ(*LookupPreferredAnswer("pa-saved")->value, 1);
    EXPECT_FALSE(LookupPreferredAnswer("pa-session").has_value());
    ForgetPreferredAnswer("pa-saved");
}

} // namespace
