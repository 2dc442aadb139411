#include "source/metadata/chunks/ixml_chunk.h"

#include "source/metadata/chunks/bext_chunk.h"
#include "source/metadata/chunks/chunk_list.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

namespace {

constexpr const char* kEntryLine = "\t<%1>%2</%1>";

QString EscapeXml(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar character : text) {
        switch (character.unicode()) {
        case '&':
            escaped += u"&amp;";
            break;
        case '<':
            escaped += u"&lt;";
            break;
        case '>':
            escaped += u"&gt;";
            break;
        case '"':
            escaped += u"&quot;";
            break;
        case '\'':
            escaped += u"&apos;";
            break;
        default:
            escaped += character;
            break;
        }
    }
    return escaped;
}

QString UmidText(const TBextHeader& header)
{
    const QByteArray umid(reinterpret_cast<const char*>(header.umid), sizeof(header.umid));
    if (umid.count('\0') == umid.size())
        return {};
    return QString::fromLatin1(umid.toHex());
}

} // namespace

QString IxmlSkeleton()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BWFXML>\n\t<IXML_VERSION>1.52</IXML_VERSION>\n"
                          "</BWFXML>");
}

QByteArray FindAxmlChunk(const QByteArray& list)
{
    const QByteArray data = FindChunk(list, "axml");
    return data.isEmpty() ? FindChunk(list, "aXML") : data;
}

void AddIxmlEntry(QStringList& lines, const QString& name, const QString& value, QString& document)
{
    if (!value.isEmpty())
        lines.append(QString::fromLatin1(kEntryLine).arg(name, EscapeXml(value)));
    if (!document.isEmpty()) {
        const QString pattern = QStringLiteral("<%1>.*?</%1>").arg(QRegularExpression::escape(name));
        document.remove(QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption));
    }
}

void UpdateIxmlForSave(TChunkMap& map)
{
    const auto bext = map.constFind("bext");
    if (bext == map.constEnd())
        return;
    const QByteArray bextData = WholeChunkData(*bext);
    TBextHeader header;
    ParseBext(bextData, header);
    const QString codingHistory = QString::fromUtf8(GetCodingHistory(bextData));

    QString document = QString::fromUtf8(WholeChunkData(map.value("iXML")));
    if (document.isEmpty()) {
        document = IxmlSkeleton();
    } else {
        document.remove(QStringLiteral("<BEXT>"), Qt::CaseInsensitive);
        document.remove(QStringLiteral("</BEXT>"), Qt::CaseInsensitive);
    }
    const QString umid = UmidText(header);

    QStringList lines;
    if (!umid.isEmpty() && !document.contains(QStringLiteral("<FILE_UID>"), Qt::CaseInsensitive))
        AddIxmlEntry(lines, QStringLiteral("FILE_UID"), umid, document);
    lines.append(QStringLiteral("<BEXT>"));
    const auto add = [&](const char* name, const QString& value) {
        AddIxmlEntry(lines, QString::fromLatin1(name), value, document);
    };
    add("BWF_DESCRIPTION", ReadFixedText(header.description, sizeof(header.description)));
    add("BWF_ORIGINATOR", ReadFixedText(header.originator, sizeof(header.originator)));
    add("BWF_ORIGINATOR_REFERENCE", ReadFixedText(header.originatorReference, sizeof(header.originatorReference)));
    add("BWF_ORIGINATION_DATE", ReadFixedText(header.originationDate, sizeof(header.originationDate)));
    add("BWF_ORIGINATION_TIME", ReadFixedText(header.originationTime, sizeof(header.originationTime)));
    add("BWF_TIME_REFERENCE_LOW", QString::number(header.timeReferenceLow));
    add("BWF_TIME_REFERENCE_HIGH", QString::number(header.timeReferenceHigh));
    add("BWF_VERSION", QString::number(header.version));
    add("BWF_UMID", umid);
    add("BWF_CODING_HISTORY", codingHistory);
    add("BWF_LOUDNESS_RANGE", BextLoudnessText(header, header.loudnessRange));
    add("BWF_LOUDNESS_VALUE", BextLoudnessText(header, header.loudnessValue));
    add("BWF_MAX_MOMENTARY_LOUDNESS", BextLoudnessText(header, header.maxMomentaryLoudness));
    add("BWF_MAX_SHORT_TERM_LOUDNESS", BextLoudnessText(header, header.maxShortTermLoudness));
    add("BWF_MAX_TRUE_PEAK_LEVEL", BextLoudnessText(header, header.maxTruePeakLevel));
    lines.append(QStringLiteral("</BEXT>"));
    const QString block = lines.join(u'\n');

    // Only the white space between tags: the texts of the entries keep theirs.
    static const QRegularExpression betweenTags(QStringLiteral(">\\s+<"));
    document.replace(betweenTags, QStringLiteral(">\n<"));

    const qsizetype end = document.lastIndexOf(QStringLiteral("</BWFXML>"), -1, Qt::CaseInsensitive);
    if (end >= 0)
        document.insert(end, block + u'\n');
    map.insert("iXML", MakeChunk(document.toUtf8(), "iXML"));
}

void RemoveDrovarnPath(QByteArray& list)
{
    static std::atomic<bool> warned{false};
    if (list.isEmpty())
        return;
    if (!IsChunkList(list)) {
        WarnNoGoZoneOnce(warned, "RemoveDrovarnPath", 748);
        return;
    }
    const QByteArray chunk = FindChunk(list, "iXML");
    if (chunk.isEmpty())
        return;
    const QString original = QString::fromUtf8(chunk);
    QString text = original;
    for (const char* key : {"ZUDProjectPath", "ZUDAssetLength", "ZUDAssetStartTime"}) {
        if (!chunk.contains(QByteArray("<NAME>") + key + "</NAME>"))
            continue;
        const QString pattern = QStringLiteral("<ATTR>[\\r\\n \\t]*.?<NAME>%1</NAME>.*?</ATTR>[\\r\\n\\s]*")
                                    .arg(QString::fromLatin1(key));
        text.remove(QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption));
    }
    if (text != original)
        SetChunk(text.toUtf8(), list, "iXML");
}
