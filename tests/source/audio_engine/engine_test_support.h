#pragma once

// Stand-ins for the engine's tests: a queue that answers the owner codes an
// element asks, sinks that record what elements send to the editor side and
// the meters, and a configurable element.

#include "tests/source/audio_engine/queue_stand_in.h"

#include "audio_types/sample_pattern.h"
#include "source/audio_engine/ae_abstract_plugin.h"
#include "source/audio_engine/audio_queue_block.h"
#include "source/audio_engine/audio_queue_context.h"
#include "source/audio_engine/audio_queue_interface.h"
#include "source/audio_engine/hooks/editor_sink.h"
#include "source/audio_engine/hooks/meter_sink.h"
#include "source/audio_engine/opcode_pack.h"

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

inline TPluginDescriptorHandle TestDescriptor(const char* name, int32_t kind = kPluginKindMasterSectionBuiltIn)
{
    return TPluginDescriptor::make(QString::fromLatin1(name), kind, QByteArray(name));
}

// An owner that answers the context codes and records the others.
class TFakeQueue final : public TQueueStandIn
{
public:
    using TQueueStandIn::TQueueStandIn;

    int64_t notify(int32_t code, void* pointer, int64_t) override
    {
        codes.push_back(code);
        answerContext(code, pointer);
        return 0;
    }
    int32_t status() const override { return 1; }
};

// Records every notification; installed for its lifetime.
class TRecordingEditorSink final : public IPluginEditorSink
{
public:
    TRecordingEditorSink() { InstallPluginEditorSink(this); }
    ~TRecordingEditorSink() override { InstallPluginEditorSink(nullptr); }

    void refresh(uint64_t) override { calls.push_back("refresh"); }
    void refreshAfterPass(uint64_t) override { calls.push_back("refreshAfterPass"); }
    void closeAndDelete(uint64_t) override { calls.push_back("closeAndDelete"); }
    void channelsChanged(uint64_t, int32_t inputs, int32_t outputs, const TSpeakerMap::Ptr&) override
    {
        calls.push_back("channelsChanged " + std::to_string(inputs) + " " + std::to_string(outputs));
    }
    void refreshWindow(uint64_t) override { calls.push_back("refreshWindow"); }
    bool readParameterThroughEditor(uint64_t, TOpcodePackHeader*, int32_t index) override
    {
        calls.push_back("readParameterThroughEditor " + std::to_string(index));
        return hasEditor;
    }

    std::vector<std::string> calls;
    bool hasEditor = false;
};

// Keeps the level tasks in room made up front and runs them when asked, so
// that posting neither allocates nor locks; records the blocks the meter
// manager is handed.
class TQueuedMeterSink final : public IMeterSink
{
public:
    explicit TQueuedMeterSink(int32_t room = 256)
        : m_tasks(std::size_t(room))
    {
        InstallMeterSink(this);
    }
    ~TQueuedMeterSink() override { InstallMeterSink(nullptr); }

    bool postLevelTask(TMeterLevelTask&& task) override
    {
        const int32_t slot = m_count.load();
        if (slot >= int32_t(m_tasks.size()))
            return false;
        m_tasks[std::size_t(slot)] = std::move(task);
        m_count.store(slot + 1);
        return true;
    }
    void meterPlaybackBlock(const double* const* channels, int32_t frames, const TSamplePattern& pattern,
                            const TLevelTimeStamp&) override
    {
        ++meteredBlocks;
        lastMeteredFrames = frames;
        lastMeteredChannels = pattern.channelLayout.channelCount;
        lastFirstSample = frames > 0 && channels ? channels[0][0] : 0.0;
    }
    void dropWaitingTasks() override { m_count.store(0); }

    // Runs the waiting tasks in order and forgets them.
    int32_t runTasks()
    {
        const int32_t n = m_count.exchange(0);
        for (int32_t i = 0; i < n; ++i) {
            m_tasks[std::size_t(i)].run();
            m_tasks[std::size_t(i)] = TMeterLevelTask();
        }
        return n;
    }
    int32_t waiting() const { return m_count.load(); }
    const TMeterLevelTask& task(int32_t i) const { return m_tasks[std::size_t(i)]; }

    std::atomic<int32_t> meteredBlocks{0};
    int32_t lastMeteredFrames = 0;
    int32_t lastMeteredChannels = 0;
    double lastFirstSample = 0.0;

private:
    std::vector<TMeterLevelTask> m_tasks;
    std::atomic<int32_t> m_count{0};
};

// What a test element did, kept outside it so that it outlives the element.
struct TElementLog
{
    std::vector<std::string> calls;
    int inserts = 0;
    int prepares = 0;
    int afterPasses = 0;
    bool lastPassFlag = false;
    bool failedFlag = false;
    int removals = 0;
    int destroyed = 0;
    int optionChanges = 0;
    std::vector<int32_t> selectionModes; // of the pack at each parameter call
};

