#pragma once

// TWaveScene: the display widget of one editing control. It keeps the
// horizontal view state of the control (visible range, samples per pixel),
// the display type and the time format, converts between frames and pixels
// and paints the waveform from the peak data of the file's audio files.
// TWaveSceneState is what a scene remembers between openings of a file.
// Main thread only.

#include "source/shared/retain_ptr.h"
#include "source/wave_view/display_types.h"
#include "source/wave_view/wave_scene_peaks.h"
#include "source/wave_view/wave_styles.h"

#include "lib.qtx/source/application/value_types.h"
#include "lib.qtx/source/widgets/audio_controls/time_ruler_format.h"

#include <QtCore/QByteArray>
#include <QtWidgets/QWidget>

#include <cstdint>

class TArchiveDeserializer;
class TArchiveSerializer;
class TAudioFile;
class TWave;
class TWaveControl;

// The time-format kind whose "positions" are file sizes: a length shows as
// the number of bytes that many frames take in the file.
inline constexpr int32_t kWaveFileSizeTimeFormatKind = 5;

struct TWaveSceneState
{
    TTimeFormat timeFormat;
    int32_t timeFormatOption = 4; // kept with the state, never written
    double verticalZoom = 1.0;
    int64_t visibleFirst = 0;
    int64_t visibleLast = 44100;
    QByteArray laneFlags; // per channel: bit 0 collapsed, bit 1 hidden
    bool editIndicators = true;
    int32_t displayType = kWaveformDisplay;

    // Into the current section.
    void write(TArchiveSerializer& writer) const;
    // Missing keys keep the current values, except "edm", which takes
    // defaultEditIndicators (the reading control's kind). A stored wavelet
    // (or unknown) display type comes back as the waveform.
    void read(TArchiveDeserializer& reader, bool defaultEditIndicators);

};

class TWaveScene : public QWidget
{
    Q_OBJECT

public:
    // overviewIndex: 0 for the main scene, above 0 for an overview.
    TWaveScene(TWaveControl* control, int32_t overviewIndex);
    ~TWaveScene() override;

    TWaveControl* control() const { return m_control; }
    TWave* document() const { return m_document.get(); }
    bool isOverview() const { return m_overviewIndex > 0; }

    // Binds the document once; a saved state restores the visible range,
    // display type, lane flags and time format.
    void setDocument(TWave* document, bool isOverview, const TWaveSceneState* savedState);

    int32_t displayType() const { return m_displayType; }
    // Emits signalNewWaveRepresentation.
    void setDisplayType(int32_t type);

    // --- view state ---
    int64_t firstVisibleFrame() const { return m_first; }
    int64_t lastVisibleFrame() const { return m_last; }
    // 0 until the scene was zoomed.
    double samplesPerPixel() const { return m_samplesPerPixel; }
    // Keeps the first frame; the last follows from the width.
    void setSamplesPerPixel(double samplesPerPixel);
    // refit: the zoom becomes the one that shows the whole range.
    void setVisibleRange(int64_t first, int64_t last, bool refit);
    // The whole display extent of the file across the width.
    void fitWidth();

    int64_t frameToX(int64_t frame) const;
    int64_t xToFrame(int64_t x) const;

    const TTimeFormat& timeFormat() const { return m_timeFormat; }
    void setTimeFormat(const TTimeFormat& format);
    // The position in the scene's time format.
    QString frameText(int64_t frame) const;
    // The level at y in the lane under it ("-6.0 dB"); empty outside lanes.
    QString levelText(int32_t y) const;
    // "1:256" zoomed out, "4:1" zoomed in.
    QString zoomText() const;

    // --- drawing state ---
    int64_t playbackPosition() const { return m_playbackPosition; }
    void setPlaybackPosition(int64_t frame, bool follow);
    void setTransportMarks(const TPlaybackRanges& ranges, int32_t flags);
    const TPlaybackRanges& transportMarks() const { return m_transportMarks; }
    void repaintMarkerStrip();
    void forceUpdate(EChangeScope scope);
    void invalidateBackground();
    // The background again with the peak columns read anew.
    void requestFullRedraw();
    TWaveScenePeakSource& peakSource() { return m_peaks; }
    // How often the background was redrawn (the waveform is costly).
    int64_t backgroundRedrawCount() const { return m_redrawCount; }

    TWaveSceneState captureState() const;

signals:
    // Frame -1 and y -1 when the pointer leaves.
    void signalMouseFramePosition(TWaveScene* scene, frame_t frame, int y);
    void signalSceneZoomingX(double samplesPerPixel);
    void signalNewVisibleRange();
    void signalNewWaveRepresentation();
    void signalNewZoning();

public slots:
    void _ForceUpdate(EChangeScope change);
    void _ForceUpdate();
    void _ForceUpdateWithoutDataChange();
    void _UpdatedSampleRate();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void drawBackground();
    void applyZoom(double samplesPerPixel);

    TWaveControl* m_control;
    TRetainPtr<TWave> m_document;
    int32_t m_overviewIndex = 0;
    int64_t m_first = 0;
    int64_t m_last = -1;
    double m_samplesPerPixel = 0.0;
    // A range asked for before the scene had its size: fitted again once it
    // is shown, since a zoom taken from the unlaid-out width is meaningless.
    int64_t m_fitFirst = 0;
    int64_t m_fitLast = -1;
    TTimeFormat m_timeFormat;
    int32_t m_timeFormatOption = 4;
    int32_t m_displayType = kWaveformDisplay;
    int64_t m_playbackPosition = -1;
    QByteArray m_laneFlags;
    TPlaybackRanges m_transportMarks;
    TWaveScenePeakSource m_peaks;
    QImage m_background;
    bool m_backgroundDirty = true;
    int64_t m_redrawCount = 0;
};

// What the image builds tell the documents: every live scene over the file
// takes the progress; at the end (refresh) they read their peaks again and
// repaint, and the notification centre reports the new peak file. True when
// a scene shows the file. The first scene installs it as the file layer's
// hook when none is installed.
bool NotifyWaveScenesOfImageChange(const TAudioFile* file, float progress, bool refresh);
