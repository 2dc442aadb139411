#include "source/wave_view/wave_display_style.h"

#include "lib.qtx/source/application/gui_utilities.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_key.h"
#include "foundation/archives/archive_serializer.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

namespace {

// A damaged count stops here; no file has more channel styles than channels.
constexpr int32_t kDisplayStyleMaxChannelStyles = 256;

QColor DisplayStyleColor(const char* name, int alpha = 255)
{
    QColor color(QString::fromLatin1(name));
    color.setAlpha(alpha);
    return color;
}

QStringList DisplayStyleSplitText(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    return text.split(separators, Qt::SkipEmptyParts);
}

void DisplayStyleReadColor(QColor& color, TArchiveDeserializer& reader, const char* key)
{
    (void)ReadColorSetting(color, reader, key);
}

void DisplayStyleReadColorSet(TStyleColor& colors, TArchiveDeserializer& reader, const char* key)
{
    const TArchiveReadSection section(reader, key);
    if (!section.exists())
        return;
    DisplayStyleReadColor(colors.normal, reader, "nor");
    DisplayStyleReadColor(colors.selected, reader, "sel");
    DisplayStyleReadColor(colors.highlighted, reader, "hil");
}

void DisplayStyleWriteColorSet(const TStyleColor& colors, TArchiveSerializer& writer, const char* key)
{
    const TArchiveWriteSection section(writer, key);
    WriteColorSetting(colors.normal, writer, "nor");
    WriteColorSetting(colors.selected, writer, "sel");
    WriteColorSetting(colors.highlighted, writer, "hil");
}

void DisplayStyleReadChannel(TWaveChannelStyle& style, TArchiveDeserializer& reader)
{
    DisplayStyleReadColor(style.mainAxisColor, reader, "cax");
    style.mainAxisLine = reader.readInt(style.mainAxisLine, "sax");
    DisplayStyleReadColor(style.halfAxisColor, reader, "chx");
    style.halfAxisLine = reader.readInt(style.halfAxisLine, "shx");
    DisplayStyleReadColorSet(style.backgroundTop, reader, "bac");
    DisplayStyleReadColorSet(style.backgroundBottom, reader, "bab");
    DisplayStyleReadColorSet(style.waveform, reader, "wav");
    DisplayStyleReadColorSet(style.waveformOutline, reader, "wao");
    DisplayStyleReadColorSet(style.edge, reader, "edg");
}

void DisplayStyleWriteChannel(const TWaveChannelStyle& style, TArchiveSerializer& writer)
{
    WriteColorSetting(style.mainAxisColor, writer, "cax");
    writer.writeInt(style.mainAxisLine, "sax");
    WriteColorSetting(style.halfAxisColor, writer, "chx");
    writer.writeInt(style.halfAxisLine, "shx");
    DisplayStyleWriteColorSet(style.backgroundTop, writer, "bac");
    DisplayStyleWriteColorSet(style.backgroundBottom, writer, "bab");
    DisplayStyleWriteColorSet(style.waveform, writer, "wav");
    DisplayStyleWriteColorSet(style.waveformOutline, writer, "wao");
    DisplayStyleWriteColorSet(style.edge, writer, "edg");
}

constexpr const char* kDisplayStyleFurtherColorKeys[6] = {"cnb", "cna", "Bns", "bnS", "bns", "bna"};

} // namespace

// ---------------------------------------------------------------------------
// Channel styles

TWaveChannelStyle::TWaveChannelStyle()
    : mainAxisColor(DisplayStyleColor("#808080"))
    , halfAxisColor(DisplayStyleColor("#b0b0b0"))
    , backgroundTop(DisplayStyleColor("#676f83"), DisplayStyleColor("#acaccc"))
    , backgroundBottom(QColor(Qt::white), DisplayStyleColor("#000028"))
    , waveform(DisplayStyleColor("#aad2ff"), DisplayStyleColor("#9bffff"))
    , waveformOutline(DisplayStyleColor("#00003e"), DisplayStyleColor("#00003e"))
    , edge(DisplayStyleColor("#00003e"), DisplayStyleColor("#00003e"))
{
}

// ---------------------------------------------------------------------------
// Conditions

void TWaveStyleConditions::setExtensionText(const QString& text)
{
    m_extensionText = text;
    m_extensions = DisplayStyleSplitText(text);
}

void TWaveStyleConditions::setKeywordText(const QString& text)
{
    m_keywordText = text;
    m_keywords = DisplayStyleSplitText(text);
}

