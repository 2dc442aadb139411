#include "audio_types/envelope/envelope_curves.h"

#include "audio_types/envelope/envelope_point.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// The plain shape at x, or (complement) its value at 1 - x written out.
double ShapeValue(uint32_t shape, double x, bool mirrored)
{
    switch (shape) {
    case kSinus:
        return mirrored ? std::cos(x * 1.5707963267948966) : std::sin(x * 1.5707963267948966);
    case kSquareRoot:
        return mirrored ? std::sqrt(1.0 - x) : std::sqrt(x);
    case kSinusoid:
        return mirrored ? (std::cos(x * 3.141592653589793) + 1.0) * 0.5
                        : (std::sin(x * 3.141592653589793 - 1.5707963267948966) + 1.0) * 0.5;
    case kLog:
        return mirrored ? std::log((1.0 - x) * 1000.0 + 1.0) / 6.9087548 : std::log(x * 1000.0 + 1.0) / 6.9087548;
    case kExp:
        return mirrored ? (1.0 - x) * (1.0 - x) : x * x;
    case kExpPlus:
        return mirrored ? (std::exp((1.0 - x) * 4.6051702) - 1.0) / 99.0 : (std::exp(x * 4.6051702) - 1.0) / 99.0;
    default:
        return mirrored ? 1.0 - x : x;
    }
}

// Sorted by code; tables are never moved or freed before exit, so a
// returned reference may be read without the lock.
struct TCurveTableCache
{
    std::mutex mutex;
    std::vector<std::pair<int32_t, std::unique_ptr<TCurveTable>>> entries;

    const TCurveTable* find(int32_t code) const
    {
        if (entries.size() <= 8) {
            for (const auto& entry : entries) {
                if (entry.first == code)
                    return entry.second.get();
            }
            return nullptr;
        }
        const auto it = std::lower_bound(entries.begin(), entries.end(), code,
                                         [](const auto& entry, int32_t c) { return entry.first < c; });
        return it != entries.end() && it->first == code ? it->second.get() : nullptr;
    }
};

TCurveTableCache& Cache()
{
    static TCurveTableCache cache;
    return cache;
}

} // namespace

float curveComplement(uint32_t complementBits, double y)
{
    const uint32_t c = complementBits & kCurveComplementMask;
    if (c == kCurveEqualGain)
        return float(1.0 - y);
    if (c == kCurveEqualPower)
        return float(std::sqrt(1.0 - y * y));
    return float(((1.0 - y) + std::sqrt(1.0 - y * y)) * 0.5);
}

float curveValue(uint32_t curveCode, double x)
{
    const uint32_t shape = CurveShapeOf(curveCode);
    const uint32_t complement = curveCode & kCurveComplementMask;
    float value;
    if (complement == 0)
        value = float(ShapeValue(shape, x, false));
    else
        value = curveComplement(complement, ShapeValue(shape, x, true));
    if (value < 0.0f)
        return 0.0f;
    if (value > 1.0f)
        return 1.0f;
    return value;
}

const TCurveTable& curveTable(uint32_t curveCode)
{
    TCurveTableCache& cache = Cache();
    const auto code = int32_t(curveCode);
    std::lock_guard lock(cache.mutex);
    if (const TCurveTable* table = cache.find(code))
        return *table;
    auto table = std::make_unique<TCurveTable>();
    (*table)[0] = 0.0f;
    (*table)[kCurveTableSize - 1] = 1.0f;
    double x = 0.0;
    for (int i = 1; i < kCurveTableSize - 1; ++i) {
        x += 0.01; // accumulated, as the stored tables always were
        (*table)[i] = curveValue(curveCode, x);
    }
    const auto place = std::lower_bound(cache.entries.begin(), cache.entries.end(), code,
                                        [](const auto& entry, int32_t c) { return entry.first < c; });
    const TCurveTable& result = *table;
    cache.entries.insert(place, {code, std::move(table)});
    return result;
}

int curveTableCount()
{
    TCurveTableCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    return int(cache.entries.size());
}

uint32_t partnerCurve(uint32_t curveCode, int32_t complementMode)
{
    if (curveCode == 0)
        return 0;
    if (curveCode & kCurveComplementMask)
        return curveCode & ~kCurveComplementMask;
    const uint32_t shape = CurveShapeOf(curveCode);
    if (shape <= kSquareRoot)
        return curveCode;
    switch (complementMode) {
    case 1:
        return curveCode | kCurveEqualGain;
    case 2:
        return curveCode | kCurveEqualPower;
    case 3:
        return curveCode | kCurveComplementMask;
    default:
        return 0;
    }
}
