#pragma once

#include "base/object.h"
#include "base/string.h"
#include "base/string_interfaces.h"

namespace Halvorn {

// A String as a counted component object, so that text can cross interfaces.
class StringObject : public FObject, public IStringResult, public IStringHolder
{
public:
    StringObject() = default;

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // A null or empty text empties the string.
    void setText(const char8* text) override;
    void setNarrow(const char8* text) override;
    void setWide(const char16* text) override;
    const char8* getNarrow() override;
    const char16* getWide() override;
    void adopt(void* buffer, bool wide) override;
    bool isWide() const override;

    String& string() { return text; }
    const String& string() const { return text; }

    HALVORN_FOBJECT_CLASS("StringObject", FObject)

private:
    String text;
};

} // namespace Halvorn
