#include "dsp/scales/gain_meter_scale.h"

#include "base/class_factory.h"
#include "base/singleton.h"
#include "dsp/scales/fader_law.h"
#include "dsp/scales/meter_scale.h"

#include <algorithm>
#include <cmath>

namespace Halvorn {

namespace {

struct TGainTick
{
    double db; // -1000: gain 0
    const char16* label;
    bool marked;
};

constexpr double kSilent = -1000.0;

const std::vector<TGainTick>& GainTicks(int32 type)
{
    static const std::vector<TGainTick> tables[4] = {
        {{-60, u"60", false}, {-50, u"50", false}, {-40, u"40", false}, {-30, u"30", false}, {-24, u"24", false},
         {-18, u"18", false}, {-12, u"12", false}, {-6, u"6", false}, {0, u"0", false}},
        {{-60, u"60", false}, {-50, u"50", false}, {-40, u"40", false}, {-30, u"30", false}, {-24, u"24", false},
         {-18, u"18", false}, {-12, u"12", false}, {-6, u"6", false}, {0, u"0", true}, {3, u"3", false}},
        {{kSilent, u"oo", false}, {-48, u"48", false}, {-36, u"36", false}, {-24, u"24", false}, {-18, u"18", false},
         {-12, u"12", false}, {-6, u"6", false}, {0, u"0", false}, {6, u"6", false}},
        {{kSilent, u"oo", false}, {-72, u"72", false}, {-48, u"48", false}, {-36, u"36", false}, {-24, u"24", false},
         {-18, u"18", false}, {-12, u"12", false}, {-6, u"6", false}, {0, u"0", false}, {6, u"6", false},
         {12, u"12", false}},
    };
    return tables[type - 1000];
}

// Per gain type: the factor of its top, as a double (b) and as the float prescale.
constexpr double kTopExponent[4] = {0.0, 0.15, 0.3, 0.6};

struct TLinearType
{
    double shift;
    double bottom;
    double span;
};

TLinearType LinearType(int32 type)
{
    switch (type) {
    case 2001:
        return {0, -37, 56};
    case 2002:
        return {23, -19, 29};
    case 2003:
        return {23, -37, 56};
    default:
        return {0, -19, 29};
    }
}

const char16* const kLinearLabels[4][10] = {
    {u"18", u"15", u"12", u"9", u"6", u"3", u"0", u"3", u"6", u"9"},
    {u"36", u"30", u"24", u"18", u"12", u"6", u"0", u"6", u"12", u"18"},
    {u"41", u"38", u"35", u"32", u"29", u"26", u"23", u"20", u"17", u"14"},
    {u"59", u"53", u"47", u"41", u"35", u"29", u"23", u"17", u"11", u"5"},
};
const double kLinearValues[4][10] = {
    {-18, -15, -12, -9, -6, -3, 0, 3, 6, 9},
    {-36, -30, -24, -18, -12, -6, 0, 6, 12, 18},
    {-41, -38, -35, -32, -29, -26, -23, -20, -17, -14},
    {-59, -53, -47, -41, -35, -29, -23, -17, -11, -5},
};

TGainMeterScale* g_gainScale = nullptr;
TLinearMeterScale* g_linearScale = nullptr;

FUnknown* CreateGainScale()
{
    TGainMeterScale* scale = TGainMeterScale::instance();
    if (!scale)
        return nullptr;
    scale->addRef();
    return static_cast<IGainMeterScale*>(scale);
}

FUnknown* CreateLinearScale()
{
    TLinearMeterScale* scale = TLinearMeterScale::instance();
    if (!scale)
        return nullptr;
    scale->addRef();
    return static_cast<ILinearMeterScale*>(scale);
}

ClassRegistration g_gainScaleProvider("GainMeterScale", &CreateGainScale, IGainMeterScale::iid);
ClassRegistration g_linearScaleProvider("LinearMeterScale", &CreateLinearScale, ILinearMeterScale::iid);

} // namespace

double TGainMeterScale::axisGain(double s)
{
    if (s >= 0.8)
        return (s - 0.8) * 4.500000000000002 + 0.1;
    if (s >= 0.6)
        return (s - 0.6) * 0.4499999999999999 + 0.01;
    if (s >= 0.4)
        return (s - 0.4) * 0.04500000000000002 + 0.001;
    if (s >= 0.2)
        return (s - 0.2) * 0.0045 + 0.0001;
    return s * 0.0005;
}

int32 TGainMeterScale::axisIndex(double g)
{
    double s;
    if (g >= 0.1)
        s = (g - 0.1) * 0.22222222222222215 + 0.8;
    else if (g >= 0.01)
        s = (g - 0.01) * 2.2222222222222228 + 0.6;
    else if (g >= 0.001)
        s = (g - 0.001) * 22.222222222222214 + 0.4;
    else if (g >= 0.0001)
        s = (g - 0.0001) * 222.22222222222223 + 0.2;
    else
        s = g * 2000.0;
    const double index = std::floor(4999.0 * s + 0.5);
    return int32(std::clamp(index, 0.0, 4999.0));
}

TGainMeterScale::TGainMeterScale()
{
    TMeterScale* level = TMeterScale::instance();
    TFaderLaw* faderLaw = TFaderLaw::instance();
    (void)level;
    const int32 curveTypes[4] = {0, 8, 9, 10};
    for (int32 t = 0; t < 4; ++t) {
        auto& table = m_tables[std::size_t(t)];
        table[0] = 0.0f;
        table[kSteps - 1] = 1.0f;
        const double factor = std::pow(10.0, kTopExponent[t]);
        for (int32 i = 1; i < kSteps - 1; ++i) {
            const double gain = axisGain(double(i) / 4999.0);
            table[std::size_t(i)] =
                float(TMeterScale::forwardCurve(MeterGainToGridDb(factor * gain), curveTypes[t], 0, faderLaw));
        }
    }
    setScaleType(1001);
}

tresult TGainMeterScale::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return E_INVALIDARG;
    if (answerInterface<IGainMeterScale>(iid, this, obj))
        return S_OK;
    return FObject::queryInterface(iid, obj);
}

