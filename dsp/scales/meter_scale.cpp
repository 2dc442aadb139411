#include "dsp/scales/meter_scale.h"

#include "base/class_factory.h"
#include "base/singleton.h"
#include "dsp/scales/fader_law.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Halvorn {

namespace {

struct TTick
{
    double value; // scale units
    const char16* label;
    bool marked;
};

struct TZone
{
    double start; // scale units
    double end;
    int32 code;
};

constexpr const char16* kBlank = u" ";

const std::vector<TTick>& Ticks(int32 type)
{
    static const std::vector<TTick> tables[TMeterScale::kTypeCount] = {
        {{-60, u"60", false}, {-50, u"50", false}, {-45, kBlank, false}, {-40, u"40", false}, {-35, u"35", false},
         {-30, u"30", false}, {-25, u"25", false}, {-20, u"20", false}, {-19, kBlank, false}, {-18, kBlank, false},
         {-17, kBlank, false}, {-16, kBlank, false}, {-15, u"15", false}, {-14, kBlank, false}, {-13, kBlank, false},
         {-12, kBlank, false}, {-11, kBlank, false}, {-10, u"10", false}, {-9, kBlank, false}, {-8, kBlank, false},
         {-7, kBlank, false}, {-6, kBlank, false}, {-5, u"5", false}, {-4, kBlank, false}, {-3, kBlank, false},
         {-2, kBlank, false}, {-1, kBlank, false}, {0, u"0", false}},
        {{-50, u"50", false}, {-40, u"40", false}, {-35, kBlank, false}, {-30, u"30", false}, {-25, kBlank, false},
         {-20, u"20", false}, {-15, kBlank, false}, {-10, u"10", false}, {-9, kBlank, true}, {-8, kBlank, false},
         {-7, kBlank, false}, {-6, kBlank, false}, {-5, u"5", false}, {-4, kBlank, false}, {-3, kBlank, false},
         {-2, kBlank, false}, {-1, kBlank, false}, {0, u"0", false}, {1, kBlank, false}, {2, kBlank, false},
         {3, kBlank, false}, {4, kBlank, false}, {5, u"5", false}},
        {{-12, u"12", false}, {-10, kBlank, false}, {-8, u"8", false}, {-6, kBlank, false}, {-4, u"4", false},
         {-2, kBlank, false}, {0, u"Test", false}, {2, kBlank, false}, {4, u"4", false}, {6, kBlank, false},
         {8, u"8", false}, {9, kBlank, true}, {10, kBlank, false}, {12, u"12", false}},
        {{1, u"1", false}, {2, u"2", false}, {3, u"3", false}, {4, u"4", false}, {5, u"5", false}, {6, u"6", false},
         {7, u"7", false}},
        {{-36, u"36", false}, {-33, kBlank, false}, {-30, u"30", false}, {-27, kBlank, false}, {-24, u"24", false},
         {-21, kBlank, false}, {-18, u"18", false}, {-15, kBlank, false}, {-12, u"12", false}, {-9, kBlank, false},
         {-6, u"6", false}, {-3, kBlank, false}, {0, u"Test", false}, {3, kBlank, false}, {6, u"6", false},
         {9, kBlank, true}, {12, u"12", false}},
        {{-60, u"60", false}, {-50, u"50", false}, {-40, u"40", false}, {-30, u"30", false}, {-24, u"24", false},
         {-20, u"20", false}, {-16, u"16", false}, {-12, u"12", false}, {-8, u"8", false}, {-4, u"4", false},
         {0, u"0", false}, {4, u"4", false}, {8, u"8", false}, {12, u"12", false}, {16, u"16", false},
         {20, u"20", false}},
        {{-70, u"70", false}, {-60, u"60", false}, {-50, u"50", false}, {-40, u"40", false}, {-30, u"30", false},
         {-24, u"24", false}, {-20, u"20", false}, {-16, u"16", false}, {-12, u"12", false}, {-8, u"8", false},
         {-4, u"4", false}, {0, u"0", false}, {4, u"4", false}, {8, u"8", false}, {12, u"12", false},
         {14, u"14", false}},
        {{-70, u"70", false}, {-60, u"60", false}, {-50, u"50", false}, {-40, u"40", false}, {-30, u"30", false},
         {-24, u"24", false}, {-20, u"20", false}, {-16, u"16", false}, {-12, u"12", false}, {-8, u"8", false},
         {-4, u"4", false}, {0, u"0", false}, {4, u"4", false}, {8, u"8", false}, {12, u"12", false}},
        {{-60, u"60", false}, {-50, u"50", false}, {-45, kBlank, false}, {-40, u"40", false}, {-35, kBlank, false},
         {-30, u"30", false}, {-24, u"24", false}, {-23, kBlank, false}, {-22, kBlank, false}, {-21, kBlank, false},
         {-20, kBlank, false}, {-19, kBlank, false}, {-18, u"18", false}, {-17, kBlank, false}, {-16, kBlank, false},
         {-15, kBlank, false}, {-14, kBlank, false}, {-13, kBlank, false}, {-12, u"12", false}, {-11, kBlank, false},
         {-10, kBlank, false}, {-9, kBlank, false}, {-8, kBlank, false}, {-7, kBlank, false}, {-6, u"6", false},
         {-5, kBlank, false}, {-4, kBlank, false}, {-3, kBlank, false}, {-2, kBlank, false}, {-1, kBlank, false},
         {0, u"0", true}, {1, kBlank, false}, {2, kBlank, false}, {3, u"3", false}},
        {{-100, u"oo", false}, {-48, u"48", false}, {-36, u"36", false}, {-24, u"24", false}, {-18, u"18", false},
         {-12, u"12", false}, {-6, u"6", false}, {0, u"0", false}, {6, u"6", false}},
        {{-100, u"oo", false}, {-72, u"72", false}, {-48, u"48", false}, {-36, u"36", false}, {-24, u"24", false},
         {-18, u"18", false}, {-12, u"12", false}, {-6, u"6", false}, {0, u"0", false}, {6, u"6", false},
         {12, u"12", false}},
    };
    return tables[type];
}

const std::vector<TZone>& Zones(int32 type)
{
    static const std::vector<TZone> tables[TMeterScale::kTypeCount] = {
        {{-0.2, 0, 0}, {-110, -0.2, 2}},
        {{0, 9, 1024}, {-100, 0, 2}},
        {{9, 18, 0}, {-100, 9, 2}},
        {{6, 8.5, 0}, {4, 6, 1}, {-100, 4, 2}},
        {{6, 18, 1024}, {-100, 6, 2}},
        {{4, 20, 0}, {0, 4, 1}, {-110, 0, 2}},
        {{4, 14, 0}, {0, 4, 1}, {-110, 0, 2}},
        {{4, 12, 0}, {0, 4, 1}, {-110, 0, 2}},
        {{0, 3, 0}, {-110, 0, 2}},
        {{0, 6, 0}, {-110, 0, 2}},
        {{0, 12, 0}, {-110, 0, 2}},
    };
    return tables[type];
}

// Top of each type's scale, in its units.
constexpr double kTopOfScale[TMeterScale::kTypeCount] = {0, 5, 14.300000190734863, 7.75, 12, 20, 14, 12, 3, 6, 12};

const float kDbPerNeper = 8.685889f;

double ReferenceOffset(int32 reference)
{
    return reference == 1 ? 2.0 : reference == 2 ? 6.0 : 0.0;
}

double Curve0(double x)
{
    if (x >= 0)
        return 1.0;
    if (x >= -20)
        return 0.0245 * x + 1.0;
    if (x >= -60)
        return 0.48 * std::pow((x + 60) * 0.025, 1.8) + 0.03;
    if (x >= -90)
        return 0.0006666666666666665 * x + 0.06999999999999999;
    if (x > -100)
        return 0.01 * std::sqrt((x + 100) * 0.1);
    return 0.0;
}

// Curves 1 to 7 on scale units u.
double UnitCurve(int32 type, double u)
{
    switch (type) {
    case 1:
        if (u >= 5)
            return 1.0;
        if (u >= -10)
            return 0.02933333333333333 * u + 0.8533333333333333;
        if (u >= -80)
            return 0.55 * std::pow((u + 80) * 0.014285714285714285, 3.75) + 0.01;
        if (u > -91)
            return 0.01 * std::sqrt((u + 91) * 0.09090909090909091);
        return 0.0;
    case 2:
        if (u >= 14.300000190734863)
            return 1.0;
        if (u >= -12)
            return 0.034980989607923084 * u + 0.499771875295077;
        if (u >= -75)
            return 0.07 * std::pow((u + 75) * 0.015873015873015872, 5.0) + 0.01;
        if (u > -82)
            return 0.01 * std::sqrt((u + 82) * 0.14285714285714285);
        return 0.0;
    case 3:
        if (u >= 7.75)
            return 1.0;
        if (u >= 1)
            return 0.13333333333333333 * u - 0.033333333333333326;
        if (u >= -15)
            return 0.092 * std::pow((u + 15) * 0.0625, 3.0) + 0.008;
        if (u > -16.5)
            return 0.008 * std::sqrt((u + 16.5) * 0.6666666666666666);
        return 0.0;
    case 4:
        if (u >= 12)
            return 1.0;
        if (u >= -36)
            return 0.018541666666666668 * u + 0.7775000000000001;
        if (u >= -75)
            return 0.1 * std::pow((u + 75) * 0.02564102564102564, 4.0) + 0.01;
        if (u > -82)
            return 0.01 * std::sqrt((u + 82) * 0.14285714285714285);
        return 0.0;
    case 5:
        if (u >= -30)
            return 0.016 * u + 0.6799999999999999;
        if (u >= -65)
            return 0.0054285714285714284 * u + 0.3628571428571429;
        if (u > -80)
            return 0.01 * std::sqrt((u + 80) * 0.06666666666666667);
        return 0.0;
    case 6:
        if (u >= -30)
            return 0.015909090909090907 * u + 0.7772727272727272;
        if (u >= -75)
            return 0.006444444444444444 * u + 0.4933333333333333;
        if (u > -86)
            return 0.01 * std::sqrt((u + 86) * 0.09090909090909091);
        return 0.0;
    default: // 7
        if (u >= -30)
            return 0.01619047619047619 * u + 0.8057142857142856;
        if (u >= -76)
            return 0.006739130434782609 * u + 0.5221739130434783;
        if (u > -88)
            return 0.01 * std::sqrt((u + 88) * 0.08333333333333333);
        return 0.0;
    }
}

double InverseType0Below(double p)
{
    if (p >= 0.03)
        return std::pow((p - 0.03) * 2.0833333333333335, 0.5555555555555556) * 40.0 - 60.0;
    if (p >= 0.01)
        return (p - 0.06999999999999999) * 1500.0000000000002;
    return (100.0 * p) * (100.0 * p) * 10.0 - 100.0;
}

TMeterScale* g_meterScale = nullptr;

FUnknown* CreateMeterScale()
{
    TMeterScale* scale = TMeterScale::instance();
    if (!scale)
        return nullptr;
    scale->addRef();
    return static_cast<IMeterScale*>(scale);
}

ClassRegistration g_meterScaleProvider("MeterScale", &CreateMeterScale, IMeterScale::iid);

} // namespace

