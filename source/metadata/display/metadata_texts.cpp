#include "source/metadata/display/metadata_texts.h"

#include "source/metadata/chunks/bext_chunk.h"
#include "source/metadata/chunks/cart_chunk.h"
#include "source/metadata/chunks/chunk_list.h"
#include "source/metadata/chunks/info_list.h"
#include "source/metadata/chunks/ixml_chunk.h"
#include "source/metadata/chunks/private_chunks.h"
#include "source/metadata/display/html_text.h"
#include "source/metadata/display/info_fields.h"
#include "source/metadata/id3/id3v1_tag.h"
#include "source/metadata/id3/id3v2_rich_text.h"
#include "foundation/numbers/number_text.h"
#include "foundation/numbers/time_format_context.h"
#include "foundation/numbers/time_text.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QXmlStreamReader>
#include <QtGui/QPixmap>

#include <algorithm>

namespace {

constexpr qsizetype kMaxShownAxml = 100000;
constexpr uint32_t kBextTimeFlags = 965;

// Collects the rows of one walk in either mode.
class TDescription
{
public:
    TDescription(QString& summary, QList<TTextVariable>* variables)
        : m_summary(summary)
        , m_variables(variables)
    {
    }

    bool summaryMode() const { return !m_variables; }

    void title(const char* name)
    {
        if (summaryMode())
            m_summary += MetaDataHtml::Bold(QLatin1String(name)) + QLatin1String(MetaDataHtml::kBreak);
    }

    void row(const QString& label, const QString& value, const QString& prefix, const QString& key)
    {
        if (value.isEmpty())
            return;
        if (summaryMode())
            m_summary += MetaDataHtml::Row(label, value);
        else
            m_variables->append(TTextVariable(0, 0, u'@' + prefix + key + u'@', {}, label, value, 0));
    }

    // A whole document: escaped text in the summary, one variable otherwise.
    void document(const char* name, const QString& text)
    {
        if (!summaryMode()) {
            row(QLatin1String(name), text, QLatin1String(name), {});
            return;
        }
        title(name);
        QString escaped = MetaDataHtml::Escape(text);
        MetaDataHtml::TrimEnd(escaped);
        m_summary += escaped + QLatin1String(MetaDataHtml::kBreak);
    }

    // Values of the ID3 describers by token, with their display names.
    void tokens(const QMap<QString, QString>& values, const QList<QPair<QString, QString>>& names)
    {
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (it.value().isEmpty())
                continue;
            QString label;
            for (const auto& [variable, display] : names) {
                if (it.key() == u'@' + variable + u'@')
                    label = display;
            }
            m_variables->append(TTextVariable(0, 0, it.key(), {}, label, it.value(), 0));
        }
    }

    QString& summary() { return m_summary; }

private:
    QString& m_summary;
    QList<TTextVariable>* m_variables;
};

QString Tr(const char* text)
{
    return QCoreApplication::translate("QFile", text);
}

void DescribeInfo(TDescription& out, const QByteArray& data)
{
    out.title("INFO");
    TInfoMap info;
    ParseInfoList(info, data);
    QList<QByteArray> ids = info.keys();
    const QHash<QByteArray, int>& places = InfoFieldIndexMap();
    std::stable_sort(ids.begin(), ids.end(),
                     [&](const QByteArray& a, const QByteArray& b) { return places.value(a) < places.value(b); });
    for (const QByteArray& id : std::as_const(ids))
        out.row(InfoFieldLabel(id), QString::fromUtf8(info.value(id)), QStringLiteral("Riff_Info_"), QString::fromLatin1(id));
}

