// Sample-rate changes of the device mediator: a change runs as one task on
// "BackgroundTasksThreadPool" while the main thread keeps running; the
// worker reaches the facade only through blocking queued calls to the main
// thread, waits for the device's confirmation in slices of 20 ms with a
// time-out and retries after rejections, then hands the outcome back to the
// main thread, where the start that asked for the change continues.

#include "source/audio_io/audio_device_mediator.h"

#include "foundation/events/event_loop.h"
#include "foundation/logging/log_categories.h"
#include "foundation/system/elapsed_time.h"
#include "foundation/tasks/task.h"
#include "foundation/threads/named_thread_pools.h"
#include "foundation/threads/thread_pool.h"
#include "source/audio_engine/ae_playback_queue_thread.h"
#include "source/audio_engine/audio_engine.h"
#include "source/audio_io/device/device_layer_host.h"
#include "source/audio_io/device/tolvex_facade.h"
#include "source/audio_io/device/tolvex_system.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QThread>

#include <thread>

namespace {

// A change started less than this after the ports were activated gets a second more.
constexpr int64_t kFreshActivationNs = 2000000000;
constexpr int64_t kAnswerSliceMs = 20;
constexpr unsigned kWarmUpSliceMs = 10;

// One change on a worker: runs it, then, when it goes, releases the
// pending change on the main thread.
class TSampleRateTask final : public ATask
{
public:
    TSampleRateTask(TAudioDeviceMediator* mediator, int rate, int timeoutMs)
        : m_mediator(mediator)
        , m_rate(rate)
        , m_timeoutMs(timeoutMs)
    {
    }
    ~TSampleRateTask() override
    {
        if (!m_mediator)
            return;
        QMetaObject::invokeMethod(
            m_mediator.data(),
            [mediator = m_mediator] {
                if (mediator)
                    mediator->releasePendingSampleRateChange();
            },
            Qt::QueuedConnection);
    }

    void run() override
    {
        if (m_mediator)
            m_mediator->setSampleRateWithCallbacks(m_rate, m_timeoutMs);
    }
    ATask* done() override
    {
        delete this;
        return nullptr;
    }

private:
    QPointer<TAudioDeviceMediator> m_mediator;
    int m_rate;
    int m_timeoutMs;
};

// Keeps the count of changes in progress while the worker runs one.
class TChangeInProgress
{
public:
    explicit TChangeInProgress(std::atomic<int32_t>& counter)
        : m_counter(counter)
    {
        m_counter.fetch_add(1);
    }
    ~TChangeInProgress() { m_counter.fetch_sub(1); }
    TChangeInProgress(const TChangeInProgress&) = delete;
    TChangeInProgress& operator=(const TChangeInProgress&) = delete;

private:
    std::atomic<int32_t>& m_counter;
};

} // namespace

void RegisterSampleRateVerdictType()
{
    static const int id = qRegisterMetaType<TAccepted>("TAccepted");
    (void)id;
}

template <typename Result, typename Step>
Result TAudioDeviceMediator::onMainThread(Step step)
{
    if (QThread::currentThread() == thread())
        return step();
    Result result{};
    QMetaObject::invokeMethod(this, [&result, &step] { result = step(); }, Qt::BlockingQueuedConnection);
    return result;
}

void TAudioDeviceMediator::releasePendingSampleRateChange()
{
    m_pendingSampleRateChange = nullptr;
}

void TAudioDeviceMediator::async_setSampleRate(int rate)
{
    qCInfo(LogSampleRate, "TAudioDeviceMediator::async_setSampleRate %d", rate);
    auto* task = new TSampleRateTask(this, rate, sampleRateChangeTimeoutMs());
    if (TThreadPool* pool = BackgroundTasksThreadPool()) {
        pool->execute(task, kNormalTaskPriority);
        return;
    }
    // Without the pools (a program part that runs without them) a thread of its own.
    std::thread([task] {
        task->run();
        task->done();
    }).detach();
}

