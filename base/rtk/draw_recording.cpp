#include "base/rtk/draw_recording.h"

#include "base/b_stream.h"
#include "base/core_reference.h"
#include "base/rtk/core_string.h"
#include "base/rtk/entity.h"
#include "base/rtk/graphics_sources.h"
#include "base/rtk/member.h"
#include "base/rtk/reflected_type.h"
#include "base/rtk/type_registry.h"
#include "base/unknown_impl.h"

#include <QtCore/QString>

#include <cstring>
#include <type_traits>
#include <utility>

namespace Halvorn::RTK::Recording {

namespace {

IRecorder* s_recorder = nullptr;
void* s_writeContext = nullptr;

constexpr const char* kDocumentClass = "DrawRecordingZEZ";

std::string toUtf8(const char16* text)
{
    return text ? QString::fromUtf16(text).toStdString() : std::string();
}

// A counted recorder object together with the entity of its class.
class ObjectRef
{
public:
    ObjectRef() = default;
    // Takes over `object`'s reference when `adopt` is true.
    ObjectRef(Core::IReference* object, Entity* entity, bool adopt) : m_object(object), m_entity(entity)
    {
        if (m_object && !adopt)
            m_object->addRef();
    }
    ObjectRef(const ObjectRef& other) : ObjectRef(other.m_object, other.m_entity, false) {}
    ObjectRef(ObjectRef&& other) noexcept
        : m_object(std::exchange(other.m_object, nullptr)), m_entity(std::exchange(other.m_entity, nullptr))
    {
    }
    ObjectRef& operator=(ObjectRef other) noexcept
    {
        std::swap(m_object, other.m_object);
        std::swap(m_entity, other.m_entity);
        return *this;
    }
    ~ObjectRef()
    {
        if (m_object)
            m_object->release();
    }

    // A new object of the recorder's class registered under `className`.
    static ObjectRef create(const char* className)
    {
        if (!s_recorder)
            return {};
        Entity* entity = nullptr;
        Core::IReference* object = createInDomainByName(s_recorder->recordingDomain(), className, &entity);
        if (!object || !entity || !entity->type()) {
            if (object)
                object->release();
            return {};
        }
        return ObjectRef(object, entity, true);
    }

    explicit operator bool() const { return m_object != nullptr; }
    Core::IReference* object() const { return m_object; }

    // Writes a field of the object's class: a field of the same registered
    // type is assigned; a plain value also goes into a field whose registered
    // kind has its size (the recorder's point, colour, matrix ... kinds).
    template <typename T>
    bool set(const char* name, const T& value) const
    {
        if (!m_object)
            return false;
        const Member* member = m_entity->type()->findField(name);
        if (!member)
            return false;
        void* instance = m_entity->adjust(m_object);
        const uint32_t fieldType = member->typeId();
        if (fieldType == TypeId<T>::get()) {
            member->set(instance, &value);
            return true;
        }
        if constexpr (std::is_trivially_copyable_v<T>) {
            if (fieldType != 0 && !isUnregistered(fieldType) && entryFor(fieldType).size == sizeof(T)) {
                std::memcpy(member->address(instance), &value, sizeof(T));
                return true;
            }
        }
        return false;
    }

