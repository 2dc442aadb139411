#pragma once

// What the hosted plug-in element asks of plug-in hosting, which sits above
// the engine: an opened plug-in instance - either a VST 2 effect, reached
// through its dispatcher and process entries, or a VST 3 effect wrapper -
// and the lists and presets that hosting keeps. Hosting installs its
// implementation at start-up. Without one no plug-in opens.
//
// Threads: an instance is called from the queue thread (processing) and
// from the thread that sends opcode packs (state); every VST 2 call holds
// the instance's recursive mutex.

#include "audio_types/speaker_map.h"
#include "source/audio_engine/plugin_descriptor.h"

#include <QtCore/QByteArray>
#include <QtCore/QMutex>
#include <QtCore/QString>

#include <cstdint>
#include <memory>

class APlugin;
class AVstPresetKit;

// The VST 2 dispatcher opcodes the element sends.
enum EVst2Opcode : int32_t {
    kVst2SetProgram = 2,
    kVst2GetProgram = 3,
    kVst2SetSampleRate = 10, // the rate in the float argument
    kVst2SetBlockSize = 11, // the size in the value
    kVst2MainsChanged = 12, // value 1 resumes, 0 suspends
    kVst2GetChunk = 23, // pointer: const void** receiving the data; answers its size
    kVst2SetChunk = 24, // value: the size; pointer: the data
    kVst2SetSpeakerArrangement = 42, // value: input arrangement; pointer: output arrangement
    kVst2GetTailSize = 52,
};

// The effect record's flags.
enum EVst2Flag : int32_t {
    kVst2HasEditor = 1 << 0,
    kVst2CanMono = 1 << 3,
    kVst2CanReplace = 1 << 4,
    kVst2ProgramChunks = 1 << 5,
    kVst2CanDoubleReplace = 1 << 12,
};

// An arrangement handed through the set-speaker-arrangement opcode; hosting
// turns it into the plug-in's own record.
struct TVst2Arrangement
{
    int32_t layoutCode = -1;
    int32_t channelCount = 0;
    TSpeakerMap::Ptr speakers;
};

// The VST 2 effect record as the element uses it.
class IVst2Effect
{
public:
    virtual ~IVst2Effect() = default;

    virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* pointer, float option) = 0;
    virtual int32_t flags() const = 0;
    virtual int32_t numInputs() const = 0;
    virtual int32_t numOutputs() const = 0;
    virtual void setNumInputs(int32_t count) = 0;
    virtual void setNumOutputs(int32_t count) = 0;
    virtual int32_t initialDelay() const = 0;
    virtual int32_t uniqueId() const = 0;
    virtual int32_t numParameters() const = 0;
    virtual float parameter(int32_t index) = 0;
    virtual void setParameter(int32_t index, float value) = 0;
    virtual QString effectName() const = 0;
    // The process entries: replacing in single and double precision, and
    // the oldest one, which adds the plug-in's output to what the outputs hold.
    virtual void processReplacing(float* const* inputs, float* const* outputs, int32_t frames) = 0;
    virtual void processDoubleReplacing(double* const* inputs, double* const* outputs, int32_t frames) = 0;
    virtual void processAccumulating(float* const* inputs, float* const* outputs, int32_t frames) = 0;
};

// The VST 3 effect wrapper as the element uses it.
class IVst3Effect
{
public:
    virtual ~IVst3Effect() = default;

    // One input and one output bus; flag: the plug-in wants input 1 to be a
    // copy of input 0.
    virtual bool setBusArrangements(uint64_t input, uint64_t output, bool& flag) = 0;
    // Process mode 0 real-time, 2 offline.
    virtual bool setupProcessing(double sampleRate, int32_t maxBlock, int32_t processMode) = 0;
    virtual void refreshProcessData() = 0;
    virtual void refreshProcessingState() = 0;
    virtual bool setActive(bool active) = 0;
    virtual bool setProcessing(bool processing) = 0;
    virtual QByteArray componentState() = 0;
    virtual bool setComponentState(const QByteArray& state) = 0;
    virtual QByteArray controllerState() = 0;
    virtual bool setControllerState(const QByteArray& state) = 0;
    virtual void flushParameterChanges() = 0;
    virtual int32_t latencySamples() = 0;
    virtual int32_t tailSamples() = 0;
    // The process context's latency-after and speed-ratio fields.
    virtual void setStreamTiming(int32_t latencyAfter, double speedRatio) = 0;
    // Six input and six output channel arrays.
    virtual bool process(double* const* inputs, double* const* outputs, int32_t frames) = 0;
    virtual void clearPluginBypass() = 0;
    // Deactivates and activates the component when it is active; a restart
    // asked for while one runs does nothing.
    virtual void restartComponent() = 0;
    virtual QByteArray classId() const = 0; // 16 bytes
    virtual QString vendor() const = 0;
};

// An opened plug-in; it closes with its last holder.
class IHostedPluginInstance
{
public:
    virtual ~IHostedPluginInstance() = default;

    // One of the two is set.
    virtual IVst2Effect* vst2() = 0;
    virtual IVst3Effect* vst3() = 0;
    QRecursiveMutex& mutex() noexcept { return m_mutex; }
    // The element that runs the instance (the VST 2 host callback finds it); null to leave.
    virtual void registerQueueElement(APlugin* element) = 0;
    // VST 2: the rate and whether the pass is offline.
    virtual void setSampleRateAndOffline(double /*sampleRate*/, bool /*offline*/) {}

private:
    QRecursiveMutex m_mutex;
};

using THostedInstanceHolder = std::shared_ptr<IHostedPluginInstance>;

class IPluginHostingHooks
{
public:
    virtual ~IPluginHostingHooks() = default;

    // A new instance of the plug-in; null when it cannot be opened.
    virtual THostedInstanceHolder openPluginInstance(const TPluginDescriptorHandle& /*descriptor*/,
                                                     const QString& /*name*/)
    {
        return {};
    }
    // The VST 2 plug-ins whose state is a bank chunk with the current program.
    virtual bool isOnBankList(int32_t /*uniqueId*/) const { return false; }
    // The VST 3 classes whose component state is applied again after the
    // processing set-up.
    virtual bool reappliesStateAfterSetup(const QByteArray& classId) const;
    // The default preset of the descriptor (VST 3) or the default bank beside
    // the module (VST 2), applied to the instance; false when there is none.
    // May throw.
    virtual bool applyDefaultPreset(const TPluginDescriptorHandle& /*descriptor*/, IHostedPluginInstance& /*instance*/)
    {
        return false;
    }
    // Fills preset A of a kit from the plug-in.
    virtual void fillPresetKitRecord(AVstPresetKit& /*kit*/, int32_t /*record*/, IHostedPluginInstance& /*instance*/) {}
};

// Null restores the default. Written at start-up.
void InstallPluginHostingHooks(IPluginHostingHooks* hooks);
IPluginHostingHooks& PluginHostingHooks();
