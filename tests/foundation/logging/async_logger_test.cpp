#include "foundation/logging/async_logger.h"

#include "foundation/system/elapsed_time.h"
#include "foundation/logging/log_channel.h"
#include "foundation/logging/log_rules.h"
#include "foundation/logging/log_switches.h"
#include "tests/support/log_capture.h"
#include "tests/foundation/logging/log_switches_reset.h"

#include <QtCore/QLoggingCategory>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(TestLoggerCategory, "Test.AsyncLogger", QtInfoMsg)
// Info off until a rule switches it on.
Q_LOGGING_CATEGORY(TestRuledCategory, "Test.AsyncLoggerRuled", QtWarningMsg)

using TDoubleChannel = TLogChannel<TLogEntry<double>>;

TRetainPtr<TDoubleChannel> TextChannel(const QByteArray& name, int32_t capacity = 100)
{
    return TRetainPtr<TDoubleChannel>(
        new TDoubleChannel(TestLoggerCategory(), name, capacity, ALogChannel::kTextChannel));
}

TRetainPtr<TFloatValueMonitoredChannel> ValueChannel(const QByteArray& name)
{
    TRetainPtr<TFloatValueMonitoredChannel> channel;
    CreateFloatValueChannel(channel, TestLoggerCategory(), name, true, 100);
    return channel;
}

// Records what the logger hands out; rows are the channel's position in
// the order of first publication, or -1 for channels named "unshown".
class TRecordingLogger : public TAsyncLogger
{
public:
    int32_t publishMonitoredEntry(ALogChannel* channel, const TAny& value) override
    {
        published.emplace_back(channel, *value.get<double>());
        if (channel->name() == "unshown")
            return -1;
        const auto it = std::find(rowChannels.begin(), rowChannels.end(), channel);
        if (it != rowChannels.end())
            return int32_t(it - rowChannels.begin());
        rowChannels.push_back(channel);
        return int32_t(rowChannels.size() - 1);
    }
    void refreshMonitoredRows(const QList<int32_t>& rows) override { refreshedRows.push_back(rows); }

    // Receives the lines of one processing.
    static void receive(void* user, QList<TLogLine>& lines)
    {
        auto* self = static_cast<TRecordingLogger*>(user);
        ++self->receiverCalls;
        self->lines.append(std::move(lines));
    }
    void process() { processEntries(&TRecordingLogger::receive, this); }

    std::vector<std::pair<ALogChannel*, double>> published;
    std::vector<ALogChannel*> rowChannels;
    std::vector<QList<int32_t>> refreshedRows;
    QList<TLogLine> lines;
    int receiverCalls = 0;
};

QStringList LineTexts(const QList<TLogLine>& lines)
{
    QStringList texts;
    for (const TLogLine& line : lines)
        texts.append(line.text);
    return texts;
}

