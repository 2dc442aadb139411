#pragma once

// TStrongBool<Tag>: a yes/no argument that cannot be mixed up with another
// flag or passed as a plain bool by accident: the tag names its meaning
// (TStrongBool<BAWaitAllThreadsStarted_tag>).

template <typename Tag>
class TStrongBool
{
public:
    constexpr explicit TStrongBool(bool value) noexcept
        : m_value(value)
    {
    }

    constexpr bool value() const noexcept { return m_value; }
    constexpr explicit operator bool() const noexcept { return m_value; }

    friend constexpr bool operator==(TStrongBool a, TStrongBool b) noexcept { return a.m_value == b.m_value; }

private:
    bool m_value;
};
