#pragma once

#include "base/vst/component_base.h"
#include "base/vst/parameter.h"

namespace Halvorn::Vst {

// The controller part of a plug-in: owns its parameters, answers the host's
// questions about them and passes edits to the host's component handler.
// Derived controllers add their parameters in `initialize`.
class EditController : public ComponentBase, public IEditController, public IEditController2
{
    HALVORN_FOBJECT_CLASS("EditController", ComponentBase)

public:
    EditController();
    ~EditController() override;

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return ComponentBase::addRef(); }
    uint32 release() override { return ComponentBase::release(); }

    // Edits reported to the host; S_FALSE before it set its handler.
    virtual tresult beginEdit(ParamID id);
    virtual tresult performEdit(ParamID id, ParamValue valueNormalized);
    virtual tresult endEdit(ParamID id);
    // E_NOTIMPL without the host's second handler.
    virtual tresult startGroupEdit();
    virtual tresult finishGroupEdit();
    virtual void editorAttached(FUnknown* editor);
    virtual void editorRemoved(FUnknown* editor);
    virtual void editorDestroyed(FUnknown* editor);
    virtual Parameter* getParameterObject(ParamID id);
    virtual tresult getParameterInfoByTag(ParamID id, ParameterInfo& info);
    virtual tresult setDirty(TBool state);
    virtual tresult requestOpenEditor(CString name);

    tresult initialize(FUnknown* context) override { return ComponentBase::initialize(context); }
    // Releases every parameter and both handlers, then terminates the base.
    tresult terminate() override;

    tresult setComponentState(IBStream* state) override;
    tresult setState(IBStream* state) override;
    tresult getState(IBStream* state) override;
    int32 getParameterCount() override;
    tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) override;
    tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) override;
    tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) override;
    ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) override;
    ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) override;
    ParamValue getParamNormalized(ParamID id) override;
    tresult setParamNormalized(ParamID id, ParamValue value) override;
    tresult setComponentHandler(IComponentHandler* handler) override;
    IPlugView* createView(CString name) override;

    tresult setKnobMode(int32 mode) override;
    tresult openHelp(TBool onlyCheck) override;
    tresult openAboutBox(TBool onlyCheck) override;

    IComponentHandler* getComponentHandler() const { return componentHandler; }

protected:
    IComponentHandler* componentHandler = nullptr;
    IComponentHandler2* componentHandler2 = nullptr;
    ParameterContainer parameters;

private:
    void releaseHandlers();
};

} // namespace Halvorn::Vst
