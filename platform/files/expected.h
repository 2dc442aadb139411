#pragma once

// The result of a file-system operation: a value or the error that stopped it.
// The file-system layer never throws to its callers; every failure travels in
// one of these.

#include <type_traits>
#include <utility>
#include <variant>

namespace Halvorn::Core {

template <class T, class E>
class Expected
{
public:
    using ValueType = T;
    using ErrorType = E;

    Expected(const T& value) : m_storage(std::in_place_index<0>, value) {}
    Expected(T&& value) : m_storage(std::in_place_index<0>, std::move(value)) {}
    Expected(const E& error) : m_storage(std::in_place_index<1>, error) {}
    Expected(E&& error) : m_storage(std::in_place_index<1>, std::move(error)) {}

    bool hasValue() const noexcept { return m_storage.index() == 0; }
    explicit operator bool() const noexcept { return hasValue(); }

    // Only when hasValue().
    T& value() & { return std::get<0>(m_storage); }
    const T& value() const& { return std::get<0>(m_storage); }
    T&& value() && { return std::get<0>(std::move(m_storage)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // Only when !hasValue().
    const E& error() const& { return std::get<1>(m_storage); }
    E&& error() && { return std::get<1>(std::move(m_storage)); }

    // The value wrapped through f; an error is copied through unchanged.
    template <class F>
    auto map(F&& f) const -> Expected<std::invoke_result_t<F, const T&>, E>
    {
        if (hasValue())
            return std::forward<F>(f)(value());
        return error();
    }

    // f returns an Expected itself; an error is copied through unchanged.
    template <class F>
    auto andThen(F&& f) const -> std::invoke_result_t<F, const T&>
    {
        if (hasValue())
            return std::forward<F>(f)(value());
        return error();
    }

private:
    std::variant<T, E> m_storage;
};

// Success carries no data but still holds an error object: the "no error" one
// (a default-constructed E) with the has-value flag set.
template <class E>
class Expected<void, E>
{
public:
    using ValueType = void;
    using ErrorType = E;

    Expected() = default; // success
    Expected(const E& error) : m_error(error), m_hasValue(false) {}
    Expected(E&& error) : m_error(std::move(error)), m_hasValue(false) {}

    static Expected successResult() { return Expected(); }
    static Expected errorResult(E error) { return Expected(std::move(error)); }

    bool hasValue() const noexcept { return m_hasValue; }
    explicit operator bool() const noexcept { return m_hasValue; }
    const E& error() const& { return m_error; }
    E&& error() && { return std::move(m_error); }

    template <class F>
    auto andThen(F&& f) const -> std::invoke_result_t<F>
    {
        if (m_hasValue)
            return std::forward<F>(f)();
        return m_error;
    }

private:
    E m_error {};
    bool m_hasValue = true;
};

} // namespace Halvorn::Core
