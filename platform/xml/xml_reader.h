#pragma once

// readXml: streams an XML document from a component byte stream through
// expat to a handler, one block of at most 32768 bytes in memory at a time.
//
// The reader never loads external entities or an external DTD, and expat's
// guard against runaway entity expansion stays on with fixed limits, so a
// hostile document fails with expat's error instead of growing without bound.

#include "base/types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Halvorn {

class IBStream;

// Overrides the document's own declaration; kXmlEncodingNone lets the
// byte-order mark or the declaration decide (UTF-8 when neither does).
enum XmlEncoding : int32 {
    kXmlEncodingNone = 0,
    kXmlEncodingUtf8 = 1,
    kXmlEncodingUtf16 = 2,
    kXmlEncodingUtf16BE = 3,
    kXmlEncodingUtf16LE = 4,
    kXmlEncodingUsAscii = 5,
    kXmlEncodingIso8859_1 = 6,
};

enum XmlReadOption : uint32 {
    // A complete document may be followed by other data; the stream is left
    // at the first byte after the document (counted from where it stood).
    kXmlAcceptTrailingData = 1u << 0,
};

struct XmlParseResult
{
    bool ok = false;
    std::string message; // empty on success
    uint64 line = 0;     // from 1; 0 when no parse position applies
    uint64 column = 0;   // from 0
};

struct XmlAttribute
{
    std::string_view name;
    std::string_view value;
};

// Views hold UTF-8 and are valid only during the call. Returning
// kXmlStopParsing from any event ends the parse with "parsing aborted".
class IXmlHandler
{
public:
    static constexpr int kXmlContinue = 0;
    static constexpr int kXmlStopParsing = 1;

    virtual ~IXmlHandler() = default;
    // Attributes in document order.
    virtual int startElement(std::string_view name, const std::vector<XmlAttribute>& attributes) = 0;
    virtual int endElement(std::string_view name) = 0;
    virtual int comment(std::string_view text) = 0;
    // One text node may arrive in several pieces.
    virtual int characters(std::string_view text) = 0;
};

// Reads from the stream's current position; the stream is not released.
// The handler runs on the calling thread, in document order. Failures come
// back in the result; an exception thrown by the handler ends the parse and
// reaches the caller unchanged.
XmlParseResult readXml(IBStream* stream, IXmlHandler* handler, int32 encoding, uint32 options);

} // namespace Halvorn
