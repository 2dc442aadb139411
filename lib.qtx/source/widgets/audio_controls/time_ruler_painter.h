#pragma once

// The painter of the time rulers of the audio-file editor and the montage:
// major ticks with labels and subdivision ticks for a visible range of
// samples in the ruler's time format and zoom, with a step chosen so that
// labels do not overlap, and the playback-range overlay of the transport.
// Ticks and label places go to the calling thread's scratch lists and are
// drawn with one line call and one text pass: once those lists have grown,
// painting allocates nothing. Main thread only.

#include "lib.qtx/source/widgets/audio_controls/time_ruler_format.h"

#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QPen>
#include <QtGui/QStaticText>

#include <array>

#include <cstdint>

class QPainter;

// Called for every major tick that is fed to the outputs.
class ATimeRulerTickCallback
{
public:
    virtual ~ATimeRulerTickCallback() = default;
    // The tick's sample position and its column up to the next major tick.
    virtual void tick(int64_t position, const QRect& column) = 0;

    // Set while a paint call uses the callback.
    bool inUse = false;
};

class TTimeRulerPainter
{
public:
    enum EFlag : int {
        k_raised = 0x1,     // scheme background with a dark bottom line
        k_ownColors = 0x2,  // the painter's tick, label and background colours
    };

    struct TOptions
    {
        int flags = 0;
        int fontRole = 0;
        int labelStyle = 0;
        QColor tickColor;
        QColor labelColor;
        const TTimeFormat* format = nullptr;
    };

    TTimeRulerPainter(const TTimelineZoom* zoom, const TOptions& options, const QColor& background);

    // Visible range [start, end] in samples. The lists are emptied first;
    // the x list receives no negative x. Answers 0.
    int paint(QPainter* painter, int64_t start, int64_t end, const QRect& rect, QList<int>* xList = nullptr,
              QList<int64_t>* positionList = nullptr, ATimeRulerTickCallback* callback = nullptr);

    // Ticks when shown, else quarter notes; rounded half away from zero.
    int64_t SamplesToMusical(double samples) const;
    double MusicalToSamples(double units) const;

    int height() const { return m_height; }
    // The major step and subdivision count of the last paint, in the unit of
    // the format kind (10^-10 s, samples or musical units).
    double lastStep() const { return m_lastStep; }
    int lastSubdivisions() const { return m_lastSubdivisions; }

private:
    double chooseStep(double minimumSamples, int& subdivisions, uint32_t& labelFlags) const;
    double unitsOfSamples(double samples) const;
    double samplesOfUnits(double units) const;
    QString labelSample() const;
    bool ticksShown() const;
    // A pen of the colour, kept between paints: a new QPen allocates.
    static const QPen& cachedPen(QPen& pen, const QColor& color);
    // The prepared label of a text; prepared again only when it is new.
    const QStaticText& labelText(QStringView text);

    const TTimelineZoom* m_zoom;
    TOptions m_options;
    QColor m_background;
    QFont m_font;
    QFontMetrics m_metrics;
    int m_height = 0;
    int m_labelWidth = 0;
    // Labels repainted at the same places come from here: drawing plain
    // text lays it out (and allocates) at every call.
    struct TLabelCacheEntry
    {
        QString text;
        QStaticText label;
    };
    std::array<TLabelCacheEntry, 96> m_labelCache;
    size_t m_labelCacheNext = 0;
    QPen m_linePen;
    QPen m_tickPen;
    QPen m_labelPen;
    double m_lastStep = 0.0;
    int m_lastSubdivisions = 0;
};

// The playback range, its roll times and the anchor over a ruler, as the
// main window's show switches ask.
void DrawPlaybackRangeOverlay(QPainter* painter, const TPlaybackRanges& ranges, int64_t start, int64_t end,
                              const TTimelineZoom& zoom, const QRect& rect, const QColor& anchorRollColor);
