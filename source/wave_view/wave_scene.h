#pragma once

// TWaveScene: the display widget of one editing control. It keeps the
// horizontal view state of the control (visible range and zoom), the
// display type and the time format, converts between frames and pixels for
// the rest of the editor, lays out the channel lanes below the time ruler,
// and paints the waveform (or a spectral display) into a background image
// that is redrawn only when one of its inputs changes; cursors, ruler,
// markers and the overview frame are painted over it on every paint.
// TWaveSceneState is what a scene remembers between openings of a file.
// Main thread only.

#include "source/shared/retain_ptr.h"
#include "source/audio_objects/views/marker_strip.h"
#include "source/wave_view/display_types.h"
#include "source/wave_view/wave_lanes.h"
#include "source/wave_view/wave_magnets.h"
#include "source/wave_view/wave_painter.h"
#include "source/wave_view/wave_scene_peaks.h"
#include "source/wave_view/wave_scene_pointer.h"
#include "source/wave_view/wave_styles.h"

#include "lib.qtx/source/application/value_types.h"
#include "lib.qtx/source/widgets/audio_controls/time_ruler_format.h"

#include <QtCore/QByteArray>
#include <QtCore/QEvent>
#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TArchiveDeserializer;
class TArchiveSerializer;
class TMouseObserver;
class TAudioFile;
class TTimeRulerPainter;
class TWave;
class TWaveControl;
class TWaveDisplayStyle;
class TWaveScene;
class TWaveToolSnapScene;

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
    // (or unknown) display type comes back as the waveform; a damaged zoom
    // or range keeps the current one.
    void read(TArchiveDeserializer& reader, bool defaultEditIndicators);
};

// The horizontal zoom of a scene: samples per pixel zoomed out, 2 to 32
// whole pixels per sample zoomed in. A factor of 0 means not yet zoomed.
struct TWaveSceneZoom
{
    static constexpr int32_t kMaxPixelsPerSample = 32;

    double factor = 0.0; // samples per logical pixel
    int32_t pixelsPerSample = 0; // 0 zoomed out
    double deviceRatio = 1.0;

    bool isZoomed() const { return factor > 0.0; }
    bool zoomedIn() const { return pixelsPerSample > 0; }
    // Non-finite or non-positive factors become 1. Answers whether the
    // factor changed.
    bool setFactor(double samplesPerPixel);
    // The factor that shows length frames across width pixels.
    bool fit(int64_t length, int32_t width);
    // For the painters, in logical pixels (1 when not zoomed).
    TTimelineZoom timelineZoom() const;
    // Samples per device pixel.
    TTimelineZoom deviceZoom() const;
    // "1:256" zoomed out, "4:1" zoomed in.
    QString text() const;

    bool operator==(const TWaveSceneZoom&) const = default;
};

// What the background image was last drawn for; a difference redraws it.
struct TSceneImageKey
{
    QSize deviceSize;
    double deviceRatio = 1.0;
    int64_t first = 0;
    int64_t last = -1;
    int64_t selectionFirst = 0;
    int64_t selectionLast = -1;
    uint64_t editChannelMask = 0; // compared only with a selection
    int32_t displayType = kWaveformDisplay;
    int32_t stereoMode = 0;
    double verticalZoom = 1.0;
    int32_t verticalOffset = 0;
    bool spectralFormat = false; // the image of a spectral renderer

    bool operator==(const TSceneImageKey&) const = default;
};

// The cached background of a scene.
class TSceneImageCache
{
public:
    enum EAnswer : int32_t { kUpToDate = 0, kRedraw = 1, kCannotDraw = 255 };

    // The image is reallocated when the device size changes, in the format
    // for waveform or spectral types. Neither force nor a new key is
    // remembered for an image that cannot be drawn.
    int32_t needsRedraw(const TSceneImageKey& key, bool force);
    void markDirty() { m_dirty = true; }
    // The image already shows the key (drawn with a value set while drawing).
    void settle(const TSceneImageKey& key)
    {
        m_key = key;
        m_dirty = false;
    }
    bool isDirty() const { return m_dirty; }
    QImage& image() { return m_image; }
    const QImage& image() const { return m_image; }
    const TSceneImageKey& key() const { return m_key; }

private:
    QImage m_image;
    TSceneImageKey m_key;
    bool m_dirty = true;
    bool m_drawn = false;
};

