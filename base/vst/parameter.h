#pragma once

#include "base/object.h"
#include "base/vst/vst_types.h"

#include <map>
#include <vector>

namespace Halvorn::Vst {

// A described value normalised to 0..1 with a default text form. Derived
// parameter classes fill the texts, default, flags and step count of the
// information and replace the conversions their kind needs.
class Parameter : public FObject
{
    HALVORN_FOBJECT_CLASS("Parameter", FObject)

public:
    Parameter();

    virtual const ParameterInfo& getInfo() const { return info; }
    virtual ParameterInfo& getInfo() { return info; }
    virtual void setUnitID(UnitID id) { info.unitId = id; }
    virtual UnitID getUnitID() { return info.unitId; }
    // Clamps to [0, 1]; false (and no notification) when the value does not change.
    virtual bool setNormalized(ParamValue value);
    // "On"/"Off" for a two-state parameter, else the value with `precision` decimals.
    virtual void toString(ParamValue valueNormalized, String128 string) const;
    // False only for a text without anything to read; a text without a number
    // keeps the value.
    virtual bool fromString(const TChar* string, ParamValue& valueNormalized) const;
    virtual ParamValue toPlain(ParamValue valueNormalized) const { return valueNormalized; }
    virtual ParamValue toNormalized(ParamValue plainValue) const { return plainValue; }
    virtual int32 getPrecision() const { return precision; }
    virtual void setPrecision(int32 newPrecision) { precision = newPrecision; }

    ParamValue getNormalized() const { return valueNormalized; }

protected:
    ParameterInfo info;
    ParamValue valueNormalized = 0;
    int32 precision = 4;
};

// The parameters of a controller, in the order they were added, found by id.
class ParameterContainer
{
public:
    ParameterContainer() = default;
    ParameterContainer(const ParameterContainer&) = delete;
    ParameterContainer& operator=(const ParameterContainer&) = delete;
    ~ParameterContainer();

    // Takes over the caller's reference. A second parameter with an id that
    // is present already takes the id over; both stay counted.
    Parameter* addParameter(Parameter* parameter);
    Parameter* getParameter(ParamID id) const;
    Parameter* getParameterByIndex(int32 position) const;
    int32 getParameterCount() const { return int32(params.size()); }
    void removeAll();

private:
    std::vector<Parameter*> params;
    std::map<ParamID, size_t> index;
};

} // namespace Halvorn::Vst
