#include "source/audio_files/peaks/rainbow/rainbow_config.h"

#include "source/audio_files/peaks/waveform_audio_object.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_key.h"
#include "foundation/archives/archive_serializer.h"

#include <algorithm>
#include <cmath>

namespace {

// More stops than any colour map needs; a damaged count stops here.
constexpr int32_t kMaxStops = 4096;

const double kLog2Low = std::log2(20.0);
const double kLog2High = std::log2(20000.0);

// The colour as its 32-bit ARGB value.
void WriteColor(TArchiveSerializer& writer, const QColor& color, TArchiveKey key)
{
    writer.writeUInt32(color.rgba(), key);
}

QColor ReadColor(TArchiveDeserializer& reader, const QColor& fallback, TArchiveKey key)
{
    return QColor::fromRgba(reader.readUInt32(fallback.rgba(), key));
}

bool SameColorMap(const QGradientStops& a, const QGradientStops& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!(a[i].first == b[i].first) || a[i].second != b[i].second)
            return false;
    }
    return true;
}

} // namespace

QGradientStops DefaultRainbowColorMap()
{
    return {
        {0.0, QColor(0, 0, 0)},
        {0.4946921444, QColor(207, 156, 207)},
        {0.590414, QColor(75, 75, 255)},
        {0.6560509554, QColor(75, 255, 255)},
        {0.75817, QColor(75, 255, 75)},
        {0.914893617, QColor(255, 255, 75)},
        {1.0, QColor(255, 75, 75)},
    };
}

TRainbowConfig::TRainbowConfig()
    : colorMap(DefaultRainbowColorMap())
{
}

TRainbowConfig::TRainbowConfig(const TRainbowConfig& other)
    : colorMap(other.colorMap)
    , overlayColor(other.overlayColor)
    , sensitivity(other.sensitivity)
    , frequencyMapping(other.frequencyMapping)
    , filter(other.filter)
    , overlayRegions(other.overlayRegions)
{
}

TRainbowConfig& TRainbowConfig::operator=(const TRainbowConfig& other)
{
    if (this == &other)
        return *this;
    colorMap = other.colorMap;
    overlayColor = other.overlayColor;
    sensitivity = other.sensitivity;
    frequencyMapping = other.frequencyMapping;
    filter = other.filter;
    overlayRegions = other.overlayRegions;
    m_colorLookup.reset();
    return *this;
}

TRainbowConfig::~TRainbowConfig() = default;

int TRainbowConfig::compare(const TRainbowConfig& other) const
{
    const bool equal = SameColorMap(colorMap, other.colorMap) && sensitivity == other.sensitivity
        && overlayColor == other.overlayColor && frequencyMapping == other.frequencyMapping
        && overlayRegions == other.overlayRegions && filter == other.filter;
    return equal ? 0 : 1;
}

std::unique_ptr<TRainbowConfig> TRainbowConfig::clone() const
{
    return std::make_unique<TRainbowConfig>(*this);
}

void TRainbowConfig::setDefaultValues()
{
    *this = TRainbowConfig();
}

void TRainbowConfig::writeFields(TArchiveSerializer& writer) const
{
    if (!colorMap.isEmpty()) {
        TArchiveWriteSection list(writer, "cpt");
        writer.writeInt(int32_t(colorMap.size()), "cnt");
        for (qsizetype i = 0; i < colorMap.size(); ++i) {
            TArchiveWriteSection item(writer, TArchiveKey("itm", int32_t(i)));
            writer.writeDouble(colorMap[i].first, "pos");
            WriteColor(writer, colorMap[i].second, "col");
        }
    }
    writer.writeFloat(sensitivity, "dsy");
    WriteColor(writer, overlayColor, "tco");
    writer.writeInt(frequencyMapping, "frq");
    writer.writeBool(overlayRegions ? 1 : 0, "dtr");
    writer.writeInt(filter, "Fil");
}

void TRainbowConfig::readFields(TArchiveDeserializer& reader)
{
    {
        TArchiveReadSection list(reader, "cpt");
        colorMap.clear();
        if (list.exists()) {
            int32_t count = reader.readInt(0, "cnt");
            if (count <= 0)
                count = reader.readInt(0, "Siz");
            count = std::min(count, kMaxStops);
            for (int32_t i = 0; i < count; ++i) {
                TArchiveReadSection item(reader, TArchiveKey("itm", i));
                if (!item.exists())
                    break;
                const double position = reader.readDouble(0.0, "pos");
                colorMap.append({position, ReadColor(reader, QColor(0, 0, 0), "col")});
            }
        }
    }
    sensitivity = reader.readFloat(sensitivity, "dsy");
    overlayColor = ReadColor(reader, overlayColor, "tco");
    frequencyMapping = uint8_t(reader.readInt(frequencyMapping, "frq"));
    overlayRegions = reader.readBool(overlayRegions, "dtr");
    filter = reader.readInt(filter, "Fil");
    if (colorMap.isEmpty())
        colorMap = DefaultRainbowColorMap();
    m_colorLookup.reset();
}

void TRainbowConfig::writeTo(TArchiveSerializer& writer, TArchiveKey key) const
{
    TArchiveWriteSection section(writer, key);
    writeFields(writer);
}

bool TRainbowConfig::readFrom(TArchiveDeserializer& reader, TArchiveKey key)
{
    TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    readFields(reader);
    return true;
}

TRainbowColorLookup& TRainbowConfig::colorLookup() const
{
    if (!m_colorLookup)
        m_colorLookup = std::make_unique<TRainbowColorLookup>();
    return *m_colorLookup;
}

TRainbowConfig& SharedRainbowConfig()
{
    static TRainbowConfig shared;
    return shared;
}

const TRainbowConfig& EffectiveRainbowConfig(const IWaveformAudioObject* document)
{
    const TRainbowConfig* own = document ? document->rainbowConfig() : nullptr;
    return own ? *own : SharedRainbowConfig();
}

uint32_t RainbowFilterFor(const IWaveformAudioObject* document)
{
    return document ? uint32_t(EffectiveRainbowConfig(document).filter) : 0;
}

TRainbowFilterGains RainbowFilterGains(int32_t filter)
{
    static constexpr float kSteps[] = {-6.0f, -12.0f, -18.0f, -24.0f, -36.0f};
    TRainbowFilterGains gains;
    if (filter >= 1 && filter <= 5)
        gains.low = kSteps[filter - 1];
    else if (filter >= 6 && filter <= 10)
        gains.high = kSteps[filter - 6];
    return gains;
}

int32_t RainbowUpperBin(int32_t fftSize, int32_t sampleRate)
{
    if (fftSize < 2 || sampleRate <= 0)
        return 0;
    const double bin = std::round(double(fftSize) * 20000.0 / double(sampleRate));
    return int32_t(std::clamp(bin, 0.0, double(fftSize / 2 - 1)));
}

double RainbowPositionOfFrequency(double frequency)
{
    if (!(frequency > 20.0))
        return 0.0;
    return (std::log2(frequency) - kLog2Low) / (kLog2High - kLog2Low);
}

double RainbowFrequencyOfPosition(double position)
{
    return std::exp2(position * (kLog2High - kLog2Low) + kLog2Low);
}
