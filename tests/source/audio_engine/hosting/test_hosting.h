#pragma once

// Plug-in hosting for the hosted plug-in element's tests: a VST 2 form
// effect in the test program (a gain with an optional delay, chunks,
// programs and a tail, with every dispatcher call journalled), the VST 3
// test gain loaded as a module through the platform's module loader, and
// the hooks that open them by descriptor key.

#include "tests/source/audio_engine/hosting/vst3_test_gain/vst3_test_gain_ids.h"
#include "tests/support/memory_stream.h"
#include "tests/support/test_paths.h"

#include "base/iptr.h"
#include "base/vst/plugin_interfaces.h"
#include "platform/modules/module.h"
#include "source/audio_engine/ae_abstract_plugin.h"
#include "source/audio_engine/engine_task_scopes.h"
#include "source/audio_engine/hooks/plugin_hosting.h"

#include <QtCore/QDir>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The VST 2 form: parameter 0 is the gain; with program chunks the chunk is
// the parameter floats.
class TFakeVst2Effect final : public IVst2Effect
{
public:
    struct TCall
    {
        int32_t opcode;
        int32_t index;
        intptr_t value;
        float option;
    };

    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* pointer, float option) override
    {
        calls.push_back({opcode, index, value, option});
        switch (opcode) {
        case kVst2SetSpeakerArrangement:
            if (pointer)
                requestedOutputs = static_cast<TVst2Arrangement*>(pointer)->channelCount;
            return acceptsArrangement ? 1 : 0;
        case kVst2GetChunk:
            chunkBytes.resize(returnEmptyChunk ? 0 : parameters.size() * sizeof(float));
            if (!chunkBytes.empty())
                std::memcpy(chunkBytes.data(), parameters.data(), chunkBytes.size());
            *static_cast<const void**>(pointer) = chunkBytes.empty() ? nullptr : chunkBytes.data();
            return intptr_t(chunkBytes.size());
        case kVst2SetChunk:
            lastChunkIndex = index;
            if (pointer && value == intptr_t(parameters.size() * sizeof(float)))
                std::memcpy(parameters.data(), pointer, std::size_t(value));
            return 1;
        case kVst2SetProgram:
            program = int32_t(value);
            return 0;
        case kVst2GetProgram:
            return program;
        case kVst2GetTailSize:
            return tail;
        default:
            return 0;
        }
    }
    int32_t flags() const override { return effectFlags; }
    int32_t numInputs() const override { return inputs; }
    int32_t numOutputs() const override { return outputs; }
    void setNumInputs(int32_t count) override { inputs = count; }
    void setNumOutputs(int32_t count) override { outputs = count; }
    int32_t initialDelay() const override { return delay; }
    int32_t uniqueId() const override { return id; }
    int32_t numParameters() const override { return int32_t(parameters.size()); }
    float parameter(int32_t index) override { return parameters[std::size_t(index)]; }
    void setParameter(int32_t index, float value) override { parameters[std::size_t(index)] = value; }
    QString effectName() const override { return name; }

    void processReplacing(float* const* in, float* const* out, int32_t frames) override
    {
        ++replacingCalls;
        run(in, out, frames, false);
    }
    void processDoubleReplacing(double* const* in, double* const* out, int32_t frames) override
    {
        ++doubleCalls;
        run(in, out, frames, false);
    }
    void processAccumulating(float* const* in, float* const* out, int32_t frames) override
    {
        ++accumulatingCalls;
        run(in, out, frames, true);
    }

    int32_t opcodeCount(int32_t opcode) const
    {
        int32_t n = 0;
        for (const TCall& call : calls)
            n += call.opcode == opcode ? 1 : 0;
        return n;
    }

    int32_t effectFlags = kVst2CanDoubleReplace | kVst2CanReplace;
    int32_t inputs = 2;
    int32_t outputs = 2;
    int32_t delay = 0;
    int32_t id = 4242;
    int32_t tail = 0;
    int32_t program = 0;
    bool acceptsArrangement = true;
    bool returnEmptyChunk = false;
    int32_t requestedOutputs = 0;
    int32_t lastChunkIndex = -1;
    QString name = QStringLiteral("Fake Gain");
    std::vector<float> parameters{0.5f, 0.25f};
    std::vector<char> chunkBytes;
    std::vector<TCall> calls;
    int replacingCalls = 0;
    int doubleCalls = 0;
    int accumulatingCalls = 0;

private:
    template <typename T>
    void run(T* const* in, T* const* out, int32_t frames, bool accumulate)
    {
        const double gain = parameters[0];
        for (int32_t c = 0; c < 6; ++c) {
            if (int32_t(history.size()) <= c)
                history.emplace_back(std::size_t(std::max(delay, 1)), 0.0);
            for (int32_t i = 0; i < frames; ++i) {
                double value = double(in[c][i]);
                if (delay > 0) {
                    double& slot = history[std::size_t(c)][std::size_t(positions[c] % delay)];
                    std::swap(slot, value);
                    ++positions[c];
                }
                const T result = T(value * gain);
                out[c][i] = accumulate ? T(out[c][i] + result) : result;
            }
        }
    }

    std::vector<std::vector<double>> history;
    int64_t positions[6] = {};
};