void DescribeBext(TDescription& out, const QByteArray& data, int32_t sampleRate)
{
    out.title("BWF");
    TBextHeader header;
    ParseBext(data, header);
    const QString prefix = QStringLiteral("Bwf_");
    const auto row = [&](const QString& label, const QString& value, const char* key) {
        out.row(label, value, prefix, QLatin1String(key));
    };
    row(Tr("Description"), ReadFixedText(header.description, sizeof(header.description)), "Description");
    row(Tr("Originator"), ReadFixedText(header.originator, sizeof(header.originator)), "Originator");
    row(Tr("Originator reference (USID)"),
        ReadFixedText(header.originatorReference, sizeof(header.originatorReference)), "USID");
    const QByteArray umid(reinterpret_cast<const char*>(header.umid), sizeof(header.umid));
    if (umid.count('\0') != umid.size())
        row(QStringLiteral("UMID"), QString::fromLatin1(umid.toHex()), "UMID");
    const QString date = ReadFixedText(header.originationDate, sizeof(header.originationDate));
    const QString time = ReadFixedText(header.originationTime, sizeof(header.originationTime));
    if (!date.isEmpty() || !time.isEmpty())
        row(Tr("Origination Date / Time"), date + QStringLiteral("  ") + time, "DateTime");
    row(Tr("Time Reference"),
        TimeToString(BextTimeReference(header), kBextTimeFlags, TTimeFormatContext(sampleRate > 0 ? sampleRate : 44100)),
        "TimeRef");
    row(Tr("Coding History"), QString::fromUtf8(GetCodingHistory(data)), "CodingHistory");
    row(Tr("Loudness"), BextLoudnessDisplay(header, header.loudnessValue, 0), "Loudness");
    row(Tr("Loudness range"), BextLoudnessDisplay(header, header.loudnessRange, 1), "LRA");
    row(Tr("Maximum short-term loudness"), BextLoudnessDisplay(header, header.maxShortTermLoudness, 0),
        "MaxShortLoudness");
    row(Tr("Maximum momentary loudness"), BextLoudnessDisplay(header, header.maxMomentaryLoudness, 0),
        "MaxMomentLoudness");
    row(Tr("Maximum true peak"), BextLoudnessDisplay(header, header.maxTruePeakLevel, 2), "MaxTruePeak");
}

void DescribeCart(TDescription& out, const QByteArray& data)
{
    TCartHeader cart;
    ParseCart(data, cart);
    if (IsCartEmpty(cart))
        return;
    out.title("CART");
    const QString prefix = QStringLiteral("Cart_");
    const auto row = [&](const char* label, const char* field, int width, const char* key) {
        out.row(Tr(label), ReadFixedText(field, width), prefix, QLatin1String(key));
    };
    row(QT_TRANSLATE_NOOP("QFile", "Title"), cart.title, 64, "Title");
    row(QT_TRANSLATE_NOOP("QFile", "Artist"), cart.artist, 64, "Artist");
    row(QT_TRANSLATE_NOOP("QFile", "Cut ID"), cart.cutId, 64, "CutId");
    row(QT_TRANSLATE_NOOP("QFile", "Client ID"), cart.clientId, 64, "ClientId");
    row(QT_TRANSLATE_NOOP("QFile", "Category"), cart.category, 64, "Category");
    row(QT_TRANSLATE_NOOP("QFile", "Classification"), cart.classification, 64, "Classification");
    row(QT_TRANSLATE_NOOP("QFile", "Out cue"), cart.outCue, 64, "OutCue");
    row(QT_TRANSLATE_NOOP("QFile", "Start date"), cart.startDate, 10, "StartDate");
    row(QT_TRANSLATE_NOOP("QFile", "Start time"), cart.startTime, 8, "StartTime");
    row(QT_TRANSLATE_NOOP("QFile", "End date"), cart.endDate, 10, "EndDate");
    row(QT_TRANSLATE_NOOP("QFile", "End time"), cart.endTime, 8, "EndTime");
    row(QT_TRANSLATE_NOOP("QFile", "Application ID"), cart.producerAppId, 64, "AppId");
    row(QT_TRANSLATE_NOOP("QFile", "Application version"), cart.producerAppVersion, 64, "AppVer");
    row(QT_TRANSLATE_NOOP("QFile", "Free text"), cart.userDef, 64, "FreeText");
    row(QT_TRANSLATE_NOOP("QFile", "URL"), cart.url, 1024, "URL");
    out.row(Tr("Comment"), QString::fromUtf8(GetCartTagText(data)), prefix, QStringLiteral("Comment"));
}

} // namespace