const std::array<double, 4001>& MeterDbTable()
{
    static const std::array<double, 4001> table = [] {
        std::array<double, 4001> values {};
        values[0] = 0.0;
        const float span = 113.04000091552734f;
        for (int i = 1; i <= 4000; ++i)
            values[std::size_t(i)] = std::pow(10.0, (double(i) / 4000.0 * double(span) - 101.0) / 20.0);
        return values;
    }();
    return table;
}

double MeterDbToGridGain(double db)
{
    db = std::clamp(db, -101.0, kMeterDbTop);
    return MeterDbTable()[std::size_t(int((db + 101.0) / kMeterDbStep + 0.5))];
}

double MeterGainToGridDb(double gain)
{
    const auto& table = MeterDbTable();
    if (!(gain >= table[1]))
        return -101.0;
    std::size_t upper = gain > table[2000] ? 2000 : 1;
    while (upper < 4000 && table[upper] < gain)
        ++upper;
    std::size_t nearest = upper;
    if (table[upper] >= gain && upper > 1 && gain - table[upper - 1] < table[upper] - gain)
        nearest = upper - 1;
    return -101.0 + double(nearest) * kMeterDbStep;
}

float MeterFallRate(float db, float seconds)
{
    return db / (seconds * kDbPerNeper);
}

