#include "base/string_object.h"

namespace Halvorn {

tresult StringObject::queryInterface(const TUID queriedIid, void** obj)
{
    if (answerInterface<IStringResult>(queriedIid, this, obj) || answerInterface<IStringHolder>(queriedIid, this, obj))
        return S_OK;
    return FObject::queryInterface(queriedIid, obj);
}

void StringObject::setText(const char8* newText)
{
    text.assign(newText);
}

void StringObject::setNarrow(const char8* newText)
{
    text.assign(newText);
}

void StringObject::setWide(const char16* newText)
{
    text.assign(newText);
}

const char8* StringObject::getNarrow()
{
    return text.narrowText();
}

const char16* StringObject::getWide()
{
    return text.wideText();
}

void StringObject::adopt(void* buffer, bool wide)
{
    text.adoptBuffer(buffer, wide);
}

bool StringObject::isWide() const
{
    return text.isWide();
}

} // namespace Halvorn
