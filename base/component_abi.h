#pragma once

#include "base/types.h"

// The one switch between the two binary forms of component interfaces.
//
// Windows (COM) form: ids lie in memory in the byte order of a Windows GUID and
// results are HRESULT values. Linux form, which plug-in modules built for Linux
// expect: ids lie in the byte order of their text form and results are small
// codes. The text forms of ids are the same in both.
#ifndef KZ_COMPONENT_COM_FORM
#if defined(_WIN32)
#define KZ_COMPONENT_COM_FORM 1
#else
#define KZ_COMPONENT_COM_FORM 0
#endif
#endif

namespace Halvorn {

// How the four 32-bit longs of an id map onto its 16 bytes.
enum class UidByteOrder {
    Guid, // l1 little-endian, halves of l2 little-endian (high half first), l3 and l4 big-endian
    Text, // all four longs big-endian: the bytes follow the hexadecimal text
};

struct ResultCodeSet
{
    tresult ok;
    tresult falseResult;
    tresult notImplemented;
    tresult noInterface;
    tresult invalidArgument;
    tresult failed;
};

inline constexpr ResultCodeSet kComResultCodes {
    0, 1, static_cast<tresult>(0x80004001), static_cast<tresult>(0x80004002),
    static_cast<tresult>(0x80070057), static_cast<tresult>(0x80004005)};

inline constexpr ResultCodeSet kLinuxResultCodes {0, 1, 3, -1, 2, 4};

#if KZ_COMPONENT_COM_FORM
inline constexpr UidByteOrder kUidByteOrder = UidByteOrder::Guid;
inline constexpr ResultCodeSet kResultCodes = kComResultCodes;
#else
inline constexpr UidByteOrder kUidByteOrder = UidByteOrder::Text;
inline constexpr ResultCodeSet kResultCodes = kLinuxResultCodes;
#endif

inline constexpr tresult S_OK = kResultCodes.ok;
inline constexpr tresult S_FALSE = kResultCodes.falseResult;
inline constexpr tresult E_NOTIMPL = kResultCodes.notImplemented;
inline constexpr tresult E_NOINTERFACE = kResultCodes.noInterface;
inline constexpr tresult E_INVALIDARG = kResultCodes.invalidArgument;
inline constexpr tresult E_FAIL = kResultCodes.failed;

} // namespace Halvorn