double TMeterScale::forwardCurve(double x, int32 type, int32 reference, TFaderLaw* faderLaw)
{
    switch (type) {
    case 8:
        if (x >= 3)
            return 1.0;
        if (x >= -20)
            return 0.021304347826086957 * x + 0.9360869565217391;
        return Curve0(x);
    case 9:
    case 10: {
        if (x >= (type == 9 ? 6.0 : 12.0))
            return 1.0;
        if (!faderLaw)
            return 0.0;
        return faderLaw->gainToPosition(std::pow(10.0, x / 20.0), type == 9 ? 0 : 1, true);
    }
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7: {
        if (x >= 0)
            return 1.0;
        double u = x;
        switch (type) {
        case 1:
            u = x + 9 + ReferenceOffset(reference);
            break;
        case 2:
        case 4:
            u = x + 18 + ReferenceOffset(reference);
            break;
        case 3:
            u = (x + ReferenceOffset(reference)) * 0.25 + 8.5;
            break;
        case 5:
            u = x + 20;
            break;
        case 6:
            u = x + 14;
            break;
        default:
            u = x + 12;
            break;
        }
        return UnitCurve(type, u);
    }
    default:
        return Curve0(x);
    }
}

double TMeterScale::inverseCurve(double p, int32 type, TFaderLaw* faderLaw)
{
    if (type < 0 || type >= kTypeCount)
        type = 0;
    if (p >= 1.0)
        return kTopOfScale[type];
    if (p <= 0.0)
        return -1e10;
    switch (type) {
    case 1:
        if (p >= 0.56)
            return (p - 0.8533333333333333) * 34.09090909090909;
        if (p >= 0.01)
            return std::pow((p - 0.01) * 1.8181818181818181, 0.26666666666666666) * 70.0 - 80.0;
        return (100.0 * p) * (100.0 * p) * 11.0 - 91.0;
    case 2:
        if (p >= 0.08)
            return (p - 0.499771875295077) * 28.586955692457117;
        if (p >= 0.01)
            return std::pow((p - 0.01) * 14.285714285714285, 0.2) * 63.0 - 75.0;
        return (100.0 * p) * (100.0 * p) * 7.0 - 82.0;
    case 3:
        if (p >= 0.1)
            return (p + 0.033333333333333326) * 7.5;
        if (p >= 0.008)
            return std::cbrt((p - 0.008) * 10.869565217391305) * 16.0 - 15.0;
        return (125.0 * p) * (125.0 * p) * 1.5 - 16.5;
    case 4:
        if (p >= 0.11)
            return (p - 0.7775000000000001) * 53.93258426966292;
        if (p >= 0.01)
            return std::pow((p - 0.01) * 10.0, 0.25) * 39.0 - 75.0;
        return (100.0 * p) * (100.0 * p) * 7.0 - 82.0;
    case 5:
        if (p >= 0.2)
            return (p - 0.6799999999999999) * 62.5;
        if (p >= 0.01)
            return (p - 0.3628571428571429) * 184.21052631578948;
        return (100.0 * p) * (100.0 * p) * 15.0 - 80.0;
    case 6:
        if (p >= 0.3)
            return (p - 0.7772727272727272) * 62.85714285714286;
        if (p >= 0.01)
            return (p - 0.4933333333333333) * 155.17241379310346;
        return (100.0 * p) * (100.0 * p) * 11.0 - 86.0;
    case 7:
        if (p >= 0.32)
            return (p - 0.8057142857142856) * 61.76470588235295;
        if (p >= 0.01)
            return (p - 0.5221739130434783) * 148.38709677419354;
        return (100.0 * p) * (100.0 * p) * 12.0 - 88.0;
    case 8:
        if (p >= 0.51)
            return (p - 0.9360869565217391) * 46.93877551020408;
        return InverseType0Below(p);
    case 9:
    case 10: {
        const double gain = faderLaw ? faderLaw->positionToGain(p, type == 9 ? 0 : 1) : 0.0;
        return gain > 0.0 ? 20.0 * std::log10(gain) : -1e10;
    }
    default:
        if (p >= 0.51)
            return (p - 1.0) * 40.816326530612244;
        return InverseType0Below(p);
    }
}

