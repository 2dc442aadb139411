#include "source/app/pass_through_master_section.h"

#include "source/audio_engine/ae_playback_queue_thread.h"
#include "source/audio_engine/audio_engine.h"
#include "source/audio_engine/system_plugins/system_descriptors.h"

#include <QtCore/QList>

namespace {

// Stage kinds of the chain's two ends.
constexpr int32_t kSourceStage = 0;
constexpr int32_t kOutputStage = 8;

} // namespace

TThreadSessionId TPassThroughMasterSection::buildPlaybackQueue(TAudioEngine& engine)
{
    QList<TPluginNodeGerm> germs;
    germs.append(TPluginNodeGerm(SystemDescriptor(kPlaybackSourceName), kSourceStage));
    germs.append(TPluginNodeGerm(SystemDescriptor(kPlaybackOutputName), kOutputStage));
    TAudioQueueThread* queue =
        engine.createQueueThread(TAudioQueueContext(QueueOptionBit(EQueueOption::DeviceDriven)));
    if (queue->setupPluginsAndLaunchThread(germs, kProAudioThreadPriority))
        return queue->id();
    // A queue that did not launch must not stay registered as the playback queue.
    delete queue;
    return {};
}

bool StartPassThroughPlaybackQueue()
{
    TAudioEngine* engine = CreateAudioEngine();
    if (engine->masterSection() == nullptr)
        engine->setMasterSection(new TPassThroughMasterSection);
    return engine->playbackQueue() != nullptr;
}
