#pragma once

// DrawWaveform: the one waveform painter of the audio-file views, the
// envelope editor and the montage clips. It paints the lanes of one audio
// object from its peak columns (maximum, minimum and RMS as half floats,
// full scale 2048) into a rectangle: backgrounds with the selection, lane
// separators, centre and level lines, the waveform in peak, line or sample
// mode by the zoom, a caption, a label and the status of a peak file that
// is still being built; then its overlays: the ruler band (time ruler,
// markers, end-of-file line) with the grid, the envelopes with their
// handles and the transient and release marks, which also become snap
// targets. Everything arrives in one TWaveformDrawRequest; it keeps only
// the corner pixmaps of the marks and the caller's envelope point cache.
// Runs on the thread that paints.

#include "source/audio_files/peaks/waveform_image_format.h"
#include "source/audio_objects/views/marker_strip.h"
#include "source/wave_view/wave_lanes.h"

#include "lib.qtx/source/widgets/audio_controls/time_ruler_format.h"

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QVarLengthArray>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class AMagnetArray;
class QImage;
class QPainter;
class TEnvelope;
class TEnvelopeRenderCache;
class TMarkerSequence;
class TTimeRulerPainter;
class TWaveDisplayStyle;

// The audio object as the painter sees it, with its peak and rainbow image
// reader. Null in the request: nothing of the waveform is read or drawn.
class IWaveformPaintSource
{
public:
    virtual int64_t length() const = 0;
    virtual int32_t channelCount() const = 0;
    // 0 to 1, of the peak or rainbow image being built.
    virtual double imageBuildProgress() const { return 0.0; }
    // columns[c] receives the first entry of display channel c (null: no
    // data for that channel); count the number of valid entries. Zoomed in,
    // one entry per pixel column. 0 ready, 1 the peak file is being
    // created, anything else: it cannot be created.
    virtual int32_t readPeaks(bool midSide, int32_t channels, const TTimelineZoom& zoom, int64_t first,
                              int64_t last, std::array<const TPeak*, 64>& columns, int32_t& count) = 0;
    // One colour per column for the waveform and for the RMS run of each
    // channel. 0 ready, 1 analysing, 5 not available, else failed.
    virtual int32_t readRainbow(int32_t kind, int32_t channels, int32_t brightness, const TTimelineZoom& zoom,
                                int64_t first, std::array<const QColor*, 64>& colors,
                                std::array<const QColor*, 64>& rmsColors, int32_t count)
    {
        Q_UNUSED(kind);
        Q_UNUSED(channels);
        Q_UNUSED(brightness);
        Q_UNUSED(zoom);
        Q_UNUSED(first);
        Q_UNUSED(colors);
        Q_UNUSED(rmsColors);
        Q_UNUSED(count);
        return 5;
    }

protected:
    ~IWaveformPaintSource() = default;
};

// Fits the vertical zoom: a measuring call finds the loudest visible peak,
// a later drawing call with reportPeak fills in its y.
struct TWaveformLevelProbe
{
    float level = 0.0f; // 1 = half the lane's inner height
    float zoom = 0.0f; // only ever lowered by a pass
    float maximumZoom = 1.0f;
    QPoint peakPoint{0, 0}; // logical x, screen y
    int32_t peakColumn = -1; // device pixels in peak mode
    int32_t peakLane = -1;
    int64_t stamp = 0;
    int64_t currentStamp = 0;
    bool measuring = false;
    bool reportPeak = false;
};

// The envelope overlay's points per envelope id, in pixels: the curve
// (upper) and the control points (lower). Kept by the owner of the envelope
// set; rebuilt by the painter only while marked.
class TWaveEnvelopePointCache
{
public:
    struct TEntry
    {
        uint64_t id = 0;
        std::vector<QPointF> upper;
        std::vector<QPointF> lower;
        int32_t start = -1; // -1: new
    };

    TEntry* find(uint64_t id);
    // A new entry marks the cache for rebuilding.
    TEntry& findOrInsert(uint64_t id);
    void clear();
    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }

    // The owner marks it when the envelopes or the view changed.
    void markForRebuild() { m_rebuild = true; }
    bool needsRebuild() const { return m_rebuild; }
    void markClean() { m_rebuild = false; }
    // How often the point lists were built.
    int64_t rebuildCount() const { return m_rebuilds; }
    void countRebuild() { ++m_rebuilds; }

