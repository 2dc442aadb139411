#include "source/wave_view/display_types.h"

#include "tests/support/log_capture.h"

#include <QtCore/QObject>

#include <gtest/gtest.h>

// Outside any namespace, as the scene class is: its pointer's type name is
// the class name plus "*".
class TDisplayTypesTestScene : public QObject
{
};

namespace {

TEST(DisplayTypes, TabOfEachDisplayType)
{
    const std::pair<int32_t, int32_t> cases[] = {
        {kWaveformDisplay, 0},
        {kRainbowDisplay, 1},
        {kSpectrogramDisplay, 2},
    };
    TLogCapture capture;
    for (const auto& [type, tab] : cases)
        EXPECT_EQ(WaveTabIndex(type), tab) << type;
    EXPECT_TRUE(capture.texts().empty());
}

TEST(DisplayTypes, TypeWithoutTabGivesTabZeroAndWarnsOnce)
{
    TLogCapture capture;
    EXPECT_EQ(WaveTabIndex(kWaveletDisplay), 0);
    const std::vector<QString> first = capture.texts();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(first[0].contains(QStringLiteral("WaveTabIndex"))) << first[0].toStdString();
    EXPECT_TRUE(first[0].contains(QStringLiteral("60"))) << first[0].toStdString();

    EXPECT_EQ(WaveTabIndex(kWaveletDisplay), 0);
    EXPECT_EQ(WaveTabIndex(3), 0);
    EXPECT_EQ(WaveTabIndex(-1), 0);
    EXPECT_TRUE(capture.texts().empty());
}

TEST(DisplayTypes, StoredDisplayTypeReopensAsWaveformUnlessSpectrogramOrRainbow)
{
    const std::pair<int32_t, int32_t> cases[] = {
        {0, 0}, {1, 1}, {2, 0}, {3, 0}, {4, 4}, {5, 0}, {-1, 0}, {1000, 0},
    };
    for (const auto& [stored, shown] : cases)
        EXPECT_EQ(NormalizeStoredDisplayType(stored), shown) << stored;
}

TEST(DisplayTypes, ScenePointerTypeIsRegisteredOnceUnderItsName)
{
    const int32_t id = ScenePointerMetaTypeId<TDisplayTypesTestScene>();
    ASSERT_NE(id, 0);
    EXPECT_EQ(ScenePointerMetaTypeId<TDisplayTypesTestScene>(), id);
    EXPECT_EQ(QMetaType::fromName("TDisplayTypesTestScene*").id(), id);
}

} // namespace
