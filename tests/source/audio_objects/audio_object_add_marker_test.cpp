#include "source/audio_objects/audio_object.h"

#include "source/markers/marker_sequence.h"
#include "tests/source/audio_objects/test_audio_object.h"

#include <gtest/gtest.h>

#include <optional>

// -1 asks for the document's position for new markers; no marker may land
// before the first frame.
TEST(AudioObjectAddMarker, ANegativePositionIsWhereNewMarkersGo)
{
    struct TCase
    {
        const char* name;
        int64_t position;
        std::optional<int64_t> contextPosition;
        int64_t expected;
    };
    const TCase cases[] = {
        {"explicit position", 300, std::nullopt, 300},
        {"frame 0 is a real position", 0, std::nullopt, 0},
        {"-1: the cursor", -1, std::nullopt, 700},
        {"-1: the context-menu position first", -1, 250, 250},
    };
    for (const TCase& test : cases) {
        TTestAudioObject object;
        object.editState()->cursor = 700;
        if (test.contextPosition)
            object.setContextPosition(*test.contextPosition);
        const TRetainPtr<TMarker> marker = object.addMarker(kMarkerGeneric, QStringLiteral("m"), {}, test.position);
        ASSERT_TRUE(marker) << test.name;
        EXPECT_EQ(marker->position(), test.expected) << test.name;
        EXPECT_EQ(object.rawMarkers()->count(), 1) << test.name;
    }
}
