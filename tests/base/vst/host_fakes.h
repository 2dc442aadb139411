#pragma once

#include "base/text_codec.h"
#include "base/unknown_impl.h"
#include "base/vst/plugin_interfaces.h"

#include <cstring>
#include <string>
#include <vector>

// Small host-side objects for the plug-in base tests.
namespace HostFakes {

using namespace Halvorn;
using namespace Halvorn::Vst;

class AttributeList final : public FUnknownImpl::Implements<IAttributeList>
{
public:
    tresult setInt(AttrID, int64) override { return S_FALSE; }
    tresult getInt(AttrID, int64&) override { return S_FALSE; }
    tresult setFloat(AttrID, double) override { return S_FALSE; }
    tresult getFloat(AttrID, double&) override { return S_FALSE; }
    tresult setString(AttrID id, const TChar* string) override
    {
        key = id;
        text = string;
        return S_OK;
    }
    tresult getString(AttrID id, TChar* string, uint32 sizeInBytes) override
    {
        if (failReads || key != id)
            return S_FALSE;
        // Copies whole units up to the size, terminated only when it fits.
        const size_t units = std::min<size_t>(text.size() + 1, sizeInBytes / sizeof(TChar));
        std::memcpy(string, text.c_str(), units * sizeof(TChar));
        return S_OK;
    }
    tresult setBinary(AttrID, const void*, uint32) override { return S_FALSE; }
    tresult getBinary(AttrID, const void*&, uint32&) override { return S_FALSE; }

    std::string key;
    std::u16string text;
    bool failReads = false;
};

class Message final : public FUnknownImpl::Implements<IMessage>
{
public:
    ~Message() override { attributes->release(); }
    CString getMessageID() override { return id.empty() ? nullptr : id.c_str(); }
    void setMessageID(CString newId) override { id = newId ? newId : ""; }
    IAttributeList* getAttributes() override { return attributes; }

    std::string id;
    AttributeList* attributes = new AttributeList;
};

class HostApplication final : public FUnknownImpl::Implements<IHostApplication>
{
public:
    tresult getName(String128 name) override
    {
        name[0] = 0;
        return S_OK;
    }
    tresult createInstance(const TUID cid, const TUID iid, void** obj) override
    {
        if (uidEquals(cid, IMessage::iid) && uidEquals(iid, IMessage::iid)) {
            *obj = static_cast<IMessage*>(new Message);
            return S_OK;
        }
        *obj = nullptr;
        return S_FALSE;
    }
};

// A context that answers nothing but FUnknown.
class PlainContext final : public FUnknownImpl::Implements<IPluginBase>
{
public:
    tresult initialize(FUnknown*) override { return S_OK; }
    tresult terminate() override { return S_OK; }
};

struct EditCall
{
    std::string what;
    ParamID id;
    double value;
    bool operator==(const EditCall&) const = default;
};

class ComponentHandler final : public FUnknownImpl::Implements<IComponentHandler>
{
public:
    tresult beginEdit(ParamID id) override { return record("begin", id, 0); }
    tresult performEdit(ParamID id, ParamValue value) override { return record("perform", id, value); }
    tresult endEdit(ParamID id) override { return record("end", id, 0); }
    tresult restartComponent(int32) override { return S_OK; }

    tresult record(const char* what, ParamID id, double value)
    {
        calls.push_back({what, id, value});
        return S_OK;
    }
    std::vector<EditCall> calls;
};

class ComponentHandlerWithGroups final : public FUnknownImpl::Implements<IComponentHandler, IComponentHandler2>
{
public:
    tresult beginEdit(ParamID) override { return S_OK; }
    tresult performEdit(ParamID, ParamValue) override { return S_OK; }
    tresult endEdit(ParamID) override { return S_OK; }
    tresult restartComponent(int32) override { return S_OK; }
    tresult setDirty(TBool state) override
    {
        calls.push_back(state ? "dirty" : "clean");
        return S_OK;
    }
    tresult requestOpenEditor(CString name) override
    {
        calls.push_back(std::string("open ") + name);
        return S_OK;
    }
    tresult startGroupEdit() override
    {
        calls.push_back("start");
        return S_OK;
    }
    tresult finishGroupEdit() override
    {
        calls.push_back("finish");
        return S_OK;
    }
    std::vector<std::string> calls;
};

// The current count of a counted object, read without changing it.
template <class T>
uint32 references(T* object)
{
    object->addRef();
    return object->release();
}

} // namespace HostFakes
