#pragma once

// Where feedParameterAutomation puts the automation points of one
// processing block: per plug-in parameter, time-stamped normalised values
// that the plug-in interpolates linearly. The plug-in layer's parameter
// batch implements it, with room for every parameter and point made before
// the block starts: adding runs on the streaming thread.

#include <cstdint>

class IParameterAutomationSink
{
public:
    // sampleOffset counts from the block start; value is normalised, 0..1.
    // Points of one parameter come in the order of their offsets.
    // real-time: no locks, no allocation
    virtual void addPoint(uint32_t parameterId, int32_t sampleOffset, double value) = 0;

protected:
    ~IParameterAutomationSink() = default;
};
