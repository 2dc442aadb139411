#pragma once

// Gain scales 1000 to 1003, which take a linear gain instead of dB and
// share the curves of the level scales 0, 8, 9 and 10 through tables of
// 5000 steps over five decades of gain; and the linear dB scales 2000 to
// 2003, straight lines of 29 or 56 dB, relative or shifted by 23 dB.

#include "base/object.h"
#include "dsp/scales/meter_scale_interfaces.h"

#include <array>

namespace Halvorn {

class TGainMeterScale : public FObject, public IGainMeterScale
{
public:
    static constexpr int32 kSteps = 5000;

    TGainMeterScale();

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    double dbToPosition(double db, int32 type) override;
    double dbToPositionCurrent(double db) override { return dbToPosition(db, m_type); }
    double gainToPosition(double gain, int32 type) override;
    double gainToPositionCurrent(double gain) override { return gainToPosition(gain, m_type); }
    double positionToDb(double position, int32 type) override;
    double positionToDbCurrent(double position) override { return positionToDb(position, m_type); }
    int32 setScaleType(int32 type) override;
    int32 getScaleType() override { return m_type; }
    int32 getTickCount(int32 type) override;
    const char16* getTick(double* position, bool* marked, int32 type, int32 index) override;
    int32 getZoneCount(int32 type) override { return type >= 1000 && type <= 1003 ? 2 : 0; }
    int32 getZone(double* start, double* end, int32* code, int32 type, int32 index) override;

    // The gain at a step position 0 to 1, and the table index of a gain.
    static double axisGain(double step);
    static int32 axisIndex(double gain);

    static TGainMeterScale* instance();

    HALVORN_FOBJECT_CLASS("TGainMeterScale", FObject)

private:
    int32 m_type = 1001;
    double m_lastStep = 4999.0;
    double m_step = 0.00020004000800160032;
    float m_prescale = 1.0f;
    std::array<std::array<float, kSteps>, 4> m_tables {};
};

class TLinearMeterScale : public FObject, public ILinearMeterScale
{
public:
    TLinearMeterScale() = default;

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    double valueToPosition(double value, int32 type) override;
    double valueToPositionCurrent(double value) override;
    int32 setScaleType(int32 type) override;
    int32 getScaleType() override { return m_type; }
    int32 getTickCount(int32 type) override { return type >= 2000 && type <= 2003 ? 10 : 0; }
    const char16* getTick(double* position, bool* marked, int32 type, int32 index) override;
    int32 getZoneCount(int32 type) override { return type >= 2000 && type <= 2003 ? 2 : 0; }
    int32 getZone(double* start, double* end, int32* code, int32 type, int32 index) override;

    virtual double positionToValue(double position, int32 type);
    virtual double positionToValueCurrent(double position);

    static TLinearMeterScale* instance();

    HALVORN_FOBJECT_CLASS("TLinearMeterScale", FObject)

private:
    int32 m_type = 2000;
    float m_span = 29.0f;
    float m_bottom = -19.0f;
    float m_offset = 23.0f;
};

// One scale-type number selects any scale: 0 to 10 level scales (dB in,
// scale units out, reference 0), 1000 to 1003 gain scales (dB both ways),
// 2000 to 2003 linear scales (their own units). Negative types and missing
// services give 0 (1 from ScaleZone).
double ScaleValueToPosition(double value, int32 type);
double ScalePositionToValue(double position, int32 type);
double ScaleValueToDb(double value, int32 type);
int32 ScaleTickCount(int32 type);
const char16* ScaleTick(double* position, bool* marked, int32 type, int32 index);
int32 ScaleZoneCount(int32 type);
// Codes: linear scales 0 or 1; others keep 0x400 and map 1 and 2, else 0.
int32 ScaleZone(double* start, double* end, int32* code, int32 type, int32 index);

} // namespace Halvorn