// The spectrogram and wavelet renderer of a scene (the spectrum editor
// provides it). Builds run off the main thread; the scene only polls.
class IWaveSceneSpectralDisplay
{
public:
    struct TRequest
    {
        int64_t first = 0;
        int64_t last = -1;
        int32_t width = 0; // device pixels
        int32_t stereoMode = 0;
    };

    virtual ~IWaveSceneSpectralDisplay() = default;
    virtual void setWaveletMode(bool on) = 0;
    virtual bool isWaveletKind() const = 0;
    virtual int64_t buildCounter() const = 0;
    // 1 while the data is being built; pending may be left for the scene
    // to run when its display type changes.
    virtual int32_t build(const TRequest& request, TWave* document, std::function<void()>& pending) = 0;
    // While building: whether a progress text is wanted, and how far it is.
    virtual bool wantsProgressText() const { return false; }
    virtual double progress() const { return 0.0; }
    // The data covers the request for the visible frequency range (fractions).
    virtual bool covers(const TRequest& request, double lowFraction, double highFraction) const = 0;
    virtual void draw(QImage& image, const TWaveZoning& deviceZoning, bool empty) = 0;
    virtual double frequencyAt(const TWaveZoning& zoning, int32_t lane, int32_t y) const = 0;
    virtual void dropCachedData() = 0;
    virtual bool holdsData() const = 0;
    virtual bool hasNewData() const { return false; }
    virtual void clearNewData() {}
};

// Makes the spectral renderer of a scene on its first switch to a spectral
// type; without a factory the waveform stands in for spectral types.
using TWaveSceneSpectralFactory = std::function<std::unique_ptr<IWaveSceneSpectralDisplay>(TWaveScene*)>;
TWaveSceneSpectralFactory& WaveSceneSpectralFactory();

// What the scene asks of the audio processes; filled by them at start.
struct TWaveSceneHooks
{
    // Moves the audio of the range by offset frames in one document
    // transaction; may throw. Without it the selection cannot be nudged.
    std::function<void(TWave& document, int64_t first, int64_t last, uint64_t channels, int64_t offset)> moveAudio;
};
TWaveSceneHooks& WaveSceneHooks();

