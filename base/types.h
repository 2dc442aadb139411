#pragma once

#include <cstdint>

// Fixed-size types of the component base. Every interface that crosses a module
// boundary is declared with these, so that its layout does not depend on the compiler.
namespace Halvorn {

using int8 = std::int8_t;
using uint8 = std::uint8_t;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;

using char8 = char;
using char16 = char16_t; // UTF-16 code unit, on every platform

using tresult = int32;

// Interface and class ids as they travel through interfaces: 16 bytes.
using TUID = char8[16];

} // namespace Halvorn