TEST(LogTimeText, SecondsThenMillisecondsMicrosecondsAndNanoseconds)
{
    const struct
    {
        int64_t nanoseconds;
        const char* text;
    } cases[] = {
        {0, "00000:000.000.000"},
        {1, "00000:000.000.001"},
        {999999999, "00000:999.999.999"},
        {65432107008, "00065:432.107.008"},
        {99999000000000, "99999:000.000.000"},
        // the seconds field widens rather than cuts
        {100000000000000, "100000:000.000.000"},
        {int64_t(3000000) * 1000000000 + 5, "3000000:000.000.005"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LogTimeText(c.nanoseconds), QString::fromLatin1(c.text)) << c.nanoseconds;
}

TEST(AsyncLogger, TextEntryBecomesOneLineWithTimeCategoryChannelAndText)
{
    TRecordingLogger logger;
    const TRetainPtr<TDoubleChannel> channel = TextChannel("gui timer 1");
    RegisterLogChannel(&logger, channel);
    channel->add(TLogEntry<double>(65432107008, 3.14159, 7));
    logger.process();
    ASSERT_EQ(logger.lines.size(), 1);
    EXPECT_EQ(logger.lines[0].text, QStringLiteral("[00065:432.107.008 Test.AsyncLogger] gui timer 1: 3.14"));
    EXPECT_EQ(logger.lines[0].tag, 7u);
    EXPECT_EQ(logger.receiverCalls, 1);
    EXPECT_TRUE(logger.published.empty());
}

TEST(AsyncLogger, PlaceholdersInNamesAreNotReplaced)
{
    TRecordingLogger logger;
    const TRetainPtr<TDoubleChannel> channel = TextChannel("%1 %4 \xc3\xa9t\xc3\xa9");
    RegisterLogChannel(&logger, channel);
    channel->add(TLogEntry<double>(0, 1));
    logger.process();
    ASSERT_EQ(logger.lines.size(), 1);
    EXPECT_EQ(logger.lines[0].text,
              QStringLiteral("[00000:000.000.000 Test.AsyncLogger] %1 %4 ") + QString::fromUtf8("\xc3\xa9t\xc3\xa9: 1.00"));
}

TEST(AsyncLogger, WithoutChannelsRowsAreRefreshedAndNoLinesSent)
{
    TRecordingLogger logger;
    logger.process();
    ASSERT_EQ(logger.refreshedRows.size(), 1u);
    EXPECT_TRUE(logger.refreshedRows[0].isEmpty());
    EXPECT_EQ(logger.receiverCalls, 0);
    EXPECT_TRUE(logger.collectRecords().isEmpty());
}

TEST(AsyncLogger, InterleavedChannelsComeOutInTimeOrder)
{
    TRecordingLogger logger;
    const TRetainPtr<TDoubleChannel> a = TextChannel("a");
    const TRetainPtr<TDoubleChannel> b = TextChannel("b");
    RegisterLogChannel(&logger, a);
    RegisterLogChannel(&logger, b);
    for (int i = 0; i < 6; ++i)
        (i % 2 ? b : a)->add(TLogEntry<double>(1000000000 - i * 1000, i));
    logger.process();
    EXPECT_EQ(LineTexts(logger.lines),
              QStringList({QStringLiteral("[00000:999.995.000 Test.AsyncLogger] b: 5.00"),
                           QStringLiteral("[00000:999.996.000 Test.AsyncLogger] a: 4.00"),
                           QStringLiteral("[00000:999.997.000 Test.AsyncLogger] b: 3.00"),
                           QStringLiteral("[00000:999.998.000 Test.AsyncLogger] a: 2.00"),
                           QStringLiteral("[00000:999.999.000 Test.AsyncLogger] b: 1.00"),
                           QStringLiteral("[00001:000.000.000 Test.AsyncLogger] a: 0.00")}));
}

// Producers on several threads, each with its own channel, stamping with
// the process clock; a consumer processes meanwhile. Every processing hands
// out its lines in time order, and each channel's entries keep their order.
TEST(AsyncLogger, SeveralProducersComeOutInTimeOrder)
{
    TRecordingLogger logger;
    constexpr int kProducers = 4;
    constexpr int kPerProducer = 2000;
    std::vector<TRetainPtr<TDoubleChannel>> channels;
    for (int p = 0; p < kProducers; ++p) {
        channels.push_back(TextChannel("producer " + QByteArray::number(p), 4096));
        RegisterLogChannel(&logger, channels.back());
    }
    std::atomic<int> running{kProducers};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < kPerProducer; ++i)
                channels[size_t(p)]->add(TLogEntry<double>(ElapsedNanoseconds(), i));
            --running;
        });
    }
    std::vector<QList<TLogRecord>> batches;
    while (running.load() > 0)
        batches.push_back(logger.collectRecords());
    for (std::thread& producer : producers)
        producer.join();
    for (const TRetainPtr<TDoubleChannel>& channel : channels)
        channel->add(TLogEntry<double>(ElapsedNanoseconds(), kPerProducer)); // moves what waits
    batches.push_back(logger.collectRecords());

    std::vector<int> lastValue(kProducers, -1);
    int count = 0;
    for (const QList<TLogRecord>& batch : batches) {
        for (qsizetype i = 0; i < batch.size(); ++i) {
            if (i > 0) {
                ASSERT_LE(batch[i - 1].time, batch[i].time);
            }
            const int producer = batch[i].channel->name().back() - '0';
            const int value = int(batch[i].text.toDouble());
            ASSERT_GT(value, lastValue[size_t(producer)]);
            lastValue[size_t(producer)] = value;
            ++count;
        }
    }
    for (int p = 0; p < kProducers; ++p)
        EXPECT_EQ(lastValue[size_t(p)], kPerProducer); // the newest entries are kept
    EXPECT_GT(count, kProducers);
}

TEST(AsyncLogger, RegisteringTwiceKeepsOneReference)
{
    TAsyncLogger logger;
    const TRetainPtr<TDoubleChannel> channel = TextChannel("twice");
    RegisterLogChannel(&logger, channel);
    RegisterLogChannel(&logger, channel);
    EXPECT_EQ(channel->referenceCount(), 2);
    EXPECT_EQ(logger.channelCount(), 1);
    EXPECT_TRUE(logger.hasChannel(channel.get()));
    RegisterLogChannel(nullptr, channel); // no logger: nothing
    RegisterLogChannel(&logger, TRetainPtr<ALogChannel>());
    EXPECT_EQ(channel->referenceCount(), 2);
    EXPECT_EQ(logger.channelCount(), 1);
}

