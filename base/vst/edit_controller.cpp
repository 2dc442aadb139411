#include "base/vst/edit_controller.h"

#include <cstring>

namespace Halvorn::Vst {

EditController::EditController() = default;

EditController::~EditController()
{
    releaseHandlers();
}

tresult EditController::queryInterface(const TUID iid, void** obj)
{
    if (answerInterface<IEditController>(iid, this, obj) || answerInterface<IEditController2>(iid, this, obj))
        return S_OK;
    return ComponentBase::queryInterface(iid, obj);
}

void EditController::releaseHandlers()
{
    if (componentHandler) {
        componentHandler->release();
        componentHandler = nullptr;
    }
    if (componentHandler2) {
        componentHandler2->release();
        componentHandler2 = nullptr;
    }
}

tresult EditController::beginEdit(ParamID id)
{
    return componentHandler ? componentHandler->beginEdit(id) : S_FALSE;
}

tresult EditController::performEdit(ParamID id, ParamValue valueNormalized)
{
    return componentHandler ? componentHandler->performEdit(id, valueNormalized) : S_FALSE;
}

tresult EditController::endEdit(ParamID id)
{
    return componentHandler ? componentHandler->endEdit(id) : S_FALSE;
}

tresult EditController::startGroupEdit()
{
    return componentHandler2 ? componentHandler2->startGroupEdit() : E_NOTIMPL;
}

tresult EditController::finishGroupEdit()
{
    return componentHandler2 ? componentHandler2->finishGroupEdit() : E_NOTIMPL;
}

void EditController::editorAttached(FUnknown*) {}

void EditController::editorRemoved(FUnknown*) {}

void EditController::editorDestroyed(FUnknown*) {}

Parameter* EditController::getParameterObject(ParamID id)
{
    return parameters.getParameter(id);
}

tresult EditController::getParameterInfoByTag(ParamID id, ParameterInfo& info)
{
    Parameter* parameter = getParameterObject(id);
    if (!parameter)
        return S_FALSE;
    std::memcpy(&info, &parameter->getInfo(), sizeof info);
    return S_OK;
}

tresult EditController::setDirty(TBool state)
{
    return componentHandler2 ? componentHandler2->setDirty(state) : E_NOTIMPL;
}

tresult EditController::requestOpenEditor(CString name)
{
    return componentHandler2 ? componentHandler2->requestOpenEditor(name) : E_NOTIMPL;
}

tresult EditController::terminate()
{
    parameters.removeAll();
    releaseHandlers();
    return ComponentBase::terminate();
}

tresult EditController::setComponentState(IBStream*)
{
    return E_NOTIMPL;
}

tresult EditController::setState(IBStream*)
{
    return E_NOTIMPL;
}

tresult EditController::getState(IBStream*)
{
    return E_NOTIMPL;
}

int32 EditController::getParameterCount()
{
    return parameters.getParameterCount();
}

tresult EditController::getParameterInfo(int32 paramIndex, ParameterInfo& info)
{
    Parameter* parameter = parameters.getParameterByIndex(paramIndex);
    if (!parameter)
        return S_FALSE;
    std::memcpy(&info, &parameter->getInfo(), sizeof info);
    return S_OK;
}

tresult EditController::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string)
{
    Parameter* parameter = getParameterObject(id);
    if (!parameter)
        return S_FALSE;
    parameter->toString(valueNormalized, string);
    return S_OK;
}

tresult EditController::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized)
{
    Parameter* parameter = getParameterObject(id);
    if (!parameter || !parameter->fromString(string, valueNormalized))
        return S_FALSE;
    return S_OK;
}

ParamValue EditController::normalizedParamToPlain(ParamID id, ParamValue valueNormalized)
{
    Parameter* parameter = getParameterObject(id);
    return parameter ? parameter->toPlain(valueNormalized) : valueNormalized;
}

ParamValue EditController::plainParamToNormalized(ParamID id, ParamValue plainValue)
{
    Parameter* parameter = getParameterObject(id);
    return parameter ? parameter->toNormalized(plainValue) : plainValue;
}

ParamValue EditController::getParamNormalized(ParamID id)
{
    Parameter* parameter = getParameterObject(id);
    return parameter ? parameter->getNormalized() : 0.0;
}

tresult EditController::setParamNormalized(ParamID id, ParamValue value)
{
    Parameter* parameter = getParameterObject(id);
    if (!parameter)
        return S_FALSE;
    parameter->setNormalized(value);
    return S_OK;
}

tresult EditController::setComponentHandler(IComponentHandler* handler)
{
    if (handler == componentHandler)
        return S_OK;
    if (componentHandler)
        componentHandler->release();
    componentHandler = handler;
    if (componentHandler)
        componentHandler->addRef();
    if (componentHandler2) {
        componentHandler2->release();
        componentHandler2 = nullptr;
    }
    if (componentHandler) {
        void* second = nullptr;
        if (componentHandler->queryInterface(IComponentHandler2::iid.toTUID(), &second) == S_OK)
            componentHandler2 = static_cast<IComponentHandler2*>(second);
    }
    return S_OK;
}

IPlugView* EditController::createView(CString)
{
    return nullptr;
}

tresult EditController::setKnobMode(int32)
{
    return S_OK;
}

tresult EditController::openHelp(TBool)
{
    return S_FALSE;
}

tresult EditController::openAboutBox(TBool)
{
    return S_FALSE;
}

} // namespace Halvorn::Vst
