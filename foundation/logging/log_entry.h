#pragma once

// Timed entries of the log channels. Producers on real-time threads copy
// them by value into the channels' fixed rings, so an entry is plain data:
// the time, a tag and an eight-byte payload. Its value and text forms are
// made on the reading side only.

#include "foundation/containers/any.h"

#include <QtCore/QByteArray>

#include <chrono>
#include <cstdint>

class ALogEntry
{
public:
    ALogEntry() noexcept = default;
    ALogEntry(int64_t time, uint32_t tag) noexcept
        : time(time)
        , tag(tag)
    {
    }

    // The payload; empty for the base.
    virtual TAny value() const { return {}; }
    // The payload as text; empty for the base.
    virtual QByteArray text() const { return {}; }

    // Entries live by value in rings and are never deleted through the base,
    // so the destructor stays trivial: dropping an entry costs nothing.
    int64_t time = 0; // nanoseconds on the process clock when the entry was made
    uint32_t tag = 0; // the producer's number; 0 for the program's value entries
};

// An entry whose payload is one V, held as a TAny by value().
template <typename V>
class TValueLogEntry : public ALogEntry
{
public:
    TValueLogEntry() noexcept = default;
    TValueLogEntry(int64_t time, V payload, uint32_t tag = 0) noexcept
        : ALogEntry(time, tag)
        , payload(payload)
    {
    }

    TAny value() const override { return TAny(payload); }

    V payload{};
};

// Specialised for each payload type, which gives the text form.
template <typename V>
class TLogEntry;

template <>
class TLogEntry<double> final : public TValueLogEntry<double>
{
public:
    using TValueLogEntry::TValueLogEntry;
    // "%.2lf" of the value.
    QByteArray text() const override;
};

template <>
class TLogEntry<std::chrono::nanoseconds> final : public TValueLogEntry<std::chrono::nanoseconds>
{
public:
    using TValueLogEntry::TValueLogEntry;
    // The count of nanoseconds in decimal.
    QByteArray text() const override;
};