QString BextLoudnessDisplay(const TBextHeader& header, int16_t value, int kind)
{
    if (header.version < 2 || value == kLoudnessNotSet)
        return {};
    // 0x202: LUFS, 0x102: LU, 2: dB; one decimal, zero kept, signed.
    const uint32_t unit = kind == 1 ? 0x102 : kind == 2 ? 0x2 : 0x202;
    return LevelToString(double(value) / 100.0, unit, 0x1201, u"-");
}

QString IxmlTrackTexts(const QByteArray& document, const QString& element)
{
    QStringList texts;
    QXmlStreamReader reader(document);
    int trackDepth = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (reader.name() == u"TRACK")
                ++trackDepth;
            else if (trackDepth > 0 && reader.name() == element)
                texts.append(reader.readElementText(QXmlStreamReader::IncludeChildElements));
        } else if (reader.isEndElement() && reader.name() == u"TRACK") {
            --trackDepth;
        }
    }
    // A damaged document gives what was read before the damage.
    return texts.join(QStringLiteral(", "));
}

bool DescribeMetaData(const QByteArray& list, int32_t sampleRate, QString& summary, QPixmap& picture,
                      QList<TTextVariable>* variables)
{
    if (list.isEmpty())
        return false;
    TDescription out(summary, variables);

    if (const QByteArray info = FindChunk(list, "LIST", "INFO"); !info.isEmpty())
        DescribeInfo(out, info);
    if (const QByteArray bext = FindChunk(list, "bext"); !bext.isEmpty())
        DescribeBext(out, bext, sampleRate);
    if (const QByteArray ixml = FindChunk(list, "iXML"); !ixml.isEmpty()) {
        out.document("iXML", QString::fromUtf8(ixml));
        if (!out.summaryMode()) {
            out.row(QStringLiteral("iXML"), IxmlTrackTexts(ixml, QStringLiteral("NAME")), QStringLiteral("iXML"),
                    QStringLiteral("_TrackName"));
            out.row(QStringLiteral("iXML"), IxmlTrackTexts(ixml, QStringLiteral("FUNCTION")), QStringLiteral("iXML"),
                    QStringLiteral("_TrackFunc"));
        }
    }
    if (const QByteArray axml = FindAxmlChunk(list); !axml.isEmpty() && axml.size() < kMaxShownAxml)
        out.document("aXML", QString::fromUtf8(axml));
    if (const QByteArray cart = FindChunk(list, "cart"); !cart.isEmpty())
        DescribeCart(out, cart);
    if (QByteArray md5 = FindChunk(list, "MD5 "); !md5.isEmpty()) {
        std::reverse(md5.begin(), md5.end()); // stored last byte first
        const QString digest = QString::fromLatin1(md5.toHex());
        if (out.summaryMode()) {
            out.title("MD5");
            summary += digest + QLatin1String(MetaDataHtml::kBreak);
        } else {
            out.row(QStringLiteral("MD5"), digest, QStringLiteral("Extra_"), QStringLiteral("MD5"));
        }
    }

    const QByteArray id3v1 = FindId3v1Chunk(list);
    const QByteArray id3v2 = FindId3Chunk(list);
    if (out.summaryMode()) {
        Id3v1ToRichText(id3v1, summary);
        Id3v2ToRichText(id3v2, summary, picture);
    } else {
        QMap<QString, QString> values;
        QString unused;
        QPixmap noPicture;
        Id3v1ToRichText(id3v1, unused, &values);
        out.tokens(values, Id3v1VariableList());
        values.clear();
        Id3v2ToRichText(id3v2, unused, noPicture, &values);
        out.tokens(values, Id3v2VariableList());
    }
    return !summary.isEmpty();
}
