#pragma once

// The entries that the real-time side of playback writes into log channels:
// text entries that point to fixed strings, and the streaming entries of the
// device thread and the output stream (block, play session, a message and a
// duration or a number). Entries are plain data copied into the channels'
// fixed rings; their text is made on the reading side only.

#include "foundation/logging/log_channel.h"
#include "foundation/logging/log_entry.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <optional>

// A text entry; the characters are never copied, so they must live for the
// whole process (literals).
template <>
class TLogEntry<const char*> final : public TValueLogEntry<const char*>
{
public:
    using TValueLogEntry::TValueLogEntry;
    // The characters up to the terminating zero; empty for null.
    QByteArray text() const override;
};

class TStreamingLogEntry final : public ALogEntry
{
public:
    TStreamingLogEntry() noexcept = default;
    TStreamingLogEntry(int64_t time, uint64_t block, uint32_t session, const char* message) noexcept
        : ALogEntry(time, 0)
        , block(block)
        , session(session)
        , message(message)
    {
    }

    // A heap copy of the whole entry.
    TAny value() const override;
    // "block / session : message", then " -> " and the duration or the number when there is one.
    QByteArray text() const override;

    TStreamingLogEntry& withDuration(int64_t nanoseconds) noexcept
    {
        duration = nanoseconds;
        hasDuration = true;
        return *this;
    }
    TStreamingLogEntry& withNumber(int32_t value) noexcept
    {
        number = value;
        hasNumber = true;
        return *this;
    }

    int64_t duration = 0; // nanoseconds
    bool hasDuration = false;
    int32_t number = 0;
    bool hasNumber = false;
    uint64_t block = 0;
    uint32_t session = 0; // 0 to 255
    const char* message = ""; // a fixed string, never owned
};

using TTextLogChannel = TLogChannel<TLogEntry<const char*>>;
using TStreamingLogChannel = TLogChannel<TStreamingLogEntry>;

// The value text of the output stream's float channels: one decimal, and
// with a reference its integer share in percent ("3.0 (75%)").
QString FormatQueueLevel(double value, std::optional<double> reference);

// Adds to a registered channel only when it is enabled. real-time: no locks
// waited for, no allocation
template <typename Channel, typename Entry>
void AddIfEnabled(Channel* channel, const Entry& entry)
{
    if (channel != nullptr && channel->isEnabled())
        channel->add(entry);
}
