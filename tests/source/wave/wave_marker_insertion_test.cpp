#include "source/wave/wave_marker_insertion.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/markers/marker_sequence.h"
#include "source/wave/version_history.h"
#include "source/wave/wave.h"
#include "source/wave/wave_version_manager.h"
#include "tests/support/test_wav_files.h"
#include "tests/support/modal_script.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Snaps new loop starts to a multiple of 64 frames.
class TInsertionSnap final : public IMarkerPositionAdjuster
{
public:
    int64_t adjustMarkerPosition(int32_t type, int64_t position) const override
    {
        return type == kMarkerLoopStart ? (position + 32) / 64 * 64 : position;
    }
};

class WaveMarkerInsertion : public ::testing::Test
{
protected:
    TRetainPtr<TWave> open()
    {
        TAudioFileOpenOptions options;
        options.path = WaveFiles::WriteWav(m_folder.filePath(QStringLiteral("insert%1.wav").arg(m_count++)), 2, 2000);
        const std::shared_ptr<TAudioFile> file = OpenAudioFile(options);
        EXPECT_TRUE(file);
        return TWave::createFromAudioFile(nullptr, file);
    }

    QTemporaryDir m_folder;
    int32_t m_count = 0;
};

} // namespace

TEST_F(WaveMarkerInsertion, AddsUnlessTheMarkerThereMayNotShareItsPosition)
{
    struct TCase
    {
        const char* name;
        std::vector<int32_t> existingAt500;
        int32_t type;
        int64_t position; // -1: the cursor, which stands at 500
        std::optional<int64_t> addedAt;
    };
    const TCase cases[] = {
        {"cursor position", {}, kMarkerGeneric, -1, 500},
        {"explicit position", {}, kMarkerRegionStart, 800, 800},
        {"a range's end on its start", {kMarkerRegionStart}, kMarkerRegionEnd, 500, std::nullopt},
        {"the same through the cursor", {kMarkerRegionStart}, kMarkerRegionEnd, -1, std::nullopt},
        {"a generic on a range start", {kMarkerRegionStart}, kMarkerGeneric, 500, 500},
        {"the same type twice", {kMarkerGeneric}, kMarkerGeneric, 500, std::nullopt},
        {"two title types", {kMarkerTitleStart}, kMarkerTitleIndex, 500, std::nullopt},
        {"elsewhere is free", {kMarkerRegionStart}, kMarkerRegionEnd, 700, 700},
        // Every marker at the frame is asked, not only the first.
        {"a second generic behind a range start", {kMarkerRegionStart, kMarkerGeneric}, kMarkerGeneric, 500,
         std::nullopt},
    };
    for (const TCase& test : cases) {
        const TRetainPtr<TWave> wave = open();
        wave->setCursorPosition(500);
        for (const int32_t type : test.existingAt500)
            wave->writableMarkers().insertMarker(new TMarker({}, {}, 500, type, 0, 0));
        const qsizetype before = wave->rawMarkers()->count();
        const TRetainPtr<TMarker> added =
            AddMarkerToWave(*wave, test.position, test.type, nullptr, QStringLiteral("new"), QStringLiteral("note"));
        if (!test.addedAt) {
            EXPECT_FALSE(added) << test.name;
            EXPECT_EQ(wave->rawMarkers()->count(), before) << test.name;
            continue;
        }
        ASSERT_TRUE(added) << test.name;
        EXPECT_EQ(added->position(), *test.addedAt) << test.name;
        EXPECT_EQ(added->type(), test.type) << test.name;
        EXPECT_EQ(added->name(), QStringLiteral("new")) << test.name;
        EXPECT_EQ(added->comment(), QStringLiteral("note")) << test.name;
        EXPECT_EQ(added->flags(), 0) << test.name;
        EXPECT_EQ(wave->rawMarkers()->count(), before + 1) << test.name;
        EXPECT_TRUE(wave->rawMarkers()->findById(added->id())) << test.name;
    }
}

TEST_F(WaveMarkerInsertion, OneUndoStepAndTheTypeFamilyJoinsTheMask)
{
    const TRetainPtr<TWave> wave = open();
    wave->waveEditState().markerTypeMask = int32_t(MarkerTypeBit(kMarkerGeneric));
    const qsizetype steps = wave->versionManager().versionHistory().entries().size();
    ASSERT_TRUE(AddMarkerToWave(*wave, 100, kMarkerLoopStart, nullptr, {}, {}));
    EXPECT_EQ(wave->versionManager().versionHistory().entries().size(), steps + 1);
    EXPECT_EQ(wave->versionManager().versionHistory().entries().last().undoText, QStringLiteral("New Marker"));
    EXPECT_EQ(uint32_t(wave->waveEditState().markerTypeMask),
              MarkerTypeBit(kMarkerGeneric) | MarkerTypeBit(kMarkerLoopStart) | MarkerTypeBit(kMarkerLoopEnd));
}

TEST_F(WaveMarkerInsertion, TheEditingControlMayMoveThePosition)
{
    const TRetainPtr<TWave> wave = open();
    wave->setCursorPosition(500);
    const TInsertionSnap snap;
    const TRetainPtr<TMarker> loop = AddMarkerToWave(*wave, -1, kMarkerLoopStart, &snap, {}, {});
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->position(), 512);
    const TRetainPtr<TMarker> generic = AddMarkerToWave(*wave, 500, kMarkerGeneric, &snap, {}, {});
    ASSERT_TRUE(generic);
    EXPECT_EQ(generic->position(), 500);
}

TEST_F(WaveMarkerInsertion, ADocumentBeingEditedRefusesAndTellsTheUser)
{
    const TRetainPtr<TWave> wave = open();
    TModalScript script({TModalScript::reject()});
    wave->lock();
    EXPECT_FALSE(AddMarkerToWave(*wave, 100, kMarkerGeneric, nullptr, {}, {}));
    wave->unlock();
    EXPECT_TRUE(wave->rawMarkers()->isEmpty());
    ASSERT_EQ(script.shown(), 1);
    EXPECT_TRUE(script.texts[0].contains(QStringLiteral("is already being edited")));
}