private:
    QVarLengthArray<TEntry, 4> m_entries; // sorted by id
    bool m_rebuild = true;
    int64_t m_rebuilds = 0;
};

// The envelopes the overlay shows, with their curves and point cache.
struct TWaveformEnvelopeSet
{
    std::vector<const TEnvelope*> envelopes;
    int64_t startFrame = 0; // frame of envelope position 0
    TWaveEnvelopePointCache* cache = nullptr;
    TEnvelopeRenderCache* store = nullptr; // each envelope's rendered curve
    uint64_t editedId = 0;
    // 0 none, 1 pan, 2 volume, 4 all, others: each envelope's own test.
    int32_t filter = 4;
    bool allThick = false;
};

// The colours of the grid and the transient marks; an invalid grid colour
// means no grid.
struct TWaveformMarkColours
{
    QColor transientMark;
    QColor grid;
    bool dottedGrid = false;
};

// What the ruler band reads: the view's ruler painter (null: no time ruler
// and no markers), its configuration and the markers.
struct TWaveformRulerInputs
{
    static constexpr int32_t kFilledWithLaneColours = 0x2;

    TTimeRulerPainter* painter = nullptr; // made over the request's zoom
    int32_t configurationFlags = 0;
    // The first registers marker magnets, the second the second kind.
    std::array<const TMarkerSequence*, 2> markers{};
    const std::vector<TMarkerId>* selectedMarkers = nullptr;
    TMarkerStripOptions markerOptions; // hits: the scene's marker hit entries
};

// The object's transient and release positions (frames, ascending).
struct TWaveformTransients
{
    const std::vector<int64_t>* transients = nullptr;
    const std::vector<int64_t>* releases = nullptr;
};

struct TWaveformDrawRequest
{
    // --- target ---
    QPainter* painter = nullptr;
    QImage* image = nullptr; // peak-mode runs go straight into it
    QRect clip; // narrowed to the painted area
    const TWaveZoning* zoning = nullptr;
    TTimelineZoom zoom;

    // --- what to paint ---
    IWaveformPaintSource* source = nullptr;
    int64_t first = 0;
    int64_t last = -1;
    uint64_t channelMask = 0; // lane i shows the i-th set bit
    int32_t selectionFirstX = 0;
    int32_t selectionLastX = -1; // empty when before the first
    uint64_t selectedLanes = 0;
    bool midSide = false;

    int32_t callerKind = 1; // 1 audio-file views, 2 montage clips

    bool plain = false;
    bool fillBackgrounds = true;
    bool alternateColors = false;
    bool emphasis = false;
    bool limitToLength = false;
    bool highlight = false;
    bool endOfFileLine = false;
    bool showTransients = false;

    // --- colouring ---
    const TWaveDisplayStyle* style = nullptr;
    int32_t colourSetOverride = -1;
    int32_t colouringMode = 0; // 2 or 3: rainbow colours

    // --- vertical ---
    float verticalZoom = 1.0f;
    int32_t verticalOffset = 0;
    bool flip = false;

    // --- gain shown ---
    int32_t gainMode = 0; // 0 unity, 1 and 2 the gain; 1 with the pan law for stereo
    float gain = 1.0f;
    float pan = 1.0f; // 0 to 2, 1 the centre
    int32_t panLaw = -1; // none

    std::optional<float> rms; // 0.0 counts as absent

    QString label;
    QPixmap labelIcon;
    QString caption;
    QList<QPointF> polyline;

    TWaveformLevelProbe* probe = nullptr;

    // --- overlays ---
    TWaveformRulerInputs ruler;
    TWaveformMarkColours markColours;
    QList<int>* gridPositions = nullptr; // given only with a grid colour
    TWaveformEnvelopeSet* envelopes = nullptr;
    TWaveformTransients transients;
    // Ruler marks and markers are appended to it (the caller removes the
    // old ones first); the marks' magnets are replaced here.
    AMagnetArray* magnets = nullptr;
    int64_t magnetOffset = 0; // frames added to the registered magnets
};

void DrawWaveform(TWaveformDrawRequest& request);

