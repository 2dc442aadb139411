// Reading a file streamed through a file I/O plug-in on the playback queue
// thread: 16-bit stereo data from the plug-in converted to the engine's
// 32-bit float samples, one block at a time, beside the same copy and
// conversion without the plug-in record around it.

#include "source/audio_files/formats/file_format_entry.h"
#include "source/audio_files/formats/file_format_registry.h"
#include "source/audio_files/opening/plugin_decoding.h"
#include "dsp/interleaved_conversion.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kChannels = 2;
std::vector<int16_t> g_pluginData;

int64_t ReadBlock(void*, void* buffer, int64_t count, int32_t* status, int64_t)
{
    if (status)
        *status = 0;
    std::memcpy(buffer, g_pluginData.data(), size_t(count) * kChannels * sizeof(int16_t));
    return count;
}

int32_t InitStreamFormat(int32_t index, const FIO_THostInfo*, FIO_TFormatInfo* format)
{
    if (index != 0)
        return 0;
    format->typeId = 980;
    format->key = "benchstream";
    format->readDecoded = &ReadBlock;
    return 1;
}

void BM_PluginStreamRead(benchmark::State& state)
{
    const int64_t frames = state.range(0);
    g_pluginData.assign(size_t(frames) * kChannels, int16_t(1234));
    const TFileFormatEntry* entry = LoadFileFormatEntries(&InitStreamFormat, nullptr);
    TPluginStreamRecord record;
    record.entry = entry;
    record.handle = &g_pluginData;
    record.enginePattern = TSamplePattern(kFormatFloat32, kChannels, 44100);
    record.needsConversion = true;
    record.dataBitDepth = 16;
    std::vector<float> out(size_t(frames) * kChannels);
    for (auto _ : state)
        benchmark::DoNotOptimize(record.read(out.data(), frames));
    state.SetItemsProcessed(state.iterations() * frames);
    record.handle = nullptr;
    DeleteFileFormatEntries();
}
BENCHMARK(BM_PluginStreamRead)->Arg(512)->Arg(4096);

// Baseline: the same copy and two conversions (through double planes into
// interleaved float) without the record around them.
void BM_PlainBlockConversion(benchmark::State& state)
{
    const int64_t frames = state.range(0);
    std::vector<int16_t> source(size_t(frames) * kChannels, int16_t(1234));
    std::vector<int16_t> staging(source.size());
    std::vector<double> samples(size_t(frames) * kChannels);
    std::vector<float> out(size_t(frames) * kChannels);
    double* planes[kChannels] = {samples.data(), samples.data() + frames};
    for (auto _ : state) {
        std::memcpy(staging.data(), source.data(), staging.size() * sizeof(int16_t));
        DecodeInterleavedToDouble(staging.data(), 0, kChannels, -1, int32_t(frames), planes, 0, 0, kFormatInt16);
        EncodeDoubleToInterleaved(planes, 0, kChannels, int32_t(frames), out.data(), 0, kFormatFloat32);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_PlainBlockConversion)->Arg(512)->Arg(4096);

} // namespace
