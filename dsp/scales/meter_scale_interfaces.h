#pragma once

// The meter-scale host services offered to the companion plug-ins: level
// scales (types 0 to 10), gain scales (1000 to 1003), linear dB scales
// (2000 to 2003) and the fader law. Setters answer 0 when taken and 1 when
// refused. Labels are UTF-16 texts that live as long as the process.

#include "base/object.h"

namespace Halvorn {

class IMeterScale : public FUnknown
{
public:
    virtual int32 getResolution() = 0;
    // Refused below 500 or when unchanged; rebuilds every table.
    virtual int32 setResolution(int32 resolution) = 0;
    // dBFS to a position 0 (bottom) to 1 (top), through the tables.
    virtual double dbToPosition(double db, int32 type, int32 reference) = 0;
    virtual double dbToPositionCurrent(double db) = 0;
    virtual double gainToPosition(double gain, int32 type, int32 reference) = 0;
    virtual double gainToPositionCurrent(double gain) = 0;
    // The same through the curves themselves.
    virtual double dbToPositionExact(double db, int32 type, int32 reference) = 0;
    virtual double dbToPositionExactCurrent(double db) = 0;
    virtual double gainToPositionExact(double gain, int32 type, int32 reference) = 0;
    virtual double gainToPositionExactCurrent(double gain) = 0;
    // dBFS to the units printed on the scale, and back.
    virtual double dbToScaleValue(double db, int32 type, int32 reference) = 0;
    virtual double dbToScaleValueCurrent(double db) = 0;
    virtual double positionToScaleValue(double position, int32 type) = 0;
    virtual double positionToScaleValueCurrent(double position) = 0;
    virtual double scaleValueToDb(double value, int32 type, int32 reference) = 0;
    virtual int32 setScaleType(int32 type) = 0;
    virtual int32 getScaleType() = 0;
    // 0, 1, 2: offsets of 0, 2 and 6 dB on types 1 to 4.
    virtual int32 setReferenceLevel(int32 reference) = 0;
    virtual int32 getReferenceLevel() = 0;
    virtual int32 getTickCount(int32 type) = 0;
    // The label, or null (position 0, not marked) out of range.
    virtual const char16* getTick(double* position, bool* marked, int32 type, int32 index) = 0;
    virtual int32 getZoneCount(int32 type) = 0;
    // 0, or 1 out of range. Codes: 0 top, 1 middle, 2 lower zone; 0x400
    // marks the top zone of types 1 and 4.
    virtual int32 getZone(double* start, double* end, int32* code, int32 type, int32 index) = 0;
    // Ballistics: dt in seconds.
    virtual float riseToward(float dt, float target, float current, int32 type) = 0;
    virtual float riseTowardCurrent(float dt, float target, float current) = 0;
    virtual float fallBack(float dt, float value, int32 type) = 0;
    virtual float fallBackCurrent(float dt, float value) = 0;
    virtual float peakFallBack(float dt, float value, int32 type) = 0;
    virtual float peakFallBackCurrent(float dt, float value) = 0;
    virtual float getPeakHoldTime(int32 type) = 0;
    virtual float getPeakHoldTimeCurrent() = 0;

    static constexpr FUID iid {0xF1EF594E, 0xA8AC415D, 0x9FBEA250, 0x75232C61};

protected:
    ~IMeterScale() = default;
};

class IGainMeterScale : public FUnknown
{
public:
    virtual double dbToPosition(double db, int32 type) = 0;
    virtual double dbToPositionCurrent(double db) = 0;
    virtual double gainToPosition(double gain, int32 type) = 0;
    virtual double gainToPositionCurrent(double gain) = 0;
    virtual double positionToDb(double position, int32 type) = 0;
    virtual double positionToDbCurrent(double position) = 0;
    virtual int32 setScaleType(int32 type) = 0;
    virtual int32 getScaleType() = 0;
    virtual int32 getTickCount(int32 type) = 0;
    virtual const char16* getTick(double* position, bool* marked, int32 type, int32 index) = 0;
    virtual int32 getZoneCount(int32 type) = 0;
    virtual int32 getZone(double* start, double* end, int32* code, int32 type, int32 index) = 0;

    static constexpr FUID iid {0x50295406, 0xB39641EF, 0xBE60917A, 0x73DF3A6E};

protected:
    ~IGainMeterScale() = default;
};

class ILinearMeterScale : public FUnknown
{
public:
    virtual double valueToPosition(double value, int32 type) = 0;
    virtual double valueToPositionCurrent(double value) = 0;
    virtual int32 setScaleType(int32 type) = 0;
    virtual int32 getScaleType() = 0;
    virtual int32 getTickCount(int32 type) = 0;
    virtual const char16* getTick(double* position, bool* marked, int32 type, int32 index) = 0;
    virtual int32 getZoneCount(int32 type) = 0;
    virtual int32 getZone(double* start, double* end, int32* code, int32 type, int32 index) = 0;

    static constexpr FUID iid {0x7CFA0C93, 0x7BB04135, 0x953F0257, 0xDB03F83B};

protected:
    ~ILinearMeterScale() = default;
};

// Texts of the fader law are written into a caller's buffer of this many
// UTF-16 units, terminating zero included.
inline constexpr int32 kFaderTextCapacity = 128;

class IFaderLaw : public FUnknown
{
public:
    // Positions 0 to 1; law 1, or law 0 for every other value.
    virtual double gainToPosition(double gain, int32 law, bool clampAtTop) = 0;
    virtual double positionToGain(double position, int32 law) = 0;
    // In 15-bit units (0 to 32767).
    virtual double unityPosition(int32 law) = 0;
    // text: kFaderTextCapacity units.
    virtual void positionToText(double position, char16* text, int32 precision, int32 law) = 0;
    virtual double textToPosition(const char16* text, int32 law) = 0;

    static constexpr FUID iid {0x237CD8A3, 0xD42243E4, 0x84187A03, 0x4660FF4E};

protected:
    ~IFaderLaw() = default;
};

} // namespace Halvorn
