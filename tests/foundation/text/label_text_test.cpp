#include "foundation/text/label_text.h"

#include <gtest/gtest.h>

namespace {

TEST(LabelValueText, JoinsLabelAndValue)
{
    EXPECT_EQ(LabelValueText("Gain", "-3.0 dB"), QString("Gain: -3.0 dB"));
    // The texts are taken whole, also when they hold markers of their own.
    EXPECT_EQ(LabelValueText("%2", "%1"), QString("%2: %1"));
}

} // namespace
