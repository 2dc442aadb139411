#include "dsp/scales/fader_law.h"

#include "base/class_factory.h"
#include "base/singleton.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace Halvorn {

namespace {

constexpr double kTop = 32767.0;
constexpr double kNormalize = 3.051850947599719e-05; // 1 / 32767

const float kDbLimitHigh = 600.0f;
const float kDbLimitLow = -255.0f;

void WriteText(const std::string& narrow, char16* text, int32 capacity)
{
    if (!text || capacity <= 0)
        return;
    const int32 count = std::min<int32>(int32(narrow.size()), capacity - 1);
    for (int32 i = 0; i < count; ++i)
        text[i] = char16(static_cast<unsigned char>(narrow[std::size_t(i)]));
    text[count] = 0;
}

std::string FaderNarrow(const char16* text)
{
    std::string narrow;
    for (; text && *text; ++text)
        narrow.push_back(*text < 128 ? char(*text) : '?');
    return narrow;
}

// One decimal for precision 1 and below -10 dB, else two.
bool OneDecimal(double db, int32 precision)
{
    return precision == 1 || db < -10.0;
}

TFaderLaw* g_faderLaw = nullptr;

FUnknown* CreateFaderLaw()
{
    TFaderLaw* law = TFaderLaw::instance();
    if (!law)
        return nullptr;
    law->addRef();
    return static_cast<IFaderLaw*>(law);
}

ClassRegistration g_faderLawProvider("FaderLaw", &CreateFaderLaw, IFaderLaw::iid);

} // namespace

double FaderDbToGain(double db)
{
    if (db > kDbLimitHigh)
        return 1e30;
    if (db < kDbLimitLow)
        return std::pow(10.0, -12.75);
    return std::pow(10.0, db / 20.0);
}

double FaderGainToDb(double gain)
{
    if (gain > 1e30)
        return kDbLimitHigh;
    if (gain < std::pow(10.0, -12.75))
        return kDbLimitLow;
    return 20.0 * std::log10(gain);
}

double FaderPositionToGain(double x, int32 law)
{
    if (law == 1) {
        if (x <= 328.0)
            return x * 9.611786201118542e-08;
        if (x < 10813.0)
            return std::pow(10.0, -10813.0 / (0.802185234643266 * x + 2138.971057802365));
        if (x > 24516.6 && x < 24517.001)
            return 1.0;
        return FaderDbToGain(x * 0.0014594697925917487 - 35.78124686729458);
    }
    if (x < 18688.0)
        return x * x * 1.43167471e-09;
    if (std::abs(x - 25856.0) < 0.001)
        return 1.0;
    if (x < 25856.0)
        return x * 6.975446428e-05 - 0.80357142857;
    if (x != kTop)
        return x * 0.00014469686 - 2.74128201418;
    return 2.0;
}

double FaderGainToPosition(double g, int32 law, bool clampAtTop)
{
    if (law == 1) {
        if (g < 3.162277660168e-05)
            return g * 10372270.725353528;
        if (g < 0.1)
            return (-10813.0 / std::log10(g) - 2138.971057802365) / 0.802185234643266;
        if (g == 1.0)
            return 24517.0;
        if (g > 4.0 && clampAtTop)
            return kTop;
        return (FaderGainToDb(g) + 35.78124686729458) / 0.0014594697925917487;
    }
    if (g < 0.5)
        return std::sqrt(g * 698482688.0);
    if (g < 1.0)
        return (g + 0.80357142857) * 14336.0;
    if (g > 2.0 && clampAtTop)
        return kTop;
    if (g == 1.0)
        return 25856.0;
    return (g + 2.74128201418) * 6911.0 + 1e-07;
}

double FaderGainToNormalizedPosition(double gain, int32 law, bool clampAtTop)
{
    return FaderGainToPosition(gain, law, clampAtTop) * kNormalize;
}

void FaderGainToText(double gain, char16* text, int32 capacity, int32 precision)
{
    if (gain < 1e-06) {
        WriteText("-oo", text, capacity);
        return;
    }
    const double db = FaderGainToDb(gain);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, OneDecimal(db, precision) ? "%.1f" : "%.2f", db);
    WriteText(buffer, text, capacity);
}

void FaderPositionToText(double normalizedPosition, char16* text, int32 capacity, int32 precision, int32 law)
{
    FaderGainToText(FaderPositionToGain(normalizedPosition * kTop, law), text, capacity, precision);
}

bool FaderPositionsShowSameValue(double first, double second, int32 precision, int32 law)
{
    const double firstGain = FaderPositionToGain(first * kTop, law);
    const double secondGain = FaderPositionToGain(second * kTop, law);
    const bool firstSilent = firstGain < 1e-06;
    const bool secondSilent = secondGain < 1e-06;
    if (firstSilent || secondSilent)
        return firstSilent == secondSilent;
    const double a = FaderGainToDb(firstGain);
    const double b = FaderGainToDb(secondGain);
    const double steps = OneDecimal(b, precision) ? 10.0 : 100.0;
    return std::round(a * steps) == std::round(b * steps); // std::round: halves away from zero
}

TFaderLaw::TFaderLaw()
{
    buildTaper();
}

tresult TFaderLaw::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return E_INVALIDARG;
    if (answerInterface<IFaderLaw>(iid, this, obj))
        return S_OK;
    return FObject::queryInterface(iid, obj);
}

double TFaderLaw::gainToPosition(double gain, int32 law, bool clampAtTop)
{
    return FaderGainToNormalizedPosition(gain, law, clampAtTop);
}

double TFaderLaw::positionToGain(double position, int32 law)
{
    return FaderPositionToGain(position * kTop, law);
}

double TFaderLaw::unityPosition(int32 law)
{
    return law == 1 ? 24517.0 : 25856.0;
}

void TFaderLaw::positionToText(double position, char16* text, int32 precision, int32 law)
{
    FaderPositionToText(position, text, kFaderTextCapacity, precision, law);
}

double TFaderLaw::textToPosition(const char16* text, int32 law)
{
    const std::string narrow = FaderNarrow(text);
    if (narrow == "-" || narrow == "-oo")
        return 0.0;
    char* end = nullptr;
    const double db = std::strtod(narrow.c_str(), &end);
    if (end == narrow.c_str() || db < -120.0)
        return 0.0;
    return gainToPosition(FaderDbToGain(db), law, true);
}

void TFaderLaw::setMaximumGain(double maximum)
{
    if (!(maximum > 0.0))
        return;
    m_maximum = maximum;
    m_indexScale = 999.0 / maximum;
    buildTaper();
}

void TFaderLaw::buildTaper()
{
    const int c = std::max(1, int(0.03162277117371559 / m_maximum * 1000.0 + 0.5));
    for (int i = 0; i < 1000; ++i) {
        if (i < c)
            m_taper[std::size_t(i)] = i * 0.16666667 / c;
        else
            m_taper[std::size_t(i)] = -0.8333333 / std::log10(double(c) / 999.0) * std::log10(double(i) / 999.0) + 1.0;
    }
}

double TFaderLaw::taper(double gain) const
{
    const double clamped = std::clamp(gain, m_minimum, m_maximum);
    return m_taper[std::min<std::size_t>(std::size_t(unsigned(clamped * m_indexScale)), m_taper.size() - 1)];
}

TFaderLaw* TFaderLaw::instance()
{
    return SingletonInstance(g_faderLaw, true);
}

} // namespace Halvorn