// --- overlays, painted by DrawWaveform after the lanes ---

// Time ruler, marker row and end-of-file line above the lanes. length: the
// audio's length in frames.
struct TRulerBandArguments
{
    QPainter* painter = nullptr;
    int32_t callerKind = 1;
    int64_t length = 0;
    int64_t first = 0;
    int64_t last = -1;
    const TWaveZoning* zoning = nullptr;
    TTimelineZoom zoom;
    const TWaveDisplayStyle* style = nullptr;
    const TWaveformRulerInputs* ruler = nullptr;
    QList<int>* gridPositions = nullptr; // the ruler's major tick x
    AMagnetArray* magnets = nullptr;
    int64_t magnetOffset = 0;
    bool endOfFileLine = false;
    bool tooNarrow = false;
    bool highlight = false;
    bool alternateColors = false;
};
void DrawRulerBand(const TRulerBandArguments& arguments);

// The corner marks of a transient mark kind: 0 transient, 1 release (top,
// bottom); made once per process.
const std::pair<QPixmap, QPixmap>& GetTransientMarkPixmaps(int32_t kind);

// kind 0 transients, 1 releases. Each mark in the visible range becomes a
// magnet of the owner when magnets are given.
void DrawTransientMarks(QPainter* painter, int32_t kind, const void* owner, const std::vector<int64_t>& positions,
                        const QColor& colour, int64_t first, int64_t last, const TTimelineZoom& zoom,
                        const TWaveZoning& zoning, uint64_t selectedLanes, AMagnetArray* magnets,
                        int64_t magnetOffset);

// The handles the envelope overlay paints on control points.
struct TEnvelopeHandleIcons
{
    QIcon normal;
    QIcon alternate;
    QIcon editedNormal;
    QIcon editedAlternate;
    QIcon bottom;
    QIcon selected;
};
const TEnvelopeHandleIcons& EnvelopeHandleIcons();

// The envelope colour of the current theme.
QColor ThemeEnvelopeColour();

// The y of an envelope level in the overlay (see DrawWaveform): the lane
// (or lane pair) that the envelope's channels map to.
struct TEnvelopeVerticalMap
{
    int32_t halfHeight = 0;
    int32_t margin = 0;
    int32_t base = 0;

    int32_t yOf(double level) const { return base - 1 - int32_t(std::trunc((halfHeight - margin) * level)); }
};
TEnvelopeVerticalMap EnvelopeVerticalMap(const TWaveZoning& zoning, int32_t channelCount, const TEnvelope& envelope);

// Runs are point pairs (x, top), (x, bottom): x a device column, top and
// bottom logical rows. skip ≥ 0 leaves out single-pixel runs, -1 draws them.
void RasterizeWaveColumns(QImage& image, const QRect& clip, const QPoint* runs, int32_t count, const QColor& color,
                          const QColor* colors, int32_t skip);

QColor MakeRmsColour(const QColor& color, float rms, float dim);

struct TPixelSpan
{
    int32_t first = 0;
    int32_t last = -1; // inclusive

    bool isEmpty() const { return last < first; }
    bool operator==(const TPixelSpan&) const = default;
};

// The outer span without the inner one: up to two spans, empty ones last.
std::array<TPixelSpan, 2> SplitAroundRange(TPixelSpan outer, TPixelSpan inner);

class TScopedAntialiasing
{
public:
    TScopedAntialiasing(QPainter* painter, bool wish);
    ~TScopedAntialiasing();
    TScopedAntialiasing(const TScopedAntialiasing&) = delete;
    TScopedAntialiasing& operator=(const TScopedAntialiasing&) = delete;

private:
    QPainter* m_painter;
    bool m_switched = false;
};

QString MakeSampleBulletKey(int32_t diameter, QRgb rgba, bool selected);

// Diameter of the sample bullets at a zoom in pixels per sample; 0: none.
int32_t SampleBulletDiameter(int32_t pixelsPerSample);

// The text of the status box, empty for none; the peak file's text wins.
// progress: the box shows the image build's progress.
QString WaveformStatusText(int32_t peakStatus, int32_t rainbowStatus, bool& progress);

// A value of a peak column as a float; NaN codes read as 0, infinities as
// the largest finite value.
float WavePainterHalfValue(uint16_t code);
