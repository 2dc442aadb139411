#include "base/tagged_value.h"

#include "base/object.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace Halvorn {

static_assert(offsetof(TaggedValue, type) == 0);
static_assert(offsetof(TaggedValue, value) == 8);

namespace {

void releaseOwned(TaggedValue& tagged)
{
    if (!(tagged.type & TaggedValue::kOwned))
        return;
    const uint16 kind = tagged.typeWithoutOwnership();
    if (kind == TaggedValue::kNarrowText || kind == TaggedValue::kWideText)
        std::free(const_cast<void*>(static_cast<const void*>(tagged.value.narrow)));
    else if (kind == TaggedValue::kObject && tagged.value.object)
        tagged.value.object->release();
}

void setType(TaggedValue& tagged, uint16 type)
{
    tagged.type = type;
    std::memset(tagged.reserved, 0, sizeof(tagged.reserved));
}

} // namespace

void TaggedValue::clear()
{
    releaseOwned(*this);
    setType(*this, 0);
    value.bits = 0;
}

void TaggedValue::setInteger(int64 integer)
{
    releaseOwned(*this);
    setType(*this, kInteger);
    value.integer = integer;
}

void TaggedValue::setFloat(double number)
{
    releaseOwned(*this);
    setType(*this, kFloat);
    value.number = number;
}

void TaggedValue::setNarrowText(const char8* text, bool owned)
{
    releaseOwned(*this);
    setType(*this, owned ? kNarrowText | kOwned : kNarrowText);
    value.narrow = text;
}

void TaggedValue::setWideText(const char16* text, bool owned)
{
    releaseOwned(*this);
    setType(*this, owned ? kWideText | kOwned : kWideText);
    value.wide = text;
}

} // namespace Halvorn
