#include "platform/xml/xml_reader.h"

#include "base/b_stream.h"

#include <expat.h>

#include <exception>
#include <memory>

namespace Halvorn {

namespace {

constexpr int kBlockSize = 32768;

// Expat's defaults, fixed here so that a library update cannot loosen them.
constexpr float kMaximumEntityAmplification = 100.0f;
constexpr unsigned long long kEntityProtectionThreshold = 8ull * 1024 * 1024;

const char* EncodingName(int32 encoding)
{
    switch (encoding) {
    case kXmlEncodingUtf8: return "UTF-8";
    case kXmlEncodingUtf16: return "UTF-16";
    case kXmlEncodingUtf16BE: return "UTF-16BE";
    case kXmlEncodingUtf16LE: return "UTF-16LE";
    case kXmlEncodingUsAscii: return "US-ASCII";
    case kXmlEncodingIso8859_1: return "ISO-8859-1";
    default: return nullptr;
    }
}

struct ParseContext
{
    IXmlHandler* handler = nullptr;
    XML_Parser parser = nullptr;
    // Expat may still deliver an event or two after a stop; the handler
    // sees none of them.
    bool stopped = false;
    std::exception_ptr handlerError;
    std::vector<XmlAttribute> attributes;
};

void Stop(ParseContext& context)
{
    context.stopped = true;
    XML_StopParser(context.parser, XML_FALSE);
}

// Runs one handler call; a stop request or an exception ends the parse.
template <typename Call>
void Deliver(void* userData, Call call)
{
    auto& context = *static_cast<ParseContext*>(userData);
    if (context.stopped)
        return;
    try {
        if (call(*context.handler) == IXmlHandler::kXmlStopParsing)
            Stop(context);
    } catch (...) {
        // Exceptions must not unwind through expat's C frames.
        context.handlerError = std::current_exception();
        Stop(context);
    }
}

void XMLCALL OnStartElement(void* userData, const XML_Char* name, const XML_Char** attributes)
{
    auto& context = *static_cast<ParseContext*>(userData);
    context.attributes.clear();
    for (const XML_Char** pair = attributes; pair && pair[0]; pair += 2)
        context.attributes.push_back({pair[0], pair[1] ? pair[1] : ""});
    Deliver(userData, [&](IXmlHandler& handler) { return handler.startElement(name, context.attributes); });
}

void XMLCALL OnEndElement(void* userData, const XML_Char* name)
{
    Deliver(userData, [&](IXmlHandler& handler) { return handler.endElement(name); });
}

void XMLCALL OnCharacters(void* userData, const XML_Char* text, int length)
{
    Deliver(userData, [&](IXmlHandler& handler) {
        return handler.characters(std::string_view(text, size_t(length > 0 ? length : 0)));
    });
}

void XMLCALL OnComment(void* userData, const XML_Char* text)
{
    Deliver(userData, [&](IXmlHandler& handler) { return handler.comment(text); });
}

struct ParserDeleter
{
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

XmlParseResult Failure(std::string message, uint64 line = 0, uint64 column = 0)
{
    return {false, std::move(message), line, column};
}

} // namespace

XmlParseResult readXml(IBStream* stream, IXmlHandler* handler, int32 encoding, uint32 options)
{
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate(EncodingName(encoding)));
    if (!parser)
        return Failure("Could not create expat parser");
    // Neither external entities nor an external DTD subset are ever read.
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
#ifdef XML_DTD
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(parser.get(), kMaximumEntityAmplification);
    XML_SetBillionLaughsAttackProtectionActivationThreshold(parser.get(), kEntityProtectionThreshold);
#endif

    ParseContext context;
    context.handler = handler;
    context.parser = parser.get();
    XML_SetUserData(parser.get(), &context);
    XML_SetElementHandler(parser.get(), OnStartElement, OnEndElement);
    XML_SetCharacterDataHandler(parser.get(), OnCharacters);
    XML_SetCommentHandler(parser.get(), OnComment);

    // The parser counts bytes from where the stream stood at the start.
    int64 start = 0;
    if (!stream || stream->tell(&start) != S_OK || start < 0)
        start = 0;

    for (;;) {
        void* buffer = XML_GetBuffer(parser.get(), kBlockSize);
        if (!buffer)
            return Failure("XML_GetBuffer returned nullptr");
        int32 bytesRead = 0;
        if (!stream || stream->read(buffer, kBlockSize, &bytesRead) != S_OK || bytesRead < 0
            || bytesRead > kBlockSize)
            bytesRead = 0; // a failed read ends the input
        const bool final = bytesRead == 0;
        const XML_Status status = XML_ParseBuffer(parser.get(), bytesRead, final ? XML_TRUE : XML_FALSE);
        if (context.handlerError)
            std::rethrow_exception(context.handlerError);
        if (status == XML_STATUS_OK) {
            if (final)
                return {true, {}, 0, 0};
            continue;
        }
        const XML_Error code = XML_GetErrorCode(parser.get());
        if (code == XML_ERROR_JUNK_AFTER_DOC_ELEMENT && (options & kXmlAcceptTrailingData)) {
            const XML_Index end = XML_GetCurrentByteIndex(parser.get());
            if (end > 0 && stream)
                stream->seek(start + end, kIBSeekSet, nullptr);
            return {true, {}, 0, 0};
        }
        const char* text = XML_ErrorString(code);
        return Failure(text ? text : "", XML_GetCurrentLineNumber(parser.get()),
                       XML_GetCurrentColumnNumber(parser.get()));
    }
}

} // namespace Halvorn
