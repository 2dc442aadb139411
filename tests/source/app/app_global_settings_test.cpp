#include "source/app/app_global_settings.h"

#include "tests/support/setting_groups.h"

#include <gtest/gtest.h>

namespace {

TEST(AppGlobalSettings, TheGroupSurvivesTheSettingsFile)
{
    TAutoSetting* group = FindAutoSettingGroup("AppGlobal");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->kind, 7);
    EXPECT_EQ(group->sortKey, 200);
    const bool hintBar = CanShowShortcutHintBar();
    const int32_t blink = EditCursorBlinkTimeout();

    CanShowShortcutHintBar() = false;
    EditCursorBlinkTimeout() = 7;
    const QByteArray bytes = WrittenGroup(*group);
    CanShowShortcutHintBar() = true;
    EditCursorBlinkTimeout() = 0;
    ReadGroup(*group, bytes);
    EXPECT_FALSE(CanShowShortcutHintBar());
    EXPECT_EQ(EditCursorBlinkTimeout(), 7);

    // Missing entries keep the values the group holds (its defaults at start).
    CanShowShortcutHintBar() = true;
    EditCursorBlinkTimeout() = 2;
    ReadGroup(*group, QByteArray("damaged"));
    EXPECT_TRUE(CanShowShortcutHintBar());
    EXPECT_EQ(EditCursorBlinkTimeout(), 2);

    CanShowShortcutHintBar() = hintBar;
    EditCursorBlinkTimeout() = blink;
}

TEST(AppGlobalSettings, XmlCharacterEntities)
{
    QString table;
    for (const TXmlCharacterEntity& entry : kXmlCharacterEntities)
        table += QChar(entry.character) + QLatin1String(entry.entity) + u';';
    EXPECT_EQ(table, QStringLiteral("&amp;<lt;>gt;\"quot;'apos;\n#10;"));
}

} // namespace
