#pragma once

#include "base/object.h"
#include "base/rtk/recording_values.h"
#include "base/types.h"

// The graphics objects that a recording reads: fonts, and batches, gradients
// and paths that hand out their items to a sink. The graphics library
// implements the source interfaces; recording implements the sinks.
namespace Halvorn::RTK::Recording {

class IFontDescription : public FUnknown
{
public:
    // Zero-terminated UTF-16 family name; not owned by the caller.
    virtual const char16* name() = 0;

    static constexpr FUID iid {0xD24EC03D, 0x14F74CC5, 0xACCC3379, 0x9AB8C1D2};

protected:
    ~IFontDescription() = default;
};

class IFontObject : public FUnknown
{
public:
    // Not counted for the caller; may be null.
    virtual IFontDescription* description() = 0;
    virtual double height() = 0;
    virtual int32 style() = 0; // bit 0 bold, bit 1 italic, bit 4 underline

    static constexpr FUID iid {0xED831810, 0xBC544BE4, 0x99F636FF, 0xEA6919C8};

protected:
    ~IFontObject() = default;
};

class ILineSink : public FUnknown
{
public:
    virtual tresult addLine(const Point& start, const Point& end) = 0;
    static constexpr FUID iid {0x148C9B80, 0xA5164F36, 0x942ACD64, 0x684B3755};

protected:
    ~ILineSink() = default;
};

class IRectSink : public FUnknown
{
public:
    virtual tresult addRect(const Rectangle& rect) = 0;
    static constexpr FUID iid {0xBA32236B, 0x489B46BF, 0xA326FEA1, 0x1F4C8799};

protected:
    ~IRectSink() = default;
};

class IColorStopSink : public FUnknown
{
public:
    virtual tresult addStop(uint32 color, double position) = 0;
    static constexpr FUID iid {0xA13824FA, 0x42BC48E7, 0x91987524, 0xEA4C9E49};

protected:
    ~IColorStopSink() = default;
};

// Also the path builder: every figure is opened by beginFigure before its segments.
class IPathSink : public FUnknown
{
public:
    virtual tresult beginFigure(const Point& start, uint8 filled) = 0;
    virtual tresult endFigure(uint8 closed) = 0;
    virtual tresult lineTo(const Point& to) = 0;
    virtual tresult bezierTo(const Point& control1, const Point& control2, const Point& to) = 0;
    virtual tresult quadTo(const Point& control, const Point& to) = 0;
    virtual tresult arcTo(const Rectangle& bounds, double startAngle, double endAngle) = 0;
    virtual tresult appendPath(FUnknown* path, const Matrix* matrix) = 0;

    static constexpr FUID iid {0xA870E886, 0x33614EF2, 0xAC33CEAC, 0xDFA609A3};

protected:
    ~IPathSink() = default;
};

// Source interfaces: each calls its sink once per item, in order.
class IFastLinesSource : public FUnknown
{
public:
    virtual tresult forEachLine(ILineSink* sink) = 0;
    static constexpr FUID iid {0xF62CA551, 0x8E7C4E7B, 0x8AE158D8, 0x623DA27A};

protected:
    ~IFastLinesSource() = default;
};

class IFastRectsSource : public FUnknown
{
public:
    virtual tresult forEachRect(IRectSink* sink) = 0;
    static constexpr FUID iid {0xF04E4362, 0x09624591, 0xBCA7F84B, 0x01F58D25};

protected:
    ~IFastRectsSource() = default;
};

class IGradientStopSource : public FUnknown
{
public:
    virtual tresult enumerate(IColorStopSink* sink) = 0;
    static constexpr FUID iid {0x9CE70AFF, 0x31FA4299, 0x82E06DFF, 0xC9C34D92};

protected:
    ~IGradientStopSource() = default;
};

class IPathReplay : public FUnknown
{
public:
    virtual tresult iterate(IPathSink* sink) = 0;
    static constexpr FUID iid {0x23F553E9, 0xFBED455E, 0xAA7BA8C7, 0xE8E99CD6};

protected:
    ~IPathReplay() = default;
};

} // namespace Halvorn::RTK::Recording
