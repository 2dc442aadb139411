#include "tests/base/rtk/test_recorder.h"

#include "base/rtk/class_info.h"
#include "base/rtk/reflected_type.h"
#include "base/rtk/type_registry.h"

#include <map>
#include <memory>

namespace RecorderFixture {

using namespace Halvorn::RTK;

namespace {

int listSlot(const std::string& name)
{
    // Resources and components reuse the slots for their own lists.
    static const std::map<std::string, int> slotByName = {
        {"commands", 0}, {"fonts", 1}, {"bitmaps", 2}, {"graphicsPaths", 3}, {"gradients", 4},
        {"fastLines", 5}, {"fastRects", 6}, {"lineStyles", 7}, {"lines", 0}, {"rects", 0},
        {"figures", 0}, {"colorStops", 0}};
    auto it = slotByName.find(name);
    return it == slotByName.end() ? -1 : it->second;
}

class BagList final : public ListProperty
{
public:
    BagList(const std::string& name, int slot)
        : ListProperty(name, uint32_t(offsetOfList(slot)))
    {
    }
    uint32_t count(const void* instance) const override { return uint32_t(items(instance).size()); }
    Core::IReference* item(const void* instance, uint32_t index) const override
    {
        const auto& all = items(instance);
        return index < all.size() ? all[index] : nullptr;
    }
    bool append(void* instance, Core::IReference* item) const override
    {
        auto* list = static_cast<std::vector<Bag*>*>(listAddress(instance));
        list->push_back(static_cast<Bag*>(item));
        return true;
    }

private:
    static ptrdiff_t offsetOfList(int slot)
    {
        static Bag probe;
        return reinterpret_cast<char*>(&probe.lists[slot]) - reinterpret_cast<char*>(&probe);
    }
    const std::vector<Bag*>& items(const void* instance) const
    {
        return *static_cast<const std::vector<Bag*>*>(listAddress(instance));
    }
};

struct FieldSpec
{
    const char* name;
    Member* (*declare)(Type& type, const char* name);
};

template <auto Slot>
Member* slotField(Type& type, const char* name)
{
    return declareField(type, name, Slot);
}

struct ClassSpec
{
    const char* name;
    std::vector<FieldSpec> fields;
    std::vector<const char*> lists;
};

#define FIELD(name, slot) FieldSpec {name, &slotField<&Bag::slot>}

const std::vector<ClassSpec>& classSpecs()
{
    static const std::vector<ClassSpec> specs = {
        {"DrawRecordingZEZ", {FIELD("size", size)},
         {"commands", "fonts", "bitmaps", "graphicsPaths", "gradients", "fastLines", "fastRects", "lineStyles"}},
        {"DrawLine", {FIELD("start", p0), FIELD("end", p1)}, {}},
        {"DrawRect", {FIELD("rect", r0), FIELD("mode", i0)}, {}},
        {"DrawEllipse", {FIELD("rect", r0), FIELD("mode", i0)}, {}},
        {"DrawPath", {FIELD("matrix", m), FIELD("path", u0), FIELD("drawMode", i0), FIELD("useMatrix", b0)}, {}},
        {"DrawString",
         {FIELD("string", s), FIELD("rect", r0), FIELD("fontID", u0), FIELD("color", c), FIELD("alignment", a)},
         {}},
        {"DrawBitmap", {FIELD("sourceRect", r0), FIELD("bitmapID", u0), FIELD("destPoint", p0), FIELD("alpha", d0)}, {}},
        {"DrawBitmapStreched", {FIELD("destRect", r0), FIELD("bitmapID", u0), FIELD("alpha", d0)}, {}},
        {"ClearRect", {FIELD("rect", r0)}, {}},
        {"SetDrawAntialiased", {FIELD("state", b0)}, {}},
        {"SetPenColor", {FIELD("color", c)}, {}},
        {"SetPenWidth", {FIELD("width", d0)}, {}},
        {"SetLineStyle", {FIELD("styleID", u0)}, {}},
        {"SetBrushColor", {FIELD("color", c)}, {}},
        {"ConcatTransformMatrix", {FIELD("matrix", m)}, {}},
        {"SetClip", {FIELD("rect", r0)}, {}},
        {"SaveGlobalState", {}, {}},
        {"RestoreGlobalState", {}, {}},
        {"DrawFastLines", {FIELD("linesID", u0)}, {}},
        {"DrawFastRects", {FIELD("rectsID", u0), FIELD("drawMode", i0)}, {}},
        {"FillRectWithBitmap", {FIELD("destRect", r0), FIELD("bitmapID", u0), FIELD("alpha", d0)}, {}},
        {"SetClippingMask",
         {FIELD("target", r0), FIELD("bitmapID", u0), FIELD("pathID", u1), FIELD("pathEvenOdd", b0)}, {}},
        {"DrawLinearGradient",
         {FIELD("matrix", m), FIELD("startPoint", p0), FIELD("endPoint", p1), FIELD("pathID", u0),
          FIELD("gradientID", u1), FIELD("opacity", d0), FIELD("drawMode", i0), FIELD("useMatrix", b0)},
         {}},
        {"DrawRadialGradient",
         {FIELD("matrix", m), FIELD("centerPoint", p0), FIELD("innerPoint", p1), FIELD("pathID", u0),
          FIELD("gradientID", u1), FIELD("radius", d1), FIELD("opacity", d0), FIELD("drawMode", i0),
          FIELD("useMatrix", b0)},
         {}},
        {"DrawBitmapExt2",
         {FIELD("sourceRect", r0), FIELD("bitmapID", u0), FIELD("destPoint", p0), FIELD("scaleFactor", d1),
          FIELD("alpha", d0)},
         {}},
        {"FillMesh", {FIELD("coordinates", floats)}, {}},
        {"Bitmap", {FIELD("resID", u2), FIELD("data", s)}, {}},
        {"LineStyleDesc", {FIELD("resID", u2), FIELD("style", style)}, {}},
        {"Font", {FIELD("resID", u2), FIELD("name", s), FIELD("height", d0), FIELD("style", i0)}, {}},
        {"FastLines", {FIELD("resID", u2)}, {"lines"}},
        {"FastRects", {FIELD("resID", u2)}, {"rects"}},
        {"GraphicsPath", {FIELD("resID", u2)}, {"figures"}},
        {"Gradient", {FIELD("resID", u2)}, {"colorStops"}},
        {"FastLine", {FIELD("start", p0), FIELD("end", p1)}, {}},
        {"Rect", {FIELD("rect", r0)}, {}},
        {"ColorStop", {FIELD("color", c), FIELD("pos", d0)}, {}},
        {"Figure", {FIELD("filled", b0), FIELD("closed", b1), FIELD("startPoint", p0)}, {"lines"}},
        {"GraphicsPathLine", {FIELD("to", p0), FIELD("control1", p1), FIELD("control2", p2), FIELD("pointsUsed", n)}, {}},
    };
    return specs;
}

#undef FIELD

class BagInfo final : public ClassInfo
{
public:
    BagInfo(const ClassSpec* spec, IType* root) : m_spec(spec), m_root(root) {}
    void declare() override
    {
        type().setName(m_spec ? m_spec->name : "RecorderObject");
        if (!m_spec)
            return;
        type().addBase(m_root, 0);
        for (const FieldSpec& field : m_spec->fields)
            field.declare(type(), field.name);
        for (const char* listName : m_spec->lists)
            type().addListProperty(new BagList(listName, listSlot(listName)));
    }
    void* prototype() override { return &m_prototype; }

private:
    const ClassSpec* m_spec;
    IType* m_root;
    Bag m_prototype;
};

uint32_t registerKinds()
{
    const uint32_t id = TypeId<KindPoint>::get();
    if (isUnregistered(id))
        registerValueType(id, typeName(id), sizeof(KindPoint), nullptr);
    return id;
}

} // namespace

Bag::Bag()
{
    ++live;
}

Bag::~Bag()
{
    --live;
    for (auto& items : lists) {
        for (Bag* item : items)
            item->release();
    }
}

TestRecorder::TestRecorder()
{
    registerBuiltinTypes();
    registerKinds();
    // One registration of the classes per process; every recorder admits them.
    static std::vector<uint32_t> ids = [] {
        std::vector<uint32_t> result;
        const uint32_t rootId = newTypeId();
        registerClass(rootId, sizeof(Bag), new BagInfo(nullptr, nullptr));
        result.push_back(rootId);
        for (const ClassSpec& spec : classSpecs()) {
            const uint32_t id = newTypeId();
            registerClass(id, sizeof(Bag), new BagInfo(&spec, typeOf(rootId)));
            result.push_back(id);
        }
        return result;
    }();
    for (uint32_t id : ids)
        admitClass(m_registry, m_typeIds, id, entryFor(id).classInfo->prototype());
    setRecorder(this);
}

TestRecorder::~TestRecorder()
{
    if (recorder() == this)
        setRecorder(nullptr);
}

Core::IReference* TestRecorder::newRecordingDocument()
{
    return RTK::createInDomainByName(*this, "DrawRecordingZEZ");
}

bool TestRecorder::writeRecordingDocument(Core::IReference* document, IBStream* stream)
{
    contextSeenByWriter = recordingWriteContext();
    // What the caller holds plus the writer's own reference.
    const uint32 count = stream->addRef();
    stream->release();
    streamCountSeenByWriter = int32_t(count) - 1;
    const uint32 commands = uint32(list(bag(document), "commands").size());
    int32 written = 0;
    return stream->write(&commands, sizeof commands, &written) == S_OK && written == sizeof commands;
}

Core::IReference* TestRecorder::createEntityObject(RTK::Entity& entity)
{
    Bag* object = new Bag;
    object->className = entity.name();
    return object;
}

const std::vector<Bag*>& list(const Bag* owner, const std::string& name)
{
    static const std::vector<Bag*> none;
    const int slot = listSlot(name);
    return owner && slot >= 0 ? owner->lists[slot] : none;
}

Bag* bag(Core::IReference* object)
{
    return static_cast<Bag*>(object);
}

} // namespace RecorderFixture