TEST(AsyncLogger, LoggerKeepsItsChannelsAliveUntilDestroyed)
{
    TDoubleChannel* raw = nullptr;
    {
        TAsyncLogger logger;
        {
            const TRetainPtr<TDoubleChannel> channel = TextChannel("kept");
            raw = channel.get();
            RegisterLogChannel(&logger, channel);
        }
        EXPECT_EQ(raw->referenceCount(), 1);
        raw->retain();
    }
    EXPECT_EQ(raw->referenceCount(), 1);
    TRefCounted<>::release(raw);
}

TEST(AsyncLogger, ValueEntriesBecomeRowsAndUnshownOnesNothing)
{
    TRecordingLogger logger;
    const TRetainPtr<TFloatValueMonitoredChannel> shown = ValueChannel("shown");
    const TRetainPtr<TFloatValueMonitoredChannel> unshown = ValueChannel("unshown");
    RegisterLogChannel(&logger, shown);
    RegisterLogChannel(&logger, unshown);
    shown->add(TLogEntry<double>(10, 1.5));
    unshown->add(TLogEntry<double>(20, 2.5));
    shown->add(TLogEntry<double>(30, 3.5));
    logger.process();
    ASSERT_EQ(logger.published.size(), 3u);
    EXPECT_EQ(logger.published[0], std::make_pair(static_cast<ALogChannel*>(shown.get()), 1.5));
    EXPECT_EQ(logger.published[1], std::make_pair(static_cast<ALogChannel*>(unshown.get()), 2.5));
    EXPECT_EQ(logger.published[2], std::make_pair(static_cast<ALogChannel*>(shown.get()), 3.5));
    ASSERT_EQ(logger.refreshedRows.size(), 1u);
    EXPECT_EQ(logger.refreshedRows[0], QList<int32_t>({0, 0}));
    EXPECT_EQ(logger.receiverCalls, 0); // value entries make no lines
}

TEST(AsyncLogger, BaseLoggerPublishesNoRows)
{
    TAsyncLogger logger;
    const TRetainPtr<TFloatValueMonitoredChannel> channel = ValueChannel("values");
    RegisterLogChannel(&logger, channel);
    channel->add(TLogEntry<double>(10, 1.5));
    int calls = 0;
    logger.processEntries([](void* user, QList<TLogLine>&) { ++*static_cast<int*>(user); }, &calls);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(logger.publishMonitoredEntry(channel.get(), TAny(1.0)), -1);
}

TEST(AsyncLogger, RecordsCarryChannelTimeTagAndTextOrValue)
{
    TAsyncLogger logger;
    const TRetainPtr<TDoubleChannel> text = TextChannel("text");
    const TRetainPtr<TFloatValueMonitoredChannel> values = ValueChannel("values");
    RegisterLogChannel(&logger, text);
    RegisterLogChannel(&logger, values);
    text->add(TLogEntry<double>(200, 2.25, 3));
    values->add(TLogEntry<double>(100, 1.25, 4));
    const QList<TLogRecord> records = logger.collectRecords();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].channel, values.get());
    EXPECT_EQ(records[0].time, 100);
    EXPECT_EQ(records[0].tag, 4u);
    EXPECT_EQ(*records[0].value.get<double>(), 1.25);
    EXPECT_TRUE(records[0].text.isEmpty());
    EXPECT_EQ(records[1].channel, text.get());
    EXPECT_EQ(records[1].text, QByteArray("2.25"));
    EXPECT_TRUE(records[1].value.isEmpty());

    // The next collection leaves the list it handed out alone.
    text->add(TLogEntry<double>(300, 9, 0));
    const QList<TLogRecord> next = logger.collectRecords();
    EXPECT_EQ(next.size(), 1);
    EXPECT_EQ(records.size(), 2);
    EXPECT_EQ(records[1].time, 200);
}

TEST(AsyncLogger, DisabledChannelKeepsItsEntriesUntilEnabled)
{
    TRecordingLogger logger;
    const TRetainPtr<TDoubleChannel> channel = TextChannel("paused");
    RegisterLogChannel(&logger, channel);
    channel->add(TLogEntry<double>(5, 1));
    channel->setEnabled(false);
    logger.process();
    EXPECT_EQ(logger.receiverCalls, 0);
    channel->setEnabled(true);
    logger.process();
    EXPECT_EQ(LineTexts(logger.lines), QStringList({QStringLiteral("[00000:000.000.005 Test.AsyncLogger] paused: 1.00")}));
}

