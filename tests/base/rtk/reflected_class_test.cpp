#include "base/rtk/class_info.h"
#include "base/rtk/core_string.h"
#include "base/rtk/member.h"
#include "base/rtk/reflected_type.h"
#include "base/rtk/type_registry.h"

#include "tests/base/rtk/built_type.h"
#include "tests/base/rtk/warning_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Halvorn;
using namespace Halvorn::RTK;

namespace {

std::vector<std::string> fieldNames(const IType* type)
{
    std::vector<std::string> names;
    for (const Member* m : type->allFields())
        names.push_back(m->name());
    return names;
}

struct BasePoint
{
    int32_t a = 1;
    double b = 2.0;
};

struct BasePointInfo : ClassInfoOf<BasePoint>
{
    void declare() override
    {
        type().setName("Point");
        declareField(type(), "a", &BasePoint::a);
        declareField(type(), "b", &BasePoint::b);
    }
};

struct Labelled : BasePoint
{
    int32_t x = 3;
    Core::String y = "why";
};

struct LabelledInfo : ClassInfoOf<Labelled>
{
    void declare() override
    {
        type().setName("Labelled");
        type().addBase(builtType<BasePoint, BasePointInfo>(), baseOffsetOf<Labelled, BasePoint>());
        declareField(type(), "x", &Labelled::x);
        declareField(type(), "y", &Labelled::y);
    }
};

struct Extent
{
    double width = 10;
    double height = 20;
};

struct ExtentInfo : ClassInfoOf<Extent>
{
    void declare() override
    {
        type().setName("Extent");
        declareField(type(), "width", &Extent::width);
        declareField(type(), "height", &Extent::height);
    }
};

// Same layout, three ways of declaring the embedded extent.
template <int Kind>
struct Frame
{
    int32_t id = 7;
    Extent size;
};

template <int Kind>
struct FrameInfo : ClassInfoOf<Frame<Kind>>
{
    void declare() override
    {
        builtType<Extent, ExtentInfo>();
        this->type().setName("Frame" + std::to_string(Kind));
        declareField(this->type(), "id", &Frame<Kind>::id);
        declareField(this->type(), "size", &Frame<Kind>::size, Kind);
    }
};

struct Shadowing : BasePoint
{
    int32_t a = 99;
};

struct ShadowingInfo : ClassInfoOf<Shadowing>
{
    void declare() override
    {
        type().setName("Shadowing");
        type().addBase(builtType<BasePoint, BasePointInfo>(), 0);
        declareField(type(), "a", &Shadowing::a);
    }
};

struct Unrelated
{
    int8_t z = 0;
};

struct UnrelatedInfo : ClassInfoOf<Unrelated>
{
    void declare() override { type().setName("Unrelated"); }
};

struct Padded
{
    int64_t pad = 0;
    double value = 0;
    int64_t more[4] = {};
};

// A list property over a vector of names stored at `offset` (items are not
// counted objects here, so they are not handed out).
class NameList final : public ListProperty
{
public:
    using ListProperty::ListProperty;
    uint32_t count(const void* instance) const override
    {
        return uint32_t(static_cast<const std::vector<std::string>*>(listAddress(instance))->size());
    }
    Core::IReference* item(const void*, uint32_t) const override { return nullptr; }
    bool append(void*, Core::IReference*) const override { return false; }
};

struct WithLists
{
    std::vector<std::string> names;
};

struct WithListsInfo : ClassInfoOf<WithLists>
{
    void declare() override
    {
        type().setName("WithLists");
        type().addListProperty(new NameList("names", offsetof(WithLists, names)));
    }
};

struct MoreLists : BasePoint, WithLists
{
    std::vector<std::string> more;
};

struct MoreListsInfo : ClassInfoOf<MoreLists>
{
    void declare() override
    {
        type().setName("MoreLists");
        type().addBase(builtType<BasePoint, BasePointInfo>(), baseOffsetOf<MoreLists, BasePoint>());
        type().addBase(builtType<WithLists, WithListsInfo>(), baseOffsetOf<MoreLists, WithLists>());
        MoreLists probe;
        const auto offset = reinterpret_cast<char*>(&probe.more) - reinterpret_cast<char*>(&probe);
        type().addListProperty(new NameList("more", uint32_t(offset)));
    }
};

// A method that records the instance it was called on.
class RecordingMethod final : public Method
{
public:
    explicit RecordingMethod(std::string name) : m_name(std::move(name)) {}
    void invoke(void* instance, void*) override { lastInstance = instance; }
    const std::string& name() const override { return m_name; }
    static inline void* lastInstance = nullptr;

private:
    std::string m_name;
};

struct Callable
{
    int64_t data = 0;
};

struct CallableInfo : ClassInfoOf<Callable>
{
    void declare() override
    {
        type().setName("Callable");
        type().addMethod(new RecordingMethod("run"));
    }
};

// One instantiation per test, so that each sees its own build.
template <int N>
struct CallsTwiceOf : BasePoint, Callable
{
};

template <int N>
struct CallsTwiceInfo : ClassInfoOf<CallsTwiceOf<N>>
{
    void declare() override
    {
        this->type().setName("CallsTwice");
        this->type().addBase(builtType<BasePoint, BasePointInfo>(), baseOffsetOf<CallsTwiceOf<N>, BasePoint>());
        this->type().addBase(builtType<Callable, CallableInfo>(), baseOffsetOf<CallsTwiceOf<N>, Callable>());
        this->type().addMethod(new RecordingMethod("run"));
    }
};

// Asks for its own type while it is being built.
struct SelfAsking
{
    int32_t first = 0;
    int32_t second = 0;
    static inline uint32_t fieldsSeenDuringBuild = 99;
};

struct SelfAskingInfo : ClassInfoOf<SelfAsking>
{
    void declare() override
    {
        type().setName("SelfAsking");
        declareField(type(), "first", &SelfAsking::first);
        SelfAsking::fieldsSeenDuringBuild = typeOf(TypeId<SelfAsking>::get())->fieldCount();
        declareField(type(), "second", &SelfAsking::second);
    }
};

} // namespace

