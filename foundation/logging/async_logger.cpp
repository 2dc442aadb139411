#include "foundation/logging/async_logger.h"

#include "foundation/logging/log_channel.h"
#include "foundation/logging/log_rules.h"

#include <QtCore/QLoggingCategory>

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>

namespace {

// Set on the main thread; channel creators read it on any thread.
std::atomic<TAsyncLogger*> currentLogger{nullptr};
std::atomic<AsyncLoggerChannelSetup> channelSetup{nullptr};

QString LineText(const TLogRecord& record)
{
    const ALogChannel& channel = *record.channel;
    // One pass over the pattern: a "%1" inside a name or text stays as it is.
    return QStringLiteral("[%1 %2] %3: %4")
        .arg(LogTimeText(record.time), QString::fromUtf8(channel.category()->categoryName()),
             QString::fromUtf8(channel.name()), QString::fromUtf8(record.text));
}

} // namespace

TAsyncLogger::TAsyncLogger()
{
    m_channels.reserve(10);
}

TAsyncLogger::~TAsyncLogger() = default;

void TAsyncLogger::resetChannels()
{
    for (const TRetainPtr<ALogChannel>& channel : channelSnapshot()) {
        QMutexLocker lock(&channel->mutex());
        channel->reset();
    }
}

int32_t TAsyncLogger::publishMonitoredEntry(ALogChannel*, const TAny&)
{
    return -1;
}

void TAsyncLogger::refreshMonitoredRows(const QList<int32_t>&) {}

void TAsyncLogger::registerChannel(const TRetainPtr<ALogChannel>& channel)
{
    if (!channel)
        return;
    QMutexLocker lock(&m_mutex);
    if (std::find(m_channels.cbegin(), m_channels.cend(), channel) != m_channels.cend())
        return;
    m_channels.push_back(channel);
    channel->refreshEnabled();
}

void TAsyncLogger::refreshChannelsEnabled()
{
    QMutexLocker lock(&m_mutex);
    for (const TRetainPtr<ALogChannel>& channel : m_channels)
        channel->refreshEnabled();
}

int32_t TAsyncLogger::channelCount() const
{
    QMutexLocker lock(&m_mutex);
    return int32_t(m_channels.size());
}

bool TAsyncLogger::hasChannel(const ALogChannel* channel) const
{
    QMutexLocker lock(&m_mutex);
    return std::any_of(m_channels.cbegin(), m_channels.cend(),
                       [channel](const TRetainPtr<ALogChannel>& known) { return known.get() == channel; });
}

std::vector<TRetainPtr<ALogChannel>> TAsyncLogger::channelSnapshot() const
{
    QMutexLocker lock(&m_mutex);
    return m_channels;
}

QList<TLogRecord> TAsyncLogger::collectRecords()
{
    m_records.clear(); // a list still shared with an earlier caller is left to it
    for (const TRetainPtr<ALogChannel>& channel : channelSnapshot()) {
        if (!channel->isEnabled())
            continue;
        TLogRecord record;
        record.channel = channel.get();
        if (channel->isTextChannel()) {
            while (channel->takeText(record.text, record.time, record.tag))
                m_records.append(record);
        } else {
            while (channel->takeValue(record.value, record.time, record.tag))
                m_records.append(record);
        }
    }
    if (m_records.size() >= 2)
        std::sort(m_records.begin(), m_records.end(),
                  [](const TLogRecord& a, const TLogRecord& b) { return a.time < b.time; });
    return m_records;
}

void TAsyncLogger::processEntries(TLogLineReceiver receiver, void* user)
{
    const QList<TLogRecord> records = collectRecords();
    QList<TLogLine> lines;
    lines.reserve(records.size());
    QList<int32_t> rows;
    rows.reserve(channelCount());
    for (const TLogRecord& record : records) {
        if (record.channel->isTextChannel()) {
            lines.append(TLogLine{record.tag, LineText(record)});
        } else {
            const int32_t row = publishMonitoredEntry(record.channel, record.value);
            if (row >= 0)
                rows.append(row);
        }
    }
    refreshMonitoredRows(rows);
    if (!lines.isEmpty() && receiver)
        receiver(user, lines);
}

void RegisterLogChannel(TAsyncLogger* logger, const TRetainPtr<ALogChannel>& channel)
{
    if (logger)
        logger->registerChannel(channel);
}

void RefreshLogChannelsEnabled()
{
    if (TAsyncLogger* logger = currentLogger.load(std::memory_order_acquire))
        logger->refreshChannelsEnabled();
}

void SetAsyncLogger(TAsyncLogger* logger)
{
    currentLogger.store(logger, std::memory_order_release);
    SetLogChannelsRefresher(&RefreshLogChannelsEnabled);
    if (logger) {
        if (const AsyncLoggerChannelSetup setup = channelSetup.load())
            setup();
    }
}

TAsyncLogger* CurrentAsyncLogger()
{
    return currentLogger.load(std::memory_order_acquire);
}

AsyncLoggerChannelSetup SetAsyncLoggerChannelSetup(AsyncLoggerChannelSetup setup)
{
    return channelSetup.exchange(setup);
}

QString LogTimeText(int64_t nanoseconds)
{
    const int64_t seconds = nanoseconds / 1000000000;
    const int64_t rest = nanoseconds % 1000000000;
    char text[64];
    std::snprintf(text, sizeof text, "%05" PRId64 ":%03d.%03d.%03d", seconds, int(rest / 1000000),
                  int(rest / 1000 % 1000), int(rest % 1000));
    return QString::fromLatin1(text);
}