bool TWaveStyleConditions::matchesExtension(const QString& extension) const
{
    return std::any_of(m_extensions.cbegin(), m_extensions.cend(), [&extension](const QString& candidate) {
        return candidate.compare(extension, Qt::CaseInsensitive) == 0;
    });
}

bool TWaveStyleConditions::matchesKeyword(const QString& name) const
{
    return std::any_of(m_keywords.cbegin(), m_keywords.cend(),
                       [&name](const QString& keyword) { return name.contains(keyword, Qt::CaseInsensitive); });
}

void TWaveStyleConditions::copyFrom(const TWaveStyleConditions& other)
{
    setExtensionText(other.m_extensionText);
    setKeywordText(other.m_keywordText);
    sampleRateLow = other.sampleRateLow;
    sampleRateHigh = other.sampleRateHigh;
    bitDepthLow = other.bitDepthLow;
    bitDepthHigh = other.bitDepthHigh;
    channelCount = other.channelCount;
    midSide = other.midSide;
    useExtension = other.useExtension;
    useKeywords = other.useKeywords;
    useSampleRate = other.useSampleRate;
    useBitDepth = other.useBitDepth;
    useChannelCount = other.useChannelCount;
}

void TWaveStyleConditions::read(TArchiveDeserializer& reader)
{
    setExtensionText(reader.readString(reader.readString(m_extensionText, "exw"), "Exw"));
    setKeywordText(reader.readString(reader.readString(m_keywordText, "kew"), "Kew"));
    sampleRateLow = reader.readInt(sampleRateLow, "sr1");
    sampleRateHigh = reader.readInt(sampleRateHigh, "sr2");
    bitDepthLow = reader.readInt(bitDepthLow, "bi1");
    bitDepthHigh = reader.readInt(bitDepthHigh, "bi2");
    channelCount = reader.readInt(channelCount, "ch");
    midSide = reader.readBool(midSide, "ms");
    useExtension = reader.readBool(useExtension, "cex");
    useKeywords = reader.readBool(useKeywords, "cke");
    useSampleRate = reader.readBool(useSampleRate, "csr");
    useBitDepth = reader.readBool(useBitDepth, "cbi");
    useChannelCount = reader.readBool(useChannelCount, "cch");
}

void TWaveStyleConditions::write(TArchiveSerializer& writer) const
{
    writer.writeString(m_extensionText, "Exw");
    writer.writeString(m_keywordText, "Kew");
    writer.writeInt(sampleRateLow, "sr1");
    writer.writeInt(sampleRateHigh, "sr2");
    writer.writeInt(bitDepthLow, "bi1");
    writer.writeInt(bitDepthHigh, "bi2");
    writer.writeInt(channelCount, "ch");
    writer.writeBool(midSide, "ms");
    writer.writeBool(useExtension, "cex");
    writer.writeBool(useKeywords, "cke");
    writer.writeBool(useSampleRate, "csr");
    writer.writeBool(useBitDepth, "cbi");
    writer.writeBool(useChannelCount, "cch");
}

// ---------------------------------------------------------------------------
// Styles

TWaveDisplayStyle::TWaveDisplayStyle()
    : channels(2)
    , channelSeparatorColor(DisplayStyleColor("#808080"))
    , markerLineColor(DisplayStyleColor("#b400b4", 100))
    , furtherLineColor(DisplayStyleColor("#b400b4", 100))
    , timeGridColor(DisplayStyleColor("#b400b4", 100))
    , furtherColor(Qt::black)
    , endOfFileColor(DisplayStyleColor("#b0b0b0"))
    , prePostRollColor(Qt::black)
{
    for (QColor& color : furtherColors)
        color = QColor(Qt::black);
}

const TWaveChannelStyle& TWaveDisplayStyle::channelStyle(int32_t channel) const
{
    // A style always has its channel styles; a bare one answers the defaults.
    if (channels.isEmpty()) {
        static const TWaveChannelStyle fallback;
        return fallback;
    }
    const qsizetype count = channels.size();
    const qsizetype index = channel >= 0 ? qsizetype(channel) % count : 0;
    return channels[index];
}

