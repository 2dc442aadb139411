#include "source/codecs/tags/vorbis_comments.h"

#include "source/codecs/properties_fields.h"
#include "foundation/paths/path_suffix.h"

#include <QtCore/QCoreApplication>

#include <array>
#include <cstring>

namespace {

// clang-format off
const std::array<TTagFieldRow, 24> kFields{{
    {"TITLE", "s", "Title"},
    {"VERSION", "s", "Version"},
    {"ALBUM", "s", "Album title"},
    {"TRACKNUMBER", "s", "Track number"},
    {"ARTIST", "s", "Primary artist for the album"},
    {"PERFORMER", "s", "Performer"},
    {"COMPOSER", "s", "Composer"},
    {"-", "", ""},
    {"DESCRIPTION", "s", "Description"},
    {"GENRE", "s", "Genre"},
    {"COMMENT", "s", "Comment"},
    {"-", "", ""},
    {"ORGANIZATION", "s", "Organization producing the track"},
    {"DATE", "s", "Date"},
    {"LOCATION", "s", "Location where the track was recorded"},
    {"-", "", ""},
    {"COPYRIGHT", "s", "Copyright"},
    {"LICENSE", "s", "License"},
    {"ISRC", "s", "ISRC"},
    {"CONTACT", "s", "Web site for promotion"},
    {"-", "", ""},
    {"TOOLNAME", "s", "Application used to create the file"},
    {"TOOLVERSION", "s", "Version of the application used to create the file"},
    {"", "", ""},
}};
// clang-format on

constexpr std::pair<const char*, const char*> kVorbisGenericNames[] = {
    {"title", "TITLE"},     {"songWriter", "ARTIST"}, {"artist", "ARTIST"},
    {"genre", "GENRE"},     {"composer", "COMPOSER"}, {"message", "DESCRIPTION"},
    {"track", "TRACKNUMBER"}, {"album", "ALBUM"},       {"ISRC", "ISRC"},
};

bool IsSeparator(const TTagFieldRow& row)
{
    return row.key == "-";
}

QString LabelColorName()
{
    return CodecHooks().tagLabelColorName ? CodecHooks().tagLabelColorName() : QStringLiteral("#808080");
}

QString SummaryLine(const QString& label, const QString& value)
{
    return QStringLiteral("<span style=\"color:%1\">%2:</span> %3<br/>")
        .arg(LabelColorName(), label.toHtmlEscaped(), value.toHtmlEscaped());
}

} // namespace

std::span<const TTagFieldRow> VorbisCommentFields()
{
    return kFields;
}

QByteArray VorbisCommentKey(const char* genericName)
{
    if (!genericName)
        return {};
    for (const auto& [generic, key] : kVorbisGenericNames) {
        if (std::strcmp(generic, genericName) == 0)
            return QByteArray(key);
    }
    return {};
}

TTagStringList TagListFromBytes(const QByteArray& bytes)
{
    TTagStringList list;
    if (bytes.size() >= 2)
        list.fromBlock(reinterpret_cast<const char16_t*>(bytes.constData()), int(bytes.size() / 2));
    return list;
}

TTagStringList ReadVorbisComments(TFIO_FileProperties* properties, const char* const* comments)
{
    TTagStringList list;
    for (const char* const* comment = comments; comment && *comment; ++comment) {
        const QByteArray text(*comment);
        const qsizetype equals = text.indexOf('=');
        const QString key = QString::fromUtf8(equals < 0 ? text : text.left(equals));
        const QString value = QString::fromUtf8(equals < 0 ? text : text.mid(equals + 1));
        if (!key.isEmpty() && !value.isEmpty())
            list.set(key, value);
    }
    if (properties && list.count() > 0)
        Metadata(*properties) = list.toByteArray();
    return list;
}

