#include "source/app/main_thread_messages.h"

#include "lib.qtx/source/application/message_box.h"
#include "source/app/app_services.h"
#include "source/app/rendering_task.h"

#include <QtCore/QCoreApplication>

#include <utility>

namespace {

// Main thread only: the messages run there.
int gOpenInProgress = 0;

// Counts an open for as long as its execute runs, however it ends.
class TOpenInProgressScope
{
public:
    TOpenInProgressScope()
        : m_outer(gOpenInProgress++ == 0)
    {
    }
    ~TOpenInProgressScope() { --gOpenInProgress; }
    TOpenInProgressScope(const TOpenInProgressScope&) = delete;
    TOpenInProgressScope& operator=(const TOpenInProgressScope&) = delete;

    bool isOuter() const { return m_outer; }

private:
    const bool m_outer;
};

TDocumentRef DocumentOfTask(const TRenderingTaskSettings& settings)
{
    const auto& byId = AppServices().documentById;
    return byId ? byId(settings.documentId) : nullptr;
}

} // namespace

// --- opening ---

TMessOpenWaveFile::TMessOpenWaveFile(const QString& path, const QVariant& location)
    : AMainThreadTaskMessage(1)
    , path(path)
    , location(location)
{
}

void TMessOpenWaveFile::execute()
{
    const TOpenInProgressScope scope;
    if (!scope.isOuter()) {
        PendingOpens().append({path, location, setRouting});
        return;
    }
    const TAppServices& services = AppServices();
    TDocumentRef document = services.openFile ? services.openFile(path, location) : nullptr;
    if (document && setRouting && services.isAudioObject && services.isAudioObject(document.get())
        && services.setMasterSectionRouting)
        services.setMasterSectionRouting(document.get(), 1);
}

int OpenInProgressCount()
{
    return gOpenInProgress;
}

QList<TPendingOpen>& PendingOpens()
{
    static QList<TPendingOpen> pending;
    return pending;
}

bool RepostPendingOpen(int64_t now, int64_t& lastTaken)
{
    QList<TPendingOpen>& pending = PendingOpens();
    if (pending.isEmpty() || now - lastTaken <= kPendingOpenIntervalMs)
        return false;
    const TPendingOpen next = pending.takeFirst();
    lastTaken = now;
    auto* message = new TMessOpenWaveFile(next.path, next.location);
    message->setRouting = next.setRouting;
    PostMainThreadTaskMessage(message, kMessagePriorityHigh);
    return true;
}

// --- start and end of a background queue ---

int64_t RescaleFramePosition(int64_t position, int64_t toRate, int64_t fromRate)
{
    if (fromRate == 0)
        return position;
    return position * toRate / fromRate;
}

namespace {

// The program's part of the engine's start message: registers the queue
// with its document.
void RunStartOfBackgroundQueue(TMessOnStartOfBackgroundQueue& message)
{
    const auto* rendering = qobject_cast<const ARenderingQueueController*>(message.controller);
    if (!rendering)
        return;
    const TRenderingTaskSettings& settings = rendering->settings;
    const TDocumentRef document = DocumentOfTask(settings);
    if (!document)
        return;
    const TAppServices& services = AppServices();
    if (settings.stopPlaybackFirst && services.stopPlayback)
        services.stopPlayback(0);
    if (services.backgroundRegistration) {
        const int32_t value = (message.noCount & 0xFF) != 0 ? 0 : settings.processingValue;
        services.backgroundRegistration(document.get(), false, value, rendering->queueKey());
    }
}

// The program's part of the engine's end message.
void RunEndOfBackgroundQueue(TMessOnEndOfBackgroundQueue& message)
{
    // Released on every way out, also when a step throws.
    const std::shared_ptr<QObject> owned = std::exchange(message.controller, nullptr);
    auto* rendering = qobject_cast<ARenderingQueueController*>(owned.get());
    if (!rendering)
        return;
    const TRenderingTaskSettings& settings = rendering->settings;
    const TAppServices& services = AppServices();
    const TDocumentRef document = DocumentOfTask(settings);
    if (document && services.backgroundRegistration)
        services.backgroundRegistration(document.get(), true, settings.processingValue, rendering->queueKey());

    if (message.success) {
        if (settings.createMontageOfFiles && !settings.montageOfFilesSuppressed && !settings.filesToInsert.isEmpty()
            && services.createNewMontage) {
            TNewMontageRequest request;
            request.files = settings.filesToInsert;
            request.audioFormat = settings.outputFormat;
            const bool audioObject = document && services.isAudioObject && services.isAudioObject(document.get());
            request.channelCount = audioObject && services.channelCount ? services.channelCount(document.get()) : 1;
            const int32_t sourceRate =
                document && services.montageSampleRate ? services.montageSampleRate(document.get()) : 0;
            const bool rescale = sourceRate > 0 && settings.outputSampleRate > 0
                                 && sourceRate != settings.outputSampleRate;
            for (const auto& [first, last] : settings.renderedRegions) {
                if (rescale)
                    request.regions.append({RescaleFramePosition(first, settings.outputSampleRate, sourceRate),
                                            RescaleFramePosition(last, settings.outputSampleRate, sourceRate)});
                else
                    request.regions.append({first, last});
            }
            services.createNewMontage(request);
        }
        if (settings.showCompletionMessage)
            ShowInformationMessage(QCoreApplication::translate("TMessOnEndOfBackgroundQueue",
                                                               "Processing is complete for %1.")
                                       .arg(settings.title));
    }
    if (settings.completionListener)
        settings.completionListener(settings.completionContext, message.files, message.result, message.success);
    if (!message.files.isEmpty() && services.replaceVideoAudio)
        services.replaceVideoAudio(message.files.first(), rendering);
    if (settings.finishObserver)
        settings.finishObserver(message.success);
}

// Installed as the program loads, before any queue can post a message:
// no start-up step can forget them.
[[maybe_unused]] const bool gBackgroundQueueRunnersInstalled = [] {
    SetBackgroundQueueStartHandler(RunStartOfBackgroundQueue);
    SetBackgroundQueueEndHandler(RunEndOfBackgroundQueue);
    return true;
}();

} // namespace

// --- carriers ---

TMessOnMontageStretchingEnd::TMessOnMontageStretchingEnd()
    : AMainThreadTaskMessage(1)
{
}

void TMessOnMontageStretchingEnd::execute()
{
    if (const auto& run = executor())
        run(*this);
}

std::function<void(TMessOnMontageStretchingEnd&)>& TMessOnMontageStretchingEnd::executor()
{
    static std::function<void(TMessOnMontageStretchingEnd&)> function;
    return function;
}

TMessOnMontageMetaNormalizerEnd::TMessOnMontageMetaNormalizerEnd()
    : AMainThreadTaskMessage(1)
{
}

void TMessOnMontageMetaNormalizerEnd::execute()
{
    if (const auto& run = executor())
        run(*this);
}

std::function<void(TMessOnMontageMetaNormalizerEnd&)>& TMessOnMontageMetaNormalizerEnd::executor()
{
    static std::function<void(TMessOnMontageMetaNormalizerEnd&)> function;
    return function;
}
