#pragma once

// The level-meter scales: eleven types (0 to 10) that map a level in dBFS
// to a meter position between 0 (bottom) and 1 (top), back to the value
// printed on the scale, with the ticks, zones and ballistics of each type.
// Types 9 and 10 follow the fader laws. One process-wide instance, read
// from the threads that draw meters; its tables change only in
// setResolution.

#include "base/object.h"
#include "dsp/scales/meter_scale_interfaces.h"

#include <array>
#include <vector>

namespace Halvorn {

class TFaderLaw;

// The shared dB grid: 4001 gains from -101 dB (entry 1) to +12.04 dB in
// steps of 0.02826 dB; entry 0 is gain 0.
const std::array<double, 4001>& MeterDbTable();
inline constexpr double kMeterDbStep = 0.028260000228881837;
inline constexpr double kMeterDbTop = 12.039999961853027;
// The grid gain of a level (clamped to the grid's range).
double MeterDbToGridGain(double db);
// -101 + d x step for the grid index d nearest to the gain; -101 below entry 1.
double MeterGainToGridDb(double gain);

// Ballistic rates per second: X dB in T seconds is X / (T x 8.685889).
float MeterFallRate(float db, float seconds);

class TMeterScale : public FObject, public IMeterScale
{
public:
    static constexpr int32 kTypeCount = 11;

    TMeterScale();
    ~TMeterScale() override;

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    int32 getResolution() override { return m_resolution; }
    int32 setResolution(int32 resolution) override;
    double dbToPosition(double db, int32 type, int32 reference) override;
    double dbToPositionCurrent(double db) override;
    double gainToPosition(double gain, int32 type, int32 reference) override;
    double gainToPositionCurrent(double gain) override;
    double dbToPositionExact(double db, int32 type, int32 reference) override;
    double dbToPositionExactCurrent(double db) override;
    double gainToPositionExact(double gain, int32 type, int32 reference) override;
    double gainToPositionExactCurrent(double gain) override;
    double dbToScaleValue(double db, int32 type, int32 reference) override;
    double dbToScaleValueCurrent(double db) override;
    double positionToScaleValue(double position, int32 type) override;
    double positionToScaleValueCurrent(double position) override;
    double scaleValueToDb(double value, int32 type, int32 reference) override;
    int32 setScaleType(int32 type) override;
    int32 getScaleType() override { return m_type; }
    int32 setReferenceLevel(int32 reference) override;
    int32 getReferenceLevel() override { return m_reference; }
    int32 getTickCount(int32 type) override;
    const char16* getTick(double* position, bool* marked, int32 type, int32 index) override;
    int32 getZoneCount(int32 type) override;
    int32 getZone(double* start, double* end, int32* code, int32 type, int32 index) override;
    float riseToward(float dt, float target, float current, int32 type) override;
    float riseTowardCurrent(float dt, float target, float current) override;
    float fallBack(float dt, float value, int32 type) override;
    float fallBackCurrent(float dt, float value) override;
    float peakFallBack(float dt, float value, int32 type) override;
    float peakFallBackCurrent(float dt, float value) override;
    float getPeakHoldTime(int32 type) override;
    float getPeakHoldTimeCurrent() override { return m_peakHoldTime; }

    // A negative fall (dB) over seconds sets the fall-back rate of types 0
    // and 8 to 10; anything else restores 20 dB in 1.7 s.
    void setUserFallBack(float fallDb, float seconds);
    // A negative time restores 2 s.
    void setUserHoldTime(float seconds);

    float fallBackRate() const { return m_fallBackRate; }
    float riseRate() const { return m_riseRate; }
    float peakFallRate() const { return m_peakFallRate; }

    // The process-wide instance (no reference added); null once shutdown began.
    static TMeterScale* instance();

    // The curves themselves: dBFS to position, position to scale units.
    static double forwardCurve(double db, int32 type, int32 reference, TFaderLaw* faderLaw);
    static double inverseCurve(double position, int32 type, TFaderLaw* faderLaw);

    HALVORN_FOBJECT_CLASS("TMeterScale", FObject)

private:
    void buildTables();
    void selectType();
    double searchTable(const std::vector<float>& table, double midGain, double gain) const;
    int32 validType(int32 type) const { return type >= 0 && type < kTypeCount ? type : 0; }

    int32 m_type = 0;
    int32 m_reference = 0;
    int32 m_resolution = 500;
    double m_lastStep = 499.0;
    double m_step = 0.002004008016032064;
    float m_gainMultiplier = 1.0f;
    TFaderLaw* m_faderLaw = nullptr;
    float m_fallBackRate = 0.0f;
    float m_riseRate = -1.0f;
    float m_peakFallRate = 0.0f;
    float m_peakHoldTime = 2.0f;
    float m_userFallBackRate;
    float m_userHoldTime = 2.0f;
    std::array<std::vector<float>, kTypeCount> m_tables; // by type
    std::array<double, kTypeCount> m_midGains {};
};

} // namespace Halvorn
