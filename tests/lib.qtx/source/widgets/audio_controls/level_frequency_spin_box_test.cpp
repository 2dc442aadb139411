#include "lib.qtx/source/widgets/audio_controls/level_frequency_spin_box.h"

#include "lib.qtx/source/widgets/audio_controls/audio_control_hooks.h"
#include "lib.qtx/source/widgets/full_text_mode_line_edit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

QString LevelBoxShown(const ANumericSpinBox& box)
{
    return box.fullTextLineEdit()->displayText().trimmed();
}

double TypeIntoLevelBox(ANumericSpinBox& box, const char* text)
{
    box.fullTextLineEdit()->setText(QString::fromUtf8(text));
    QMetaObject::invokeMethod(&box, "_CommitData");
    return box.value();
}

// Installs a reference pitch for one test and removes it afterwards.
class TScopedReferencePitch
{
public:
    explicit TScopedReferencePitch(double hertz)
        : m_saved(AudioControlHooks().referencePitch)
    {
        AudioControlHooks().referencePitch = [hertz] { return hertz; };
    }
    ~TScopedReferencePitch() { AudioControlHooks().referencePitch = m_saved; }

private:
    std::function<double()> m_saved;
};

double PitchHz(int note, int octave, double cents, double reference = 440.0)
{
    return reference * std::pow(2.0, (note + 12 * octave - 45 + cents / 100.0) / 12.0);
}

TEST(AudioLevelSpinBox, NewBoxShowsZeroWithoutSignAndPositiveLevelsWithPlus)
{
    TAudioLevelSpinBox box;
    box.setRange(-144.0, 24.0);
    box.setValue(0.0);
    EXPECT_EQ(LevelBoxShown(box), QStringLiteral("0.00 dB"));
    box.setValue(1.5);
    EXPECT_EQ(LevelBoxShown(box), QStringLiteral("+1.50 dB"));
    EXPECT_EQ(box.defaultMenuValue(), 0.0);
}

TEST(AudioLevelSpinBox, TypedTextGivesDecibels)
{
    struct TCase
    {
        const char* text;
        double db;
    };
    const TCase cases[] = {
        {"+ 3.50", 3.5},     {"- 12.25", -12.25}, {"-6.02", -6.02},   {"   0.00", 0.0},
        {"- 200.00", -144.0}, {"+ 99.00", 24.0},   {"- 0.5", -0.5},    {"x.yz", 0.0},
    };
    for (const TCase& c : cases) {
        TAudioLevelSpinBox box;
        box.setRange(-144.0, 24.0);
        box.setValue(1.0);
        EXPECT_NEAR(TypeIntoLevelBox(box, c.text), c.db, 1e-9) << c.text;
    }
}

TEST(AudioLevelSpinBox, GainConversionsKeepTheFloorAndUnity)
{
    TAudioLevelSpinBox box;
    box.setRange(-144.0, 24.0);
    SetAudioLevelSpinBoxValue(&box, 1.0);
    EXPECT_EQ(box.value(), 0.0);
    EXPECT_EQ(GetAudioLevelSpinBoxValue(&box, true), 1.0);

    SetAudioLevelSpinBoxValue(&box, 0.0);
    EXPECT_EQ(box.value(), -144.0);
    EXPECT_EQ(GetAudioLevelSpinBoxValue(&box, true), 0.0);
    EXPECT_NEAR(GetAudioLevelSpinBoxValue(&box, false), std::pow(10.0, -7.2), 1e-15);

    SetAudioLevelSpinBoxValue(&box, 1e-60);
    EXPECT_EQ(box.value(), -144.0);
    SetAudioLevelSpinBoxValue(&box, 0.5);
    EXPECT_NEAR(box.value(), -6.0206, 1e-4);
}

class FrequencySpinBoxPitch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        box.setRange(0.0, 30000.0);
        box.setSelectOnlyWhenFocused(false);
        box.setFormat(TFrequencySpinBox::k_pitch);
    }

    TFrequencySpinBox box;
};