int TAudioDeviceMediator::sampleRateChangeTimeoutMs() const
{
    const TAudioConnectionsConfig* config = CurrentAudioConnectionsConfig();
    int timeoutMs = config ? config->sampleRateTimeout : 1000;
    const int64_t activation = LastPortActivationTime();
    if (activation != 0 && ElapsedNanoseconds() - activation < kFreshActivationNs)
        timeoutMs += 1000;
    return timeoutMs;
}

int TAudioDeviceMediator::warmUpDeviceOnMainThread()
{
    return onMainThread<int>([this] {
        TTolvexFacade* device = facade();
        return device ? device->warmUpDevice() : 0;
    });
}

int TAudioDeviceMediator::idleAndReadSampleRate()
{
    return onMainThread<int>([this] {
        TTolvexFacade* device = facade();
        if (device == nullptr)
            return 0;
        device->Idle();
        return device->activeSampleRate();
    });
}

bool TAudioDeviceMediator::retrySetSampleRate(int rate)
{
    return onMainThread<bool>([this, rate] {
        TTolvexFacade* device = facade();
        return device != nullptr && device->setTolvexSampleRate(rate);
    });
}

bool TAudioDeviceMediator::askForSampleRateChange(int rate, bool& notSupported)
{
    TTolvexFacade* device = facade();
    if (device == nullptr) {
        notSupported = true;
        return false;
    }
    device->stopProcessCallback(false);
    if (!device->canSampleRate(rate)) {
        notSupported = true;
        return false;
    }
    return device->setTolvexSampleRate(rate);
}

bool TAudioDeviceMediator::setSampleRateWithCallbacks(int rate, int timeoutMs)
{
    TChangeInProgress inProgress(m_sampleRateChangesInProgress);
    qCInfo(LogSampleRate) << "TAudioDeviceMediator::setSampleRateWithCallbacks  Start";
    if (DeviceLayerHost().sampleRateMethod() == 0) {
        while (warmUpDeviceOnMainThread() == 1)
            QThread::msleep(kWarmUpSliceMs);
    }
    m_sampleRateAnswer.store(TAccepted::None);
    m_requestedSampleRate.store(rate);
    m_sampleRateAnswerEvent.reset();

    bool notSupported = false;
    const bool asked = onMainThread<bool>([this, rate, &notSupported] { return askForSampleRateChange(rate, notSupported); });
    qCInfo(LogSampleRate, "TAudioDeviceMediator / askForSampleRateChange: %d sample rate supported: %d", int(asked),
           int(!notSupported));
    if (!asked) {
        QMetaObject::invokeMethod(
            this, [this, notSupported] { onSampleRateChangeResult(false, notSupported); }, Qt::QueuedConnection);
        return false;
    }

    emit signalWaitingForSampleRate(true);
    const int64_t start = ElapsedMilliseconds();
    int64_t elapsed = 0;
    int reported = idleAndReadSampleRate();
    bool outcome = false;
    bool timedOut = true;
    while (elapsed < timeoutMs) {
        if (m_sampleRateAnswerEvent.waitFor(kAnswerSliceMs)) {
            outcome = m_sampleRateAnswer.load() == TAccepted::Accepted;
            if (outcome)
                qCInfo(LogSampleRate, "Sample Rate Accepted after EVENT, delay %d ms", int(elapsed));
            else
                qCInfo(LogSampleRate, "Sample Rate REJECTED after event, delay %d ms", int(elapsed));
            if (outcome || elapsed >= timeoutMs) {
                timedOut = false;
                break;
            }
            qCInfo(LogSampleRate) << "Retry setSampleRate()";
            m_sampleRateAnswerEvent.reset();
            retrySetSampleRate(rate);
        }
        elapsed = ElapsedMilliseconds() - start;
        reported = idleAndReadSampleRate();
    }
    if (timedOut && reported == rate) {
        qCInfo(LogSampleRate, "Sample Rate Assumed Accepted after DELAY: %d ms", int(elapsed));
        outcome = true;
    }
    QMetaObject::invokeMethod(
        this,
        [this, outcome, notSupported] {
            emit signalWaitingForSampleRate(false);
            onSampleRateChangeResult(outcome, notSupported);
        },
        Qt::QueuedConnection);
    return outcome;
}

