#pragma once

#include "base/rtk/recording_values.h"
#include "base/types.h"

namespace Halvorn {
class FUnknown;
class IBStream;
namespace Core {
class IReference;
}
} // namespace Halvorn

// Recording draw commands and resources as reflected objects: each operation
// creates an object of the recorder's class by its registered name through
// the recording domain, fills its fields and appends it to a list of the
// recording document. Everything runs on the recording thread, without locks.
namespace Halvorn::RTK {
class Domain;
}

namespace Halvorn::RTK::Recording {

class IFontObject;

// What recording needs of the graphics recorder, which installs itself.
class IRecorder
{
public:
    virtual Domain& recordingDomain() = 0;
    // A new document with its eight lists, one reference for the caller.
    virtual Core::IReference* newRecordingDocument() = 0;
    virtual bool writeRecordingDocument(Core::IReference* document, IBStream* stream) = 0;

protected:
    ~IRecorder() = default;
};

void setRecorder(IRecorder* recorder);
IRecorder* recorder();

// The object handed to `RecordingHandle::write` while the writer runs; null otherwise.
void* recordingWriteContext();

// Holds one reference to a recording document.
class RecordingHandle
{
public:
    RecordingHandle() = default;
    // Adds a reference to an existing document.
    explicit RecordingHandle(Core::IReference* document);
    RecordingHandle(const RecordingHandle& other);
    RecordingHandle(RecordingHandle&& other) noexcept;
    RecordingHandle& operator=(const RecordingHandle& other);
    RecordingHandle& operator=(RecordingHandle&& other) noexcept;
    ~RecordingHandle();

    // A handle holding a new document of the installed recorder (empty without one).
    static RecordingHandle newDocument();

    Core::IReference* document() const { return m_document; }
    bool setSize(const Size& size);
    bool write(IBStream* stream, void* context = nullptr) const;

private:
    Core::IReference* m_document = nullptr;
};

// Commands, appended to the document's "commands" list in call order. Each
// answers whether the command was recorded (false when the recorder lacks
// the class; nothing is appended then).
bool addDrawLine(Core::IReference* document, const Point& start, const Point& end);
bool addDrawRect(Core::IReference* document, const Rectangle& rect, int32 mode);
bool addDrawEllipse(Core::IReference* document, const Rectangle& rect, int32 mode);
bool addDrawPath(Core::IReference* document, uint64 pathId, int32 drawMode, const Matrix* matrix);
bool addDrawString(Core::IReference* document, const char16* text, const Rectangle& rect, uint64 fontId,
                   uint32 color, int32 alignment);
bool addDrawBitmap(Core::IReference* document, uint64 bitmapId, const Rectangle& sourceRect,
                   const Point& destPoint, double alpha);
bool addDrawBitmapStreched(Core::IReference* document, uint64 bitmapId, const Rectangle& destRect, double alpha);
bool addDrawBitmapExt2(Core::IReference* document, uint64 bitmapId, double scaleFactor, const Rectangle& sourceRect,
                       const Point& destPoint, double alpha);
bool addFillRectWithBitmap(Core::IReference* document, const Rectangle& destRect, uint64 bitmapId, double alpha);
bool addClearRect(Core::IReference* document, const Rectangle& rect);
bool addSetDrawAntialiased(Core::IReference* document, bool state);
bool addSetPenColor(Core::IReference* document, uint32 color);
bool addSetPenWidth(Core::IReference* document, double width);
bool addSetLineStyle(Core::IReference* document, uint64 styleId);
bool addSetBrushColor(Core::IReference* document, uint32 color);
bool addConcatTransformMatrix(Core::IReference* document, const Matrix& matrix);
bool addSetClip(Core::IReference* document, const Rectangle& rect);
bool addSetClippingMask(Core::IReference* document, uint64 bitmapId, const Rectangle& target, uint64 pathId,
                        bool pathEvenOdd);
bool addDrawFastLines(Core::IReference* document, uint64 linesId);
bool addDrawFastRects(Core::IReference* document, uint64 rectsId, int32 drawMode);
bool addDrawLinearGradient(Core::IReference* document, uint64 pathId, uint64 gradientId, const Point& startPoint,
                           const Point& endPoint, double opacity, const Matrix* matrix, int32 drawMode);
bool addDrawRadialGradient(Core::IReference* document, uint64 pathId, uint64 gradientId, const Point& centerPoint,
                           double radius, const Point& innerPoint, double opacity, const Matrix* matrix,
                           int32 drawMode);
bool addSaveGlobalState(Core::IReference* document);
bool addRestoreGlobalState(Core::IReference* document);
bool addFillMesh(Core::IReference* document, const float* coordinates, int32 count);

// Resources, appended to their list with `resID` = resourceId. The four made
// through a sink record nothing when the source lacks its enumeration
// interface.
bool addBitmapResource(Core::IReference* document, uint64 resourceId, const char* text);
bool addLineStyleResource(Core::IReference* document, uint64 resourceId, const LineStyle& style);
bool addFontResource(Core::IReference* document, uint64 resourceId, IFontObject* font);
bool addFastLinesResource(Core::IReference* document, uint64 resourceId, FUnknown* lines);
bool addFastRectsResource(Core::IReference* document, uint64 resourceId, FUnknown* rects);
bool addGraphicsPathResource(Core::IReference* document, uint64 resourceId, FUnknown* path);
bool addGradientResource(Core::IReference* document, uint64 resourceId, FUnknown* gradient);

} // namespace Halvorn::RTK::Recording
