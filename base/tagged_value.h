#pragma once

#include "base/types.h"

namespace Halvorn {

class FUnknown;

// 16-byte value that carries text, numbers or a component object between strings
// and attribute stores. A plain record: whoever holds owned content clears it.
struct TaggedValue
{
    enum TypeBits : uint16 {
        kInteger = 0x01,
        kFloat = 0x02,
        kNarrowText = 0x04,
        kObject = 0x08,
        kOwned = 0x10, // the value owns its text (C heap) or holds a reference to its object
        kWideText = 0x20,
    };

    union Value {
        int64 integer;
        double number;
        const char8* narrow;
        const char16* wide;
        FUnknown* object;
        uint64 bits;
    };

    uint16 type = 0;
    uint8 reserved[6] = {};
    Value value {.bits = 0};

    // Releases owned content and returns to the empty state.
    void clear();

    void setInteger(int64 integer);
    void setFloat(double number);
    // Setting text first releases owned content.
    void setNarrowText(const char8* text, bool owned);
    void setWideText(const char16* text, bool owned);

    uint16 typeWithoutOwnership() const { return static_cast<uint16>(type & ~kOwned); }
};

static_assert(sizeof(TaggedValue) == 16);
static_assert(alignof(TaggedValue) == 8);

} // namespace Halvorn
