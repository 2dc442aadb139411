#pragma once

// The horizontal zoom of a waveform view as the display readers need it:
// samples per pixel, and either whole samples per display column (zoomed
// out) or pixels per sample (zoomed in, at most 32). The views' time-line
// zoom hands these three values over.

#include <algorithm>
#include <cstdint>

struct TWaveformZoom
{
    double samplesPerPixel = 1.0;
    int64_t samplesPerColumn = 1; // 0 when zoomed in beyond one sample per pixel
    int32_t pixelsPerSample = 1; // at most 32

    bool zoomedIn() const { return samplesPerColumn <= 0; }

    // Columns for n frames: n / samples per column, or n × pixels per sample.
    int64_t samplesToPixels(int64_t frames) const
    {
        return zoomedIn() ? frames * pixelsPerSample : frames / samplesPerColumn;
    }
    // The column of frame n: n / samples per column, or the last pixel of
    // the frame, pixels per sample × (n + 1) - 1.
    int64_t lastPixel(int64_t frames) const
    {
        return zoomedIn() ? int64_t(pixelsPerSample) * (frames + 1) - 1 : frames / samplesPerColumn;
    }
    // The frame offset of display column j.
    int64_t columnFrameOffset(int64_t column) const
    {
        return zoomedIn() ? column / std::max(pixelsPerSample, 1) : column * samplesPerColumn;
    }

    // A zoom of whole samples per column, or of pixels per sample when the
    // value is below 1.
    static TWaveformZoom fromSamplesPerPixel(double samplesPerPixel)
    {
        TWaveformZoom zoom;
        zoom.samplesPerPixel = samplesPerPixel;
        if (samplesPerPixel >= 1.0) {
            zoom.samplesPerColumn = int64_t(samplesPerPixel);
            zoom.pixelsPerSample = 1;
        } else {
            zoom.samplesPerColumn = 0;
            zoom.pixelsPerSample = std::clamp(int32_t(1.0 / samplesPerPixel + 0.5), 1, 32);
        }
        return zoom;
    }
};