TEST(ReflectedClassTest, BaseFieldsComeFirstAndAddressesMatch)
{
    IType* type = builtType<Labelled, LabelledInfo>();
    EXPECT_EQ(fieldNames(type), (std::vector<std::string> {"a", "b", "x", "y"}));
    Labelled instance;
    struct Case
    {
        const char* name;
        const void* address;
    };
    const Case cases[] = {{"a", &instance.a}, {"b", &instance.b}, {"x", &instance.x}, {"y", &instance.y}};
    for (const Case& c : cases) {
        const Member* m = type->findField(c.name);
        ASSERT_NE(m, nullptr) << c.name;
        EXPECT_EQ(m->address(&instance), c.address) << c.name;
    }
    EXPECT_EQ(type->valueFieldCount(), 2u);
    EXPECT_EQ(type->findValueField("a"), nullptr) << "inherited fields are not declared ones";
    EXPECT_EQ(type->field(4), nullptr);
}

TEST(ReflectedClassTest, FlattenedFieldsReadAndWriteAnInstance)
{
    IType* type = builtType<Labelled, LabelledInfo>();
    Labelled source;
    source.a = -4;
    source.b = 0.125;
    source.x = 12;
    source.y = "copied";
    Labelled target;
    for (const Member* m : type->allFields())
        EXPECT_FALSE(m->equalIn(&source, &target)) << m->name();
    for (const Member* m : type->allFields())
        EXPECT_EQ(m->set(&target, m->address(&source)), m->address(&target));
    EXPECT_EQ(target.a, -4);
    EXPECT_EQ(target.b, 0.125);
    EXPECT_EQ(target.x, 12);
    EXPECT_EQ(target.y, "copied");
    for (const Member* m : type->allFields()) {
        EXPECT_TRUE(m->equalIn(&source, &target)) << m->name();
        std::unique_ptr<IValue> value(m->newValue(&source));
        ASSERT_TRUE(value);
        EXPECT_EQ(value->typeId(), m->typeId());
        EXPECT_TRUE(value->equals(m->address(&target)));
        m->reset(&target);
    }
    EXPECT_EQ(target.a, 0);
    EXPECT_EQ(target.b, 0.0);
    EXPECT_EQ(target.x, 0);
    EXPECT_TRUE(target.y.empty());
}