class TVst2TestInstance final : public IHostedPluginInstance
{
public:
    explicit TVst2TestInstance(std::shared_ptr<TFakeVst2Effect> effect)
        : effect(std::move(effect))
    {
    }
    IVst2Effect* vst2() override { return effect.get(); }
    IVst3Effect* vst3() override { return nullptr; }
    void registerQueueElement(APlugin* element) override { registered = element; }
    void setSampleRateAndOffline(double sampleRate, bool offline) override
    {
        rate = sampleRate;
        this->offline = offline;
    }

    std::shared_ptr<TFakeVst2Effect> effect;
    APlugin* registered = nullptr;
    double rate = 0.0;
    bool offline = false;
};

// The VST 3 test gain, loaded from its bundle beside the test programs.
class TVst3TestInstance final : public IHostedPluginInstance, public IVst3Effect
{
public:
    static QString BundlePath()
    {
        return QDir(TestBinaryDir()).filePath(QStringLiteral("tests/vst3/Test Gain.vst3"));
    }

    // False with the loader's text when the module or its class is missing.
    bool load(std::string& error)
    {
        m_module = VST3::Hosting::Module::create(BundlePath().toStdString(), error);
        if (!m_module)
            return false;
        Halvorn::IPluginFactory* factory = m_module->getFactory().get();
        void* object = nullptr;
        if (!factory
            || factory->createInstance(TestGainIds::kProcessor.toTUID(), Halvorn::Vst::IComponent::iid.toTUID(), &object)
                != Halvorn::S_OK) {
            error = "no test gain in the module";
            return false;
        }
        m_component = Halvorn::IPtr<Halvorn::Vst::IComponent>(static_cast<Halvorn::Vst::IComponent*>(object), false);
        m_component->initialize(nullptr);
        void* processor = nullptr;
        m_component->queryInterface(Halvorn::Vst::IAudioProcessor::iid.toTUID(), &processor);
        m_processor = Halvorn::IPtr<Halvorn::Vst::IAudioProcessor>(static_cast<Halvorn::Vst::IAudioProcessor*>(processor),
                                                                  false);
        return bool(m_processor);
    }
    ~TVst3TestInstance() override
    {
        m_processor.reset();
        if (m_component)
            m_component->terminate();
        m_component.reset();
    }

    IVst2Effect* vst2() override { return nullptr; }
    IVst3Effect* vst3() override { return this; }
    void registerQueueElement(APlugin* element) override { registered = element; }

    bool setBusArrangements(uint64_t input, uint64_t output, bool& flag) override
    {
        ++arrangements;
        if (FindEngineScope<kPluginRestartingWithIoChange_tag>())
            ++arrangementsAfterIoChange;
        flag = false;
        Halvorn::Vst::SpeakerArrangement in = input;
        Halvorn::Vst::SpeakerArrangement out = output;
        const bool accepted = m_processor->setBusArrangements(&in, 1, &out, 1) == Halvorn::S_OK;
        if (accepted)
            m_channels = int32_t(__builtin_popcountll(output));
        return accepted;
    }
    bool setupProcessing(double sampleRate, int32_t maxBlock, int32_t processMode) override
    {
        Halvorn::Vst::ProcessSetup setup{processMode, Halvorn::Vst::kSample32, maxBlock, sampleRate};
        lastProcessMode = processMode;
        m_in.assign(8, std::vector<float>(std::size_t(maxBlock)));
        m_out.assign(8, std::vector<float>(std::size_t(maxBlock)));
        return m_processor->setupProcessing(setup) == Halvorn::S_OK;
    }
    void refreshProcessData() override {}
    void refreshProcessingState() override {}
    bool setActive(bool active) override
    {
        const bool done = m_component->setActive(active ? 1 : 0) == Halvorn::S_OK;
        if (done)
            m_active = active;
        return done;
    }
    bool setProcessing(bool processing) override
    {
        return m_processor->setProcessing(processing ? 1 : 0) == Halvorn::S_OK;
    }
    QByteArray componentState() override
    {
        auto* stream = new MemoryStream;
        m_component->getState(stream);
        const QByteArray bytes(stream->bytes.data(), qsizetype(stream->bytes.size()));
        stream->release();
        return bytes;
    }
    bool setComponentState(const QByteArray& state) override
    {
        auto* stream = new MemoryStream(state.toStdString());
        const bool done = m_component->setState(stream) == Halvorn::S_OK;
        stream->release();
        return done;
    }
    QByteArray controllerState() override { return controller; }
    bool setControllerState(const QByteArray& state) override
    {
        controller = state;
        return true;
    }
    void flushParameterChanges() override { ++flushes; }
    int32_t latencySamples() override { return int32_t(m_processor->getLatencySamples()); }
    int32_t tailSamples() override { return int32_t(m_processor->getTailSamples()); }
    void setStreamTiming(int32_t latencyAfter, double speedRatio) override
    {
        this->latencyAfter = latencyAfter;
        this->speedRatio = speedRatio;
    }
    bool process(double* const* inputs, double* const* outputs, int32_t frames) override
    {
        const int32_t channels = std::min(m_channels, 6);
        float* in[8];
        float* out[8];
        for (int32_t c = 0; c < channels; ++c) {
            in[c] = m_in[std::size_t(c)].data();
            out[c] = m_out[std::size_t(c)].data();
            for (int32_t i = 0; i < frames; ++i)
                in[c][i] = float(inputs[c][i]);
        }
        Halvorn::Vst::AudioBusBuffers inputBus{};
        inputBus.numChannels = channels;
        inputBus.channelBuffers32 = in;
        Halvorn::Vst::AudioBusBuffers outputBus{};
        outputBus.numChannels = channels;
        outputBus.channelBuffers32 = out;
        Halvorn::Vst::ProcessData data{};
        data.processMode = lastProcessMode;
        data.symbolicSampleSize = Halvorn::Vst::kSample32;
        data.numSamples = frames;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;
        const bool done = m_processor->process(data) == Halvorn::S_OK;
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t i = 0; i < frames; ++i)
                outputs[c][i] = double(out[c][i]);
        return done;
    }
    void clearPluginBypass() override { ++bypassClears; }
    void restartComponent() override
    {
        ++restartRequests;
        hintAtRestart = registered ? registered->channelHint() : -2;
        if (!m_active || m_restarting)
            return;
        m_restarting = true;
        setActive(false);
        setActive(true);
        m_restarting = false;
        ++componentRestarts;
    }
    QByteArray classId() const override
    {
        return QByteArray(TestGainIds::kProcessor.toTUID(), 16);
    }
    QString vendor() const override { return QStringLiteral("Korvane Tests"); }

    APlugin* registered = nullptr;
    QByteArray controller;
    int flushes = 0;
    int bypassClears = 0;
    int32_t latencyAfter = -1;
    double speedRatio = 0.0;
    int32_t lastProcessMode = -1;
    int arrangements = 0;
    int arrangementsAfterIoChange = 0; // under kPluginRestartingWithIoChange_tag
    int restartRequests = 0;
    int componentRestarts = 0;
    int32_t hintAtRestart = -2; // the element's channel hint when the restart came

