#include "source/audio_process/tone_generator.h"

#include "source/wave/wave.h"

#include "foundation/files/memory_file.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

constexpr float kToneDefaultHz = 220.0f;

// What the tone is made of; reset before every tone, then the call's values.
struct TToneSettings
{
    float frequency = kToneDefaultHz;
    float gain = 1.0f;
    double startPhaseDegrees = 0.0;
};

// The largest tone a memory file holds: an int's worth of bytes.
constexpr int64_t kToneMaxBytes = std::numeric_limits<int>::max();

} // namespace

int64_t ToneFrameCount(int32_t sampleRate, double durationSeconds)
{
    if (sampleRate < 1 || !std::isfinite(durationSeconds) || durationSeconds < 0.0)
        return -1;
    const double frames = std::round(durationSeconds * double(sampleRate));
    if (frames > double(kToneMaxBytes))
        return -1;
    return int64_t(frames);
}

QByteArray GenerateTone(int32_t sampleRate, float gain, double durationSeconds, float frequencyHz)
{
    const int64_t count = ToneFrameCount(sampleRate, durationSeconds);
    if (count < 0 || count * int64_t(sizeof(double)) > kToneMaxBytes || !std::isfinite(gain) ||
        !std::isfinite(frequencyHz))
        return {};
    TToneSettings settings;
    settings.gain = gain;
    if (frequencyHz != 0.0f)
        settings.frequency = frequencyHz;

    QByteArray tone(qsizetype(count * int64_t(sizeof(double))), Qt::Uninitialized);
    auto* out = reinterpret_cast<double*>(tone.data());
    const double pi = 4.0 * std::atan(1.0);
    const double twoPi = 2.0 * pi;
    const double increment = twoPi / double(sampleRate) * double(settings.frequency);
    const double startPhase = settings.startPhaseDegrees * pi / 180.0;
    // The phase counter restarts at every upward zero crossing from the
    // phase it has reached, keeping the argument small however long the tone.
    double base = startPhase;
    int64_t counter = 0;
    double previous = 0.0;
    for (int64_t n = 0; n < count; ++n, ++counter) {
        const double phase = std::fmod(base + increment * double(counter), twoPi);
        const double value = double(settings.gain) * std::sin(phase);
        if (n > 0 && previous < 0.0 && value >= 0.0) {
            base = phase;
            counter = 0;
        }
        out[n] = value;
        previous = value;
    }
    return tone;
}

TRetainPtr<TWave> CreateToneWave(int32_t channels, int32_t sampleRate, float gain, double durationSeconds,
                                 float frequencyHz)
{
    if (channels < 1 || channels > 64)
        return {};
    const QByteArray tone = GenerateTone(sampleRate, gain, durationSeconds, frequencyHz);
    const int64_t count = ToneFrameCount(sampleRate, durationSeconds);
    if (count < 0 || (tone.isEmpty() && count > 0))
        return {};
    const int64_t bytes = count * channels * int64_t(sizeof(double));
    if (bytes > kToneMaxBytes)
        return {};
    auto memory = std::make_unique<TMemoryFile>(int(bytes));
    auto* frames = reinterpret_cast<double*>(memory->bytes.data());
    const auto* samples = reinterpret_cast<const double*>(tone.constData());
    for (int64_t n = 0; n < count; ++n) {
        for (int32_t c = 0; c < channels; ++c)
            frames[n * channels + c] = samples[n];
    }
    return TWave::createFromMemory(nullptr, std::move(memory), TSamplePattern(kFormatFloat64, channels, sampleRate),
                                   BUntitledCopy(true));
}