TMeterScale::TMeterScale()
    : m_userFallBackRate(MeterFallRate(20.0f, 1.7f))
{
    m_faderLaw = TFaderLaw::instance();
    if (m_faderLaw)
        m_faderLaw->addRef();
    buildTables();
}

TMeterScale::~TMeterScale()
{
    if (m_faderLaw)
        m_faderLaw->release();
}

tresult TMeterScale::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return E_INVALIDARG;
    if (answerInterface<IMeterScale>(iid, this, obj))
        return S_OK;
    return FObject::queryInterface(iid, obj);
}

TMeterScale* TMeterScale::instance()
{
    return SingletonInstance(g_meterScale, true);
}

void TMeterScale::buildTables()
{
    MeterDbTable();
    const int32 n = m_resolution;
    for (int32 type = 0; type < kTypeCount; ++type) {
        const auto gainAt = [this, type](double p) {
            double d = inverseCurve(p, type, m_faderLaw);
            if (type >= 1 && type <= 7)
                d = scaleValueToDb(d, type, 0);
            return std::pow(10.0, d / 20.0);
        };
        std::vector<float>& table = m_tables[std::size_t(type)];
        table.assign(std::size_t(n), 0.0f);
        for (int32 i = 0; i < n; ++i)
            table[std::size_t(i)] = float(gainAt(double(i) / double(n - 1)));
        m_midGains[std::size_t(type)] = gainAt(0.5);
    }
    selectType();
}

