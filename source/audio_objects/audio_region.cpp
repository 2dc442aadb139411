#include "source/audio_objects/audio_region.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/paths/path.h"
#include "source/markers/marker.h"
#include "source/markers/marker_sequence.h"

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtCore/QXmlStreamReader>

namespace {

const QString kAudioRegionFormat = QStringLiteral("AudioRegion");
const QByteArray kAudioRegionRoot = QByteArrayLiteral("AudioRegion");
constexpr qint32 kAudioRegionXmlMode = 1;

TMarkerTitleInfoLookup& RegionTitleInfoLookup()
{
    static TMarkerTitleInfoLookup lookup;
    return lookup;
}

TAudioRegionClipboardReaders& RegionClipboardReaders()
{
    static TAudioRegionClipboardReaders readers;
    return readers;
}

std::optional<TMarkerTitleInfo> RegionTitleInfoOf(const TAudioObject* object, const TMarker& marker)
{
    const TMarkerTitleInfoLookup& lookup = RegionTitleInfoLookup();
    return lookup ? lookup(object, marker) : std::nullopt;
}

// The open start of one family of ranges.
struct TRegionOpenStart
{
    bool open = false;
    int64_t position = 0;
    QString name;
    std::optional<TMarkerTitleInfo> titleInfo;
};

void RegionAppendClosed(QList<TAudioRegion>& regions, const TRegionOpenStart& start, const TMarker& end,
                        int32_t kind, uint64_t channelMask)
{
    const QString name = start.name.isEmpty() ? end.name() : start.name;
    TAudioRegion region(name, TAudioRange({start.position, end.position() - 1}, channelMask), false, kind);
    if (start.titleInfo) {
        region.titleData = std::make_unique<TAudioRegionTitleData>();
        region.titleData->values = start.titleInfo->values;
        region.titleData->values.insert(QStringLiteral("name"), name);
    }
    regions.append(std::move(region));
}

bool RegionHasPlainText(const QMimeData* mimeData)
{
    return mimeData->hasText() && !mimeData->hasHtml() && !mimeData->hasFormat(QStringLiteral("text/rtf"))
        && !mimeData->hasFormat(QStringLiteral("text/richtext"));
}

bool RegionTextRecognised(const QMimeData* mimeData)
{
    const TAudioRegionClipboardReaders& readers = RegionClipboardReaders();
    return readers.isRegionText && RegionHasPlainText(mimeData) && readers.isRegionText(mimeData->text());
}

} // namespace

inline namespace audio_objects_regions {

TAudioRegion::TAudioRegion(const QString& name, const TAudioRange& range, bool fullRange, int32_t kind)
    : name(name)
    , kind(kind)
    , range(range)
    , fullRange(fullRange)
{
}

TAudioRegion::TAudioRegion(const TAudioRegion& other)
    : name(other.name)
    , kind(other.kind)
    , range(other.range)
    , titleData(other.titleData ? std::make_unique<TAudioRegionTitleData>(*other.titleData) : nullptr)
    , fullRange(other.fullRange)
{
}

TAudioRegion& TAudioRegion::operator=(const TAudioRegion& other)
{
    if (this != &other) {
        name = other.name;
        kind = other.kind;
        range = other.range;
        titleData = other.titleData ? std::make_unique<TAudioRegionTitleData>(*other.titleData) : nullptr;
        fullRange = other.fullRange;
    }
    return *this;
}

TAudioRegion::~TAudioRegion() = default;

} // namespace audio_objects_regions

void SetMarkerTitleInfoLookup(TMarkerTitleInfoLookup lookup)
{
    RegionTitleInfoLookup() = std::move(lookup);
}

void SetAudioRegionClipboardReaders(TAudioRegionClipboardReaders readers)
{
    RegionClipboardReaders() = std::move(readers);
}