// Asks hidden scenes to release their spectral data (registered on first use).
QEvent::Type EvReleaseSpectralCacheType();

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
    bool isMain() const { return m_overviewIndex == 0; }
    // Unique within the process, from construction.
    int64_t sceneId() const { return m_sceneId; }
    // Runs the mouse tools: a press asks the scene for its tool.
    TMouseObserver* mouseObserver() const { return m_mouseObserver.get(); }
    // The application's focus is in this scene or in the other scene of its window.
    bool sceneHasFocus() const;

    // Binds the document once; a saved state restores the visible range,
    // vertical zoom, display type, lane flags and time format.
    void setDocument(TWave* document, bool isOverview, const TWaveSceneState* savedState);

    int32_t displayType() const { return m_displayType; }
    // Creates the spectral renderer on the first switch to a spectral type
    // and keeps it; emits signalNewWaveRepresentation.
    void setDisplayType(int32_t type);
    IWaveSceneSpectralDisplay* spectralDisplay() const { return m_spectral.get(); }
    // Left by the spectral renderer; the control runs it when the type changes.
    std::function<void()>& pendingSpectralCall() { return m_pendingSpectral; }
    void runPendingSpectralCall();

    // --- view state ---
    int64_t firstVisibleFrame() const { return m_first; }
    int64_t lastVisibleFrame() const { return m_last; }
    const TWaveSceneZoom& zoom() const { return m_zoom; }
    // 0 until the scene was zoomed.
    double samplesPerPixel() const { return m_zoom.factor; }
    // Keeps the first frame; the last follows from the width.
    void setSamplesPerPixel(double samplesPerPixel);
    // Returns 6 when first or last changed, else 0. The range is kept inside
    // the display extent; a request shorter than the window is centred.
    // refit: the zoom becomes the one that shows the range.
    int32_t setVisibleRange(int64_t first, int64_t last, bool refit);
    // The opening view for a width: the whole extent (overview, "show whole
    // file") or the first seconds of a long file.
    void initialZoom(int32_t width);
    // The zoom fitted to the current visible length.
    void fitWidth(int32_t width);
    // The whole display extent across the width.
    void fitWidth();
    void applyViewState(int64_t first, int64_t last, const TWaveSceneZoom& zoom);
    // factor in samples per pixel; anchorFrame -1: none. Returns 6 when the view changed.
    int32_t zoomTo(double factor, int64_t anchorFrame, int32_t anchorX, bool centreOnCursor);
    int64_t displayExtent() const;
    // For the spectral zoom tool: a time range (widened to at least 10 ms)
    // and a frequency range as fractions of the lane height from the bottom.
    void zoomToTimeAndFrequency(int64_t first, int64_t last, double lowFraction, double highFraction);
    // With a selection: its audio moves by max(1, samples per pixel) frames,
    // direction < 0 to the left (not before frame 0); the selection follows.
    void nudgeSelection(int32_t direction);

    // --- conversions (x in widget pixels) ---
    enum EClampMode : int32_t { kNoClamp = 0, kClampToArea = 1, kClampWide = 2 };
    static constexpr int64_t kWideClamp = 20000;
    int64_t frameToX(int64_t frame, int32_t mode = kNoClamp) const;
    // The last pixel column of the frame.
    int64_t frameToXEnd(int64_t frame, int32_t mode = kNoClamp) const;
    int64_t frameToXClamped(int64_t frame) const;
    // {0, -1} for an empty range or span.
    TPixelSpan rangeToXSpan(int64_t first, int64_t last) const;
    int64_t xToFrame(int64_t x) const;
    int64_t xToFrameEnd(int64_t x) const;
    int64_t pixelsToFrames(int64_t pixels) const;
    // The first visible frame in pixels from the file start.
    int64_t scrollPixel() const;
    double frameToXF(double frame) const;
    double xToFrameF(double x) const;
    // {frame at x, frequency at y} (0 without a lane or a spectral renderer).
    std::pair<int64_t, double> pointToPosition(QPoint point) const;
    // Waveform types: amplitude (1 full scale); spectral types: the fraction
    // of the frequency axis from the bottom. Nothing for a lane without height.
    std::optional<double> valueAtY(int32_t channel, int32_t y) const;
    std::optional<int32_t> yForValue(double value, int32_t channel) const;
    // The big cursor step in pixels.
    int32_t pageStep() const;

    const TTimeFormat& timeFormat() const { return m_timeFormat; }
    int32_t timeFormatOption() const { return m_timeFormatOption; }
    void setTimeFormat(const TTimeFormat& format);
    // The position in the scene's time format.
    QString frameText(int64_t frame) const;
    // The level at y in the lane under it ("-6.0 dB"); empty outside lanes.
    QString levelText(int32_t y) const;
    QString zoomText() const { return m_zoom.text(); }

    // --- lanes ---
    const TWaveZoning& zoning() const { return m_zoning; }
    const TWaveZoning& painterZoning() const { return m_painterZoning; }
    const QByteArray& laneFlags() const { return m_laneFlags; }
    void relayout();
    // mode 1 collapse, 2 by kind, 3 toggle; kind 1 expand, 2 solo, 3 all.
    void setLaneCollapsed(int32_t channel, int32_t mode, int32_t kind);

    // --- playback and transport ---
    int64_t playbackPosition() const { return m_playbackPosition; }
    int32_t playbackX() const { return m_playbackX; }
    void setPlaybackPosition(int64_t frame, bool follow);
    // The process-wide view-follow mode ("ScrollOnPlay"): 0 none, 1 keep
    // visible, 3 centred. take answers it and sets 0 until set again.
    static int32_t takeScrollOnPlay();
    static void setScrollOnPlay(int32_t mode);
    void setTransportAnchors(const TPlaybackRanges& ranges, int32_t flags);
    // The window's earlier name for setTransportAnchors.
    void setTransportMarks(const TPlaybackRanges& ranges, int32_t flags) { setTransportAnchors(ranges, flags); }
    const TPlaybackRanges& transportMarks() const { return m_transportMarks; }
    void repaintMarkerStrip();

    // --- drawing state ---
    void forceUpdate(EChangeScope scope);
    void invalidateBackground();
    // The background again with the peak columns read anew.
    void requestFullRedraw();
    // Overview scenes: the frame of the main scene's range is repainted.
    void updateOverviewFrame();
    bool overviewFrameShown() const { return m_overviewFrameShown; }
    void setOverviewFrameShown(bool on);
    TWaveScenePeakSource& peakSource() { return m_peaks; }
    const TSceneImageCache& backgroundCache() const { return m_cache; }
    // How often the background was redrawn (the waveform is costly).
    int64_t backgroundRedrawCount() const { return m_redrawCount; }
    const TMarkerStripHits& markerHits() const { return m_markerHits; }
    // Refreshed before every background redraw; the painters add to it.
    TWaveMagnetArray& snapTargets() { return m_snapTargets; }
    // The nearest snap target for a cursor at the frame in the channel's
    // lane (-1: none); the frame itself when there is none.
    int64_t snapFrame(int64_t frame, int32_t channel) const;
    const QList<int>& gridPositions() const { return m_gridPositions; }
    // What the snapping tools and drops show: snapped positions, the guide
    // line and its lanes. Lives as long as the scene.
    TWaveToolSnapScene* snapIndicator() const { return m_snapIndicator; }
    // The pencil's stroke while it is drawn (sorted by x, one point per
    // column), painted over the waveform.
    QList<QPoint>& pencilStroke() { return m_pencilStroke; }
    const QList<QPoint>& pencilStroke() const { return m_pencilStroke; }
    // The range selection tool running now (0: none); a tool unregisters
    // only its own id.
    uint64_t runningRangeSelection() const { return m_runningRangeSelection; }
    void registerRangeSelection(uint64_t id) { m_runningRangeSelection = id; }
    void unregisterRangeSelection(uint64_t id);

    // Keyboard selection stepping: the selection edge nearer to the edit
    // cursor (or a new selection at the cursor) moves by one point or by a
    // big step; direction < 0 to the left.
    void stepSelectionEdge(int32_t direction, bool bigStep);
    // Drives a range selection tool from the column x by step pixels per
    // move until the selection length changed by a pixel's worth of frames.
    // edgeFlag: kHitSelectionStart, kHitSelectionEnd or 0 (no selection).
    void moveSelectionEdge(int64_t x, int32_t step, int32_t edgeFlag);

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
    bool event(QEvent* event) override;
    void customEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Returns true when the image was redrawn.
    bool renderBackground(const QRect& exposed, const TWaveDisplayStyle& style);
    // overSpectral: only the waveform, over the spectral image.
    void drawWaveformLayer(QPainter& painter, const TWaveDisplayStyle& style, const QColor& gridColour,
                           bool overSpectral = false);
    // 1 when the drawing was postponed.
    int32_t drawSpectralLayer(QPainter& painter, const QRect& exposed);
    int32_t buildSpectralImage(QPainter& painter, const QRect& exposed);
    void drawOverviewFrame(QPainter& painter);
    void collectSelectedMarkers();
    int32_t drawEditCursor(QPainter& painter);
    void drawPlaybackCursor(QPainter& painter);
    void drawTimeRuler(QPainter& painter);
    void drawPencilStroke(QPainter& painter);
    void noteRangeChange(int64_t oldFirst, int64_t oldLast);
    void refreshSnapTargets();
    int32_t viewWidth() const;
    int64_t deviceWidthOf(int32_t width) const;
    TWaveScene* otherScene() const;
    // Fits a range asked for before the scene had its size.
    void refitPendingRange();
    // Whether the lane group of the channel (a pair or a single channel) is collapsed.
    std::pair<int32_t, int32_t> laneGroupOf(int32_t channel) const;
    void ensureRulerPainter(const TWaveDisplayStyle& style);

    TWaveControl* m_control;
    TRetainPtr<TWave> m_document;
    int32_t m_overviewIndex = 0;
    int64_t m_sceneId = 0;
    std::unique_ptr<TMouseObserver> m_mouseObserver;

    int64_t m_first = 0;
    int64_t m_last = -1;
    TWaveSceneZoom m_zoom;
    // A range asked for before the scene had its size: fitted again once it
    // is shown, since a zoom taken from the unlaid-out width is meaningless.
    int64_t m_fitFirst = 0;
    int64_t m_fitLast = -1;
    int64_t m_fitShownFirst = 0; // the first frame the request gave; moved since: no refit
    TTimeFormat m_timeFormat;
    int32_t m_timeFormatOption = 4;
    int32_t m_displayType = kWaveformDisplay;
    int64_t m_playbackPosition = -1;
    int32_t m_playbackX = -1;

    TWaveZoning m_zoning;
    TWaveZoning m_painterZoning;
    QByteArray m_laneFlags;

    TSceneImageCache m_cache;
    bool m_forceRedraw = true;
    bool m_overviewFrameShown = true;
    TPlaybackRanges m_transportMarks;
    std::unique_ptr<TTimeRulerPainter> m_rulerPainter;
    int32_t m_rulerFontRole = -1;
    QColor m_rulerTickColour;
    QColor m_rulerTextColour;
    TTimelineZoom m_rulerZoom;
    TMarkerStripHits m_markerHits;
    QList<int> m_gridPositions;
    std::vector<std::pair<int32_t, int32_t>> m_laneSpans;
    std::vector<TMarkerId> m_selectedMarkers;

    TWaveMagnetArray m_snapTargets;
    TWaveToolSnapScene* m_snapIndicator = nullptr; // child object
    QList<QPoint> m_pencilStroke;
    uint64_t m_runningRangeSelection = 0;
    std::unique_ptr<IWaveSceneSpectralDisplay> m_spectral;
    std::function<void()> m_pendingSpectral;

    TWaveScenePeakSource m_peaks;
    int64_t m_redrawCount = 0;

    // pointer interaction