TEST(ReflectedClassTest, ObjectFieldsExpandByKind)
{
    struct Case
    {
        IType* type;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {builtType<Frame<2>, FrameInfo<2>>(), {"width", "height", "id"}},
        {builtType<Frame<3>, FrameInfo<3>>(), {"size-width", "size-height", "id"}},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.type, nullptr);
        EXPECT_EQ(fieldNames(c.type), c.names) << c.type->name();
        Frame<2> instance;
        instance.size.width = 1.5;
        instance.size.height = 2.5;
        const Member* width = c.type->field(0);
        const Member* height = c.type->field(1);
        EXPECT_EQ(width->address(&instance), &instance.size.width);
        EXPECT_EQ(height->address(&instance), &instance.size.height);
        EXPECT_EQ(width->typeId(), TypeId<double>::get());
        EXPECT_EQ(width->kind(), 0u);
        const double value = 8.0;
        width->set(&instance, &value);
        EXPECT_EQ(instance.size.width, 8.0);
        Frame<2> other;
        other.size.width = 8.0;
        EXPECT_TRUE(width->equalIn(&instance, &other));
        EXPECT_FALSE(height->equalIn(&instance, &other));
        height->reset(&instance);
        EXPECT_EQ(instance.size.height, 0.0);
        std::unique_ptr<IValue> copy(width->newValue(&instance));
        EXPECT_TRUE(copy->equals(&value));
    }
    IType* frame2 = typeOf(TypeId<Frame<2>>::get());
    ASSERT_EQ(frame2->objectFields().size(), 1u);
    EXPECT_EQ(frame2->objectFields()[0]->kind(), 2u);
}

TEST(ReflectedClassTest, EmbeddedByValueStaysOneField)
{
    IType* type = builtType<Frame<1>, FrameInfo<1>>();
    EXPECT_EQ(fieldNames(type), (std::vector<std::string> {"id", "size"}));
    const Member* size = type->findField("size");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->kind(), 0u);
    Frame<1> a, b;
    b.size.height = 3;
    EXPECT_FALSE(size->equalIn(&a, &b));
    size->set(&a, &b.size);
    EXPECT_EQ(a.size.height, 3.0);
    EXPECT_TRUE(size->equalIn(&a, &b));
}

TEST(ReflectedClassTest, DuplicateFieldNameWarnsOnceAndLaterWins)
{
    WarningCapture warnings;
    IType* type = builtType<Shadowing, ShadowingInfo>();
    ASSERT_EQ(warnings.messages().size(), 1);
    EXPECT_EQ(warnings.messages()[0], "ERROR: Field name 'a' already exists in type 'Shadowing'!");
    EXPECT_EQ(fieldNames(type), (std::vector<std::string> {"a", "b", "a"}));
    Shadowing instance;
    EXPECT_EQ(type->findField("a")->address(&instance), &instance.a);
    EXPECT_EQ(type->field(0)->address(&instance), &static_cast<BasePoint&>(instance).a);
}