// An element whose answers a test sets. Processing multiplies by gain in place.
class TTestElement : public APlugin
{
public:
    TTestElement(const TPluginDescriptorHandle& descriptor, IAudioQueue* owner, TElementLog* log,
                 EElementRole role = EElementRole::Processor)
        : APlugin(descriptor, owner, 0, -1, 42)
        , m_log(log)
        , m_roleForTests(role)
    {
    }
    ~TTestElement() override
    {
        if (m_log)
            ++m_log->destroyed;
    }

    TAudioQueueResult ap_insertInQueue(int32_t& sampleRate, int32_t& channelCount, TSpeakerMap::Ptr& speakerMap) override
    {
        record("insert");
        ++m_log->inserts;
        if (throwOnInsert)
            throw std::runtime_error("insert");
        m_inputChannels = channelCount;
        m_inputSampleRate = sampleRate;
        if (outputChannelsOverride > 0) {
            channelCount = outputChannelsOverride;
            speakerMap = outputChannelsOverride == 1 ? MonoSpeakerMap() : speakerMap;
        }
        if (outputRateOverride > 0)
            sampleRate = outputRateOverride;
        m_outputChannels = channelCount;
        m_outputSampleRate = sampleRate;
        return insertResult;
    }
    TAudioQueueResult ap_prepareProcessingPass(const TAudioQueueContext&) override
    {
        record("prepare");
        ++m_log->prepares;
        return prepareResult;
    }
    TAudioQueueResult ap_process(TAudioQueueBlock& block) override
    {
        if (throwOnProcess)
            throw std::runtime_error("process");
        if (processHook)
            return processHook(block);
        double* const* channels = block.writeChannels();
        for (int32_t c = 0; c < m_outputChannels; ++c)
            for (int32_t i = 0; i < block.blockFrames; ++i)
                channels[c][i] *= gain;
        return processAnswer != 0 ? processAnswer : block.blockFrames;
    }
    TAudioQueueResult ap_afterProcessingPass(bool lastPass, bool failed) override
    {
        record("afterPass");
        ++m_log->afterPasses;
        m_log->lastPassFlag = lastPass;
        m_log->failedFlag = failed;
        return afterPassResult;
    }
    TAudioQueueResult ap_removedFromQueue() override
    {
        record("removed");
        ++m_log->removals;
        return 0;
    }
    void ap_setParameter(TOpcodePackHeader* pack) override
    {
        record("setParameter");
        m_log->selectionModes.push_back(pack && pack->pack ? pack->pack->selectionMode() : -100);
    }
    void ap_getParameter(TOpcodePackHeader* pack) override
    {
        record("getParameter");
        m_log->selectionModes.push_back(pack && pack->pack ? pack->pack->selectionMode() : -100);
    }
    double ap_getSpeedFactor() override { return speedFactor; }
    int32_t ap_getLatency() override { return latency; }
    int32_t ap_getOutputLatency() override { return outputLatency; }
    int32_t ap_getSourceLead() override { return 9; }
    void ap_onOptionAChanged(bool) override { record("optionA"); }
    void ap_onMuteChanged(bool) override { record("mute"); }
    void ap_onOptionCChanged(int32_t) override { record("optionC"); }
    void ap_onOptionDChanged(int32_t value) override
    {
        record("optionD");
        APlugin::ap_onOptionDChanged(value);
    }

    void record(const char* what)
    {
        if (m_log)
            m_log->calls.emplace_back(what);
    }

    int32_t insertResult = 0;
    int32_t prepareResult = 0;
    int32_t afterPassResult = 0;
    int32_t processAnswer = 0;
    int32_t outputChannelsOverride = 0;
    int32_t outputRateOverride = 0;
    int32_t latency = 0;
    int32_t outputLatency = 0;
    double speedFactor = 1.0;
    double gain = 1.0;
    bool throwOnInsert = false;
    bool throwOnProcess = false;
    std::function<TAudioQueueResult(TAudioQueueBlock&)> processHook;

private:
    TElementLog* m_log;
    EElementRole m_roleForTests;
};

// A simple pack of n numeric parameters.
class TTestPack final : public AOpcodePack
{
public:
    explicit TTestPack(int32_t n)
        : AOpcodePack(n)
        , values(std::size_t(n > 0 ? n : 0), 0.0)
    {
    }
    TTestPack(const TTestPack& other) = default;

    TOpcodePackHeader* clone() const override { return &(new TTestPack(*this))->header; }
    void assign(const TOpcodePackHeader& other) override
    {
        for (int32_t i = 0; i < parameterCount(); ++i)
            setValue(i, other.pack->getValue(i));
    }
    bool hasParameter(int32_t index) const override { return index != skipped; }
    QString parameterTitle(int32_t index) const override { return QStringLiteral("P%1").arg(index); }
    const char* parameterKey(int32_t) const override { return "p"; }
    void parameterInfo(int32_t, TOpcodeParameterInfo& info) const override { info.kind = 1; }
    double getValue(int32_t index) override
    {
        AOpcodePack::getValue(index);
        return isInRange(index) ? values[std::size_t(index)] : 0.0;
    }
    void setValue(int32_t index, double value) override
    {
        if (!isInRange(index))
            return;
        values[std::size_t(index)] = value;
        AOpcodePack::setValue(index, value);
    }

    std::vector<double> values;
    int32_t skipped = -1;
};
