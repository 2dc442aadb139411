#pragma once

// Log channels: named buffers of timed entries in one logging category.
// A producer that must never wait (an audio thread, the file cache) adds
// entries; the asynchronous logger takes them out on its consumer thread.
// Channels are reference counted: their creators and the logger hold them.

#include "foundation/containers/any.h"
#include "foundation/containers/ring_buffer.h"
#include "foundation/logging/log_entry.h"
#include "source/shared/ref_counted.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QByteArray>
#include <QtCore/QMutex>
#include <QtCore/QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

class QLoggingCategory;

// One row of the value monitoring table.
struct TMonitoredValueRow
{
    int64_t channelId = 0;
    QString channelName;
    QString minimum;
    QString average;
    QString maximum;
    QString last;
    QString extra;
};

class ALogChannel : public TRefCounted<>
{
public:
    // The logger takes the entries of a text channel as text, those of any
    // other kind as values.
    static constexpr uint8_t kTextChannel = 0;
    static constexpr uint8_t kValueChannel = 2;

    ALogChannel(const QLoggingCategory& category, const QByteArray& name, uint8_t kind);
    virtual ~ALogChannel();
    ALogChannel(const ALogChannel&) = delete;
    ALogChannel& operator=(const ALogChannel&) = delete;

    // The statistics row for a value just taken out of this channel; empty
    // for channels that keep no statistics. Consumer thread only.
    virtual std::optional<TMonitoredValueRow> monitoringRow(const TAny& value);
    // Removes the oldest entry of the main ring (waiting for the mutex);
    // false, with value empty and time and tag untouched, when there is none.
    virtual bool takeValue(TAny& value, int64_t& time, uint32_t& tag) = 0;
    virtual bool takeText(QByteArray& text, int64_t& time, uint32_t& tag) = 0;
    // Called with mutex() held.
    virtual void reset();

    const QLoggingCategory* category() const noexcept { return m_category; }
    const QByteArray& name() const noexcept { return m_name; }
    int64_t id() const noexcept { return m_id; }
    uint8_t kind() const noexcept { return m_kind; }
    bool isTextChannel() const noexcept { return m_kind == kTextChannel; }
    QMutex& mutex() noexcept { return m_mutex; }

    // Producers look at the flag before they build an entry. Written by the
    // logger's thread, read without a lock: an entry may still arrive just
    // after the flag was cleared.
    bool isEnabled() const noexcept { return m_enabled.load(std::memory_order_relaxed); }
    void setEnabled(bool enabled) noexcept { m_enabled.store(enabled, std::memory_order_relaxed); }
    // The flag from the category's info level.
    void refreshEnabled() noexcept;

private:
    const QLoggingCategory* m_category;
    const QByteArray m_name; // UTF-8
    const int64_t m_id; // keys the channel's monitoring row
    QMutex m_mutex; // taken by the consumer for each entry; only tried by producers
    const uint8_t m_kind;
    std::atomic<bool> m_enabled;
};

namespace LogChannelDetail {

// Guards a channel's overflow ring between producers and the consumer's
// reset. Held only for a few copies, never across a wait.
class TOverflowGuard
{
public:
    // Spins a short while; false when the guard stays busy.
    bool tryLock() noexcept;
    // Consumer side: spins until the guard is free.
    void lock() noexcept;
    void unlock() noexcept { m_busy.clear(std::memory_order_release); }

private:
    std::atomic_flag m_busy = ATOMIC_FLAG_INIT;
};

// The overflow ring has twice the main ring's slots, at most INT32_MAX.
int32_t OverflowCapacity(int32_t capacity) noexcept;

// Statistics of the monitored channels, consumer thread only.
template <typename T>
struct TValueRange
{
    T min{};
    T max{};
    bool valid = false;

    // The first value after a reset sets both ends.
    void add(T x)
    {
        if (!valid) {
            min = x;
            max = x;
            valid = true;
        } else if (x > max) {
            max = x;
        } else if (x < min) {
            min = x;
        }
    }
};

struct TSmoothing
{
    double average = 0;
    double factor = 0.9;

    // (1 - factor) * x + factor * average, written so that 1 - 0.9 does
    // not round: the first value 50 gives exactly 5.
    void add(double x) { average = x + factor * (average - x); }
};

// The reference value of a monitored channel: set on any thread, read by
// the consumer.
template <typename T>
class TSharedReference
{
public:
    void set(std::optional<T> reference) noexcept
    {
        m_isSet.store(false, std::memory_order_relaxed);
        if (reference) {
            m_value.store(*reference, std::memory_order_relaxed);
            m_isSet.store(true, std::memory_order_release);
        }
    }
    std::optional<T> get() const noexcept
    {
        if (!m_isSet.load(std::memory_order_acquire))
            return std::nullopt;
        return m_value.load(std::memory_order_relaxed);
    }

private:
    std::atomic<T> m_value{};
    std::atomic<bool> m_isSet{false};
};

} // namespace LogChannelDetail

// A channel of entries E (an ALogEntry type), kept by value in two fixed
// rings: the main ring that the consumer reads and an overflow ring with
// twice its slots where entries wait while the consumer holds the channel.
template <typename E>
class TLogChannel : public ALogChannel
{
public:
    TLogChannel(const QLoggingCategory& category, const QByteArray& name, int32_t capacity,
                uint8_t kind = kValueChannel)
        : ALogChannel(category, name, kind)
        , m_ring(capacity)
        , m_overflow(LogChannelDetail::OverflowCapacity(m_ring.capacity()))
    {
    }

