#include "dsp/scales/fader_law.h"
#include "dsp/scales/gain_meter_scale.h"
#include "dsp/scales/meter_scale.h"

#include "base/class_factory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace Halvorn;

std::u16string Text(const char16* text)
{
    return text ? std::u16string(text) : std::u16string();
}

TEST(FaderLaw, PositionsAndGainsAtTheJoinsOfItsSegments)
{
    struct TCase
    {
        const char* name;
        int law;
        double position; // 15-bit units
        double gain;
        double tolerance;
    };
    const TCase cases[] = {
        {"law 0 square part at its end", 0, 18687.9999, 0.5, 1e-6},
        {"law 0 line at the join", 0, 18688.0, 0.5, 1e-9},
        {"law 0 unity", 0, 25856.0, 1.0, 0.0},
        {"law 0 above unity", 0, 32766.0, 2.0, 2e-4},
        {"law 0 top", 0, 32767.0, 2.0, 0.0},
        {"law 0 bottom", 0, 0.0, 0.0, 0.0},
        {"law 1 curve at its end", 1, 10812.9999, 0.1, 1e-6},
        {"law 1 line at the join", 1, 10813.0, 0.1, 1e-6},
        {"law 1 unity", 1, 24517.0, 1.0, 0.0},
        {"law 1 top", 1, 32767.0, std::pow(10.0, 12.04 / 20.0), 1e-3},
        {"law 1 linear foot", 1, 328.0, 328.0 * 9.611786201118542e-08, 0.0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(FaderPositionToGain(c.position, c.law), c.gain, c.tolerance);
    }
}

TEST(FaderLaw, GainToPositionInvertsTheLaw)
{
    for (int law : {0, 1}) {
        for (double x = 1.0; x < 32767.0; x += 97.0) {
            const double gain = FaderPositionToGain(x, law);
            // The linear foot of law 1 and its inverse differ by 0.3 %.
            const double tolerance = law == 1 && x <= 328.0 ? x * 0.004 : 0.01;
            EXPECT_NEAR(FaderGainToPosition(gain, law, true), x, tolerance) << "law " << law << " at " << x;
        }
    }
    EXPECT_EQ(FaderGainToPosition(1.0, 0, true), 25856.0);
    EXPECT_EQ(FaderGainToPosition(1.0, 1, true), 24517.0);
    EXPECT_EQ(FaderGainToPosition(3.0, 0, true), 32767.0);
    EXPECT_GT(FaderGainToPosition(3.0, 0, false), 32767.0);
    EXPECT_EQ(FaderGainToPosition(5.0, 1, true), 32767.0);
}

TEST(FaderLaw, TextsOfPositionsAndPositionsOfTexts)
{
    TFaderLaw* law = TFaderLaw::instance();
    ASSERT_NE(law, nullptr);
    struct TCase
    {
        double gain;
        int precision;
        std::u16string text;
    };
    const TCase cases[] = {
        {1.0, 2, u"0.00"},  {1.0, 1, u"0.0"},          {0.1, 2, u"-20.0"},
        {0.5, 2, u"-6.02"}, {0.0, 2, u"-oo"},          {2.0, 2, u"6.02"},
    };
    for (const TCase& c : cases) {
        char16 text[kFaderTextCapacity];
        law->positionToText(law->gainToPosition(c.gain, 0, true), text, c.precision, 0);
        EXPECT_EQ(std::u16string(text), c.text) << c.gain;
    }
    EXPECT_EQ(law->textToPosition(u"-oo", 0), 0.0);
    EXPECT_EQ(law->textToPosition(u"-", 1), 0.0);
    EXPECT_EQ(law->textToPosition(u"-130", 0), 0.0);
    EXPECT_EQ(law->textToPosition(u"abc", 0), 0.0);
    EXPECT_NEAR(law->textToPosition(u"0", 1) * 32767.0, 24517.0, 1e-6);
    EXPECT_EQ(law->textToPosition(u"+20", 0), 1.0); // clamped at the top
    EXPECT_EQ(law->unityPosition(0), 25856.0);
    EXPECT_EQ(law->unityPosition(1), 24517.0);
}

TEST(FaderLaw, PositionsShowingTheSameTextCompareEqual)
{
    const double unity = 25856.0 / 32767.0;
    EXPECT_TRUE(FaderPositionsShowSameValue(unity, unity + 1e-7, 2, 0));
    EXPECT_FALSE(FaderPositionsShowSameValue(unity, unity + 0.01, 2, 0));
    EXPECT_TRUE(FaderPositionsShowSameValue(0.0, 0.0, 1, 0));
    EXPECT_FALSE(FaderPositionsShowSameValue(0.0, unity, 1, 0));
}

TEST(FaderLaw, TaperRisesFromZeroToOneOverTheGainRange)
{
    TFaderLaw* law = TFaderLaw::instance();
    EXPECT_EQ(law->taper(0.0), 0.0);
    EXPECT_NEAR(law->taper(law->maximumGain()), 1.0, 1e-3);
    EXPECT_LT(law->taper(0.01), law->taper(0.1));
    EXPECT_EQ(law->taper(5.0), law->taper(law->maximumGain()));
}

TEST(MeterScale, CurveZeroMeetsItselfAtTheSegmentJoins)
{
    TMeterScale* scale = TMeterScale::instance();
    ASSERT_NE(scale, nullptr);
    struct TCase
    {
        double db;
        double position;
    };
    const TCase cases[] = {{0.0, 1.0}, {-20.0, 0.51}, {-60.0, 0.03}, {-90.0, 0.01}, {-100.0, 0.0}, {-120.0, 0.0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.db);
        EXPECT_NEAR(scale->dbToPositionExact(c.db, 0, 0), c.position, 1e-12);
        // Just below the join the lower segment gives the same.
        EXPECT_NEAR(scale->dbToPositionExact(c.db - 1e-9, 0, 0), c.position, 1e-6);
    }
}

TEST(MeterScale, TheTopOfEveryTypeAndTheInverseCurves)
{
    TMeterScale* scale = TMeterScale::instance();
    struct TCase
    {
        int type;
        double topDb;
    };
    const TCase cases[] = {{0, 0.0}, {1, 0.0}, {2, 0.0}, {3, 0.0}, {4, 0.0}, {5, 0.0},
                           {6, 0.0}, {7, 0.0}, {8, 3.0}, {9, 6.0}, {10, 12.0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(scale->dbToPositionExact(c.topDb, c.type, 0), 1.0);
        if (c.type == 0 || c.type >= 8) {
            EXPECT_LT(scale->dbToPositionExact(c.topDb - 0.5, c.type, 0), 1.0);
        }
        EXPECT_EQ(scale->positionToScaleValue(0.0, c.type), -1e10);
        // Position back to scale units and on to dBFS gives the level again.
        for (double db = -70.0; db < c.topDb - 0.5; db += 0.7) {
            const double position = scale->dbToPositionExact(db, c.type, 0);
            if (position <= 0.0 || position >= 1.0)
                continue;
            const double back = scale->scaleValueToDb(scale->positionToScaleValue(position, c.type), c.type, 0);
            ASSERT_NEAR(back, db, 1e-6) << db;
        }
    }
}

TEST(MeterScale, TablesFollowTheCurves)
{
    TMeterScale* scale = TMeterScale::instance();
    for (int type = 0; type < TMeterScale::kTypeCount; ++type) {
        SCOPED_TRACE(type);
        for (double db = -90.0; db <= 12.0; db += 0.37)
            ASSERT_NEAR(scale->dbToPosition(db, type, 0), scale->dbToPositionExact(db, type, 0), 4e-3) << db;
        EXPECT_EQ(scale->gainToPosition(0.0, type, 0), 0.0);
        EXPECT_EQ(scale->gainToPosition(100.0, type, 0), 1.0);
    }
}

TEST(MeterScale, ReferenceLevelsShiftTheBroadcastScales)
{
    TMeterScale* scale = TMeterScale::instance();
    struct TCase
    {
        int type;
        int reference;
        double offset;
    };
    const TCase cases[] = {{1, 1, 2.0}, {2, 2, 6.0}, {3, 1, 2.0}, {4, 2, 6.0}, {5, 2, 0.0}, {0, 2, 0.0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " at " << c.reference);
        EXPECT_NEAR(scale->dbToPositionExact(-30.0, c.type, c.reference), scale->dbToPositionExact(-30.0 + c.offset, c.type, 0), 1e-12);
        EXPECT_NEAR(scale->dbToPosition(-30.0, c.type, c.reference), scale->dbToPosition(-30.0 + c.offset, c.type, 0), 2e-3);
        EXPECT_NEAR(scale->scaleValueToDb(scale->dbToScaleValue(-30.0, c.type, c.reference), c.type, c.reference), -30.0, 1e-12);
    }
    EXPECT_EQ(scale->setReferenceLevel(3), 1);
    EXPECT_EQ(scale->setScaleType(11), 1);
    EXPECT_EQ(scale->setScaleType(2), 0);
    EXPECT_EQ(scale->setReferenceLevel(2), 0);
    EXPECT_NEAR(scale->dbToPositionCurrent(-30.0), scale->dbToPosition(-30.0, 2, 2), 1e-6);
    EXPECT_NEAR(scale->dbToPositionExactCurrent(-30.0), scale->dbToPositionExact(-30.0, 2, 2), 1e-12);
    scale->setReferenceLevel(0);
    scale->setScaleType(0);
}

TEST(MeterScale, ResolutionRefusesTooFewOrUnchangedSteps)
{
    TMeterScale* scale = TMeterScale::instance();
    EXPECT_EQ(scale->setResolution(499), 1);
    EXPECT_EQ(scale->setResolution(scale->getResolution()), 1);
    EXPECT_EQ(scale->setResolution(1000), 0);
    EXPECT_EQ(scale->getResolution(), 1000);
    EXPECT_NEAR(scale->dbToPosition(-20.0, 0, 0), 0.51, 2e-3);
    EXPECT_EQ(scale->setResolution(500), 0);
}

TEST(MeterScale, TicksAndZones)
{
    TMeterScale* scale = TMeterScale::instance();
    struct TCase
    {
        int type;
        int count;
        int zones;
    };
    const TCase counts[] = {{0, 28, 2}, {1, 23, 2}, {2, 14, 2}, {3, 7, 3}, {4, 17, 2}, {5, 16, 3},
                            {6, 16, 3}, {7, 15, 3}, {8, 34, 2}, {9, 9, 2},  {10, 11, 2}, {11, 0, 0}};
    for (const TCase& c : counts) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(scale->getTickCount(c.type), c.count);
        EXPECT_EQ(scale->getZoneCount(c.type), c.zones);
    }
    double position = -1.0;
    bool marked = true;
    // The "Test" ticks sit at 0 scale units, -18 dBFS.
    for (int type : {2, 4}) {
        const int index = type == 2 ? 6 : 12;
        EXPECT_EQ(Text(scale->getTick(&position, &marked, type, index)), u"Test");
        EXPECT_EQ(position, scale->dbToPositionExact(-18.0, type, 0));
        EXPECT_FALSE(marked);
    }
    EXPECT_EQ(Text(scale->getTick(&position, &marked, 8, 30)), u"0");
    EXPECT_TRUE(marked);
    EXPECT_EQ(Text(scale->getTick(&position, &marked, 0, 2)), u" ");
    EXPECT_EQ(scale->getTick(&position, &marked, 0, 28), nullptr);
    EXPECT_EQ(position, 0.0);

    double start = 0.0, end = 0.0;
    int32 code = -1;
    EXPECT_EQ(scale->getZone(&start, &end, &code, 1, 0), 0);
    EXPECT_EQ(code, 1024);
    EXPECT_EQ(end, 1.0);
    EXPECT_EQ(scale->getZone(&start, &end, &code, 3, 2), 0);
    EXPECT_EQ(code, 2);
    EXPECT_EQ(start, 0.0);
    EXPECT_EQ(scale->getZone(&start, &end, &code, 3, 3), 1);
}

TEST(MeterScale, BallisticsOfTheTypes)
{
    TMeterScale* scale = TMeterScale::instance();
    // Rise: the broadcast types move part of the way, the others jump.
    EXPECT_NEAR(scale->riseToward(0.01f, 1.0f, 0.0f, 1), 0.8f / 0.024999999f * 0.01f, 1e-6f);
    EXPECT_EQ(scale->riseToward(1.0f, 1.0f, 0.0f, 2), 1.0f); // never past the target
    EXPECT_EQ(scale->riseToward(0.01f, 1.0f, 0.0f, 0), 1.0f);
    // Fall-back: 20 dB in 1.7 s for type 0 by default.
    const float rate = 20.0f / (8.685889f * 1.7f);
    EXPECT_FLOAT_EQ(scale->fallBack(0.1f, 1.0f, 0), 1.0f - rate * 0.1f);
    EXPECT_EQ(scale->fallBack(100.0f, 1.0f, 5), 0.0f);
    EXPECT_EQ(scale->fallBack(0.1f, 1.0f, 11), 1.0f);
    EXPECT_FLOAT_EQ(scale->peakFallBack(0.5f, 1.0f, 2), 1.0f - 8.0f / (8.685889f * 2.0f) * 0.5f);
    EXPECT_EQ(scale->getPeakHoldTime(3), 2.0f);
    EXPECT_EQ(scale->getPeakHoldTime(6), 10.0f);
    EXPECT_EQ(scale->getPeakHoldTime(12), 0.0f);

    struct TCase
    {
        int type;
        float riseRate;
        float holdTime;
    };
    const TCase types[] = {{1, 40.0000038f, 2.0f}, {2, 20.0000019f, 2.0f}, {5, -1.0f, 10.0f}, {9, -1.0f, 2.0f}};
    for (const TCase& c : types) {
        SCOPED_TRACE(c.type);
        scale->setScaleType(c.type);
        EXPECT_EQ(scale->riseRate(), c.riseRate);
        EXPECT_EQ(scale->getPeakHoldTimeCurrent(), c.holdTime);
    }
    scale->setScaleType(0);
    scale->setUserFallBack(-10.0f, 1.0f);
    scale->setUserHoldTime(5.0f);
    EXPECT_FLOAT_EQ(scale->fallBackRate(), 10.0f / 8.685889f);
    EXPECT_EQ(scale->getPeakHoldTimeCurrent(), 5.0f);
    scale->setUserFallBack(3.0f, 1.0f);
    scale->setUserHoldTime(-1.0f);
    EXPECT_FLOAT_EQ(scale->fallBackRate(), rate);
    EXPECT_EQ(scale->getPeakHoldTimeCurrent(), 2.0f);
}

TEST(GainMeterScale, GainsAtTheEndsAndTheTopOfEachType)
{
    TGainMeterScale* scale = TGainMeterScale::instance();
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->getScaleType(), 1001);
    struct TCase
    {
        int type;
        double topDb;
    };
    const TCase cases[] = {{1000, 0.0}, {1001, 3.0}, {1002, 6.0}, {1003, 12.0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(scale->gainToPosition(0.0, c.type), 0.0);
        EXPECT_EQ(scale->gainToPosition(std::pow(10.0, c.topDb / 20.0) * 1.01, c.type), 1.0);
        EXPECT_NEAR(scale->positionToDb(1.0, c.type), c.topDb, 0.03);
        EXPECT_EQ(scale->positionToDb(0.0, c.type), -101.0);
        // Position and back to dB on the grid, in the upper part of the scale.
        for (double db = -40.0; db < c.topDb - 1.0; db += 1.3) {
            const double position = scale->dbToPosition(db, c.type);
            ASSERT_NEAR(scale->positionToDb(position, c.type), db, 0.15) << db;
        }
    }
    EXPECT_EQ(scale->setScaleType(999), 1);
    EXPECT_EQ(scale->setScaleType(1002), 0);
    EXPECT_EQ(scale->gainToPositionCurrent(0.5), scale->gainToPosition(0.5, 1002));
    scale->setScaleType(1001);
    EXPECT_EQ(scale->getTickCount(1001), 10);
    EXPECT_EQ(scale->getTickCount(1003), 11);
    EXPECT_EQ(scale->getTickCount(1000), 9);
    double position = 1.0;
    bool marked = false;
    EXPECT_EQ(Text(scale->getTick(&position, &marked, 1002, 0)), u"oo");
    EXPECT_EQ(position, 0.0);
    EXPECT_EQ(Text(scale->getTick(&position, &marked, 1001, 8)), u"0");
    EXPECT_TRUE(marked);
}

TEST(GainMeterScale, TheGainAxisAndItsIndex)
{
    for (int i = 0; i < 5000; i += 7)
        EXPECT_EQ(TGainMeterScale::axisIndex(TGainMeterScale::axisGain(i / 4999.0)), i) << i;
    EXPECT_EQ(TGainMeterScale::axisIndex(1e9), 4999);
    EXPECT_EQ(TGainMeterScale::axisIndex(-1.0), 0);
}

TEST(LinearMeterScale, StraightLinesClampedAtTheirEnds)
{
    TLinearMeterScale* scale = TLinearMeterScale::instance();
    ASSERT_NE(scale, nullptr);
    struct TCase
    {
        int type;
        double value;
        double position;
    };
    const TCase cases[] = {
        {2000, -19.0, 0.0}, {2000, 10.0, 1.0},  {2000, -40.0, 0.0}, {2000, 50.0, 1.0},
        {2001, -37.0, 0.0}, {2001, 19.0, 1.0},  {2002, -42.0, 0.0}, {2002, -13.0, 1.0},
        {2003, 0.0, (23.0 + 37.0) / 56.0 > 1.0 ? 1.0 : (23.0 + 37.0) / 56.0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.value);
        EXPECT_NEAR(scale->valueToPosition(c.value, c.type), c.position, 1e-12);
    }
    for (int type = 2000; type <= 2003; ++type) {
        EXPECT_EQ(scale->setScaleType(type), 0);
        for (double p = 0.0; p <= 1.0; p += 0.125) {
            EXPECT_NEAR(scale->valueToPositionCurrent(scale->positionToValueCurrent(p)), p, 1e-12);
            EXPECT_EQ(scale->positionToValueCurrent(p), scale->positionToValue(p, type));
        }
    }
    EXPECT_EQ(scale->setScaleType(2004), 1);
    scale->setScaleType(2000);
    double position = 0.0;
    bool marked = false;
    EXPECT_EQ(Text(scale->getTick(&position, &marked, 2002, 6)), u"23");
    EXPECT_TRUE(marked);
    EXPECT_NEAR(position, 19.0 / 29.0, 1e-12);
    EXPECT_EQ(scale->getTickCount(1999), 0);
}

TEST(ScaleFunctions, OneTypeNumberSelectsAnyScale)
{
    struct TCase
    {
        int type;
        double value;
        double position;
    };
    const TCase cases[] = {
        {0, -20.0, 0.51},
        {1002, 0.0, TGainMeterScale::instance()->dbToPosition(0.0, 1002)},
        {2001, -37.0, 0.0},
        {-1, 0.0, 0.0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_NEAR(ScaleValueToPosition(c.value, c.type), c.position, 1e-9);
    }
    EXPECT_EQ(ScaleValueToDb(14.0, 6), 0.0);
    EXPECT_EQ(ScaleValueToDb(14.0, 1001), 14.0);
    EXPECT_NEAR(ScalePositionToValue(0.51, 0), -20.0, 1e-9);
    EXPECT_NEAR(ScalePositionToValue(0.0, 2000), -19.0, 1e-12);
    EXPECT_EQ(ScaleTickCount(8), 34);
    EXPECT_EQ(ScaleTickCount(1003), 11);
    EXPECT_EQ(ScaleTickCount(2002), 10);
    EXPECT_EQ(ScaleTickCount(-5), 0);
    EXPECT_EQ(ScaleZoneCount(5), 3);

    struct TZoneCase
    {
        int type;
        int index;
        int result;
        int code;
    };
    const TZoneCase zones[] = {{1, 0, 0, 1024}, {3, 1, 0, 1}, {0, 1, 0, 2}, {2002, 1, 0, 1}, {2000, 0, 0, 0},
                               {1001, 1, 0, 2}, {-1, 0, 1, 0}, {4, 9, 1, 0}};
    for (const TZoneCase& z : zones) {
        SCOPED_TRACE(testing::Message() << z.type << " zone " << z.index);
        double start = 0.0, end = 0.0;
        int32 code = -1;
        EXPECT_EQ(ScaleZone(&start, &end, &code, z.type, z.index), z.result);
        EXPECT_EQ(code, z.code);
    }
}

TEST(ScaleServices, ProvidersHandOutTheOneInstanceWithAReference)
{
    ClassFactory* factory = ClassFactory::instance(true);
    ASSERT_NE(factory, nullptr);
    struct TCase
    {
        const char* name;
        FUID iid;
        FObject* instance;
    };
    const TCase cases[] = {
        {"level", IMeterScale::iid, TMeterScale::instance()},
        {"gain", IGainMeterScale::iid, TGainMeterScale::instance()},
        {"linear", ILinearMeterScale::iid, TLinearMeterScale::instance()},
        {"fader", IFaderLaw::iid, TFaderLaw::instance()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int32 before = c.instance->getRefCount();
        FUnknown* created = factory->createInstance(c.iid);
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(c.instance->getRefCount(), before + 1);
        void* again = nullptr;
        EXPECT_EQ(created->queryInterface(c.iid.toTUID(), &again), S_OK);
        EXPECT_EQ(again, static_cast<void*>(created));
        created->release();
        created->release();
        EXPECT_EQ(c.instance->getRefCount(), before);
    }
}

} // namespace