int32 TMeterScale::setResolution(int32 resolution)
{
    if (resolution < 500 || resolution == m_resolution)
        return 1;
    m_resolution = resolution;
    m_lastStep = double(resolution - 1);
    m_step = 1.0 / m_lastStep;
    buildTables();
    return 0;
}

void TMeterScale::selectType()
{
    const float rate20 = MeterFallRate(20.0f, 1.7f);
    const float rate24 = MeterFallRate(24.0f, 2.8f);
    const float rate26 = MeterFallRate(26.0f, 3.0f);
    switch (m_type) {
    case 1:
        m_fallBackRate = rate20 * 1.2f;
        m_riseRate = 40.0000038f;
        m_peakFallRate = MeterFallRate(10.0f, 2.0f);
        m_peakHoldTime = 2.0f;
        break;
    case 2:
    case 3:
        m_fallBackRate = rate24 * (m_type == 2 ? 1.075f : 1.06f);
        m_riseRate = 20.0000019f;
        m_peakFallRate = MeterFallRate(8.0f, 2.0f);
        m_peakHoldTime = 2.0f;
        break;
    case 4:
        m_fallBackRate = rate20 * 0.875f;
        m_riseRate = 40.0000038f;
        m_peakFallRate = MeterFallRate(10.0f, 2.0f);
        m_peakHoldTime = 2.0f;
        break;
    case 5:
    case 6:
    case 7:
        m_fallBackRate = rate26;
        m_riseRate = -1.0f;
        m_peakFallRate = MeterFallRate(15.0f, 2.0f);
        m_peakHoldTime = 10.0f;
        break;
    default:
        m_fallBackRate = m_userFallBackRate;
        m_riseRate = -1.0f;
        m_peakFallRate = MeterFallRate(10.0f, 2.0f);
        m_peakHoldTime = m_userHoldTime;
        break;
    }
    setReferenceLevel(m_reference);
}

int32 TMeterScale::setScaleType(int32 type)
{
    if (type < 0 || type >= kTypeCount)
        return 1;
    m_type = type;
    selectType();
    return 0;
}

