#pragma once

// Small in-memory audio files of known 32-bit float samples for the process
// tests, and reading every sample of a document back.

#include "source/audio_engine/read_map/read_map.h"
#include "source/audio_files/audio_file.h"
#include "source/wave/wave.h"
#include "source/wave/wave_input_streamer.h"

#include "foundation/files/memory_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace ProcessTestDocuments {

using TSampleFunction = std::function<float(int64_t frame, int32_t channel)>;

// Values that float and double hold exactly, different on every channel.
inline float RampSample(int64_t frame, int32_t channel)
{
    return float(frame) / 1024.0f + float(channel) / 8.0f;
}

inline std::unique_ptr<TMemoryFile> MakeFrames(int32_t channels, int64_t frames, const TSampleFunction& sample)
{
    auto memory = std::make_unique<TMemoryFile>(int(frames * channels * int64_t(sizeof(float))));
    float* out = reinterpret_cast<float*>(memory->bytes.data());
    for (int64_t f = 0; f < frames; ++f) {
        for (int32_t c = 0; c < channels; ++c)
            *out++ = sample(f, c);
    }
    return memory;
}

inline TRetainPtr<TWave> MakeWave(int32_t channels, int64_t frames, const TSampleFunction& sample,
                                  int32_t sampleRate = 44100)
{
    return TWave::createFromMemory(nullptr, MakeFrames(channels, frames, sample),
                                   TSamplePattern(kFormatFloat32, channels, sampleRate), BUntitledCopy(true));
}

// An audio file of the frames, as a rendering leaves one.
inline std::shared_ptr<TAudioFile> MakeAudioFile(int32_t channels, int64_t frames, const TSampleFunction& sample,
                                                 int32_t sampleRate = 44100)
{
    std::unique_ptr<TMemoryFile> memory = MakeFrames(channels, frames, sample);
    auto file = std::make_shared<TAudioFile>(memory, TSamplePattern(kFormatFloat32, channels, sampleRate));
    file->setFrameCount(frames);
    return file;
}

// One vector per channel.
inline std::vector<std::vector<double>> Samples(const TWave& wave)
{
    const TRetainPtr<TWaveModel> version = wave.currentModel();
    const int32_t channels = version->audioFormat.channelLayout.channelCount;
    const int64_t length = version->length();
    std::vector<std::vector<double>> samples(size_t(channels), std::vector<double>(size_t(length), -99.0));
    if (length == 0)
        return samples;
    std::vector<double*> pointers;
    for (std::vector<double>& channel : samples)
        pointers.push_back(channel.data());
    TWaveInputStreamer<double> streamer(version, version->channelMask(), TWaveInputStreamer<double>::DefaultReadSpec(),
                                        TReadMapSystem(0, length));
    TReadBlockRequest request;
    EXPECT_EQ(streamer.readBlock(pointers.data(), 0, int32_t(length), request), length);
    return samples;
}

inline std::vector<QString> UndoTexts(TWave& wave)
{
    std::vector<QString> texts;
    for (const TWaveHistoryEntry& entry : wave.versionManager().history())
        texts.push_back(entry.undoText);
    return texts;
}

} // namespace ProcessTestDocuments
