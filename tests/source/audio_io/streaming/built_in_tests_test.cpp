#include "foundation/testing/test_case_registry.h"
#include "source/audio_io/streaming/output_audio_stream.h"
#include "source/audio_io/streaming/patch_bay.h"

#include <gtest/gtest.h>

namespace {

// The built-in tests of the patch bay and the output stream queues, run as
// the application's test mode runs them.
TEST(AudioIoBuiltInTests, PatchBayAndOutputAudioStreamPass)
{
    for (const char* group : {"PatchBay", "OutputAudioStream"}) {
        SCOPED_TRACE(group);
        TestSupport::TTestCaseCollectionPriv collection(kTestKindNoUi, group);
        EXPECT_EQ(RunTestCases(collection), 0);
        EXPECT_GT(collection.assertionCount, 0) << "the tests ran and checked";
    }
}

} // namespace