int32 TMeterScale::setReferenceLevel(int32 reference)
{
    if (reference < 0 || reference > 2)
        return 1;
    m_reference = reference;
    m_gainMultiplier = 1.0f;
    if (m_type >= 1 && m_type <= 4)
        m_gainMultiplier = reference == 1 ? float(std::pow(10.0, 0.1)) : reference == 2 ? float(std::pow(10.0, 0.3)) : 1.0f;
    changed(1);
    return 0;
}

void TMeterScale::setUserFallBack(float fallDb, float seconds)
{
    m_userFallBackRate = fallDb < 0.0f ? fallDb / (-kDbPerNeper * seconds) : MeterFallRate(20.0f, 1.7f);
    selectType();
}

void TMeterScale::setUserHoldTime(float seconds)
{
    m_userHoldTime = seconds < 0.0f ? 2.0f : seconds;
    selectType();
}

double TMeterScale::searchTable(const std::vector<float>& table, double midGain, double gain) const
{
    const int32 n = int32(table.size());
    if (gain >= table[std::size_t(n - 1)])
        return 1.0;
    if (gain <= table[0])
        return 0.0;
    int32 from = 1;
    int32 to = n - 1;
    if (gain < midGain) {
        to = std::min(n - 1, int32(n * 0.5 + 2));
    } else {
        from = int32(n * 0.5 - 2) + 1;
    }
    for (int32 i = from; i <= to; ++i) {
        if (gain < table[std::size_t(i)]) {
            const double below = table[std::size_t(i - 1)];
            return ((gain - below) / (table[std::size_t(i)] - below) + i - 1) / double(n - 1);
        }
    }
    return 0.0;
}

double TMeterScale::gainToPosition(double gain, int32 type, int32 reference)
{
    type = validType(type);
    if (type >= 1 && type <= 4)
        gain *= reference == 1 ? std::pow(10.0, 0.1) : reference == 2 ? std::pow(10.0, 0.3) : 1.0;
    return searchTable(m_tables[std::size_t(type)], m_midGains[std::size_t(type)], gain);
}

double TMeterScale::gainToPositionCurrent(double gain)
{
    return searchTable(m_tables[std::size_t(m_type)], m_midGains[std::size_t(m_type)], gain * m_gainMultiplier);
}

double TMeterScale::dbToPosition(double db, int32 type, int32 reference)
{
    return gainToPosition(MeterDbToGridGain(db), type, reference);
}

double TMeterScale::dbToPositionCurrent(double db)
{
    return gainToPositionCurrent(MeterDbToGridGain(db));
}

double TMeterScale::dbToPositionExact(double db, int32 type, int32 reference)
{
    return forwardCurve(db, type, reference, m_faderLaw);
}

double TMeterScale::dbToPositionExactCurrent(double db)
{
    return forwardCurve(db, m_type, m_reference, m_faderLaw);
}

double TMeterScale::gainToPositionExact(double gain, int32 type, int32 reference)
{
    return gain > 0.0 ? dbToPositionExact(20.0 * std::log10(gain), type, reference) : 0.0;
}

double TMeterScale::gainToPositionExactCurrent(double gain)
{
    return gain > 0.0 ? dbToPositionExactCurrent(20.0 * std::log10(gain)) : 0.0;
}

double TMeterScale::dbToScaleValue(double db, int32 type, int32 reference)
{
    const double r = ReferenceOffset(reference);
    switch (type) {
    case 1:
        return db + 9 + r;
    case 2:
    case 4:
        return db + 18 + r;
    case 3:
        return (db + r) * 0.25 + 8.5;
    case 5:
        return db + 20;
    case 6:
        return db + 14;
    case 7:
        return db + 12;
    default:
        return db;
    }
}

double TMeterScale::dbToScaleValueCurrent(double db)
{
    return dbToScaleValue(db, m_type, m_reference);
}

double TMeterScale::scaleValueToDb(double value, int32 type, int32 reference)
{
    const double r = ReferenceOffset(reference);
    switch (type) {
    case 1:
        return value - 9 - r;
    case 2:
    case 4:
        return value - 18 - r;
    case 3:
        return value * 4 - (34 + r);
    case 5:
        return value - 20;
    case 6:
        return value - 14;
    case 7:
        return value - 12;
    default:
        return value;
    }
}

