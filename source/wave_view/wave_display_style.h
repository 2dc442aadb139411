#pragma once

// The display style of an audio-file editing control: the colours of its
// waveform per channel, its rulers and lines, and the conditions on a file
// under which the style applies by itself. A colour equal to Qt::transparent
// switches its element off. Main thread only.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVarLengthArray>
#include <QtGui/QColor>

#include <cstdint>

class TArchiveDeserializer;
class TArchiveSerializer;

// Line words of axes and lines: bit 1 shows the line (tested for the 50%
// axis), bit 2 makes it dotted. The preferences write 4 (dotted) or 8
// (solid) into bits 2 and 3; readers test bit 2 only.
inline constexpr int32_t kStyleLineShown = 0x2;
inline constexpr int32_t kStyleLineDotted = 0x4;
inline constexpr int32_t kStyleLineSolid = 0x8;

inline bool IsStyleLineShown(int32_t word)
{
    return (word & kStyleLineShown) != 0;
}

inline bool IsStyleLineDotted(int32_t word)
{
    return (word & kStyleLineDotted) != 0;
}

// One coloured element: as drawn, inside the audio selection, and in the
// painter's alternate state.
struct TStyleColor
{
    TStyleColor() = default;
    TStyleColor(const QColor& normal, const QColor& selected)
        : normal(normal)
        , selected(selected)
        , highlighted(normal)
    {
    }

    friend bool operator==(const TStyleColor&, const TStyleColor&) = default;

    QColor normal;
    QColor selected;
    QColor highlighted;
};

// What may differ per audio channel.
struct TWaveChannelStyle
{
    TWaveChannelStyle();

    friend bool operator==(const TWaveChannelStyle&, const TWaveChannelStyle&) = default;

    QColor mainAxisColor;
    int32_t mainAxisLine = kStyleLineShown | kStyleLineSolid;
    QColor halfAxisColor; // the 50% axis
    int32_t halfAxisLine = kStyleLineShown | kStyleLineDotted;
    TStyleColor backgroundTop;
    TStyleColor backgroundBottom;
    TStyleColor waveform;
    TStyleColor waveformOutline;
    TStyleColor edge;
};

// The conditions on a file under which a style applies by itself. The
// extension and keyword lists follow their texts: setting a text splits it
// at blanks, commas and semicolons.
class TWaveStyleConditions
{
public:
    friend bool operator==(const TWaveStyleConditions&, const TWaveStyleConditions&) = default;

    const QStringList& extensions() const { return m_extensions; }
    const QStringList& keywords() const { return m_keywords; }
    const QString& extensionText() const { return m_extensionText; }
    const QString& keywordText() const { return m_keywordText; }
    void setExtensionText(const QString& text);
    void setKeywordText(const QString& text);

    // Some extension equals the given one, without regard to case.
    bool matchesExtension(const QString& extension) const;
    // Some keyword occurs in the name, without regard to case.
    bool matchesKeyword(const QString& name) const;

    // Both texts (the lists rebuilt), the five numbers and the six switches.
    void copyFrom(const TWaveStyleConditions& other);

    void read(TArchiveDeserializer& reader);
    void write(TArchiveSerializer& writer) const;

    int32_t sampleRateLow = 0; // Hz
    int32_t sampleRateHigh = 0;
    // 8, 16, 20, 24 for integers, -32 and -64 for floating point.
    int32_t bitDepthLow = 0;
    int32_t bitDepthHigh = 0;
    int32_t channelCount = 0;
    bool midSide = false;
    bool useExtension = false;
    bool useKeywords = false;
    bool useSampleRate = false;
    bool useBitDepth = false;
    bool useChannelCount = false;

private:
    QStringList m_extensions;
    QStringList m_keywords;
    QString m_extensionText;
    QString m_keywordText;
};

struct TWaveTimeRulerStyle
{
    friend bool operator==(const TWaveTimeRulerStyle&, const TWaveTimeRulerStyle&) = default;

    int32_t flags = 1; // bits 0 and 1: 1 opaque, 2 transparent
    int32_t fontSize = 0; // 0 small, 2 medium, 4 large
    int32_t further = 0; // kept and stored, not shown
    QColor tickColor{Qt::black};
    QColor textColor{Qt::black};
    int32_t heightMode = 1; // 0 hidden, 1 compact, 2 two levels
};

struct TWaveLevelRulerStyle
{
    friend bool operator==(const TWaveLevelRulerStyle&, const TWaveLevelRulerStyle&) = default;

    int32_t fontSize = 0; // 0 small, 2 medium, 4 large
    QColor tickColor{Qt::black};
    QColor textColor{Qt::black};
    int32_t mode = 1; // 0 hidden, 1 opaque, 2 transparent
};

class TWaveDisplayStyle
{
public:
    // Two channel styles, left and right, and the default colours.
    TWaveDisplayStyle();

    friend bool operator==(const TWaveDisplayStyle&, const TWaveDisplayStyle&) = default;

    // Channel n uses entry n modulo the number of entries.
    const TWaveChannelStyle& channelStyle(int32_t channel) const;

    // Inside the style's own section.
    void read(TArchiveDeserializer& reader);
    void write(TArchiveSerializer& writer) const;

    QVarLengthArray<TWaveChannelStyle, 2> channels;
    TWaveStyleConditions conditions;
    QColor channelSeparatorColor;
    QString name;
    // Kept, copied and stored; neither shown nor changed by the preferences.
    int32_t furtherValue = 66;
    QColor furtherColors[6];
    TWaveTimeRulerStyle timeRuler;
    TWaveLevelRulerStyle levelRuler;
    QColor markerLineColor; // alpha: the line's opacity
    QColor furtherLineColor;
    int32_t furtherLine = kStyleLineDotted;
    QColor timeGridColor;
    int32_t timeGridLine = kStyleLineDotted;
    QColor furtherColor;
    QColor endOfFileColor;
    QColor prePostRollColor;
};