TEST(ReflectedClassTest, DerivesFromItselfAndEveryBaseReached)
{
    IType* labelled = builtType<Labelled, LabelledInfo>();
    using CallsTwice = CallsTwiceOf<1>;
    IType* calls = builtType<CallsTwice, CallsTwiceInfo<1>>();
    builtType<Unrelated, UnrelatedInfo>();
    struct Case
    {
        IType* type;
        uint32_t id;
        bool derives;
    };
    const Case cases[] = {
        {labelled, TypeId<Labelled>::get(), true},
        {labelled, TypeId<BasePoint>::get(), true},
        {labelled, TypeId<Unrelated>::get(), false},
        {labelled, TypeId<Callable>::get(), false},
        {calls, TypeId<Callable>::get(), true},
        {calls, TypeId<BasePoint>::get(), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.type->derivesFrom(c.id), c.derives) << c.type->name() << " / " << typeName(c.id);

    ptrdiff_t offset = -1;
    EXPECT_TRUE(calls->baseOffset(TypeId<Callable>::get(), offset));
    EXPECT_EQ(offset, (baseOffsetOf<CallsTwice, Callable>()));
    EXPECT_TRUE(calls->baseOffset(TypeId<CallsTwice>::get(), offset));
    EXPECT_EQ(offset, 0);
    EXPECT_FALSE(calls->baseOffset(TypeId<Unrelated>::get(), offset));
}

TEST(ReflectedClassTest, RebasedMemberAddsItsOffset)
{
    TypedMember<double> member("value", new MemberResolver<Padded, double>(&Padded::value));
    Padded prototype;
    member.resolve(&prototype);
    EXPECT_FALSE(member.hasResolver());
    EXPECT_EQ(member.baseOffset(), 8);
    std::unique_ptr<Member> copy(member.rebased(16));
    char instance[64];
    EXPECT_EQ(copy->address(instance), instance + 24);
    EXPECT_EQ(copy->offset(), 16);
    EXPECT_TRUE(copy->sameOrigin(member));
    EXPECT_FALSE(copy->hasResolver());
}

TEST(ReflectedClassTest, UnresolvedCopyTakesItsOriginsOffsetLater)
{
    TypedMember<double> member("value", new MemberResolver<Padded, double>(&Padded::value));
    std::unique_ptr<Member> copy(member.rebased(0));
    EXPECT_EQ(copy->baseOffset(), 0);
    Padded prototype;
    member.resolve(&prototype);
    copy->resolve(nullptr);
    EXPECT_EQ(copy->baseOffset(), 8);
    // Without an instance a member that still has its resolver stays as it is.
    TypedMember<double> unresolved("value", new MemberResolver<Padded, double>(&Padded::value));
    unresolved.resolve(nullptr);
    EXPECT_TRUE(unresolved.hasResolver());
    EXPECT_EQ(unresolved.baseOffset(), 0);
}

TEST(ReflectedClassTest, ListPropertiesCollectBasesFirst)
{
    IType* type = builtType<MoreLists, MoreListsInfo>();
    EXPECT_TRUE(type->hasListProperties());
    EXPECT_EQ(type->ownListPropertyCount(), 1u);
    ASSERT_EQ(type->listPropertyCount(), 2u);
    EXPECT_EQ((*type->listPropertySlot(0))->name(), "names");
    EXPECT_EQ((*type->listPropertySlot(1))->name(), "more");
    EXPECT_EQ(type->listPropertySlot(2), nullptr);
    EXPECT_FALSE((builtType<BasePoint, BasePointInfo>()->hasListProperties()));

    WithLists lists;
    lists.names = {"one", "two"};
    const ListProperty* names = *builtType<WithLists, WithListsInfo>()->listPropertySlot(0);
    EXPECT_EQ(names->count(&lists), 2u);
}

TEST(ReflectedClassTest, BaseMethodsAreWrappedWithTheirOffset)
{
    using CallsTwice = CallsTwiceOf<2>;
    WarningCapture warnings;
    IType* type = builtType<CallsTwice, CallsTwiceInfo<2>>();
    ASSERT_EQ(type->allMethods().size(), 2u);
    ASSERT_EQ(warnings.messages().size(), 1);
    EXPECT_EQ(warnings.messages()[0], "ERROR: Method name 'run' already exists in type 'CallsTwice'!");
    Method* inherited = type->allMethods()[0];
    EXPECT_TRUE(inherited->isWrapper());
    EXPECT_EQ(inherited->name(), "run");
    CallsTwice instance;
    inherited->invoke(&instance, nullptr);
    EXPECT_EQ(RecordingMethod::lastInstance, static_cast<Callable*>(&instance));
    Method* own = type->findMethod("run");
    EXPECT_FALSE(own->isWrapper());
    own->invoke(&instance, nullptr);
    EXPECT_EQ(RecordingMethod::lastInstance, &instance);
    EXPECT_EQ(type->findMethod("missing"), nullptr);
}

TEST(ReflectedClassTest, TypeAskedDuringItsBuildIsIncomplete)
{
    IType* type = builtType<SelfAsking, SelfAskingInfo>();
    EXPECT_EQ(SelfAsking::fieldsSeenDuringBuild, 0u);
    EXPECT_EQ(type->fieldCount(), 2u);
}