TGainMeterScale* TGainMeterScale::instance()
{
    return SingletonInstance(g_gainScale, true);
}

int32 TGainMeterScale::setScaleType(int32 type)
{
    if (type < 1000 || type > 1003)
        return 1;
    m_type = type;
    m_prescale = float(std::pow(10.0, -kTopExponent[type - 1000]));
    return 0;
}

double TGainMeterScale::gainToPosition(double gain, int32 type)
{
    if (type < 1000 || type > 1003)
        return 0.0;
    const float prescale = float(std::pow(10.0, -kTopExponent[type - 1000]));
    return m_tables[std::size_t(type - 1000)][std::size_t(axisIndex(gain * prescale))];
}

double TGainMeterScale::dbToPosition(double db, int32 type)
{
    return gainToPosition(MeterDbToGridGain(db), type);
}

double TGainMeterScale::positionToDb(double p, int32 type)
{
    if (type < 1000 || type > 1003)
        return MeterGainToGridDb(0.0);
    const auto& table = m_tables[std::size_t(type - 1000)];
    const double factor = std::pow(10.0, kTopExponent[type - 1000]);
    if (p >= table[kSteps - 1])
        return MeterGainToGridDb(factor);
    if (p <= table[0])
        return MeterGainToGridDb(0.0);
    const bool lower = p < table[2500];
    const int32 from = lower ? 1 : 2499;
    const int32 to = lower ? 2502 : 4999;
    for (int32 i = from; i <= to; ++i) {
        if (p < table[std::size_t(i)]) {
            const double below = table[std::size_t(i - 1)];
            const double s = ((p - below) / (table[std::size_t(i)] - below) + i - 1) / 4999.0;
            return MeterGainToGridDb(axisGain(s) * factor);
        }
    }
    return MeterGainToGridDb(0.0);
}

