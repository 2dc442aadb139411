#pragma once

#include "base/object.h"
#include "base/vst/plugin_interfaces.h"

namespace Halvorn::Vst {

// Shared base of a plug-in's processor and controller parts: the host context
// and the connection to the other part, each held with one reference.
class ComponentBase : public FObject, public IPluginBase, public IConnectionPoint
{
    HALVORN_FOBJECT_CLASS("ComponentBase", FObject)

public:
    ComponentBase() = default;
    ~ComponentBase() override;

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // Text that the other part sent in a "TextMessage".
    virtual tresult receiveText(const char8* text);

    // S_FALSE when a context is held already.
    tresult initialize(FUnknown* context) override;
    // Drops the context and disconnects from the peer; the part can be initialised again.
    tresult terminate() override;

    tresult connect(IConnectionPoint* other) override;
    tresult disconnect(IConnectionPoint* other) override;
    tresult notify(IMessage* message) override;

    // A new message from the host (one reference for the caller), or null.
    IMessage* allocateMessage();
    tresult sendMessage(IMessage* message);

    FUnknown* getHostContext() const { return hostContext; }
    IConnectionPoint* getPeer() const { return peerConnection; }

private:
    FUnknown* hostContext = nullptr;
    IConnectionPoint* peerConnection = nullptr;
};

} // namespace Halvorn::Vst