double TMeterScale::positionToScaleValue(double position, int32 type)
{
    return inverseCurve(position, type, m_faderLaw);
}

double TMeterScale::positionToScaleValueCurrent(double position)
{
    return inverseCurve(position, m_type, m_faderLaw);
}

int32 TMeterScale::getTickCount(int32 type)
{
    return type >= 0 && type < kTypeCount ? int32(Ticks(type).size()) : 0;
}

const char16* TMeterScale::getTick(double* position, bool* marked, int32 type, int32 index)
{
    if (type < 0 || type >= kTypeCount || index < 0 || index >= int32(Ticks(type).size())) {
        if (position)
            *position = 0.0;
        if (marked)
            *marked = false;
        return nullptr;
    }
    const TTick& tick = Ticks(type)[std::size_t(index)];
    if (position)
        *position = dbToPositionExact(scaleValueToDb(tick.value, type, 0), type, 0);
    if (marked)
        *marked = tick.marked;
    return tick.label;
}

int32 TMeterScale::getZoneCount(int32 type)
{
    return type >= 0 && type < kTypeCount ? int32(Zones(type).size()) : 0;
}

int32 TMeterScale::getZone(double* start, double* end, int32* code, int32 type, int32 index)
{
    if (type < 0 || type >= kTypeCount || index < 0 || index >= int32(Zones(type).size()))
        return 1;
    const TZone& zone = Zones(type)[std::size_t(index)];
    if (start)
        *start = dbToPositionExact(scaleValueToDb(zone.start, type, 0), type, 0);
    if (end)
        *end = dbToPositionExact(scaleValueToDb(zone.end, type, 0), type, 0);
    if (code)
        *code = zone.code;
    return 0;
}

float TMeterScale::riseToward(float dt, float target, float current, int32 type)
{
    float tau = 0.0f;
    if (type == 1 || type == 4)
        tau = 0.024999999f;
    else if (type == 2 || type == 3)
        tau = 0.049999997f;
    else
        return target;
    const float risen = current + (target - current) * 0.8f / tau * dt;
    return std::min(risen, target);
}

float TMeterScale::riseTowardCurrent(float dt, float target, float current)
{
    if (m_riseRate <= 0.0f)
        return target;
    const float risen = current + (target - current) * 0.8f * m_riseRate * dt;
    return risen < target ? risen : target;
}

namespace {

float FallBack(float rate, float dt, float value)
{
    const float fallen = (1.0f - rate * dt) * value;
    if (fallen < 0.0f)
        return 0.0f;
    if (fallen > value)
        return value * 0.75f;
    return fallen;
}

} // namespace

float TMeterScale::fallBack(float dt, float value, int32 type)
{
    float rate = 0.0f;
    if (type == 1 || type == 4)
        rate = MeterFallRate(20.0f, 1.7f);
    else if (type == 2 || type == 3)
        rate = MeterFallRate(24.0f, 2.8f);
    else if (type >= 5 && type <= 7)
        rate = MeterFallRate(26.0f, 3.0f);
    else if (type == 0 || (type >= 8 && type <= 10))
        rate = m_userFallBackRate;
    return FallBack(rate, dt, value);
}

float TMeterScale::fallBackCurrent(float dt, float value)
{
    return FallBack(m_fallBackRate, dt, value);
}

float TMeterScale::peakFallBack(float dt, float value, int32 type)
{
    float rate = MeterFallRate(10.0f, 2.0f);
    if (type == 2 || type == 3)
        rate = MeterFallRate(8.0f, 2.0f);
    else if (type >= 5 && type <= 7)
        rate = MeterFallRate(15.0f, 2.0f);
    return (1.0f - rate * dt) * value;
}

float TMeterScale::peakFallBackCurrent(float dt, float value)
{
    return (1.0f - m_peakFallRate * dt) * value;
}

float TMeterScale::getPeakHoldTime(int32 type)
{
    if (type >= 1 && type <= 4)
        return 2.0f;
    if (type >= 5 && type <= 7)
        return 10.0f;
    if (type == 0 || (type >= 8 && type <= 10))
        return m_userHoldTime;
    return 0.0f;
}

} // namespace Halvorn
