#pragma once

// The interface through which remote controls and key or MIDI shortcuts
// drive an object's parameters. It lives here, below the actions that
// declare the parameters, because documents are such objects.

class TControllableParameter;

class AControllableParameterProxy
{
public:
    virtual ~AControllableParameterProxy() = default;

    virtual void setParameterValue(const TControllableParameter& parameter, double value, int mode) = 0;
    virtual void triggerParameter(const TControllableParameter& parameter) = 0;
    // The value the controller reads back.
    virtual double parameterValue(const TControllableParameter& parameter) const = 0;
};
