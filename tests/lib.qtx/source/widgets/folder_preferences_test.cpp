// The folder preferences: the rows of the temporary, cache and registry
// folders, the page per row, edits kept across rows, OK and Cancel.

#include "lib.qtx/source/widgets/folder_preferences.h"

#include "lib.qtx/source/application/app_settings.h"
#include "lib.qtx/source/widgets/numeric_spin_box.h"
#include "lib.qtx/source/widgets/path_edit_box.h"

#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QStackedWidget>

namespace {

class FolderPreferencesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        savedValues = AppFolderValues();
        savedRegistry = FolderPathRegistry();
        AppFolderValues().tempFolders = QStringList{QStringLiteral("\\temp\\one")};
        AppFolderValues().cachePath = QStringLiteral("\\cache");
        AppFolderValues().cacheDays = 10;
        AppFolderValues().useCache = true;
        TFolderPathEntry picture;
        picture.key = "FolderPreferencesTestPicture";
        picture.titleSource = "Pictures";
        picture.kind = EFolderContextKind::Open;
        picture.single = false;
        picture.paired = false;
        picture.lastUsedPath = QStringLiteral("\\pictures");
        FolderPathRegistry().append(picture);
    }
    void TearDown() override
    {
        AppFolderValues() = savedValues;
        FolderPathRegistry() = savedRegistry;
    }
    static QStringList rowTexts(const TFolderPreferences& dialog)
    {
        QStringList texts;
        for (int row = 0; row < dialog.m_list->count(); ++row)
            texts << dialog.m_list->item(row)->text();
        return texts;
    }
    static int rowOf(const TFolderPreferences& dialog, const QString& text)
    {
        return int(rowTexts(dialog).indexOf(text));
    }

    TAppFolderValues savedValues;
    QList<TFolderPathEntry> savedRegistry;
};

TEST_F(FolderPreferencesTest, TemporaryFoldersAreNumberedOnlyWhenThereAreSeveral)
{
    {
        TFolderPreferences dialog(nullptr, false);
        EXPECT_EQ(rowTexts(dialog).mid(0, 2),
                  (QStringList{QStringLiteral("Folder for Temporary Files"), QStringLiteral("Cache Folder")}));
        EXPECT_GE(rowOf(dialog, QStringLiteral("Pictures")), 2);
        EXPECT_EQ(dialog.m_list->currentRow(), 0);
    }
    AppFolderValues().tempFolders << QStringLiteral("\\temp\\two");
    TFolderPreferences dialog(nullptr, false);
    EXPECT_EQ(rowTexts(dialog).mid(0, 2), (QStringList{QStringLiteral("Folder for Temporary Files #1"),
                                                       QStringLiteral("Folder for Temporary Files #2")}));
}

TEST_F(FolderPreferencesTest, TheCacheRowHasItsOwnPage)
{
    TFolderPreferences dialog(nullptr, false);
    dialog.show();
    dialog.m_list->setCurrentRow(rowOf(dialog, QStringLiteral("Cache Folder")));
    EXPECT_EQ(dialog.m_stackedWidget->currentIndex(), 1);
    EXPECT_FALSE(dialog.m_buttonBox->isVisible());
    EXPECT_TRUE(dialog.m_useCache->isChecked());
    EXPECT_EQ(dialog.m_cacheDelay->intValue(), 10);
    EXPECT_TRUE(dialog.m_cacheDelay->isEnabled());
    dialog.m_useCache->click();
    EXPECT_FALSE(dialog.m_cacheDelay->isEnabled());
    EXPECT_FALSE(dialog.m_labCacheDelay->isEnabled());
    // The age limit stays between 1 and 1000 days.
    dialog.m_cacheDelay->setIntValue(5000);
    EXPECT_EQ(dialog.m_cacheDelay->intValue(), 1000);
    dialog.m_cacheDelay->setIntValue(0);
    EXPECT_EQ(dialog.m_cacheDelay->intValue(), 1);

    dialog.m_list->setCurrentRow(rowOf(dialog, QStringLiteral("Pictures")));
    EXPECT_EQ(dialog.m_stackedWidget->currentIndex(), 0);
    EXPECT_EQ(dialog.m_labelCurrentPath->text(), QStringLiteral("Current Folder"));
    EXPECT_TRUE(dialog.m_keepLastUsed->isVisible());
    // An unpaired entry has no counterpart to follow.
    EXPECT_FALSE(dialog.m_changeWithOther->isVisible());
}

TEST_F(FolderPreferencesTest, EditsSurviveSwitchingRowsAndAreWrittenOnOk)
{
    TFolderPreferences dialog(nullptr, false);
    dialog.m_list->setCurrentRow(rowOf(dialog, QStringLiteral("Pictures")));
    EXPECT_EQ(dialog.m_currentPath->path().text(), QStringLiteral("\\pictures"));
    dialog.m_currentPath->setPath(QStringLiteral("\\new\\pictures"));
    dialog.m_keepLastUsed->setChecked(false);
    dialog.m_list->setCurrentRow(rowOf(dialog, QStringLiteral("Cache Folder")));
    dialog.m_useCache->setChecked(false);
    dialog.m_cacheDelay->setIntValue(30);
    dialog.m_currentPath->setPath(QStringLiteral("\\new\\cache"));
    dialog.m_list->setCurrentRow(0);
    dialog.m_currentPath->setPath(QStringLiteral("\\new\\temp"));
    dialog.done(QDialog::Accepted);

    const TFolderPathEntry* picture =
        FindFolderPathEntry("FolderPreferencesTestPicture", EFolderContextKind::Open);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->lastUsedPath, QStringLiteral("\\new\\pictures"));
    EXPECT_FALSE(picture->keepLastUsed);
    EXPECT_FALSE(AppFolderValues().useCache);
    EXPECT_EQ(AppFolderValues().cacheDays, 30);
}

TEST_F(FolderPreferencesTest, CancelChangesNothing)
{
    TFolderPreferences dialog(nullptr, false);
    dialog.m_list->setCurrentRow(rowOf(dialog, QStringLiteral("Pictures")));
    dialog.m_currentPath->setPath(QStringLiteral("\\elsewhere"));
    dialog.m_list->setCurrentRow(rowOf(dialog, QStringLiteral("Cache Folder")));
    dialog.m_useCache->setChecked(false);
    dialog.done(QDialog::Rejected);
    EXPECT_EQ(FindFolderPathEntry("FolderPreferencesTestPicture", EFolderContextKind::Open)->lastUsedPath,
              QStringLiteral("\\pictures"));
    EXPECT_TRUE(AppFolderValues().useCache);
    EXPECT_EQ(AppFolderValues().tempFolders, QStringList{QStringLiteral("\\temp\\one")});
}

TEST_F(FolderPreferencesTest, TheEmbeddedFormHasNoButtons)
{
    QWidget page;
    std::unique_ptr<TDialogAdapter> adapter(CreateFolderPreferencesPage(&page));
    auto* dialog = qobject_cast<TFolderPreferences*>(adapter->dialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->m_buttonBox->isHidden());
}

} // namespace