    // real-time: no locks waited for, no allocation.
    // Producer's operation. When the consumer holds the channel, the entry
    // waits in the overflow ring; otherwise the waiting entries move to the
    // main ring first, so that entries reach it in the order they were added.
    // When both rings are full the oldest waiting entry is overwritten.
    void add(const E& entry)
    {
        if (!mutex().tryLock()) {
            if (m_overflowGuard.tryLock()) {
                m_overflow.push(entry);
                m_overflowGuard.unlock();
            }
            // else another producer is in the overflow ring: the entry is
            // dropped rather than waited for
            return;
        }
        if (m_overflowGuard.tryLock()) {
            while (!m_overflow.isEmpty() && ringHasRoom())
                m_ring.push(m_overflow.pop());
            if (ringHasRoom())
                m_ring.push(entry);
            else
                m_overflow.push(entry);
            m_overflowGuard.unlock();
        } else if (ringHasRoom()) {
            m_ring.push(entry);
        }
        mutex().unlock();
    }

    bool takeValue(TAny& value, int64_t& time, uint32_t& tag) override
    {
        std::optional<E> entry = takeOldest();
        if (!entry) {
            value.reset();
            return false;
        }
        value = entry->value();
        time = entry->time;
        tag = entry->tag;
        return true;
    }

    bool takeText(QByteArray& text, int64_t& time, uint32_t& tag) override
    {
        std::optional<E> entry = takeOldest();
        if (!entry)
            return false;
        text = entry->text();
        time = entry->time;
        tag = entry->tag;
        return true;
    }

    // Drops every buffered entry.
    void reset() override
    {
        m_ring.setCapacity(m_ring.capacity(), true);
        // Producers write the overflow ring while the consumer holds mutex().
        m_overflowGuard.lock();
        m_overflow.setCapacity(m_overflow.capacity(), true);
        m_overflowGuard.unlock();
    }

    int32_t capacity() const noexcept { return m_ring.capacity(); }

private:
    bool ringHasRoom() const noexcept { return m_ring.size() < m_ring.capacity(); }

    // The mutex is held only while one entry is removed.
    std::optional<E> takeOldest()
    {
        QMutexLocker lock(&mutex());
        if (m_ring.isEmpty())
            return std::nullopt;
        std::optional<E> entry(m_ring.pop());
        return entry;
    }

    TRingBuffer<E> m_ring; // guarded by mutex()
    TRingBuffer<E> m_overflow; // guarded by m_overflowGuard
    LogChannelDetail::TOverflowGuard m_overflowGuard;
};

// A value channel of doubles that keeps, for the value monitoring table,
// the smallest, largest and smoothed value since its creation or last reset.
class TFloatValueMonitoredChannel : public TLogChannel<TLogEntry<double>>
{
public:
    // Formats a displayed value; the second argument is the reference, when set.
    using TFormatter = std::function<QString(double value, std::optional<double> reference)>;

    // fractional: values show three decimals instead of a whole number.
    TFloatValueMonitoredChannel(const QLoggingCategory& category, const QByteArray& name, bool fractional,
                                int32_t capacity);
    ~TFloatValueMonitoredChannel() override;

    // real-time: the value stamped with the process clock (see add).
    void addValue(double value);

    // Consumer thread: updates the statistics with the double that value
    // holds (std::bad_any_cast for another type) and gives the row.
    std::optional<TMonitoredValueRow> monitoringRow(const TAny& value) override;
    // Forgets the statistics; the buffered entries stay.
    void reset() override;
    virtual QString formatValue(double value, std::optional<double> reference) const;
    virtual QString extraText() const;

    // Set before the channel is registered.
    void setFormatter(TFormatter formatter);
    // The smoothed value starts at average; each value x makes it
    // (1 - factor) * x + factor * average.
    void setSmoothing(double average, double factor);
    // The value that counts as 100 %. Any thread.
    void setReference(std::optional<double> reference);
    std::optional<double> reference() const;

private:
    TFormatter m_formatter;
    const bool m_fractional;
    LogChannelDetail::TValueRange<double> m_range;
    LogChannelDetail::TSharedReference<double> m_reference;
    LogChannelDetail::TSmoothing m_smoothing;
};

// A value channel of durations, shown as times and, with a reference, as a
// share of it (the device layer's processing period, for example).
class TTimeValueMonitoredChannel : public TLogChannel<TLogEntry<std::chrono::nanoseconds>>
{
public:
    TTimeValueMonitoredChannel(const QLoggingCategory& category, const QByteArray& name, int32_t capacity);
    ~TTimeValueMonitoredChannel() override;

    // Consumer thread: a zero duration neither counts nor gives a row.
    std::optional<TMonitoredValueRow> monitoringRow(const TAny& value) override;
    // Forgets the statistics; the buffered entries stay.
    void reset() override;
    // The duration text, with the share of the reference when one is set.
    QString formatDuration(int64_t nanoseconds) const;

    void setSmoothing(double average, double factor);
    // The duration that counts as 100 %. Any thread.
    void setReference(std::optional<std::chrono::nanoseconds> reference);
    std::optional<std::chrono::nanoseconds> reference() const;

private:
    LogChannelDetail::TValueRange<int64_t> m_range; // nanoseconds
    LogChannelDetail::TSmoothing m_smoothing; // nanoseconds
    LogChannelDetail::TSharedReference<int64_t> m_reference; // nanoseconds
};

// Makes a float-value monitored channel and stores a counted reference to it
// in slot. Registering it with the logger is the caller's step.
void CreateFloatValueChannel(TRetainPtr<TFloatValueMonitoredChannel>& slot, const QLoggingCategory& category,
                             const QByteArray& name, bool fractional, int32_t capacity);