TEST_F(FrequencySpinBoxPitch, TypedNoteOctaveAndCentsGiveHertz)
{
    struct TCase
    {
        const char* text;
        double hertz;
    };
    const TCase cases[] = {
        {"A 3 / +0 cents", 440.0},
        {"a 3 / +0 cents", 440.0},
        {"C 4 / +0 cents", PitchHz(0, 4, 0)},
        {"A# 2 / -49 cents", PitchHz(10, 2, -49)},
        {"G# 5 / +50 cents", PitchHz(8, 5, 50)},
        {"X 3 / +0 cents", PitchHz(0, 3, 0)},
        {"A 2 / ab cents", 220.0},
        {"B -1 / +0 cents", PitchHz(11, -1, 0)},
    };
    for (const TCase& c : cases) {
        box.setValue(1000.0);
        box.fullTextLineEdit()->setText(QString::fromLatin1(c.text));
        QMetaObject::invokeMethod(&box, "_CommitData");
        EXPECT_NEAR(box.value(), std::round(c.hertz), 0.5) << c.text;
    }
}

TEST_F(FrequencySpinBoxPitch, ReferencePitchIsReadAtEveryConversion)
{
    const TScopedReferencePitch pitch(432.0);
    box.fullTextLineEdit()->setText(QStringLiteral("A 3 / 0 cents"));
    QMetaObject::invokeMethod(&box, "_CommitData");
    EXPECT_EQ(box.value(), 432.0);
    EXPECT_EQ(box.textFromValue(432.0), QStringLiteral("A 3 / 0 cents"));
}

TEST_F(FrequencySpinBoxPitch, LayoutAndTextsOfThePitchForm)
{
    // The n of "cents" is a mask character and is escaped.
    EXPECT_EQ(box.inputMask(), QStringLiteral("AX #09 / #09 ce\\nts"));
    EXPECT_EQ(box.textFromValue(440.0), QStringLiteral("A 3 / 0 cents"));
    EXPECT_TRUE(box.suffix().isEmpty());

    TFrequencySpinBox unfocused;
    unfocused.setRange(0.0, 30000.0);
    unfocused.setFormat(TFrequencySpinBox::k_pitch);
    EXPECT_EQ(unfocused.sectionCount(), 0);
    EXPECT_EQ(unfocused.textFromValue(440.0), QStringLiteral("A 3"));
}

TEST_F(FrequencySpinBoxPitch, SteppingCarriesCentsIntoNotesAndNotesIntoOctaves)
{
    struct TCase
    {
        const char* name;
        double start;
        int section;
        int steps;
        double expected;
    };
    const TCase cases[] = {
        {"cents above 50 start the next note", PitchHz(9, 3, 50), 2, 1, PitchHz(10, 3, -49)},
        {"cents below -49 end the previous note", PitchHz(9, 3, -49), 2, -1, PitchHz(8, 3, 50)},
        {"B 3 up is C 4", PitchHz(11, 3, 0), 0, 1, PitchHz(0, 4, 0)},
        {"C 3 down is B 2", PitchHz(0, 3, 0), 0, -1, PitchHz(11, 2, 0)},
        {"octave up doubles", 440.0, 1, 1, 880.0},
    };
    for (const TCase& c : cases) {
        // Whole hertz would lose the cents: the box keeps the exact value.
        box.setNumDecimals(6);
        box.setFormat(TFrequencySpinBox::k_pitch);
        box.setValue(c.start);
        box.stepSection(c.section, c.steps);
        EXPECT_NEAR(box.value(), c.expected, 1e-6) << c.name;
    }
}

TEST(FrequencySpinBoxFormat, SwitchingBackToHertzRestoresTheSuffix)
{
    TFrequencySpinBox box;
    box.setRange(0.0, 30000.0);
    EXPECT_EQ(box.suffix(), QStringLiteral("Hz"));
    box.setFormat(TFrequencySpinBox::k_pitch);
    EXPECT_TRUE(box.suffix().isEmpty());
    box.setFormat(TFrequencySpinBox::k_hz);
    EXPECT_EQ(box.suffix(), QStringLiteral("Hz"));
    box.setValue(1000.0);
    EXPECT_EQ(box.fullTextLineEdit()->displayText().trimmed(), QStringLiteral("1000 Hz"));
}

} // namespace