    // Appends `item` to the list property `listName` of this object; the list
    // gets a reference of its own.
    bool append(const char* listName, const ObjectRef& item) const
    {
        if (!m_object || !item.m_object)
            return false;
        const IType* type = m_entity->type();
        for (uint32_t i = 0; i < type->listPropertyCount(); ++i) {
            const ListProperty* list = *type->listPropertySlot(i);
            if (!list || list->name() != listName)
                continue;
            item.m_object->addRef();
            if (list->append(m_entity->adjust(m_object), item.m_object))
                return true;
            item.m_object->release();
            return false;
        }
        return false;
    }

private:
    Core::IReference* m_object = nullptr;
    Entity* m_entity = nullptr;
};

ObjectRef documentRef(Core::IReference* document)
{
    if (!document || !s_recorder)
        return {};
    Entity* entity = s_recorder->recordingDomain().registry().findEntity(kDocumentClass);
    if (!entity || !entity->type())
        return {};
    return ObjectRef(document, entity, false);
}

template <typename Fill>
bool addCommand(Core::IReference* document, const char* className, Fill fill)
{
    const ObjectRef doc = documentRef(document);
    if (!doc)
        return false;
    const ObjectRef command = ObjectRef::create(className);
    if (!command)
        return false;
    fill(command);
    return doc.append("commands", command);
}

bool appendResource(const ObjectRef& doc, const char* listName, const ObjectRef& resource, uint64 resourceId)
{
    resource.set("resID", resourceId);
    return doc.append(listName, resource);
}

template <typename Fill>
bool addResource(Core::IReference* document, const char* className, const char* listName, uint64 resourceId,
                 Fill fill)
{
    const ObjectRef doc = documentRef(document);
    if (!doc)
        return false;
    const ObjectRef resource = ObjectRef::create(className);
    if (!resource)
        return false;
    fill(resource);
    return appendResource(doc, listName, resource, resourceId);
}

// Asks `source` for interface I; null when it does not answer.
template <class I>
I* queryInterface(FUnknown* source)
{
    void* answer = nullptr;
    if (!source || source->queryInterface(I::iid.toTUID(), &answer) != S_OK)
        return nullptr;
    return static_cast<I*>(answer);
}

// The four sinks hold their own reference to the resource they fill.
class LineSink final : public FUnknownImpl::Implements<ILineSink>
{
public:
    explicit LineSink(ObjectRef resource) : m_resource(std::move(resource)) {}
    tresult addLine(const Point& start, const Point& end) override
    {
        const ObjectRef line = ObjectRef::create("FastLine");
        if (line) {
            line.set("start", start);
            line.set("end", end);
            m_resource.append("lines", line);
        }
        return S_OK;
    }

private:
    ObjectRef m_resource;
};

class RectSink final : public FUnknownImpl::Implements<IRectSink>
{
public:
    explicit RectSink(ObjectRef resource) : m_resource(std::move(resource)) {}
    tresult addRect(const Rectangle& rect) override
    {
        const ObjectRef item = ObjectRef::create("Rect");
        if (item) {
            item.set("rect", rect);
            m_resource.append("rects", item);
        }
        return S_OK;
    }

private:
    ObjectRef m_resource;
};

class ColorStopSink final : public FUnknownImpl::Implements<IColorStopSink>
{
public:
    explicit ColorStopSink(ObjectRef resource) : m_resource(std::move(resource)) {}
    tresult addStop(uint32 color, double position) override
    {
        const ObjectRef stop = ObjectRef::create("ColorStop");
        if (stop) {
            stop.set("color", color);
            stop.set("pos", position);
            m_resource.append("colorStops", stop);
        }
        return S_OK;
    }

private:
    ObjectRef m_resource;
};

class PathSink final : public FUnknownImpl::Implements<IPathSink>
{
public:
    explicit PathSink(ObjectRef resource) : m_resource(std::move(resource)) {}

    tresult beginFigure(const Point& start, uint8 filled) override
    {
        ObjectRef figure = ObjectRef::create("Figure");
        if (figure) {
            figure.set("startPoint", start);
            figure.set("filled", filled != 0);
            m_resource.append("figures", figure);
        }
        m_figure = std::move(figure);
        return S_OK;
    }
    tresult endFigure(uint8 closed) override
    {
        m_figure.set("closed", closed != 0);
        return S_OK;
    }
    tresult lineTo(const Point& to) override
    {
        addSegment(1, nullptr, nullptr, to);
        return S_OK;
    }
    tresult bezierTo(const Point& control1, const Point& control2, const Point& to) override
    {
        addSegment(3, &control1, &control2, to);
        return S_OK;
    }
    tresult quadTo(const Point& control, const Point& to) override
    {
        addSegment(2, &control, nullptr, to);
        return S_OK;
    }
    tresult arcTo(const Rectangle&, double, double) override { return S_OK; }
    tresult appendPath(FUnknown*, const Matrix*) override { return S_OK; }

private:
    // A segment before any figure has nowhere to go and is dropped.
    void addSegment(uint32 pointsUsed, const Point* control1, const Point* control2, const Point& to)
    {
        if (!m_figure)
            return;
        const ObjectRef segment = ObjectRef::create("GraphicsPathLine");
        if (!segment)
            return;
        segment.set("to", to);
        if (control1)
            segment.set("control1", *control1);
        if (control2)
            segment.set("control2", *control2);
        segment.set("pointsUsed", pointsUsed);
        m_figure.append("lines", segment);
    }

