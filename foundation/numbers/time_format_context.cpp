#include "foundation/numbers/time_format_context.h"

#include "foundation/numbers/formatter_rounding.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"

#include <cmath>

double TMusicalTiming::ticksPerBeat() const
{
    return double(ticksPerQuarter) * 4.0 / double(beatUnit);
}

TBarsBeats SecondsToBarsBeats(const TMusicalTiming& timing, double seconds)
{
    const double perBeat = timing.ticksPerBeat();
    const double perBar = double(timing.beatsPerMeasure) * perBeat;
    // A damaged metre (no beats, no ticks) must not divide by zero.
    if (!(perBeat > 0) || !(perBar > 0) || !std::isfinite(perBar))
        return {};
    const double ticks = std::round(double(timing.ticksPerQuarter) * timing.tempo / 60.0 * seconds);
    if (!std::isfinite(ticks))
        return {};
    TBarsBeats result;
    const double bars = std::floor(ticks / perBar);
    double rest = ticks - bars * perBar;
    const double beats = std::floor(rest / perBeat);
    rest -= beats * perBeat;
    result.bars = TruncatedInt64(bars);
    result.beats = TruncatedInt64(beats);
    result.ticks = RoundedInt64(rest);
    return result;
}

double BarsBeatsToSeconds(const TMusicalTiming& timing, double tempo, double bars, double beats, double ticks)
{
    const double perBeat = timing.ticksPerBeat();
    return (bars * timing.beatsPerMeasure * perBeat + beats * perBeat + ticks) * 60.0
           / (double(timing.ticksPerQuarter) * tempo);
}

double BarsBeatsToSeconds(const TMusicalTiming& timing, double bars, double beats, double ticks)
{
    return BarsBeatsToSeconds(timing, timing.tempo, bars, beats, ticks);
}

TTimeFormatContext::TTimeFormatContext(double sampleRate)
    : m_sampleRate(sampleRate)
{
}

double TTimeFormatContext::frameLengthSamples() const
{
    const double samples = m_frameLength >= 0 ? double(m_frameLength)
                                              : double(RoundedInt64(-double(m_frameLength) * m_sampleRate / 1000.0));
    return samples >= 1 ? samples : 1.0;
}

double TTimeFormatContext::frameRate() const
{
    return (m_options & kFrameRateFromLength) ? m_sampleRate / frameLengthSamples() : m_frameRate;
}

double TTimeFormatContext::nominalFrameRate() const
{
    return (m_options & kFrameRateFromLength) ? m_sampleRate / frameLengthSamples() : m_nominalFrameRate;
}

void TTimeFormatContext::setFrameRate(double rate)
{
    static constexpr struct
    {
        double shown;
        double actual;
        double nominal;
    } kNtscRates[] = {
        {29.97, 30000.0 / 1001.0, 30.0}, {23.98, 24000.0 / 1001.0, 24.0}, {24.97, 25000.0 / 1001.0, 25.0},
        {59.94, 60000.0 / 1001.0, 60.0}, {47.95, 48000.0 / 1001.0, 48.0}, {49.95, 50000.0 / 1001.0, 50.0},
    };
    m_frameRate = rate;
    m_nominalFrameRate = rate;
    for (const auto& ntsc : kNtscRates) {
        if (std::fabs(rate - ntsc.shown) <= 0.01) {
            m_frameRate = ntsc.actual;
            m_nominalFrameRate = ntsc.nominal;
            break;
        }
    }
}

void TTimeFormatContext::setFrameLengthMode(int mode)
{
    if (mode == 1)
        m_options |= kFrameRateFromLength;
    else
        m_options &= ~kFrameRateFromLength;
}

double TTimeFormatContext::samplesPerFrame() const
{
    return (m_options & kFrameRateFromLength) ? frameLengthSamples() : m_sampleRate / frameRate();
}

int64_t TTimeFormatContext::samplesToWholeHours(int64_t samples) const
{
    return TruncatedInt64(double(samples) / (m_sampleRate * 3600.0));
}

int64_t TTimeFormatContext::samplesToWholeMinutes(int64_t samples) const
{
    return TruncatedInt64(double(samples) / (m_sampleRate * 60.0));
}

double TTimeFormatContext::samplesToSeconds(double samples) const
{
    return samples / m_sampleRate;
}

int64_t TTimeFormatContext::samplesToWholeSeconds(int64_t samples) const
{
    return TruncatedInt64(double(samples) / m_sampleRate);
}

double TTimeFormatContext::samplesToQuarterNotes(double samples) const
{
    return samples * m_musical.tempo / (m_sampleRate * 60.0);
}

int64_t TTimeFormatContext::millisecondsToSamples(double milliseconds) const
{
    return RoundedInt64(milliseconds * m_sampleRate / 1000.0);
}

void TTimeFormatContext::writeState(TArchiveSerializer& writer, const TArchiveKey& key) const
{
    TArchiveWriteSection section(writer, key);
    writer.writeDouble(m_sampleRate, "sr");
    writer.writeDouble(m_frameRate, "fs");
    writer.writeInt(m_options, "opt");
    writer.writeInt(m_frameLength, "sb");
    TArchiveWriteSection musical(writer, "tm");
    writer.writeDouble(m_musical.tempo, "tp");
    writer.writeInt(m_musical.ticksPerQuarter, "ti");
    writer.writeInt(m_musical.beatsPerMeasure, "bm");
    writer.writeInt(m_musical.beatUnit, "bw");
}

bool TTimeFormatContext::restoreState(TArchiveDeserializer& reader, const TArchiveKey& key)
{
    TArchiveReadSection section(reader, key);
    *this = TTimeFormatContext(44100.0);
    setFrameRate(30.0);
    if (!section.exists())
        return false;
    m_sampleRate = reader.readDouble(44100.0, "sr");
    setFrameRate(reader.readDouble(30.0, "fs"));
    m_options = reader.readInt(m_options, "opt");
    m_frameLength = reader.readInt(m_frameLength, "sb");
    TArchiveReadSection musical(reader, "tm");
    if (musical.exists()) {
        m_musical.tempo = reader.readDouble(m_musical.tempo, "tp");
        m_musical.ticksPerQuarter = reader.readInt(m_musical.ticksPerQuarter, "ti");
        m_musical.beatsPerMeasure = reader.readInt(m_musical.beatsPerMeasure, "bm");
        m_musical.beatUnit = reader.readInt(m_musical.beatUnit, "bw");
    }
    return true;
}

bool TTimeFormatContext::operator==(const TTimeFormatContext& other) const
{
    return m_sampleRate == other.m_sampleRate && m_frameRate == other.m_frameRate && m_options == other.m_options
           && m_musical == other.m_musical && m_frameLength == other.m_frameLength;
}