QList<std::pair<QByteArray, QByteArray>> PrepareVorbisCommentsForWriting(const TFIO_FileProperties& properties,
                                                                         IFioOutputStream* sink)
{
    TTagStringList list = TagListFromBytes(Metadata(properties));
    QString fileName = properties.textValues[1];
    RemoveFileSuffix(fileName, AllSuffixes);
    if (sink && CodecHooks().expandTagVariables && properties.sampleRate > 0) {
        const double seconds = double(FrameCount(properties)) / double(properties.sampleRate);
        for (int i = 0; i < list.count(); ++i) {
            QString value = list.valueAt(i);
            if ((value.contains(u'%') || value.contains(u'@'))
                && CodecHooks().expandTagVariables(value, sink, seconds))
                list.set(list.nameAt(i), value);
        }
    }
    list.replaceValue(QStringLiteral("TITLE"), QStringLiteral("%FilePath1%"), fileName);
    QList<std::pair<QByteArray, QByteArray>> tags;
    tags.reserve(list.count());
    for (int i = 0; i < list.count(); ++i)
        tags.append({list.nameAt(i).toUtf8(), list.valueAt(i).toUtf8()});
    return tags;
}

QList<TTagFieldRow> BuildVorbisCommentFieldList(const TTagStringList& list)
{
    QList<TTagFieldRow> rows;
    for (const TTagFieldRow& row : kFields) {
        if (row.key.isEmpty())
            break;
        rows.append(row);
    }
    bool separated = false;
    for (int i = 0; i < list.count(); ++i) {
        const QByteArray key = list.nameAt(i).toUtf8();
        bool known = false;
        for (const TTagFieldRow& row : rows) {
            if (row.key.compare(key, Qt::CaseInsensitive) == 0) {
                known = true;
                break;
            }
        }
        if (known)
            continue;
        if (!separated) {
            rows.append({"-", "", ""});
            separated = true;
        }
        rows.append({key, "s", key});
    }
    rows.append({"", "", ""});
    return rows;
}

bool TagSummaryText(std::span<const TTagFieldRow> fields, const TTagStringList& list, QString& text)
{
    QString summary;
    QList<int> shown;
    for (const TTagFieldRow& row : fields) {
        if (row.key.isEmpty())
            break;
        if (IsSeparator(row))
            continue;
        int index = -1;
        const QString value = list.value(QString::fromUtf8(row.key), &index);
        if (index < 0)
            continue;
        shown.append(index);
        if (!value.isEmpty())
            summary += SummaryLine(QCoreApplication::translate("File Tag", row.label.constData()), value);
    }
    for (int i = 0; i < list.count(); ++i) {
        if (!shown.contains(i) && !list.valueAt(i).isEmpty())
            summary += SummaryLine(list.nameAt(i), list.valueAt(i));
    }
    if (summary.isEmpty())
        return false;
    text = summary;
    return true;
}

int32_t EditVorbisComments(intptr_t windowId, TFIO_FileProperties* properties, int32_t mode, const char* field,
                           QString* text)
{
    if (!properties)
        return -1;
    const TTagStringList list = TagListFromBytes(Metadata(*properties));
    switch (mode) {
    case 1: {
        for (int i = 0; i < list.count(); ++i) {
            if (!list.valueAt(i).isEmpty())
                return 0;
        }
        return 1;
    }
    case 2: {
        const QByteArray key = VorbisCommentKey(field);
        if (key.isEmpty() || !text)
            return -1;
        *text = list.value(QString::fromUtf8(key));
        return 0;
    }
    case 3: {
        const QByteArray key = VorbisCommentKey(field);
        if (key.isEmpty() || !text)
            return -1;
        TTagStringList copy = list;
        copy.set(QString::fromUtf8(key), *text);
        Metadata(*properties) = copy.toByteArray();
        return 0;
    }
    case 4: {
        QString summary;
        if (!text || !TagSummaryText(kFields, list, summary))
            return 1;
        *text = summary;
        return 0;
    }
    default: {
        TTagStringList edited;
        if (!CodecHooks().runTagDialog
            || !CodecHooks().runTagDialog(windowId, BuildVorbisCommentFieldList(list), list, edited))
            return -1;
        Metadata(*properties) = edited.toByteArray();
        return 0;
    }
    }
}
