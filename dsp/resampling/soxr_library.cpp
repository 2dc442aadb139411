#include "dsp/resampling/soxr_library.h"

#include "foundation/settings/auto_setting.h"

#include <soxr.h>

#include <atomic>
#include <cmath>
#include <vector>

namespace Halvorn::Soxr {

struct TConverter
{
    struct TChannel
    {
        soxr_t converter = nullptr;
        const void* input = nullptr;
        size_t inputLength = 0;
        size_t consumed = 0;
        bool ended = false; // the end of input was handed over
    };

    std::vector<TChannel> channels;
    double ratio = 1.0; // input samples per output sample
    size_t sampleSize = 4;
    std::atomic<bool> flushing {false};
    std::atomic<const char*> error {nullptr};
};

namespace {

std::atomic<bool> g_loaded {false};
TEntryPoints g_entryPoints;

void NoteError(Handle converter, const char* error)
{
    const char* none = nullptr;
    if (error)
        converter->error.compare_exchange_strong(none, error);
}

Handle Create(double inputRate, double outputRate, unsigned channels, const char** error, const TIoSpec* io,
              const TQualitySpec* quality, const TRuntimeSpec* runtime)
{
    if (error)
        *error = nullptr;
    if (io && io->error) {
        if (error)
            *error = io->error;
        return nullptr;
    }
    if (!(inputRate > 0.0) || !(outputRate > 0.0) || channels == 0) {
        if (error)
            *error = "invalid sample rate or channel count";
        return nullptr;
    }
    auto* converter = new TConverter;
    converter->ratio = inputRate / outputRate;
    // Each channel's converter is mono, so a split type becomes the plain one.
    soxr_io_spec_t ioSpec = soxr_io_spec(soxr_datatype_t(io ? io->inputType & 3 : SOXR_FLOAT32_I),
                                         soxr_datatype_t(io ? io->outputType & 3 : SOXR_FLOAT32_I));
    if (io)
        ioSpec.scale = io->scale;
    converter->sampleSize = soxr_datatype_size(ioSpec.itype);
    soxr_quality_spec_t qualitySpec = soxr_quality_spec(SOXR_HQ, 0);
    if (quality) {
        qualitySpec.precision = quality->precision;
        qualitySpec.phase_response = quality->phaseResponse;
        qualitySpec.passband_end = quality->passbandEnd;
        qualitySpec.stopband_begin = quality->stopbandBegin;
        qualitySpec.flags = quality->flags;
    }
    soxr_runtime_spec_t runtimeSpec = soxr_runtime_spec(1);
    if (runtime) {
        runtimeSpec.log2_min_dft_size = runtime->log2MinDftSize;
        runtimeSpec.log2_large_dft_size = runtime->log2LargeDftSize;
        runtimeSpec.coef_size_kbytes = runtime->coefficientKilobytes;
        runtimeSpec.num_threads = runtime->threadCount;
        runtimeSpec.flags = runtime->flags;
    }
    converter->channels.resize(channels);
    for (TConverter::TChannel& channel : converter->channels) {
        soxr_error_t failure = nullptr;
        channel.converter = soxr_create(inputRate, outputRate, 1, &failure, &ioSpec, &qualitySpec, &runtimeSpec);
        if (failure || !channel.converter) {
            if (error)
                *error = failure ? failure : "converter not created";
            for (TConverter::TChannel& made : converter->channels)
                if (made.converter)
                    soxr_delete(made.converter);
            delete converter;
            return nullptr;
        }
    }
    return converter;
}

void Destroy(Handle converter)
{
    if (!converter)
        return;
    for (TConverter::TChannel& channel : converter->channels)
        soxr_delete(channel.converter);
    delete converter;
}

void Input1ch(Handle converter, unsigned channel, const void* input, size_t length)
{
    if (!converter || channel >= converter->channels.size())
        return;
    converter->channels[channel].input = input;
    converter->channels[channel].inputLength = length;
}

// Hands the channel's pending input over and fetches what the room takes;
// with the flushing flag set and all input taken, the end of input is
// signalled and the converter drains into the rest of the room.
size_t Output1ch(Handle converter, unsigned channel, void* output, size_t room, bool)
{
    if (!converter || channel >= converter->channels.size())
        return 0;
    TConverter::TChannel& state = converter->channels[channel];
    size_t produced = 0;
    state.consumed = 0;
    const size_t given = state.input && !state.ended ? state.inputLength : 0;
    if (given > 0) {
        NoteError(converter, soxr_process(state.converter, state.input, given, &state.consumed, output, room, &produced));
    }
    state.input = nullptr;
    state.inputLength = 0;
    // The end of input goes over only once all input is taken, so that
    // nothing offered is lost.
    if (converter->flushing.load() && state.consumed == given && produced < room) {
        size_t done = 0;
        auto* rest = static_cast<char*>(output) + produced * converter->sampleSize;
        NoteError(converter, soxr_process(state.converter, nullptr, 0, nullptr, rest, room - produced, &done));
        state.ended = true;
        produced += done;
    }
    return produced;
}

size_t InputForOutput(Handle converter, size_t outputRoom, size_t offered)
{
    if (!converter)
        return 0;
    const double needed = std::ceil(double(outputRoom) * converter->ratio);
    return needed < double(offered) ? size_t(needed) : offered;
}

const char* Process(Handle converter, const void* const* input, size_t inputLength, size_t* inputDone,
                    void* const* output, size_t outputRoom, size_t* outputDone)
{
    if (!converter)
        return "no converter";
    size_t produced = 0;
    for (unsigned c = 0; c < converter->channels.size(); ++c) {
        Input1ch(converter, c, input ? input[c] : nullptr, inputLength);
        produced = Output1ch(converter, c, output[c], outputRoom, true);
    }
    if (inputDone)
        *inputDone = converter->channels.empty() ? 0 : converter->channels[0].consumed;
    if (outputDone)
        *outputDone = produced;
    return TakeError(converter);
}

TQualitySpec QualitySpec(unsigned long recipe, unsigned long flags)
{
    const soxr_quality_spec_t spec = soxr_quality_spec(recipe, flags);
    return {spec.precision, spec.phase_response, spec.passband_end, spec.stopband_begin, nullptr, spec.flags};
}

TRuntimeSpec RuntimeSpec(unsigned threadCount)
{
    const soxr_runtime_spec_t spec = soxr_runtime_spec(threadCount);
    return {spec.log2_min_dft_size, spec.log2_large_dft_size, spec.coef_size_kbytes, spec.num_threads, nullptr,
            spec.flags};
}

// Loads the library at start and unloads it at exit, before and after every
// group of the program.
class TAutoSetting_Soxr : public TAutoSetting
{
public:
    TAutoSetting_Soxr()
        : TAutoSetting(101, "Soxr", 4)
    {
    }
    void loadHook(TArchiveDeserializer*) override { LoadLibrary(); }
    void saveHook(bool, TArchiveSerializer*) override { UnloadLibrary(); }
};

TAutoSetting_Soxr g_soxrSetting;

} // namespace

const TEntryPoints& EntryPoints()
{
    return g_entryPoints;
}

bool IsLoaded()
{
    return g_loaded.load();
}

void LoadLibrary()
{
    g_entryPoints.create = &Create;
    g_entryPoints.destroy = &Destroy;
    g_entryPoints.process = &Process;
    g_entryPoints.input1ch = &Input1ch;
    g_entryPoints.output1ch = &Output1ch;
    g_entryPoints.inputForOutput = &InputForOutput;
    g_entryPoints.qualitySpec = &QualitySpec;
    g_entryPoints.runtimeSpec = &RuntimeSpec;
    g_loaded.store(true);
}

void UnloadLibrary()
{
    g_loaded.store(false);
    g_entryPoints = TEntryPoints {};
}

TIoSpec MakeIoSpec(int32_t inputType, int32_t outputType)
{
    TIoSpec spec;
    if ((inputType | outputType) >= 8) {
        spec.error = "invalid io datatype(s)";
        return spec;
    }
    spec.inputType = inputType;
    spec.outputType = outputType;
    spec.scale = 1.0;
    return spec;
}

void SetFlushing(Handle converter, bool flushing)
{
    if (converter)
        converter->flushing.store(flushing);
}

bool IsFlushing(Handle converter)
{
    return converter && converter->flushing.load();
}

size_t ConsumedInput(Handle converter, unsigned channel)
{
    if (!converter || channel >= converter->channels.size())
        return 0;
    return converter->channels[channel].consumed;
}

const char* TakeError(Handle converter)
{
    return converter ? converter->error.exchange(nullptr) : nullptr;
}

} // namespace Halvorn::Soxr
