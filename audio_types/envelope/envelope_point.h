#pragma once

// The stored record of an envelope point, its flag bits, the curve shapes of
// fades and the type key that says what an envelope drives. Levels are
// factors 0.0 to 2.0 with 1.0 neutral; positions are samples from the start
// of the owner (a clip's start for clip envelopes).

#include <cstdint>

// 16 bytes, also the unit of the binary archive form.
struct TEnvelopePoint
{
    double position = 0.0; // whole numbers in practice
    float level = 0.0f;
    uint32_t flags = 0;

    // Positions and levels equal (NaN equals nothing), flags equal apart
    // from the selection and bit 31.
    bool sameAs(const TEnvelopePoint& other) const
    {
        return position == other.position && level == other.level
            && (flags & 0x7FFFFFF7u) == (other.flags & 0x7FFFFFF7u);
    }
};
static_assert(sizeof(TEnvelopePoint) == 16);

enum EEnvelopePointFlag : uint32_t {
    kPointRegular = 0x00000001,           // only the outer ends of a volume envelope lack it
    kPointSectionStart = 0x00000002,
    kPointSectionEnd = 0x00000004,        // both bits: a junction of two sections
    kPointSelected = 0x00000008,
    kPointSoftPositionLock = 0x00000010,
    kPointSoftLevelLock = 0x00000020,
    kPointPositionLock = 0x00000040,
    kPointLevelLock = 0x00000080,
    kPointSmooth = 0x00004000,            // the section starting here is a B-spline
    kPointFadeIn = 0x00008000,
    kPointSustain = 0x00010000,
    kPointFadeOut = 0x00020000,
    kCurveEqualGain = 0x00040000,
    kCurveEqualPower = 0x00080000,
    kCurveShapeMask = 0x01F00000,         // shape number times 0x100000
};

constexpr uint32_t kSectionBits = kPointSectionStart | kPointSectionEnd;
constexpr uint32_t kJunctionBits = kSectionBits;

inline bool IsJunction(const TEnvelopePoint& p)
{
    return (p.flags & kJunctionBits) == kJunctionBits;
}

constexpr uint32_t kCurveComplementMask = kCurveEqualGain | kCurveEqualPower;
// Shape plus complement bits; 0 is a straight segment.
constexpr uint32_t kCurveCodeMask = 0x01FC0000;
constexpr uint32_t kSectionKindMask = kPointFadeIn | kPointSustain | kPointFadeOut;

// The flag words of the points that every new envelope starts with.
constexpr uint32_t kFadeInStartFlags = 0x000080C2;  // fade-in, both locks, section start
constexpr uint32_t kFadeInEndFlags = 0x00010027;    // sustain start junction, soft level lock
constexpr uint32_t kFadeOutStartFlags = 0x00020027; // fade-out start junction, soft level lock
constexpr uint32_t kFadeOutEndFlags = 0x000200C4;   // fade-out, both locks, section end
constexpr uint32_t kFlatStartFlags = 0x00010043;
constexpr uint32_t kFlatEndFlags = 0x00010045;
constexpr uint32_t kFadeInInnerFlags = 0x00008001;
constexpr uint32_t kSustainInnerFlags = 0x00010001;
constexpr uint32_t kFadeOutInnerFlags = 0x00020001;

enum ECurveShape : uint32_t {
    kLinear = 0,
    kSinus = 1,
    kSquareRoot = 2,
    kSinusoid = 3,
    kLog = 4,
    kExp = 5,
    kExpPlus = 6,
};

constexpr uint32_t CurveCodeOfShape(uint32_t shape)
{
    return (shape & 0x1F) << 20;
}
constexpr uint32_t CurveShapeOf(uint32_t code)
{
    return (code >> 20) & 0x1F;
}

enum EEnvelopeKind : uint8_t {
    kNone = 0,
    kPan = 1,
    kVolume = 2,
    kWetDry = 3,
    kEffectParameter = 4,
};

// 8 bytes: the three parts with two bytes of padding.
struct TEnvelopeTypeKey
{
    uint8_t code = kNone;     // EEnvelopeKind
    int8_t channel = 0;       // 0 all channels, 1 the first, 2 the second
    uint32_t parameterId = 0; // the driven plug-in parameter of kEffectParameter

    friend bool operator==(const TEnvelopeTypeKey& a, const TEnvelopeTypeKey& b)
    {
        return a.code == b.code && a.channel == b.channel && a.parameterId == b.parameterId;
    }
};
static_assert(sizeof(TEnvelopeTypeKey) == 8);
