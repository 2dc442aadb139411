#include "source/markers/marker_file.h"

#include "foundation/archives/archive_key.h"
#include "foundation/folders/file_operations.h"
#include "foundation/paths/path.h"
#include "foundation/paths/path_suffix.h"
#include "foundation/settings/config.h"

#include <QtCore/QSet>

#include <algorithm>

namespace {

constexpr const char* kMarkerFileRoot = "Markers";
constexpr const char* kMarkerFileSection = "Marker";
// Stands for an empty name, which the text form cannot tell from a missing key.
constexpr QStringView kMarkerFileEmptyName = u"*";

QString MarkerFileEscapeComment(QString comment)
{
    comment.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    comment.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return comment;
}

QString MarkerFileUnescapeComment(QString comment)
{
    comment.replace(QLatin1String("\\r"), QString(QLatin1Char('\r')));
    comment.replace(QLatin1String("\\n"), QString(QLatin1Char('\n')));
    return comment;
}

// Whether the section name is "Marker" followed by nothing or a decimal index.
bool MarkerFileIsMarkerSection(const QByteArray& name)
{
    if (!name.startsWith(kMarkerFileSection))
        return false;
    for (qsizetype i = qstrlen(kMarkerFileSection); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return false;
    }
    return true;
}

// One section into a marker; null when the section holds no name. An id
// already taken by an earlier section is not applied: the marker keeps its
// fresh one.
TRetainPtr<TMarker> MarkerFileReadSection(const TConfig& config, QSet<TMarkerId>& usedIds)
{
    if (!config.hasKey("Name8") && !config.hasKey("Name"))
        return {};
    QString name = config.readStringOrFallback("Name8", "Name");
    if (name == kMarkerFileEmptyName)
        name.clear();
    const QString comment = MarkerFileUnescapeComment(config.readString("Comment8"));
    const int64_t position = std::max<int64_t>(0, config.readInt64("Pos"));
    int32_t type = config.readInt(0, "Type");
    if (type < 0 || type >= kMarkerTypeCount)
        type = kMarkerGeneric;
    TRetainPtr<TMarker> marker(
        new TMarker(name, comment, position, type, config.readInt(0, "Flags"), config.readInt(0, "Extra")));
    if (const auto mask = uint64_t(config.readInt64("ChannelMask")))
        marker->setChannelMask(mask);
    const TMarkerId id = config.readInt64("Id");
    if (id != 0 && !usedIds.contains(id))
        marker->setId(id);
    usedIds.insert(marker->id());
    if (const TMarkerId id = config.readInt64("RightId"))
        marker->setRightLinkId(id);
    if (const TMarkerId id = config.readInt64("LeftId"))
        marker->setLeftLinkId(id);
    return marker;
}

} // namespace

QString MarkerFilePathFor(const QString& audioPath)
{
    QString path = audioPath;
    return ChangeFileSuffix(path, u"mrk", AllSuffixes);
}

bool DeleteMarkerFile(const QString& audioPath)
{
    const QString path = MarkerFilePathFor(audioPath);
    return !path.isEmpty() && DeleteFileWithMessage(TPath(path), false, 0);
}

bool WriteMarkerFile(const TMarkerSequence& markers, const QString& audioPath)
{
    const QString path = MarkerFilePathFor(audioPath);
    if (path.isEmpty())
        return false;
    TConfig config(kMarkerFileRoot, 0);
    bool any = false;
    for (qsizetype i = 0; i < markers.count(); ++i) {
        const TMarker& marker = markers.at(i);
        if (!IsMarkerSavedToFile(marker))
            continue;
        any = true;
        config.openSection(TArchiveKey(kMarkerFileSection, qint32(i)));
        config.writeString(marker.name().isEmpty() ? kMarkerFileEmptyName.toString() : marker.name(), "Name8");
        if (!marker.comment().isEmpty())
            config.writeString(MarkerFileEscapeComment(marker.comment()), "Comment8");
        config.writeInt64(marker.position(), "Pos");
        config.writeInt(marker.type(), "Type");
        if (marker.flags())
            config.writeInt(marker.flags(), "Flags");
        if (marker.extra())
            config.writeInt(marker.extra(), "Extra");
        if (marker.channelMask())
            config.writeInt64(int64_t(marker.channelMask()), "ChannelMask");
        config.writeInt64(marker.id(), "Id");
        if (marker.rightLinkId())
            config.writeInt64(marker.rightLinkId(), "RightId");
        if (marker.leftLinkId())
            config.writeInt64(marker.leftLinkId(), "LeftId");
        config.leaveSection();
    }
    if (!any)
        return DeleteFileWithMessage(TPath(path), false, 0);
    return config.save(path, false);
}

bool ReadMarkerFile(const QString& audioPath, TMarkerSequence& into)
{
    const QString path = MarkerFilePathFor(audioPath);
    if (path.isEmpty() || !PathExists(TPath(path), kPathFile))
        return false;
    TConfig config(kMarkerFileRoot, path, false, 0);
    if (config.root().name != kMarkerFileRoot)
        return false;
    into.clear();
    QSet<TMarkerId> usedIds;
    TConfigIterator sections(config);
    while (TConfigKey* section = sections.next()) {
        if (!section->isSection() || !MarkerFileIsMarkerSection(section->name))
            continue;
        config.setCurrentKey(section);
        TRetainPtr<TMarker> marker = MarkerFileReadSection(config, usedIds);
        config.setCurrentKey(&config.root());
        if (!marker)
            break;
        into.insertMarker(marker);
    }
    into.sort();
    return true;
}
