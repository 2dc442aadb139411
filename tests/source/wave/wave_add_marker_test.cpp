// TWave::addMarker is what the marker creation dialog calls on any audio
// object: on an audio file it must be one "New Marker" undo step.

#include "source/wave/wave.h"
#include "source/wave/wave_marker_insertion.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/markers/marker_sequence.h"
#include "source/wave/version_history.h"
#include "source/wave/wave_version_manager.h"
#include "tests/support/test_wav_files.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Moves every new marker to a multiple of 100 frames.
class TAddMarkerSnap final : public IMarkerPositionAdjuster
{
public:
    int64_t adjustMarkerPosition(int32_t, int64_t position) const override { return position / 100 * 100; }
};

class WaveAddMarker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TAudioFileOpenOptions options;
        options.path = WaveFiles::WriteWav(m_folder.filePath(QStringLiteral("add.wav")), 2, 2000);
        const std::shared_ptr<TAudioFile> file = OpenAudioFile(options);
        ASSERT_TRUE(file);
        m_wave = TWave::createFromAudioFile(nullptr, file);
        m_wave->setCursorPosition(555);
    }
    void TearDown() override { TWave::setMarkerAdjusterLookup({}); }

    qsizetype steps() const { return m_wave->versionManager().versionHistory().entries().size(); }

    QTemporaryDir m_folder;
    TRetainPtr<TWave> m_wave;
};

} // namespace

TEST_F(WaveAddMarker, ADialogMadeMarkerIsOneUndoStep)
{
    m_wave->waveEditState().markerTypeMask = int32_t(MarkerTypeBit(kMarkerGeneric));
    const qsizetype before = steps();
    // As the dialog calls it: through the audio object, -1 for "where new markers go".
    TAudioObject& object = *m_wave;
    const TRetainPtr<TMarker> marker = object.addMarker(kMarkerRegionStart, QStringLiteral("Intro"), {}, -1);
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->position(), 555);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(m_wave->versionManager().versionHistory().entries().last().undoText, QStringLiteral("New Marker"));
    EXPECT_TRUE(uint32_t(m_wave->waveEditState().markerTypeMask) & MarkerTypeBit(kMarkerRegionStart));

    ASSERT_TRUE(m_wave->versionManager().undo());
    EXPECT_TRUE(m_wave->rawMarkers()->isEmpty());
}

TEST_F(WaveAddMarker, TheEditingControlSnapsAndBadTypesAreRefused)
{
    const TAddMarkerSnap snap;
    TWave::setMarkerAdjusterLookup([&snap](TWave&) { return &snap; });
    const TRetainPtr<TMarker> snapped = m_wave->addMarker(kMarkerGeneric, {}, {}, 1234);
    ASSERT_TRUE(snapped);
    EXPECT_EQ(snapped->position(), 1200);

    const qsizetype before = steps();
    EXPECT_FALSE(m_wave->addMarker(-1, {}, {}, 100));
    EXPECT_FALSE(m_wave->addMarker(kMarkerTypeCount, {}, {}, 100));
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(m_wave->rawMarkers()->count(), 1);
}
