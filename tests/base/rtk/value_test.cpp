#include "base/rtk/core_string.h"
#include "base/rtk/type_registry.h"
#include "base/rtk/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace Halvorn;
using namespace Halvorn::RTK;

namespace {

template <typename T>
std::unique_ptr<IValue> created()
{
    registerBuiltinTypes();
    const IValueCreator* creator = entryFor(TypeId<T>::get()).valueCreator;
    return std::unique_ptr<IValue>(creator ? creator->create() : nullptr);
}

template <typename T>
bool valuesEqual(T a, T b)
{
    Value<T> value(a);
    return value.equals(&b);
}

} // namespace

TEST(ValueTest, FloatToleranceIsAbsolute)
{
    struct Case
    {
        float a, b;
        bool equal;
    };
    const Case cases[] = {
        {1.0f, 1.0f, true},
        {1.0f, 1.0f + std::ldexp(1.0f, -24), true},
        {1.0f, 1.0f + std::ldexp(1.0f, -22), false},
        {1000.0f, 1000.0001f, false},
        {0.0f, -0.0f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(valuesEqual(c.a, c.b), c.equal) << c.a << " vs " << c.b;
}

TEST(ValueTest, DoubleToleranceIsAbsolute)
{
    struct Case
    {
        double a, b;
        bool equal;
    };
    const Case cases[] = {
        {0.5, 0.5 + std::ldexp(1.0, -53), true},
        {1.0, 1.0 + std::ldexp(1.0, -51), false},
        {1e6, 1e6 + 1e-9, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(valuesEqual(c.a, c.b), c.equal) << c.a << " vs " << c.b;
}

TEST(ValueTest, TextPointersCompareByAddress)
{
    const char textA[] = "same";
    const char textB[] = "same";
    EXPECT_FALSE(valuesEqual<const char*>(textA, textB));
    EXPECT_TRUE(valuesEqual<const char*>(textA, textA));
    const char16_t wideA[] = u"same";
    const char16_t wideB[] = u"same";
    EXPECT_FALSE(valuesEqual<const char16_t*>(wideA, wideB));
}

TEST(ValueTest, StringsAndViewsCompareBytes)
{
    EXPECT_TRUE(valuesEqual<Core::String>("abc", std::string("abc")));
    EXPECT_FALSE(valuesEqual<Core::String>("abc", "abd"));
    EXPECT_FALSE(valuesEqual<Core::String>("abc", "abcd"));
    const std::string textA = "view", textB = "view";
    EXPECT_TRUE(valuesEqual<Core::StringView>(textA, textB));
    EXPECT_FALSE(valuesEqual<Core::StringView>(std::string_view(textA).substr(0, 3), textB));
    EXPECT_TRUE(valuesEqual<Core::StringView>({}, {}));
}

TEST(ValueTest, StringListsCompareInOrder)
{
    EXPECT_TRUE(valuesEqual<Core::StringList>({"a", "b"}, {"a", "b"}));
    EXPECT_FALSE(valuesEqual<Core::StringList>({"a", "b"}, {"b", "a"}));
    EXPECT_FALSE(valuesEqual<Core::StringList>({"a"}, {"a", "b"}));
    EXPECT_TRUE(valuesEqual<Core::StringList>({}, {}));
}

TEST(ValueTest, ResetOfStringListOwnsNoStorage)
{
    Value<Core::StringList> list(Core::StringList {"one", "two", "three"});
    list.reset();
    EXPECT_TRUE(list.value().empty());
    EXPECT_EQ(list.value().capacity(), 0u);
}

TEST(ValueTest, VoidEqualsAnythingAndHoldsNothing)
{
    auto value = created<void>();
    ASSERT_TRUE(value);
    EXPECT_EQ(value->data(), nullptr);
    int anything = 5;
    EXPECT_TRUE(value->equals(&anything));
    EXPECT_TRUE(value->equals(nullptr));
    value->set(&anything);
    value->reset();
    EXPECT_EQ(value->typeId(), TypeId<void>::get());
    std::unique_ptr<IValue> copy(value->clone());
    EXPECT_EQ(copy->data(), nullptr);
}

TEST(ValueTest, CreatorsGiveDefaultsAndTheirTypeId)
{
    auto check = [](auto sample, auto fill) {
        using T = decltype(sample);
        auto value = created<T>();
        ASSERT_TRUE(value) << typeName(TypeId<T>::get());
        EXPECT_EQ(value->typeId(), TypeId<T>::get());
        const T zero {};
        EXPECT_TRUE(value->equals(&zero)) << typeName(TypeId<T>::get());
        value->set(&fill);
        EXPECT_TRUE(value->equals(&fill));
        std::unique_ptr<IValue> copy(value->clone());
        EXPECT_EQ(copy->typeId(), value->typeId());
        EXPECT_TRUE(copy->equals(&fill));
        EXPECT_NE(copy->data(), value->data());
        value->reset();
        EXPECT_TRUE(value->equals(&zero));
        EXPECT_TRUE(copy->equals(&fill)) << "a clone is independent";
    };
    static const char text8[] = "x";
    static const char16_t text16[] = u"x";
    check(bool {}, true);
    check(int8_t {}, int8_t(-5));
    check(int16_t {}, int16_t(-300));
    check(int32_t {}, int32_t(-70000));
    check(int64_t {}, int64_t(1) << 40);
    check(uint8_t {}, uint8_t(250));
    check(uint16_t {}, uint16_t(65000));
    check(uint32_t {}, uint32_t(4000000000u));
    check(uint64_t {}, ~uint64_t(0));
    check(float {}, 2.5f);
    check(double {}, -1.25);
    check(static_cast<const char*>(nullptr), static_cast<const char*>(text8));
    check(static_cast<const char16_t*>(nullptr), static_cast<const char16_t*>(text16));
    check(Core::String {}, Core::String("text"));
    check(Core::StringView {}, Core::StringView("view"));
    check(Core::StringList {}, Core::StringList {"a", "b"});
}

TEST(ValueTest, ViewSetCopiesPointerNotText)
{
    std::string text = "abc";
    Value<Core::StringView> view;
    const Core::StringView source(text);
    view.set(&source);
    EXPECT_EQ(view.value().data(), text.data());
    EXPECT_EQ(view.value().size(), 3u);
}
