#pragma once

// The time format and zoom of a time ruler, as the preferences and the
// editor views hand them over, and the playback ranges of the transport
// that rulers show. Value types; any thread.

#include "foundation/numbers/time_format_context.h"

#include <cmath>
#include <cstdint>

struct TTimeFormat
{
    enum EKind : int32_t {
        k_clock = 1,
        k_timeCode = 2,
        k_samples = 3,
        k_bars = 4,
        k_sampleBlocks = 5,
        // Clock-like time whose ruler steps snap to frames.
        k_frameSnapped = 6,
    };

    int64_t timeOffset = 0; // samples added to positions before they are shown
    int32_t kind = k_clock;
    uint32_t flags = 961;
    TTimeFormatContext metrics{44100.0};
    double blockFactor = 1.0; // block number per sample
};

// Samples per pixel (at least 1) or pixels per sample, as one ratio.
class TTimelineZoom
{
public:
    TTimelineZoom() = default;
    static TTimelineZoom samplesPerPixel(double samples) { return TTimelineZoom(samples); }
    static TTimelineZoom pixelsPerSample(double pixels) { return TTimelineZoom(1.0 / pixels); }

    double samplesPerPixelRatio() const { return m_samplesPerPixel; }

    // Signed pixels of a sample distance, rounded down.
    int64_t samplesToPixels(double samples) const { return int64_t(std::floor(samples / m_samplesPerPixel)); }
    // Samples of a pixel distance, rounded up.
    int64_t pixelsToSamples(double pixels) const { return int64_t(std::ceil(pixels * m_samplesPerPixel)); }

private:
    explicit TTimelineZoom(double samplesPerPixel)
        : m_samplesPerPixel(samplesPerPixel > 0.0 ? samplesPerPixel : 1.0)
    {
    }

    double m_samplesPerPixel = 1.0;
};

// First and last sample; empty when last is before first.
struct TSampleRange
{
    int64_t first = 0;
    int64_t last = -1;

    bool isEmpty() const { return last < first; }
};

struct TPlaybackRanges
{
    TSampleRange range;
    TSampleRange second;
    int64_t anchor = -1; // none when negative
    int64_t rangePreRoll = 0;
    int64_t rangePostRoll = 0;
    int64_t anchorPreRoll = 0;
    int64_t anchorPostRoll = 0;
};
