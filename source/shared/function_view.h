#pragma once

// TFunctionView: a reference to a callable that the caller keeps alive for
// the duration of the call it is passed to. Two pointers, no allocation;
// never store one beyond that call.

#include <memory>
#include <type_traits>
#include <utility>

template <typename Signature>
class TFunctionView;

template <typename Result, typename... Args>
class TFunctionView<Result(Args...)>
{
public:
    template <typename Callable,
              typename = std::enable_if_t<!std::is_same_v<std::decay_t<Callable>, TFunctionView>
                                          && std::is_invocable_r_v<Result, Callable&, Args...>>>
    TFunctionView(Callable&& callable) noexcept
        : m_object(const_cast<void*>(static_cast<const void*>(std::addressof(callable))))
        , m_call(&call<std::remove_reference_t<Callable>>)
    {
    }

    Result operator()(Args... args) const { return m_call(m_object, std::forward<Args>(args)...); }

private:
    template <typename Callable>
    static Result call(void* object, Args... args)
    {
        return (*static_cast<Callable*>(object))(std::forward<Args>(args)...);
    }

    void* m_object;
    Result (*m_call)(void*, Args...);
};
