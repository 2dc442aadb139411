#pragma once

// TAsyncLogger: knows every log channel and, when its owner asks (the
// application's periodic hook on the main thread), takes the buffered
// entries out of the enabled channels, merges them in time order and turns
// text entries into log lines and value entries into monitoring rows. It
// owns no thread and never waits for a producer.

#include "foundation/containers/any.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QString>

#include <cstdint>
#include <vector>

class ALogChannel;

// One entry taken out of a channel.
struct TLogRecord
{
    ALogChannel* channel = nullptr; // not counted: the logger keeps the channel
    int64_t time = 0; // nanoseconds on the process clock
    QByteArray text; // UTF-8; text channels only
    TAny value; // value channels only
    uint32_t tag = 0;
};

// One output line.
struct TLogLine
{
    uint32_t tag = 0;
    QString text;
};

// Called once per processing with the lines; it may take the list over.
using TLogLineReceiver = void (*)(void* user, QList<TLogLine>& lines);

class TAsyncLogger
{
public:
    TAsyncLogger();
    TAsyncLogger(const TAsyncLogger&) = delete;
    TAsyncLogger& operator=(const TAsyncLogger&) = delete;
    // Releases the channel references.
    virtual ~TAsyncLogger();

    // Consumer thread: each channel's reset under the channel's mutex.
    virtual void resetChannels();
    // The row of the value monitoring table that shows the value; -1 for none.
    virtual int32_t publishMonitoredEntry(ALogChannel* channel, const TAny& value);
    // The rows that changed in one processing (possibly none).
    virtual void refreshMonitoredRows(const QList<int32_t>& rows);

    // Any thread: a channel not yet known is appended and its enabled flag
    // set from its category; a known one stays as it is.
    void registerChannel(const TRetainPtr<ALogChannel>& channel);
    // Every channel's enabled flag from its category again (after a rule change).
    void refreshChannelsEnabled();
    int32_t channelCount() const;
    bool hasChannel(const ALogChannel* channel) const;

    // Consumer thread: the entries of every enabled channel, earliest first
    // (equal times in any order). The list is reused by the next collection.
    QList<TLogRecord> collectRecords();
    // Consumer thread: collects, publishes the value entries, refreshes the
    // monitoring rows and hands the text lines "[time category] channel: text"
    // to the receiver when there are any.
    void processEntries(TLogLineReceiver receiver, void* user);

private:
    // A copy of the channel list taken under the mutex: registration may go
    // on while the consumer walks it.
    std::vector<TRetainPtr<ALogChannel>> channelSnapshot() const;

    std::vector<TRetainPtr<ALogChannel>> m_channels; // registration order, each once; guarded by m_mutex
    QList<TLogRecord> m_records; // consumer thread only
    mutable QMutex m_mutex;
};

// The creators' registration: nothing without a logger.
void RegisterLogChannel(TAsyncLogger* logger, const TRetainPtr<ALogChannel>& channel);
// The current logger's channels follow their categories again; nothing
// without a current logger. Runs after every rule update.
void RefreshLogChannelsEnabled();

// The process's current logger, which channel creators register with. Set
// by the logger's settings group when settings load and reset to null
// before the logger is destroyed. Also makes rule updates refresh the
// channels' enabled flags.
void SetAsyncLogger(TAsyncLogger* logger);
// Null when there is none. Any thread.
TAsyncLogger* CurrentAsyncLogger();
// Run by SetAsyncLogger with a logger (not null): creators of channels that
// exist before any logger (the file buffer pool's statistics) set up and
// register their channels there.
// Returns the setup it replaces.
using AsyncLoggerChannelSetup = void (*)();
AsyncLoggerChannelSetup SetAsyncLoggerChannelSetup(AsyncLoggerChannelSetup setup);

// "%05d:%03d.%03d.%03d": seconds, then milliseconds, microseconds and
// nanoseconds of the rest (65.432107008 s reads 00065:432.107.008).
QString LogTimeText(int64_t nanoseconds);
