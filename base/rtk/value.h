#pragma once

#include "base/rtk/type_registry.h"

#include <concepts>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

// Dynamic values: one value of a registered value type behind one interface,
// so that generic code can copy, compare, reset and clone field contents
// without knowing their static type.
namespace Halvorn::RTK {

class IValue
{
public:
    virtual ~IValue() = default;
    virtual void* data() = 0;
    virtual const void* data() const = 0;
    // `source` points to a value of the same type.
    virtual void set(const void* source) = 0;
    virtual void reset() = 0;
    virtual bool equals(const void* source) const = 0;
    virtual uint32_t typeId() const = 0;
    virtual IValue* clone() const = 0;
};

class IValueCreator
{
public:
    virtual ~IValueCreator() = default;
    virtual IValue* create() const = 0;
};

// Equality and default of a value type. Numbers, pointers and texts compare
// exactly (pointers by address, texts by bytes); floats with an absolute
// tolerance of one unit in the last place at 1.0.
template <typename T>
struct ValueTraits
{
    static bool equal(const T& a, const T& b)
    {
        if constexpr (std::equality_comparable<T>) {
            return a == b;
        } else {
            static_assert(std::is_trivially_copyable_v<T>, "value type needs == or plain bytes");
            return std::memcmp(&a, &b, sizeof(T)) == 0;
        }
    }

    static void reset(T& value)
    {
        // Swapping with a fresh value also gives back any storage a container held.
        T fresh{};
        using std::swap;
        swap(value, fresh);
    }
};

template <>
inline bool ValueTraits<float>::equal(const float& a, const float& b)
{
    const float d = a > b ? a - b : b - a;
    return d <= 1.1920929e-7f; // 2^-23
}

template <>
inline bool ValueTraits<double>::equal(const double& a, const double& b)
{
    const double d = a > b ? a - b : b - a;
    return d <= 2.220446049250313e-16; // 2^-52
}

template <typename T>
class Value final : public IValue
{
public:
    Value() : m_value{} {}
    explicit Value(const T& value) : m_value(value) {}

    void* data() override { return &m_value; }
    const void* data() const override { return &m_value; }
    void set(const void* source) override
    {
        if (source)
            m_value = *static_cast<const T*>(source);
    }
    void reset() override { ValueTraits<T>::reset(m_value); }
    bool equals(const void* source) const override
    {
        return source && ValueTraits<T>::equal(m_value, *static_cast<const T*>(source));
    }
    uint32_t typeId() const override { return TypeId<T>::get(); }
    IValue* clone() const override { return new Value<T>(m_value); }

    T& value() { return m_value; }
    const T& value() const { return m_value; }

private:
    T m_value;
};

// "void": holds nothing and equals anything.
template <>
class Value<void> final : public IValue
{
public:
    void* data() override { return nullptr; }
    const void* data() const override { return nullptr; }
    void set(const void*) override {}
    void reset() override {}
    bool equals(const void*) const override { return true; }
    uint32_t typeId() const override { return TypeId<void>::get(); }
    IValue* clone() const override { return new Value<void>; }
};

template <typename T>
class ValueCreator final : public IValueCreator
{
public:
    IValue* create() const override { return new Value<T>; }
};

// A number is kept in an 8-byte slot after the table pointer.
static_assert(sizeof(Value<int8_t>) == 16);
static_assert(sizeof(Value<double>) == 16);
static_assert(sizeof(Value<const char*>) == 16);

} // namespace Halvorn::RTK
