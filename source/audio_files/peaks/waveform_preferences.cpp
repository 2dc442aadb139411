#include "source/audio_files/peaks/waveform_preferences.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/auto_setting.h"

#include <atomic>
#include <cmath>

namespace {

std::atomic<int32_t> rmsMilliseconds{500};
std::atomic<bool> rmsAes17{true};

class TAutoSetting_WaveformPref final : public TAutoSetting
{
public:
    TAutoSetting_WaveformPref()
        : TAutoSetting(200, "WaveformPref", 7)
    {
    }

    void read(TArchiveDeserializer& reader) override
    {
        SetRmsMilliseconds(reader.readInt(RmsMilliseconds(), "rmsMilliseconds"));
        SetRmsAes17(reader.readBool(RmsAes17(), "rmsAes17"));
    }

    void write(TArchiveSerializer& writer) override
    {
        writer.writeInt(RmsMilliseconds(), "rmsMilliseconds");
        writer.writeBool(RmsAes17(), "rmsAes17");
    }
};

// Beside the values it keeps, so that every program with peak files has it.
TAutoSetting_WaveformPref waveformPrefGroup;

} // namespace

int32_t RmsMilliseconds()
{
    return rmsMilliseconds.load(std::memory_order_relaxed);
}

void SetRmsMilliseconds(int32_t milliseconds)
{
    rmsMilliseconds.store(milliseconds, std::memory_order_relaxed);
}

bool RmsAes17()
{
    return rmsAes17.load(std::memory_order_relaxed);
}

void SetRmsAes17(bool aes17)
{
    rmsAes17.store(aes17, std::memory_order_relaxed);
}

float RmsFollowerCoefficient(int32_t sampleRate, int32_t milliseconds)
{
    const double samples = double(sampleRate) * double(milliseconds) / 1000.0;
    // A time constant of no samples follows at once.
    if (!(samples > 0.0))
        return 0.0f;
    return float(std::exp(-1.0 / samples));
}