void TWaveDisplayStyle::read(TArchiveDeserializer& reader)
{
    {
        const TArchiveReadSection section(reader, "Cha");
        if (section.exists()) {
            const int32_t count = std::min(reader.readInt(0, "cnt"), kDisplayStyleMaxChannelStyles);
            QVarLengthArray<TWaveChannelStyle, 2> read;
            for (int32_t i = 0; i < count; ++i) {
                const TArchiveReadSection item(reader, TArchiveKey("itm", i));
                if (!item.exists())
                    break;
                TWaveChannelStyle style;
                DisplayStyleReadChannel(style, reader);
                read.append(style);
            }
            // Without a channel style no channel could be drawn: keep the defaults.
            if (!read.isEmpty())
                channels = read;
        }
    }
    {
        const TArchiveReadSection section(reader, "con");
        if (section.exists())
            conditions.read(reader);
    }
    DisplayStyleReadColor(channelSeparatorColor, reader, "ccs");
    name = reader.readString(name, "na8");
    furtherValue = reader.readInt(furtherValue, "npo");
    for (int i = 0; i < 6; ++i)
        DisplayStyleReadColor(furtherColors[i], reader, kDisplayStyleFurtherColorKeys[i]);
    {
        const TArchiveReadSection section(reader, "tru");
        if (section.exists()) {
            timeRuler.flags = reader.readInt(timeRuler.flags, "fla");
            timeRuler.fontSize = reader.readInt(timeRuler.fontSize, "fon");
            timeRuler.further = reader.readInt(timeRuler.further, "rou");
            DisplayStyleReadColor(timeRuler.tickColor, reader, "cti");
            DisplayStyleReadColor(timeRuler.textColor, reader, "ctx");
            timeRuler.heightMode = reader.readInt(timeRuler.heightMode, "mod");
        }
    }
    {
        const TArchiveReadSection section(reader, "lru");
        if (section.exists()) {
            levelRuler.fontSize = reader.readInt(levelRuler.fontSize, "fon");
            DisplayStyleReadColor(levelRuler.tickColor, reader, "cti");
            DisplayStyleReadColor(levelRuler.textColor, reader, "ctx");
            levelRuler.mode = reader.readInt(levelRuler.mode, "sty");
        }
    }
    DisplayStyleReadColor(markerLineColor, reader, "cml");
    DisplayStyleReadColor(timeGridColor, reader, "cgl");
    timeGridLine = reader.readInt(timeGridLine, "gls");
    DisplayStyleReadColor(furtherLineColor, reader, "eml");
    furtherLine = reader.readInt(furtherLine, "ems");
    DisplayStyleReadColor(furtherColor, reader, "emh");
    DisplayStyleReadColor(endOfFileColor, reader, "ceo");
    DisplayStyleReadColor(prePostRollColor, reader, "cpr");
}

void TWaveDisplayStyle::write(TArchiveSerializer& writer) const
{
    {
        const TArchiveWriteSection section(writer, "Cha");
        writer.writeInt(int32_t(channels.size()), "cnt");
        for (qsizetype i = 0; i < channels.size(); ++i) {
            const TArchiveWriteSection item(writer, TArchiveKey("itm", int32_t(i)));
            DisplayStyleWriteChannel(channels[i], writer);
        }
    }
    {
        const TArchiveWriteSection section(writer, "con");
        conditions.write(writer);
    }
    WriteColorSetting(channelSeparatorColor, writer, "ccs");
    writer.writeString(name, "na8");
    writer.writeInt(furtherValue, "npo");
    for (int i = 0; i < 6; ++i)
        WriteColorSetting(furtherColors[i], writer, kDisplayStyleFurtherColorKeys[i]);
    {
        const TArchiveWriteSection section(writer, "tru");
        writer.writeInt(timeRuler.flags, "fla");
        writer.writeInt(timeRuler.fontSize, "fon");
        writer.writeInt(timeRuler.further, "rou");
        WriteColorSetting(timeRuler.tickColor, writer, "cti");
        WriteColorSetting(timeRuler.textColor, writer, "ctx");
        writer.writeInt(timeRuler.heightMode, "mod");
    }
    {
        const TArchiveWriteSection section(writer, "lru");
        writer.writeInt(levelRuler.fontSize, "fon");
        WriteColorSetting(levelRuler.tickColor, writer, "cti");
        WriteColorSetting(levelRuler.textColor, writer, "ctx");
        writer.writeInt(levelRuler.mode, "sty");
    }
    WriteColorSetting(markerLineColor, writer, "cml");
    WriteColorSetting(timeGridColor, writer, "cgl");
    writer.writeInt(timeGridLine, "gls");
    WriteColorSetting(furtherLineColor, writer, "eml");
    writer.writeInt(furtherLine, "ems");
    WriteColorSetting(furtherColor, writer, "emh");
    WriteColorSetting(endOfFileColor, writer, "ceo");
    WriteColorSetting(prePostRollColor, writer, "cpr");
}
