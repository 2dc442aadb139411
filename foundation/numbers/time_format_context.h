#pragma once

// What a time text needs besides the position: the sample rate, the video
// frame rate for timecode and the tempo and metre for bars and beats. A value
// object; views and meters keep one per document and rebuild it when the
// sample rate, frame rate or tempo change.

#include <cstdint>

class TArchiveSerializer;
class TArchiveDeserializer;
struct TArchiveKey;

// Tempo and metre of bars-and-beats texts.
struct TMusicalTiming
{
    double tempo = 120.0;        // quarter notes per minute
    int32_t ticksPerQuarter = 480;
    int32_t beatsPerMeasure = 4;
    int32_t beatUnit = 4;        // note value of a beat: 4 = quarter

    // Ticks of one beat: ticksPerQuarter * 4 / beatUnit.
    double ticksPerBeat() const;

    bool operator==(const TMusicalTiming&) const = default;
};

struct TBarsBeats
{
    int64_t bars = 0;
    int64_t beats = 0;
    int64_t ticks = 0;

    bool operator==(const TBarsBeats&) const = default;
};

// Ticks are rounded half away from zero. A metre without beats or ticks
// gives 0:0.0.
TBarsBeats SecondsToBarsBeats(const TMusicalTiming& timing, double seconds);
double BarsBeatsToSeconds(const TMusicalTiming& timing, double bars, double beats, double ticks);
double BarsBeatsToSeconds(const TMusicalTiming& timing, double tempo, double bars, double beats, double ticks);

class TTimeFormatContext
{
public:
    // Option bits.
    static constexpr int32_t kDropFrame = 0x1;
    static constexpr int32_t kFrameRateFromLength = 0x2;

    explicit TTimeFormatContext(double sampleRate);

    double sampleRate() const { return m_sampleRate; }
    void setSampleRate(double sampleRate) { m_sampleRate = sampleRate; }

    // The stored rates, or with kFrameRateFromLength the rate one frame
    // length gives at the sample rate.
    double frameRate() const;
    double nominalFrameRate() const;
    // Sets both rates, snapping the NTSC-style rates (29.97, 23.98, 24.97,
    // 59.94, 47.95, 49.95, within 0.01) to n*1000/1001 counted in n.
    void setFrameRate(double rate);

    // Positive: samples; negative: milliseconds.
    int32_t frameLength() const { return m_frameLength; }
    void setFrameLength(int32_t frameLength) { m_frameLength = frameLength; }
    // 1 takes the frame rate from the frame length; anything else from the rate.
    void setFrameLengthMode(int mode);
    double samplesPerFrame() const;

    int32_t options() const { return m_options; }
    void setOptions(int32_t options) { m_options = options; }
    bool isDropFrame() const { return m_options & kDropFrame; }

    const TMusicalTiming& musical() const { return m_musical; }
    TMusicalTiming& musical() { return m_musical; }

    // Conversions of sample counts at the context's rate; whole units are
    // truncated towards zero.
    int64_t samplesToWholeHours(int64_t samples) const;
    int64_t samplesToWholeMinutes(int64_t samples) const;
    double samplesToSeconds(double samples) const;
    int64_t samplesToWholeSeconds(int64_t samples) const;
    double samplesToQuarterNotes(double samples) const;
    // Rounded half away from zero.
    int64_t millisecondsToSamples(double milliseconds) const;

    // The section under key: "sr", "fs", "opt", "sb" and the section "tm"
    // with "tp", "ti", "bm" and "bw". Missing entries read as 44100 Hz,
    // 30 fps and the initial values.
    void writeState(TArchiveSerializer& writer, const TArchiveKey& key) const;
    // False when the section is missing (the context then holds those defaults).
    bool restoreState(TArchiveDeserializer& reader, const TArchiveKey& key);

    // The nominal rate follows from the frame rate and is not compared.
    bool operator==(const TTimeFormatContext& other) const;

private:
    // Frame length in samples (a negative length is milliseconds), at least 1.
    double frameLengthSamples() const;

    double m_sampleRate;
    double m_frameRate = 25.0;
    double m_nominalFrameRate = 25.0;
    int32_t m_frameLength = -1000;
    TMusicalTiming m_musical;
    int32_t m_options = 0;
};