TEST(AsyncLogger, ResetChannelsDropsEntriesOrStatistics)
{
    TRecordingLogger logger;
    const TRetainPtr<TDoubleChannel> text = TextChannel("text");
    const TRetainPtr<TFloatValueMonitoredChannel> values = ValueChannel("values");
    RegisterLogChannel(&logger, text);
    RegisterLogChannel(&logger, values);
    values->monitoringRow(TAny(1000.0));
    text->add(TLogEntry<double>(5, 1));
    values->add(TLogEntry<double>(6, 2));
    logger.resetChannels();
    EXPECT_TRUE(text->mutex().tryLock()); // every channel's mutex was given back
    text->mutex().unlock();

    const QList<TLogRecord> records = logger.collectRecords();
    ASSERT_EQ(records.size(), 1); // the plain channel's entry is gone
    EXPECT_EQ(records[0].channel, values.get());
    EXPECT_EQ(values->monitoringRow(records[0].value)->maximum, QStringLiteral("2.000"));
}

// Registration from other threads while the consumer collects and resets:
// the consumer walks a snapshot of the list.
TEST(AsyncLogger, RegistrationWhileProcessing)
{
    TRecordingLogger logger;
    constexpr int kChannels = 200;
    std::vector<TRetainPtr<TDoubleChannel>> channels;
    for (int i = 0; i < kChannels; ++i)
        channels.push_back(TextChannel("c" + QByteArray::number(i), 4));
    std::atomic<bool> done{false};
    std::thread registrar([&] {
        for (const TRetainPtr<TDoubleChannel>& channel : channels) {
            channel->add(TLogEntry<double>(1, 1));
            RegisterLogChannel(&logger, channel);
        }
        done = true;
    });
    while (!done.load()) {
        logger.process();
        logger.resetChannels();
        RefreshLogChannelsEnabled();
    }
    registrar.join();
    EXPECT_EQ(logger.channelCount(), kChannels);
}

class AsyncLoggerRulesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetLogSwitchesToDefaults();
        ResetLogRules(false);
    }
    void TearDown() override
    {
        SetAsyncLogger(nullptr);
        ResetLogSwitchesToDefaults();
        ResetLogRules(false);
    }
    TLogCapture m_quiet; // keeps the dumped rules out of the output
};

TEST_F(AsyncLoggerRulesTest, EnabledFlagsFollowTheRules)
{
    TAsyncLogger logger;
    SetAsyncLogger(&logger);
    const TRetainPtr<TDoubleChannel> channel(new TDoubleChannel(TestRuledCategory(), "ruled", 4));
    EXPECT_FALSE(channel->isEnabled());
    channel->setEnabled(true);
    RegisterLogChannel(&logger, channel); // takes the category's level again
    EXPECT_FALSE(channel->isEnabled());

    const struct
    {
        bool logging;
        const char* rules;
        bool enabled;
    } cases[] = {
        {true, "Test.AsyncLoggerRuled", true},
        {true, "Test.AsyncLoggerRuled=false", false},
        {true, "Test.AsyncLoggerRuled=true;Log.Vst", true},
        {true, "Test.AsyncLoggerRuled=TRUE", false},
        {true, "Test.*=true", true},
        {true, ">*=true", true},
        {true, "", false},
        // the user's text applies only while logging is on
        {false, "Test.AsyncLoggerRuled", false},
    };
    for (const auto& c : cases) {
        LogSwitches().logging = c.logging;
        LogRulesSwitchText() = c.rules;
        UpdateLogRules();
        EXPECT_EQ(channel->isEnabled(), c.enabled) << c.rules;
        EXPECT_EQ(channel->isEnabled(), TestRuledCategory().isInfoEnabled()) << c.rules;
    }
}

TEST_F(AsyncLoggerRulesTest, WithoutCurrentLoggerRuleUpdatesLeaveChannelsAlone)
{
    TAsyncLogger logger;
    SetAsyncLogger(&logger);
    const TRetainPtr<TDoubleChannel> channel(new TDoubleChannel(TestRuledCategory(), "ruled", 4));
    RegisterLogChannel(&logger, channel);
    SetAsyncLogger(nullptr);
    EXPECT_EQ(CurrentAsyncLogger(), nullptr);
    LogSwitches().logging = true;
    LogRulesSwitchText() = "Test.AsyncLoggerRuled";
    UpdateLogRules();
    EXPECT_FALSE(channel->isEnabled());
    RefreshLogChannelsEnabled(); // no logger: nothing
    EXPECT_FALSE(channel->isEnabled());
}

int setupCalls = 0;

TEST(SetAsyncLogger, MakesTheLoggerCurrentAndRunsTheChannelSetupForALogger)
{
    const AsyncLoggerChannelSetup previous = SetAsyncLoggerChannelSetup([] { ++setupCalls; });
    setupCalls = 0;
    TAsyncLogger logger;
    SetAsyncLogger(&logger);
    EXPECT_EQ(CurrentAsyncLogger(), &logger);
    EXPECT_EQ(setupCalls, 1);
    SetAsyncLogger(nullptr);
    EXPECT_EQ(CurrentAsyncLogger(), nullptr);
    EXPECT_EQ(setupCalls, 1);
    SetAsyncLoggerChannelSetup(previous);
}

} // namespace
