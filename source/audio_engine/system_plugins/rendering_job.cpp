#include "source/audio_engine/system_plugins/rendering_job.h"

#include "source/audio_engine/audio_engine.h"

#include <QtCore/QMutexLocker>

void TAudioQueueController::cancel()
{
    QMutexLocker lock(&m_mutex);
    cancelled.store(true);
    m_resumed.wakeAll();
}

void TAudioQueueController::setPaused(bool paused)
{
    QMutexLocker lock(&m_mutex);
    m_paused = paused;
    if (!paused)
        m_resumed.wakeAll();
}

bool TAudioQueueController::isPaused() const
{
    QMutexLocker lock(&m_mutex);
    return m_paused;
}

void TAudioQueueController::waitAtPauseGate()
{
    QMutexLocker lock(&m_mutex);
    // Bounded waits: a cancel that set the flag without the mutex is seen too.
    while (m_paused && !cancelled.load())
        m_resumed.wait(&m_mutex, 100);
}

EProcessFlow TAudioQueueController::setProgressFraction(double fraction)
{
    m_fraction.store(fraction);
    return cancelled.load() ? EProcessFlow::Stop : EProcessFlow::Continue;
}

void TAudioQueueController::setTaskName(const QString& name)
{
    QMutexLocker lock(&m_mutex);
    m_taskName = name;
}

QString TAudioQueueController::taskName() const
{
    QMutexLocker lock(&m_mutex);
    return m_taskName;
}

bool RenderingJobSucceeds(const TRenderingOpcodePack* job)
{
    if (job == nullptr || job->controller == nullptr)
        return false;
    TAudioEngine* engine = AudioEngine();
    const TAudioQueueThread* queue = engine ? engine->findQueue(job->controller->queue) : nullptr;
    return queue && !queue->hasError() && !job->controller->cancelled.load();
}

TCrossfadeDefaults& CrossfadeDefaults()
{
    static TCrossfadeDefaults defaults;
    return defaults;
}
