#pragma once

// The two fader laws, which map a gain to a fader position of 15-bit
// resolution (0 to 32767): law 1 puts unity gain at 24517 and +12.04 dB at
// the top, law 0 (every other law number) unity at 25856 and gain 2 at the
// top. The interface works on normalised positions (x / 32767).

#include "base/object.h"
#include "dsp/scales/meter_scale_interfaces.h"

#include <array>

namespace Halvorn {

class TFaderLaw : public IFaderLaw, public FObject
{
public:
    TFaderLaw();

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    double gainToPosition(double gain, int32 law, bool clampAtTop) override;
    double positionToGain(double position, int32 law) override;
    double unityPosition(int32 law) override;
    void positionToText(double position, char16* text, int32 precision, int32 law) override;
    double textToPosition(const char16* text, int32 law) override;

    // The taper of a gain between the minimum and maximum gain.
    double taper(double gain) const;
    // Rebuilds the taper.
    void setMaximumGain(double maximum);
    double maximumGain() const { return m_maximum; }

    // The process-wide instance (no reference added); null once shutdown began.
    static TFaderLaw* instance();

    HALVORN_FOBJECT_CLASS("TFaderLaw", FObject)

private:
    void buildTaper();

    double m_minimum = 0.0;
    double m_maximum = 1.4142135381698608;
    double m_indexScale = 999.0 / 1.4142135381698608;
    std::array<double, 1000> m_taper {};
};

// The law's formulas on 15-bit positions.
double FaderPositionToGain(double position, int32 law);
double FaderGainToPosition(double gain, int32 law, bool clampAtTop);
double FaderGainToNormalizedPosition(double gain, int32 law, bool clampAtTop);
// dB with the fader law's limits: 600 dB and -255 dB.
double FaderDbToGain(double db);
double FaderGainToDb(double gain);
// "-oo" below 1e-6, else the dB value with one decimal (precision 1 or
// below -10 dB) or two; at most capacity units with the terminating zero.
void FaderGainToText(double gain, char16* text, int32 capacity, int32 precision);
void FaderPositionToText(double normalizedPosition, char16* text, int32 capacity, int32 precision, int32 law);
// Whether two normalised positions show the same text value.
bool FaderPositionsShowSameValue(double first, double second, int32 precision, int32 law);

} // namespace Halvorn