int32 TGainMeterScale::getTickCount(int32 type)
{
    return type >= 1000 && type <= 1003 ? int32(GainTicks(type).size()) : 0;
}

const char16* TGainMeterScale::getTick(double* position, bool* marked, int32 type, int32 index)
{
    if (type < 1000 || type > 1003 || index < 0 || index >= int32(GainTicks(type).size())) {
        if (position)
            *position = 0.0;
        if (marked)
            *marked = false;
        return nullptr;
    }
    const TGainTick& tick = GainTicks(type)[std::size_t(index)];
    if (position)
        *position = gainToPosition(tick.db == kSilent ? 0.0 : std::pow(10.0, tick.db / 20.0), type);
    if (marked)
        *marked = tick.marked;
    return tick.label;
}

int32 TGainMeterScale::getZone(double* start, double* end, int32* code, int32 type, int32 index)
{
    if (type < 1000 || type > 1003 || index < 0 || index > 1)
        return 1;
    const double top = std::pow(10.0, kTopExponent[type - 1000]);
    const double zoneStart = index == 0 ? 1.0 : 0.0;
    const double zoneEnd = index == 0 ? top : 1.0;
    if (start)
        *start = gainToPosition(zoneStart, type);
    if (end)
        *end = gainToPosition(zoneEnd, type);
    if (code)
        *code = index == 0 ? 0 : 2;
    return 0;
}

tresult TLinearMeterScale::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return E_INVALIDARG;
    if (answerInterface<ILinearMeterScale>(iid, this, obj))
        return S_OK;
    return FObject::queryInterface(iid, obj);
}

TLinearMeterScale* TLinearMeterScale::instance()
{
    return SingletonInstance(g_linearScale, true);
}

double TLinearMeterScale::valueToPosition(double value, int32 type)
{
    const TLinearType scale = LinearType(type);
    return std::clamp((scale.shift + value - scale.bottom) / scale.span, 0.0, 1.0);
}

double TLinearMeterScale::valueToPositionCurrent(double value)
{
    return valueToPosition(value, m_type);
}

double TLinearMeterScale::positionToValue(double position, int32 type)
{
    const TLinearType scale = LinearType(type);
    return scale.span * std::clamp(position, 0.0, 1.0) + scale.bottom - scale.shift;
}

double TLinearMeterScale::positionToValueCurrent(double position)
{
    return positionToValue(position, m_type);
}

int32 TLinearMeterScale::setScaleType(int32 type)
{
    if (type < 2000 || type > 2003)
        return 1;
    m_type = type;
    const bool wide = type == 2001 || type == 2003;
    m_span = wide ? 56.0f : 29.0f;
    m_bottom = wide ? -37.0f : -19.0f;
    m_offset = 23.0f;
    changed(1);
    return 0;
}

const char16* TLinearMeterScale::getTick(double* position, bool* marked, int32 type, int32 index)
{
    if (type < 2000 || type > 2003 || index < 0 || index >= 10) {
        if (position)
            *position = 0.0;
        if (marked)
            *marked = false;
        return nullptr;
    }
    if (position)
        *position = valueToPosition(kLinearValues[type - 2000][index], type);
    if (marked)
        *marked = index == 6;
    return kLinearLabels[type - 2000][index];
}

int32 TLinearMeterScale::getZone(double* start, double* end, int32* code, int32 type, int32 index)
{
    if (type < 2000 || type > 2003 || index < 0 || index > 1)
        return 1;
    const bool shifted = type >= 2002;
    const double zones[2][2] = {{shifted ? -23.0 : 0.0, shifted ? 0.0 : 20.0}, {shifted ? -60.0 : -40.0, shifted ? -23.0 : 0.0}};
    if (start)
        *start = valueToPosition(zones[index][0], type);
    if (end)
        *end = valueToPosition(zones[index][1], type);
    if (code)
        *code = index;
    return 0;
}