void TAudioDeviceMediator::onSampleRateMessage(TAccepted verdict, int sampleRate)
{
    uint8_t answer = verdict.value;
    switch (answer) {
    case TAccepted::Accepted:
        qCInfo(LogSampleRate, "TAudioDeviceMediator::onSampleRateMessage: accepted %d", sampleRate);
        break;
    case TAccepted::Rejected:
        qCInfo(LogSampleRate, "TAudioDeviceMediator::onSampleRateMessage: REJECTED %d", sampleRate);
        break;
    case TAccepted::ReportsRate:
        qCInfo(LogSampleRate, "TAudioDeviceMediator::onSampleRateMessage: maybe %d", sampleRate);
        answer = sampleRate == m_requestedSampleRate.load() ? TAccepted::Accepted : TAccepted::Rejected;
        break;
    default:
        break;
    }
    if (m_activeSampleRate.exchange(sampleRate) != sampleRate)
        emit signalActiveSampleRate(sampleRate);
    m_sampleRateAnswer.exchange(answer);
    m_sampleRateAnswerEvent.set();
}

void TAudioDeviceMediator::onSampleRateChangeResult(bool outcome, bool notSupported)
{
    qCInfo(LogSampleRate, "TAudioDeviceMediator::onSampleRateChangeResult: %d sample rate supported: %d", int(outcome),
           int(!notSupported));
    if (!m_pendingSampleRateChange) {
        qCInfo(LogSampleRate) << "the change was already released: its outcome is ignored";
        return;
    }
    const TRetainPtr<TPendingSampleRateChange> change = m_pendingSampleRateChange;
    if (outcome)
        startProcessing();
    if (change->completion) {
        change->completion(outcome);
    } else if (outcome) {
        if (TPlaybackQueueThread* queue = playbackQueue())
            queue->executeAction(EQueueAction::StartMediaStreaming, &change->context);
        outcome = queueStatusMatches(int32_t(EQueueAction::StartMediaStreaming));
    }
    if (!outcome && notSupported) {
        const QString text =
            QCoreApplication::translate(
                "TAudioDeviceMediator",
                "The audio device output could not be set to this sample rate: %1\n\nSome of the possible "
                "causes:<ul>\n<li>The device does not support this sample rate</li><li>The sample rate of the "
                "device is set to be unchangeable</li><li>The sample clock of the device is set to depend on an "
                "external sync source</li></ul>\nCheck the settings in the control panel of the device.")
                .arg(QStringLiteral("%1 Hz").arg(change->requestedRate));
        DeviceLayerHost().showWarningMessage(text);
    }
}

bool TAudioDeviceMediator::sync_changeSampleRate(int rate)
{
    TTolvexFacade* device = facade();
    if (device == nullptr)
        return false;
    if (rate == device->activeSampleRate())
        return true;
    IDeviceLayerHost& host = DeviceLayerHost();
    host.setWaitCursor(true);
    SuspendPlaybackQueue();
    auto change = TRetainPtr<TPendingSampleRateChange>(
        new TPendingSampleRateChange(TAudioQueueContext(QueueOptionBit(EQueueOption::DeviceDriven)), rate));
    // A successful change starts no streaming.
    change->completion = [](bool) {};
    setPendingSampleRateChange(change);
    async_setSampleRate(rate);
    while (m_pendingSampleRateChange) {
        PumpEventLoop("bool __cdecl TAudioDeviceMediator::sync_changeSampleRate(int)", 1,
                      QEventLoop::ExcludeUserInputEvents);
        // The worker needs a moment: no core is spent spinning meanwhile.
        QThread::msleep(1);
    }
    host.setWaitCursor(false);
    TTolvexFacade* after = facade();
    return after != nullptr && after->activeSampleRate() == rate;
}