QList<TAudioRegion> CollectMarkerRanges(const TMarkerSequence& markers, uint32_t kindMask, uint64_t channelMask,
                                        const TAudioObject* object, int32_t titleNumber)
{
    QList<TAudioRegion> regions;
    // Loops, exclusions, regions, errors and corrections: start type, end type.
    static constexpr int32_t kPairs[][2] = {{kMarkerLoopStart, kMarkerLoopEnd},
                                            {kMarkerExclusionStart, kMarkerExclusionEnd},
                                            {kMarkerRegionStart, kMarkerRegionEnd},
                                            {kMarkerErrorStart, kMarkerErrorEnd},
                                            {kMarkerCorrectionStart, kMarkerCorrectionEnd}};
    TRegionOpenStart pairStarts[std::size(kPairs)];
    TRegionOpenStart title;
    const bool titles = (kindMask & MarkerTypeBit(kMarkerTitleStart)) != 0;

    // False when the walk ends: a title of another number after collected regions.
    auto passesTitleNumber = [&](const std::optional<TMarkerTitleInfo>& info) {
        if (titleNumber <= 0 || !info || info->titleNumber == titleNumber)
            return true;
        title.open = false;
        return false;
    };

    for (const TRetainPtr<TMarker>& entry : markers.markers()) {
        const TMarker& marker = *entry;
        const int32_t type = marker.type();
        if (titles && (type == kMarkerTitleStart || type == kMarkerTitleSplice || type == kMarkerTitleEnd)) {
            if (type != kMarkerTitleStart && title.open && title.position < marker.position())
                RegionAppendClosed(regions, title, marker, kMarkerTitleStart, channelMask);
            if (type == kMarkerTitleEnd) {
                title.open = false;
                continue;
            }
            if (type == kMarkerTitleSplice)
                title.open = false;
            std::optional<TMarkerTitleInfo> info = RegionTitleInfoOf(object, marker);
            if (!passesTitleNumber(info)) {
                if (!regions.isEmpty())
                    break;
                continue;
            }
            if (!title.open)
                title = {true, marker.position(), marker.name(), std::move(info)};
            continue;
        }
        for (size_t i = 0; i < std::size(kPairs); ++i) {
            if (!(kindMask & MarkerTypeBit(kPairs[i][0])))
                continue;
            TRegionOpenStart& start = pairStarts[i];
            if (type == kPairs[i][0] && !start.open) {
                start = {true, marker.position(), marker.name(), std::nullopt};
            } else if (type == kPairs[i][1]) {
                if (start.open && start.position < marker.position())
                    RegionAppendClosed(regions, start, marker, kPairs[i][0], channelMask);
                start.open = false;
            }
        }
    }

    int32_t titleCount = 0;
    for (TAudioRegion& region : regions) {
        if (region.titleData)
            region.titleData->index = titleCount++;
    }
    for (TAudioRegion& region : regions) {
        if (region.titleData)
            region.titleData->count = titleCount;
    }
    return regions;
}

QByteArray WriteAudioRegionArchive(const TAudioRegion& region, const QString& filePath)
{
    TArchiveSerializer writer(kAudioRegionXmlMode, kAudioRegionRoot);
    writer.writeCString(filePath.toUtf8(), "FilePath");
    writer.writeString(region.name, "Name");
    writer.writeInt64(region.range.first, "SelStart");
    writer.writeInt64(region.range.last - region.range.first + 1, "SelSize");
    writer.writeUInt64(region.range.channelMask, "Channels");
    writer.writeBool(region.fullRange, "IsFullRange");
    return writer.data();
}

bool ReadAudioRegionArchive(const QByteArray& bytes, TAudioRegion& region, QString& filePath)
{
    if (bytes.isEmpty())
        return false;
    // The archive reader takes what it can of cut-off XML; a cut region
    // would name the wrong range, so only complete documents count.
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError())
        return false;
    TArchiveDeserializer reader(kAudioRegionXmlMode, bytes, true, false);
    if (!reader.hasData() || reader.archiveName() != kAudioRegionRoot)
        return false;
    filePath = QString::fromUtf8(reader.readCString(QByteArray(), "FilePath"));
    region.name = reader.readString(QString(), "Name");
    region.range.first = reader.readInt64(0, "SelStart");
    region.range.last = region.range.first + reader.readInt64(0, "SelSize") - 1;
    region.range.channelMask = reader.readUInt64(0, "Channels");
    region.fullRange = reader.readBool(false, "IsFullRange");
    return true;
}

void PutAudioRegion(QMimeData* mimeData, const QString& filePath, const TAudioRegion& region)
{
    if (mimeData)
        mimeData->setData(kAudioRegionFormat, WriteAudioRegionArchive(region, filePath));
}

bool HasAudioRegion(const QMimeData* mimeData)
{
    if (!mimeData)
        return false;
    return mimeData->hasFormat(kAudioRegionFormat) || RegionTextRecognised(mimeData);
}

bool GetAudioRegion(const QMimeData* mimeData, TAudioRegion& region, QString& filePath, bool* foundFile)
{
    if (foundFile)
        *foundFile = false;
    if (!mimeData)
        return false;
    const TAudioRegionClipboardReaders& readers = RegionClipboardReaders();
    if (mimeData->hasFormat(kAudioRegionFormat)) {
        const QByteArray bytes = mimeData->data(kAudioRegionFormat);
        if (readers.readArchive)
            readers.readArchive(bytes, region, filePath);
        else
            (void)ReadAudioRegionArchive(bytes, region, filePath);
        return true;
    }
    if (RegionTextRecognised(mimeData)) {
        if (readers.readText)
            readers.readText(mimeData->text(), region, filePath);
        if (foundFile)
            *foundFile = !filePath.isEmpty();
        return !filePath.isEmpty();
    }
    const QList<QUrl> urls = mimeData->urls();
    if (urls.size() == 1 && urls.front().isLocalFile()) {
        const QString local = urls.front().toLocalFile();
        if (readers.acceptsFile && readers.acceptsFile(local)) {
            filePath = TPath(local).text();
            if (foundFile)
                *foundFile = true;
            return true;
        }
    }
    return false;
}
