#include "lib.qtx/source/dialogs/app_paths.h"

#include "lib.qtx/source/dialogs/standard_cursors.h"

#include <gtest/gtest.h>

namespace {

// This program runs without the application object: the folders are not
// decided yet, and no path may fall back to the current folder.
TEST(ApplicationPaths, EveryPathIsEmptyBeforeTheApplicationExists)
{
    for (const int kind : {0, 1, 1000, 1001, 1002, 1003, 1004, 5, -1})
        EXPECT_TRUE(GetAppFolder(kind).isEmpty()) << kind;
    EXPECT_TRUE(GetAppPath("Preferences/KeyShortcuts.dat", 1001).isEmpty());
    EXPECT_TRUE(GetSettingsPath("Preferences/KeyShortcuts.dat").isEmpty());
    EXPECT_TRUE(GetAppFolder1002().isEmpty());
    EXPECT_EQ(StandardCursors(), nullptr);
}

TEST(StandardCursorsRecord, FieldsComeFromTheNamedLookUps)
{
    TStandardCursors withoutStyle;
    EXPECT_EQ(withoutStyle.pen.shape(), Qt::ArrowCursor);
    EXPECT_EQ(withoutStyle.blank.shape(), Qt::BlankCursor);
    EXPECT_TRUE(withoutStyle.play.isNull());
}

} // namespace
