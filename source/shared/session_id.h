#pragma once

// TSessionId<Tag>: a 64-bit id of one family of objects (threads, documents,
// effect instances) that stays unique for the run. The tag only keeps the
// families apart; 0 means "no object" and is never handed out.

#include <QtCore/QDataStream>
#include <QtCore/QHashFunctions>

#include <cstdint>
#include <utility>

template <typename Tag>
class TSessionId
{
public:
    constexpr TSessionId() noexcept = default;
    constexpr explicit TSessionId(int64_t value) noexcept
        : m_value(value)
    {
    }

    constexpr int64_t value() const noexcept { return m_value; }
    constexpr bool isValid() const noexcept { return m_value != 0; }

    friend constexpr bool operator==(TSessionId a, TSessionId b) noexcept { return a.m_value == b.m_value; }
    friend constexpr bool operator<(TSessionId a, TSessionId b) noexcept { return a.m_value < b.m_value; }

    template <typename H>
    friend H AbslHashValue(H state, TSessionId id)
    {
        return H::combine(std::move(state), id.m_value);
    }
    friend size_t qHash(TSessionId id, size_t seed = 0) noexcept { return qHash(id.m_value, seed); }

    friend QDataStream& operator<<(QDataStream& stream, TSessionId id)
    {
        return stream << qint64(id.m_value);
    }
    friend QDataStream& operator>>(QDataStream& stream, TSessionId& id)
    {
        qint64 value = 0;
        stream >> value;
        id.m_value = value;
        return stream;
    }

private:
    int64_t m_value = 0;
};

class TThread;
using TThreadSessionId = TSessionId<TThread>;