    ObjectRef m_resource;
    ObjectRef m_figure; // the last figure begun
};

// Shared steps of the four sink-filled resources.
template <class Source, class Sink, typename Enumerate>
bool addSinkResource(Core::IReference* document, FUnknown* sourceObject, const char* className,
                     const char* listName, uint64 resourceId, Enumerate enumerate)
{
    Source* source = queryInterface<Source>(sourceObject);
    if (!source)
        return false;
    bool recorded = false;
    const ObjectRef doc = documentRef(document);
    const ObjectRef resource = doc ? ObjectRef::create(className) : ObjectRef();
    if (resource) {
        auto* sink = new Sink(resource);
        enumerate(source, sink);
        recorded = appendResource(doc, listName, resource, resourceId);
        sink->release();
    }
    source->release();
    return recorded;
}

} // namespace

void setRecorder(IRecorder* recorder)
{
    s_recorder = recorder;
}

IRecorder* recorder()
{
    return s_recorder;
}

void* recordingWriteContext()
{
    return s_writeContext;
}

RecordingHandle::RecordingHandle(Core::IReference* document) : m_document(document)
{
    if (m_document)
        m_document->addRef();
}

RecordingHandle::RecordingHandle(const RecordingHandle& other) : RecordingHandle(other.m_document) {}

RecordingHandle::RecordingHandle(RecordingHandle&& other) noexcept
    : m_document(std::exchange(other.m_document, nullptr))
{
}

RecordingHandle& RecordingHandle::operator=(const RecordingHandle& other)
{
    if (other.m_document)
        other.m_document->addRef();
    if (m_document)
        m_document->release();
    m_document = other.m_document;
    return *this;
}

RecordingHandle& RecordingHandle::operator=(RecordingHandle&& other) noexcept
{
    if (this != &other) {
        if (m_document)
            m_document->release();
        m_document = std::exchange(other.m_document, nullptr);
    }
    return *this;
}

RecordingHandle::~RecordingHandle()
{
    if (m_document)
        m_document->release();
}

RecordingHandle RecordingHandle::newDocument()
{
    RecordingHandle handle;
    if (s_recorder)
        handle.m_document = s_recorder->newRecordingDocument();
    return handle;
}

bool RecordingHandle::setSize(const Size& size)
{
    return documentRef(m_document).set("size", size);
}

bool RecordingHandle::write(IBStream* stream, void* context) const
{
    if (!m_document || !stream || !s_recorder)
        return false;
    stream->addRef();
    s_writeContext = context;
    const bool written = s_recorder->writeRecordingDocument(m_document, stream);
    s_writeContext = nullptr;
    stream->release();
    return written;
}

bool addDrawLine(Core::IReference* document, const Point& start, const Point& end)
{
    return addCommand(document, "DrawLine", [&](const ObjectRef& c) {
        c.set("start", start);
        c.set("end", end);
    });
}

bool addDrawRect(Core::IReference* document, const Rectangle& rect, int32 mode)
{
    return addCommand(document, "DrawRect", [&](const ObjectRef& c) {
        c.set("rect", rect);
        c.set("mode", mode);
    });
}

bool addDrawEllipse(Core::IReference* document, const Rectangle& rect, int32 mode)
{
    return addCommand(document, "DrawEllipse", [&](const ObjectRef& c) {
        c.set("rect", rect);
        c.set("mode", mode);
    });
}

bool addDrawPath(Core::IReference* document, uint64 pathId, int32 drawMode, const Matrix* matrix)
{
    return addCommand(document, "DrawPath", [&](const ObjectRef& c) {
        c.set("path", pathId);
        c.set("drawMode", drawMode);
        c.set("useMatrix", matrix != nullptr);
        if (matrix)
            c.set("matrix", *matrix);
    });
}

bool addDrawString(Core::IReference* document, const char16* text, const Rectangle& rect, uint64 fontId,
                   uint32 color, int32 alignment)
{
    return addCommand(document, "DrawString", [&](const ObjectRef& c) {
        c.set("string", Core::String(toUtf8(text)));
        c.set("rect", rect);
        c.set("fontID", fontId);
        c.set("color", color);
        c.set("alignment", alignment);
    });
}

bool addDrawBitmap(Core::IReference* document, uint64 bitmapId, const Rectangle& sourceRect,
                   const Point& destPoint, double alpha)
{
    return addCommand(document, "DrawBitmap", [&](const ObjectRef& c) {
        c.set("bitmapID", bitmapId);
        c.set("sourceRect", sourceRect);
        c.set("destPoint", destPoint);
        c.set("alpha", alpha);
    });
}

bool addDrawBitmapStreched(Core::IReference* document, uint64 bitmapId, const Rectangle& destRect, double alpha)
{
    return addCommand(document, "DrawBitmapStreched", [&](const ObjectRef& c) {
        c.set("bitmapID", bitmapId);
        c.set("destRect", destRect);
        c.set("alpha", alpha);
    });
}

bool addDrawBitmapExt2(Core::IReference* document, uint64 bitmapId, double scaleFactor, const Rectangle& sourceRect,
                       const Point& destPoint, double alpha)
{
    return addCommand(document, "DrawBitmapExt2", [&](const ObjectRef& c) {
        c.set("bitmapID", bitmapId);
        c.set("scaleFactor", scaleFactor);
        c.set("sourceRect", sourceRect);
        c.set("destPoint", destPoint);
        c.set("alpha", alpha);
    });
}

bool addFillRectWithBitmap(Core::IReference* document, const Rectangle& destRect, uint64 bitmapId, double alpha)
{
    return addCommand(document, "FillRectWithBitmap", [&](const ObjectRef& c) {
        c.set("destRect", destRect);
        c.set("bitmapID", bitmapId);
        c.set("alpha", alpha);
    });
}

bool addClearRect(Core::IReference* document, const Rectangle& rect)
{
    return addCommand(document, "ClearRect", [&](const ObjectRef& c) { c.set("rect", rect); });
}

bool addSetDrawAntialiased(Core::IReference* document, bool state)
{
    return addCommand(document, "SetDrawAntialiased", [&](const ObjectRef& c) { c.set("state", state); });
}

bool addSetPenColor(Core::IReference* document, uint32 color)
{
    return addCommand(document, "SetPenColor", [&](const ObjectRef& c) { c.set("color", color); });
}

bool addSetPenWidth(Core::IReference* document, double width)
{
    return addCommand(document, "SetPenWidth", [&](const ObjectRef& c) { c.set("width", width); });
}

bool addSetLineStyle(Core::IReference* document, uint64 styleId)
{
    return addCommand(document, "SetLineStyle", [&](const ObjectRef& c) { c.set("styleID", styleId); });
}

bool addSetBrushColor(Core::IReference* document, uint32 color)
{
    return addCommand(document, "SetBrushColor", [&](const ObjectRef& c) { c.set("color", color); });
}

bool addConcatTransformMatrix(Core::IReference* document, const Matrix& matrix)
{
    return addCommand(document, "ConcatTransformMatrix", [&](const ObjectRef& c) { c.set("matrix", matrix); });
}

bool addSetClip(Core::IReference* document, const Rectangle& rect)
{
    return addCommand(document, "SetClip", [&](const ObjectRef& c) { c.set("rect", rect); });
}

bool addSetClippingMask(Core::IReference* document, uint64 bitmapId, const Rectangle& target, uint64 pathId,
                        bool pathEvenOdd)
{
    return addCommand(document, "SetClippingMask", [&](const ObjectRef& c) {
        c.set("bitmapID", bitmapId);
        c.set("target", target);
        c.set("pathID", pathId);
        c.set("pathEvenOdd", pathEvenOdd);
    });
}

bool addDrawFastLines(Core::IReference* document, uint64 linesId)
{
    return addCommand(document, "DrawFastLines", [&](const ObjectRef& c) { c.set("linesID", linesId); });
}

bool addDrawFastRects(Core::IReference* document, uint64 rectsId, int32 drawMode)
{
    return addCommand(document, "DrawFastRects", [&](const ObjectRef& c) {
        c.set("rectsID", rectsId);
        c.set("drawMode", drawMode);
    });
}

bool addDrawLinearGradient(Core::IReference* document, uint64 pathId, uint64 gradientId, const Point& startPoint,
                           const Point& endPoint, double opacity, const Matrix* matrix, int32 drawMode)
{
    return addCommand(document, "DrawLinearGradient", [&](const ObjectRef& c) {
        c.set("pathID", pathId);
        c.set("gradientID", gradientId);
        c.set("startPoint", startPoint);
        c.set("endPoint", endPoint);
        c.set("opacity", opacity);
        c.set("drawMode", drawMode);
        c.set("useMatrix", matrix != nullptr);
        if (matrix)
            c.set("matrix", *matrix);
    });
}

bool addDrawRadialGradient(Core::IReference* document, uint64 pathId, uint64 gradientId, const Point& centerPoint,
                           double radius, const Point& innerPoint, double opacity, const Matrix* matrix,
                           int32 drawMode)
{
    return addCommand(document, "DrawRadialGradient", [&](const ObjectRef& c) {
        c.set("pathID", pathId);
        c.set("gradientID", gradientId);
        c.set("centerPoint", centerPoint);
        c.set("radius", radius);
        c.set("innerPoint", innerPoint);
        c.set("opacity", opacity);
        c.set("drawMode", drawMode);
        c.set("useMatrix", matrix != nullptr);
        if (matrix)
            c.set("matrix", *matrix);
    });
}

bool addSaveGlobalState(Core::IReference* document)
{
    return addCommand(document, "SaveGlobalState", [](const ObjectRef&) {});
}

bool addRestoreGlobalState(Core::IReference* document)
{
    return addCommand(document, "RestoreGlobalState", [](const ObjectRef&) {});
}

bool addFillMesh(Core::IReference* document, const float* coordinates, int32 count)
{
    return addCommand(document, "FillMesh", [&](const ObjectRef& c) {
        FloatList items;
        if (coordinates && count > 0)
            items.assign(coordinates, coordinates + count);
        c.set("coordinates", items);
    });
}

bool addBitmapResource(Core::IReference* document, uint64 resourceId, const char* text)
{
    return addResource(document, "Bitmap", "bitmaps", resourceId, [&](const ObjectRef& r) {
        r.set("data", Core::String(text ? text : ""));
    });
}

bool addLineStyleResource(Core::IReference* document, uint64 resourceId, const LineStyle& style)
{
    return addResource(document, "LineStyleDesc", "lineStyles", resourceId,
                       [&](const ObjectRef& r) { r.set("style", style); });
}

bool addFontResource(Core::IReference* document, uint64 resourceId, IFontObject* font)
{
    if (!font)
        return false;
    return addResource(document, "Font", "fonts", resourceId, [&](const ObjectRef& r) {
        IFontDescription* description = font->description();
        r.set("name", Core::String(toUtf8(description ? description->name() : nullptr)));
        r.set("height", font->height());
        r.set("style", font->style());
    });
}

bool addFastLinesResource(Core::IReference* document, uint64 resourceId, FUnknown* lines)
{
    return addSinkResource<IFastLinesSource, LineSink>(document, lines, "FastLines", "fastLines", resourceId,
                                                       [](IFastLinesSource* s, LineSink* k) { s->forEachLine(k); });
}

bool addFastRectsResource(Core::IReference* document, uint64 resourceId, FUnknown* rects)
{
    return addSinkResource<IFastRectsSource, RectSink>(document, rects, "FastRects", "fastRects", resourceId,
                                                       [](IFastRectsSource* s, RectSink* k) { s->forEachRect(k); });
}

bool addGraphicsPathResource(Core::IReference* document, uint64 resourceId, FUnknown* path)
{
    return addSinkResource<IPathReplay, PathSink>(document, path, "GraphicsPath", "graphicsPaths", resourceId,
                                                  [](IPathReplay* s, PathSink* k) { s->iterate(k); });
}

bool addGradientResource(Core::IReference* document, uint64 resourceId, FUnknown* gradient)
{
    return addSinkResource<IGradientStopSource, ColorStopSink>(
        document, gradient, "Gradient", "gradients", resourceId,
        [](IGradientStopSource* s, ColorStopSink* k) { s->enumerate(k); });
}

} // namespace Halvorn::RTK::Recording
