#pragma once

// What the engine's benchmarks share: the one application object the queues
// hand their main-thread work to, and a stage that scales every sample.

#include "source/audio_engine/ae_abstract_plugin.h"
#include "source/audio_engine/audio_queue_block.h"

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QString>

// One per program, whichever benchmark runs first.
inline QCoreApplication& BenchApplication()
{
    static int argc = 1;
    static char name[] = "bench_audio_engine";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    return application;
}

// What a light effect does: one multiply per sample; a gain of 1 lets every
// block pass untouched.
class TScalingStage final : public APlugin
{
public:
    TScalingStage(const TPluginDescriptorHandle& descriptor, IAudioQueue* owner, double gain)
        : APlugin(descriptor, owner, 0, -1, 1)
        , m_gain(gain)
    {
    }
    TAudioQueueResult ap_insertInQueue(int32_t& sampleRate, int32_t& channelCount, TSpeakerMap::Ptr&) override
    {
        m_inputChannels = m_outputChannels = channelCount;
        m_outputSampleRate = sampleRate;
        return 0;
    }
    // real-time: no locks, no allocation
    TAudioQueueResult ap_process(TAudioQueueBlock& block) override
    {
        if (m_gain == 1.0)
            return block.blockFrames;
        for (int32_t c = 0; c < m_outputChannels; ++c) {
            double* samples = block.inputChannels[c];
            for (int32_t i = 0; i < block.blockFrames; ++i)
                samples[i] *= m_gain;
        }
        return block.blockFrames;
    }
    void ap_setParameter(TOpcodePackHeader*) override {}
    void ap_getParameter(TOpcodePackHeader*) override {}

private:
    double m_gain;
};

inline TPluginDescriptorHandle ScalingStageDescriptor(const QString& name, const QByteArray& key, double gain)
{
    TPluginDescriptorHandle descriptor = TPluginDescriptor::make(name, kPluginKindMasterSectionBuiltIn, key);
    descriptor->elementFactory = [gain](const TPluginDescriptorHandle& d, const TElementConstruction& c) {
        return &(new TScalingStage(d, c.owner, gain))->reference();
    };
    return descriptor;
}
