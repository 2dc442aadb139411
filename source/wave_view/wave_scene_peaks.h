#pragma once

// TWaveScenePeakSource: what the waveform painter reads through for one
// display scene. It shows the scene's document to the peak and rainbow
// readers as their audio object and keeps the scene's display peak cache,
// so a repaint at the same zoom reads no image again. Asking for columns is
// what makes the peak file of the document's audio file: while it is being
// built the readers answer 1 and the painter shows the status box; the end
// of the build reaches every scene over the file (TWaveScene repaints).
// Main thread only.

#include "source/audio_files/peaks/display/display_peak_cache.h"
#include "source/audio_files/peaks/waveform_audio_object.h"
#include "source/shared/retain_ptr.h"
#include "source/wave_view/wave_painter.h"

#include <cstdint>
#include <vector>

class TAudioFile;
class TWave;

class TWaveScenePeakSource final : public IWaveformPaintSource, public IWaveformAudioObject
{
public:
    TWaveScenePeakSource();
    ~TWaveScenePeakSource();
    TWaveScenePeakSource(const TWaveScenePeakSource&) = delete;
    TWaveScenePeakSource& operator=(const TWaveScenePeakSource&) = delete;

    void setDocument(TWave* document);
    TWave* document() const { return m_document.get(); }

    // The cached columns are forgotten: the next read asks the images again.
    void resetCache();
    // Progress of an image build of one of the document's files (0 to 1).
    void setBuildProgress(double progress) { m_progress = progress; }
    // Whether the document reads from the audio file.
    bool usesFile(const TAudioFile* file) const;

    // --- the painter's view ---
    int64_t length() const override;
    int32_t channelCount() const override;
    double imageBuildProgress() const override { return m_progress; }
    int32_t readPeaks(bool midSide, int32_t channels, const TTimelineZoom& zoom, int64_t first, int64_t last,
                      std::array<const TPeak*, 64>& columns, int32_t& count) override;
    int32_t readRainbow(int32_t kind, int32_t channels, int32_t brightness, const TTimelineZoom& zoom,
                        int64_t first, std::array<const QColor*, 64>& colors,
                        std::array<const QColor*, 64>& rmsColors, int32_t count) override;

    // --- the image readers' view ---
    int32_t sampleRate() const override;
    TChannelLists channelLists() const override;

private:
    TRetainPtr<TWave> m_document;
    TWavePhotoCache m_cache{-1};
    std::vector<const TPeak*> m_columns;
    std::vector<const QColor*> m_colors;
    std::vector<const QColor*> m_dimmed;
    double m_progress = 0.0;
};
