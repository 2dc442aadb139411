#include "base/vst/component_base.h"

#include "base/text_codec.h"

#include <cstring>

namespace Halvorn::Vst {

namespace {

constexpr const char8* kTextMessage = "TextMessage";
constexpr const char8* kTextAttribute = "Text";
constexpr uint32 kTextBufferBytes = 512;

} // namespace

ComponentBase::~ComponentBase()
{
    if (hostContext)
        hostContext->release();
    if (peerConnection)
        peerConnection->release();
}

tresult ComponentBase::queryInterface(const TUID iid, void** obj)
{
    if (answerInterface<IPluginBase>(iid, this, obj) || answerInterface<IConnectionPoint>(iid, this, obj))
        return S_OK;
    return FObject::queryInterface(iid, obj);
}

tresult ComponentBase::receiveText(const char8*)
{
    return S_OK;
}

tresult ComponentBase::initialize(FUnknown* context)
{
    if (hostContext)
        return S_FALSE;
    if (context) {
        context->addRef();
        hostContext = context;
    }
    return S_OK;
}

tresult ComponentBase::terminate()
{
    if (hostContext) {
        hostContext->release();
        hostContext = nullptr;
    }
    if (IConnectionPoint* peer = peerConnection) {
        peer->disconnect(this);
        // The peer may have answered by disconnecting from us; release only once.
        if (peerConnection == peer) {
            peerConnection = nullptr;
            peer->release();
        }
    }
    return S_OK;
}

tresult ComponentBase::connect(IConnectionPoint* other)
{
    if (!other)
        return E_INVALIDARG;
    if (peerConnection)
        return S_FALSE;
    other->addRef();
    peerConnection = other;
    return S_OK;
}

tresult ComponentBase::disconnect(IConnectionPoint* other)
{
    if (!peerConnection || other != peerConnection)
        return S_FALSE;
    IConnectionPoint* peer = peerConnection;
    peerConnection = nullptr;
    peer->release();
    return S_OK;
}

IMessage* ComponentBase::allocateMessage()
{
    if (!hostContext)
        return nullptr;
    void* answer = nullptr;
    if (hostContext->queryInterface(IHostApplication::iid.toTUID(), &answer) != S_OK || !answer)
        return nullptr;
    auto* application = static_cast<IHostApplication*>(answer);
    void* message = nullptr;
    if (application->createInstance(IMessage::iid.toTUID(), IMessage::iid.toTUID(), &message) != S_OK)
        message = nullptr;
    application->release();
    return static_cast<IMessage*>(message);
}

tresult ComponentBase::sendMessage(IMessage* message)
{
    if (!message || !peerConnection)
        return S_FALSE;
    return peerConnection->notify(message);
}

tresult ComponentBase::notify(IMessage* message)
{
    if (!message)
        return E_INVALIDARG;
    const char8* id = message->getMessageID();
    if (!id || std::strcmp(id, kTextMessage) != 0)
        return S_FALSE;
    IAttributeList* attributes = message->getAttributes();
    TChar text[kTextBufferBytes / sizeof(TChar)] = {};
    if (!attributes || attributes->getString(kTextAttribute, text, kTextBufferBytes) != S_OK)
        return S_FALSE;
    text[std::size(text) - 1] = 0; // a full buffer still ends in a terminator

    // UTF-8, else the system code page, else nothing.
    char8 narrow[kTextBufferBytes * 2] = {};
    if (convertWideToNarrow(kCodePageUtf8, text, -1, narrow, int32(sizeof narrow)) <= 0
        && convertWideToNarrow(kCodePageAnsi, text, -1, narrow, int32(sizeof narrow)) <= 0)
        narrow[0] = 0;
    return receiveText(narrow);
}

} // namespace Halvorn::Vst