public:
    // What lies under the point, with the pointer cursor to show there.
    TWaveHitInfo hitTest(QPoint point);
    // The scene, its control and its document as the hit test reads them.
    TWaveHitInputs hitInputs() const;
    uint64_t channelsForHit(const TWaveHitInfo& hit, uint64_t defaultMask) const;
    static int32_t pairPart(int32_t hitFlags, int32_t groupSize);
    // For the level ruler and the selection-move tool.
    TWaveChannelSelection channelSelectionAt(QPoint point);
    // The tool a press starts; null for none. A right press opens the
    // context menu instead.
    TMouseAction* createMouseAction(Qt::MouseButton button, QPoint position, Qt::KeyboardModifiers modifiers);
    void showContextMenu(QPoint position, Qt::KeyboardModifiers modifiers);
    // Hover: the pointer cursor and the marker tool tip.
    void updateToolTip(QPoint point);
    // The status text of the value under the pointer; empty without a lane.
    QString valueTextAt(int32_t channel, int32_t y) const;
    void renameMarker(TWave* document, TMarkerId markerId);
    // False with "NoSnapIfHyperZoom" while fewer than 0.5 samples fall on a pixel.
    bool snapAllowed() const;
    // For the spectral tools: the point moved onto a spectral feature within
    // 8 pixels; flags are the drag directions (0x1 and 0x4 snap the time,
    // 0x10 and 0x40 the frequency).
    QPoint spectralSnap(QPoint point, int32_t flags) const;
    // For the spectral zoom tool: where the point lies in the frequency
    // axis (0 top, 1 bottom of the full range), through the control's
    // vertical scroll range; 0 without one.
    double frequencyFractionAt(QPoint point, int32_t lane) const;
    // Painted over the ruler and lanes: the snapped positions of a tool and
    // the guide line through the lanes it would affect.
    void drawSnapMarks(QPainter& painter, const std::vector<int64_t>& positions);
    void drawSnapGuide(QPainter& painter, int32_t x, uint64_t channelMask);
    // The drop guide a drag over the scene shows (x, channel mask; 0: none).
    std::pair<int32_t, uint64_t> dropGuide() const;
    bool hasDropAction() const { return m_dropAction != nullptr; }
    // Cue points around a position, found off the main thread.
    void detectAndShowAudioCuePointsAt(int64_t position);
    void toggleCuePointsAt(int64_t position);
    void clearCuePoints(bool force);
    // The process-wide switch that toggleCuePointsAt flips.
    static bool cuePointsOn();
    // direction < 0: the previous transient, else the next one.
    void gotoTransient(int32_t direction);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    void _postedDropEvent(TMimeDataPtr mimeData);

private:
    struct TDropActionDeleter
    {
        void operator()(TWaveMagneticAction* action) const;
    };
    void deleteDropAction();
    void clearDropGuide();

    std::unique_ptr<TWaveMagneticAction, TDropActionDeleter> m_dropAction;
    // Raised while the pointer cursor is chosen: a hit test made meanwhile
    // returns its zones without a cursor.
    int32_t m_cursorChoiceDepth = 0;
    // Keeps the markers that the last hit inputs point into.
    mutable TRetainPtr<TMarkerSequence> m_markersForHits;
    // end of pointer interaction
};

// What the image builds tell the documents: every live scene over the file
// takes the progress; at the end (refresh) they read their peaks again and
// repaint, and the notification centre reports the new peak file. True when
// a scene shows the file. Installed as the file layer's hook at start.
bool NotifyWaveScenesOfImageChange(const TAudioFile* file, float progress, bool refresh);
