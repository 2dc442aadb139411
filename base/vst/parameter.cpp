#include "base/vst/parameter.h"

#include "base/fixed_string16.h"

#include <algorithm>
#include <cstring>

namespace Halvorn::Vst {

Parameter::Parameter()
{
    std::memset(&info, 0, sizeof info);
}

bool Parameter::setNormalized(ParamValue value)
{
    value = std::clamp(value, 0.0, 1.0);
    if (value == valueNormalized)
        return false;
    valueNormalized = value;
    changed(1);
    return true;
}

void Parameter::toString(ParamValue value, String128 string) const
{
    TFixedString16 text(string, 128);
    if (info.stepCount == 1) {
        text = value > 0.5 ? u"On" : u"Off";
        return;
    }
    if (!text.printDouble(value, precision))
        text = u"";
}

bool Parameter::fromString(const TChar* string, ParamValue& value) const
{
    if (!string)
        return false;
    // The scan only reads the text; the fixed string needs a buffer it may write.
    TChar copy[128] = {};
    TFixedString16 text(copy, 128);
    text = string;
    return text.scanDouble(value);
}

ParameterContainer::~ParameterContainer()
{
    removeAll();
}

Parameter* ParameterContainer::addParameter(Parameter* parameter)
{
    if (!parameter)
        return nullptr;
    if (params.empty())
        params.reserve(10);
    index[parameter->getInfo().id] = params.size();
    params.push_back(parameter);
    return parameter;
}

Parameter* ParameterContainer::getParameter(ParamID id) const
{
    auto it = index.find(id);
    return it == index.end() ? nullptr : params[it->second];
}

Parameter* ParameterContainer::getParameterByIndex(int32 position) const
{
    return position >= 0 && size_t(position) < params.size() ? params[size_t(position)] : nullptr;
}

void ParameterContainer::removeAll()
{
    std::vector<Parameter*> old;
    old.swap(params);
    index.clear();
    for (Parameter* parameter : old)
        parameter->release();
}

} // namespace Halvorn::Vst
