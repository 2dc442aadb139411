#include "source/audio_process/paste_mix.h"

#include "tests/support/setting_groups.h"

#include <gtest/gtest.h>

TEST(PasteMixSettings, GroupRoundTripAndFirstStart)
{
    const TPasteMixSettings saved = PasteMixSettings();
    TAutoSetting* group = FindAutoSettingGroup("AudioProcessMisc");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->kind, 7);
    EXPECT_EQ(group->sortKey, 200);

    PasteMixSettings() = {0.25f, 3.5f, true, false};
    const QByteArray written = WrittenGroup(*group);
    PasteMixSettings() = {7.0f, 7.0f, false, true};
    ReadGroup(*group, written);
    EXPECT_EQ(PasteMixSettings().mixClipboardGain, 0.25f);
    EXPECT_EQ(PasteMixSettings().mixDestGain, 3.5f);
    EXPECT_TRUE(PasteMixSettings().invertClipboard);
    EXPECT_FALSE(PasteMixSettings().invertDest);

    // A section without the keys (first start, damaged file) gives the
    // first-start values, whatever was in memory.
    ReadGroup(*group, QByteArray("damaged"));
    EXPECT_EQ(PasteMixSettings().mixClipboardGain, 1.0f);
    EXPECT_EQ(PasteMixSettings().mixDestGain, 1.0f);
    EXPECT_FALSE(PasteMixSettings().invertClipboard);
    EXPECT_FALSE(PasteMixSettings().invertDest);
    PasteMixSettings() = saved;
}

TEST(PasteMixSettings, InversionNegatesItsSideOnly)
{
    const struct
    {
        TPasteMixSettings settings;
        float clipboard;
        float destination;
    } cases[] = {
        {{1.0f, 1.0f, false, false}, 1.0f, 1.0f},
        {{0.5f, 2.0f, true, false}, -0.5f, 2.0f},
        {{0.5f, 2.0f, false, true}, 0.5f, -2.0f},
        {{0.5f, 2.0f, true, true}, -0.5f, -2.0f},
        {{-0.5f, 2.0f, true, false}, 0.5f, 2.0f}, // a negative gain inverted plays upright
    };
    for (const auto& c : cases) {
        const TPasteMixGains gains = PasteMixSignedGains(c.settings);
        EXPECT_EQ(gains.clipboard, c.clipboard);
        EXPECT_EQ(gains.destination, c.destination);
    }
}
