#include "foundation/logging/log_channel.h"

#include "foundation/system/elapsed_time.h"
#include "foundation/numbers/formatter_rounding.h"
#include "foundation/numbers/number_text.h"
#include "foundation/containers/object_id.h"
#include "foundation/numbers/time_text.h"

#include <QtCore/QLoggingCategory>

#include <any>
#include <limits>
#include <thread>

ALogChannel::ALogChannel(const QLoggingCategory& category, const QByteArray& name, uint8_t kind)
    : m_category(&category)
    , m_name(name)
    , m_id(NewUniqueId())
    , m_kind(kind)
    , m_enabled(category.isInfoEnabled())
{
}

ALogChannel::~ALogChannel() = default;

std::optional<TMonitoredValueRow> ALogChannel::monitoringRow(const TAny&)
{
    return std::nullopt;
}

void ALogChannel::reset() {}

void ALogChannel::refreshEnabled() noexcept
{
    setEnabled(m_category->isInfoEnabled());
}

namespace LogChannelDetail {

namespace {

inline void CpuRelax() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// A few hundred nanoseconds: longer than any holder keeps the guard unless
// it was preempted, in which case waiting would not help a real-time thread.
constexpr int kProducerSpins = 256;

} // namespace

bool TOverflowGuard::tryLock() noexcept
{
    for (int spin = 0; spin < kProducerSpins; ++spin) {
        if (!m_busy.test_and_set(std::memory_order_acquire))
            return true;
        CpuRelax();
    }
    return false;
}

void TOverflowGuard::lock() noexcept
{
    while (!tryLock())
        std::this_thread::yield();
}

int32_t OverflowCapacity(int32_t capacity) noexcept
{
    const int64_t doubled = 2 * int64_t(capacity);
    return doubled > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : int32_t(doubled);
}

} // namespace LogChannelDetail

namespace {

template <typename T>
const T& HeldValue(const TAny& value)
{
    const T* held = value.get<T>();
    if (!held)
        throw std::bad_any_cast();
    return *held;
}

// "%1 (%2%)": a value with its share of the reference.
QString WithShare(const QString& text, const QString& percent)
{
    return QStringLiteral("%1 (%2%)").arg(text, percent);
}

} // namespace

// ---- TFloatValueMonitoredChannel

TFloatValueMonitoredChannel::TFloatValueMonitoredChannel(const QLoggingCategory& category, const QByteArray& name,
                                                         bool fractional, int32_t capacity)
    : TLogChannel(category, name, capacity)
    , m_fractional(fractional)
{
}

TFloatValueMonitoredChannel::~TFloatValueMonitoredChannel() = default;

void TFloatValueMonitoredChannel::addValue(double value)
{
    add(TLogEntry<double>(ElapsedNanoseconds(), value));
}

std::optional<TMonitoredValueRow> TFloatValueMonitoredChannel::monitoringRow(const TAny& value)
{
    const double x = HeldValue<double>(value);
    m_range.add(x);
    m_smoothing.add(x);

    const std::optional<double> ref = reference();
    TMonitoredValueRow row;
    row.channelId = id();
    row.channelName = QString::fromUtf8(name());
    row.last = formatValue(x, ref);
    row.minimum = formatValue(m_range.min, ref);
    row.maximum = formatValue(m_range.max, ref);
    row.average = formatValue(m_smoothing.average, ref);
    row.extra = extraText();
    return row;
}

void TFloatValueMonitoredChannel::reset()
{
    m_range.valid = false;
    m_smoothing.average = 0;
}

QString TFloatValueMonitoredChannel::formatValue(double value, std::optional<double> reference) const
{
    if (m_formatter)
        return m_formatter(value, reference);
    if (!m_fractional)
        return Int64ToString(TruncatedInt64(value), kNumGroupDigits);
    const QString text = QString::number(value, 'f', 3);
    if (!reference || *reference == 0)
        return text;
    return WithShare(text, QString::number(TruncatedInt64(value * 100 / *reference)));
}

QString TFloatValueMonitoredChannel::extraText() const
{
    return {};
}

void TFloatValueMonitoredChannel::setFormatter(TFormatter formatter)
{
    m_formatter = std::move(formatter);
}

void TFloatValueMonitoredChannel::setSmoothing(double average, double factor)
{
    m_smoothing.average = average;
    m_smoothing.factor = factor;
}

void TFloatValueMonitoredChannel::setReference(std::optional<double> reference)
{
    m_reference.set(reference);
}

std::optional<double> TFloatValueMonitoredChannel::reference() const
{
    return m_reference.get();
}

// ---- TTimeValueMonitoredChannel

TTimeValueMonitoredChannel::TTimeValueMonitoredChannel(const QLoggingCategory& category, const QByteArray& name,
                                                       int32_t capacity)
    : TLogChannel(category, name, capacity)
{
}

TTimeValueMonitoredChannel::~TTimeValueMonitoredChannel() = default;

std::optional<TMonitoredValueRow> TTimeValueMonitoredChannel::monitoringRow(const TAny& value)
{
    const int64_t d = HeldValue<std::chrono::nanoseconds>(value).count();
    if (d == 0)
        return std::nullopt;
    m_range.add(d);
    m_smoothing.add(double(d));

    TMonitoredValueRow row;
    row.channelId = id();
    row.channelName = QString::fromUtf8(name());
    row.last = formatDuration(d);
    row.minimum = formatDuration(m_range.min);
    row.maximum = formatDuration(m_range.max);
    row.average = formatDuration(TruncatedInt64(m_smoothing.average));
    return row;
}

void TTimeValueMonitoredChannel::reset()
{
    m_range.valid = false;
    m_smoothing.average = 0;
}

QString TTimeValueMonitoredChannel::formatDuration(int64_t nanoseconds) const
{
    const QString text = DurationToString(nanoseconds);
    const std::optional<std::chrono::nanoseconds> ref = reference();
    if (!ref || ref->count() == 0)
        return text;
    return WithShare(text, QString::number(double(nanoseconds) * 100 / double(ref->count()), 'f', 1));
}

void TTimeValueMonitoredChannel::setSmoothing(double average, double factor)
{
    m_smoothing.average = average;
    m_smoothing.factor = factor;
}

void TTimeValueMonitoredChannel::setReference(std::optional<std::chrono::nanoseconds> reference)
{
    m_reference.set(reference ? std::optional<int64_t>(reference->count()) : std::nullopt);
}

std::optional<std::chrono::nanoseconds> TTimeValueMonitoredChannel::reference() const
{
    const std::optional<int64_t> reference = m_reference.get();
    if (!reference)
        return std::nullopt;
    return std::chrono::nanoseconds(*reference);
}

void CreateFloatValueChannel(TRetainPtr<TFloatValueMonitoredChannel>& slot, const QLoggingCategory& category,
                             const QByteArray& name, bool fractional, int32_t capacity)
{
    slot = TRetainPtr<TFloatValueMonitoredChannel>(new TFloatValueMonitoredChannel(category, name, fractional, capacity));
}