private:
    bool m_active = false;
    bool m_restarting = false;
    VST3::Hosting::Module::Ptr m_module;
    Halvorn::IPtr<Halvorn::Vst::IComponent> m_component;
    Halvorn::IPtr<Halvorn::Vst::IAudioProcessor> m_processor;
    int32_t m_channels = 2;
    std::vector<std::vector<float>> m_in;
    std::vector<std::vector<float>> m_out;
};

// Opens "vst2.*" descriptors with the effect the test makes and
// "vst3.gain" from the module. Installed for its lifetime.
class TTestPluginHosting final : public IPluginHostingHooks
{
public:
    TTestPluginHosting() { InstallPluginHostingHooks(this); }
    ~TTestPluginHosting() override { InstallPluginHostingHooks(nullptr); }

    THostedInstanceHolder openPluginInstance(const TPluginDescriptorHandle& descriptor, const QString&) override
    {
        ++opened;
        if (!descriptor)
            return {};
        if (descriptor->key.startsWith("vst2.")) {
            auto effect = makeEffect ? makeEffect() : std::make_shared<TFakeVst2Effect>();
            lastEffect = effect;
            auto instance = std::make_shared<TVst2TestInstance>(effect);
            lastVst2 = instance.get();
            return instance;
        }
        if (descriptor->key == "vst3.gain") {
            auto instance = std::make_shared<TVst3TestInstance>();
            std::string error;
            if (!instance->load(error)) {
                loadError = error;
                return {};
            }
            lastVst3 = instance.get();
            return instance;
        }
        return {};
    }
    bool isOnBankList(int32_t uniqueId) const override { return uniqueId == bankListId; }
    bool applyDefaultPreset(const TPluginDescriptorHandle&, IHostedPluginInstance&) override
    {
        ++defaultPresets;
        if (defaultPresetThrows)
            throw std::runtime_error("default preset");
        return true;
    }
    void fillPresetKitRecord(AVstPresetKit&, int32_t record, IHostedPluginInstance&) override
    {
        filledRecords.push_back(record);
    }

    std::function<std::shared_ptr<TFakeVst2Effect>()> makeEffect;
    std::shared_ptr<TFakeVst2Effect> lastEffect;
    TVst2TestInstance* lastVst2 = nullptr;
    TVst3TestInstance* lastVst3 = nullptr;
    int32_t bankListId = -1;
    bool defaultPresetThrows = false;
    int defaultPresets = 0;
    int opened = 0;
    std::vector<int32_t> filledRecords;
    std::string loadError;
};

inline TPluginDescriptorHandle HostedDescriptor(const char* key, int32_t kind = kPluginKindByNameAndId)
{
    TPluginDescriptorHandle descriptor = TPluginDescriptor::make(QString::fromLatin1(key), kind, key);
    descriptor->modulePath = QStringLiteral("/plugins/") + QString::fromLatin1(key);
    return descriptor;
}