double ScaleValueToPosition(double value, int32 type)
{
    if (type >= 2000) {
        TLinearMeterScale* scale = TLinearMeterScale::instance();
        return scale ? scale->valueToPosition(value, type) : 0.0;
    }
    if (type >= 1000) {
        TGainMeterScale* scale = TGainMeterScale::instance();
        return scale ? scale->dbToPosition(value, type) : 0.0;
    }
    if (type >= 0) {
        TMeterScale* scale = TMeterScale::instance();
        return scale ? scale->dbToPositionExact(value, type, 0) : 0.0;
    }
    return 0.0;
}

double ScalePositionToValue(double position, int32 type)
{
    if (type >= 2000) {
        TLinearMeterScale* scale = TLinearMeterScale::instance();
        return scale ? scale->positionToValue(position, type) : 0.0;
    }
    if (type >= 1000) {
        TGainMeterScale* scale = TGainMeterScale::instance();
        return scale ? scale->positionToDb(position, type) : 0.0;
    }
    if (type >= 0) {
        TMeterScale* scale = TMeterScale::instance();
        return scale ? scale->positionToScaleValue(position, type) : 0.0;
    }
    return 0.0;
}

double ScaleValueToDb(double value, int32 type)
{
    if (type >= 1000)
        return value;
    if (type >= 0) {
        TMeterScale* scale = TMeterScale::instance();
        return scale ? scale->scaleValueToDb(value, type, 0) : 0.0;
    }
    return 0.0;
}

int32 ScaleTickCount(int32 type)
{
    if (type >= 2000) {
        TLinearMeterScale* scale = TLinearMeterScale::instance();
        return scale ? scale->getTickCount(type) : 0;
    }
    if (type >= 1000) {
        TGainMeterScale* scale = TGainMeterScale::instance();
        return scale ? scale->getTickCount(type) : 0;
    }
    if (type >= 0) {
        TMeterScale* scale = TMeterScale::instance();
        return scale ? scale->getTickCount(type) : 0;
    }
    return 0;
}

const char16* ScaleTick(double* position, bool* marked, int32 type, int32 index)
{
    if (position)
        *position = 0.0;
    if (marked)
        *marked = false;
    if (type >= 2000) {
        TLinearMeterScale* scale = TLinearMeterScale::instance();
        return scale ? scale->getTick(position, marked, type, index) : nullptr;
    }
    if (type >= 1000) {
        TGainMeterScale* scale = TGainMeterScale::instance();
        return scale ? scale->getTick(position, marked, type, index) : nullptr;
    }
    if (type >= 0) {
        TMeterScale* scale = TMeterScale::instance();
        return scale ? scale->getTick(position, marked, type, index) : nullptr;
    }
    return nullptr;
}

int32 ScaleZoneCount(int32 type)
{
    if (type >= 2000) {
        TLinearMeterScale* scale = TLinearMeterScale::instance();
        return scale ? scale->getZoneCount(type) : 0;
    }
    if (type >= 1000) {
        TGainMeterScale* scale = TGainMeterScale::instance();
        return scale ? scale->getZoneCount(type) : 0;
    }
    if (type >= 0) {
        TMeterScale* scale = TMeterScale::instance();
        return scale ? scale->getZoneCount(type) : 0;
    }
    return 0;
}

int32 ScaleZone(double* start, double* end, int32* code, int32 type, int32 index)
{
    int32 found = 0;
    int32 result = 1;
    if (type >= 2000) {
        if (TLinearMeterScale* scale = TLinearMeterScale::instance()) {
            result = scale->getZone(start, end, &found, type, index);
            found = found != 0 ? 1 : 0;
        }
    } else if (type >= 1000) {
        if (TGainMeterScale* scale = TGainMeterScale::instance())
            result = scale->getZone(start, end, &found, type, index);
    } else if (type >= 0) {
        if (TMeterScale* scale = TMeterScale::instance())
            result = scale->getZone(start, end, &found, type, index);
    }
    if (type < 2000) {
        const int32 kind = found & ~0x400;
        found = (found & 0x400) | (kind == 1 ? 1 : kind == 2 ? 2 : 0);
    }
    if (code)
        *code = result == 0 ? found : 0;
    return result;
}

} // namespace Halvorn
