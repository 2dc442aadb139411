#include "source/markers/marker.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/containers/object_id.h"
#include "foundation/settings/auto_setting.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaType>

#include <utility>

namespace {

std::atomic<bool> saveErrorMarkers{false};

constexpr const char* kTypeNames[kMarkerTypeCount] = {
    QT_TRANSLATE_NOOP("Audio", "Generic"),          QT_TRANSLATE_NOOP("Audio", "Temporary"),
    QT_TRANSLATE_NOOP("Audio", "Title Start"),      QT_TRANSLATE_NOOP("Audio", "Title End"),
    QT_TRANSLATE_NOOP("Audio", "Title Splice"),     QT_TRANSLATE_NOOP("Audio", "Title Index"),
    QT_TRANSLATE_NOOP("Audio", "Loop Start"),       QT_TRANSLATE_NOOP("Audio", "Loop End"),
    QT_TRANSLATE_NOOP("Audio", "Exclusion Start"),  QT_TRANSLATE_NOOP("Audio", "Exclusion End"),
    QT_TRANSLATE_NOOP("Audio", "Playback Start"),   QT_TRANSLATE_NOOP("Audio", "Region Start"),
    QT_TRANSLATE_NOOP("Audio", "Region End"),       QT_TRANSLATE_NOOP("Audio", "Error Start"),
    QT_TRANSLATE_NOOP("Audio", "Error End"),        QT_TRANSLATE_NOOP("Audio", "Correction Start"),
    QT_TRANSLATE_NOOP("Audio", "Correction End"),
};

constexpr int32_t kPartners[kMarkerTypeCount] = {-1, -1, 3, 2, -1, -1, 7, 6, 9, 8, -1, 12, 11, 14, 13, 16, 15};
constexpr int32_t kRangeKinds[kMarkerTypeCount] = {-1, -1, 2, 2, 2, -1, 1, 1, 3, 3, -1, 0, 0, 4, 4, 5, 5};
constexpr uint32_t kFamilies[kMarkerTypeCount] = {0x1,   0x2,   0x1c,   0x1c,   0x1c,   0x20,
                                                  0xc0,  0xc0,  0x300,  0x300,  0x400,  0x1800,
                                                  0x1800, 0x6000, 0x6000, 0x18000, 0x18000};

// Registers the marker id type when the settings groups run their hooks,
// so that ids travel in queued signals and variants.
class TAutoSetting_RegisterTMarkerId final : public TAutoSetting
{
public:
    TAutoSetting_RegisterTMarkerId()
        : TAutoSetting(200, "RegisterTMarkerId", 4)
    {
    }
    void loadHook(TArchiveDeserializer* /*reader*/) override { RegisterMarkerIdMetaType(); }
};

TAutoSetting_RegisterTMarkerId registerMarkerIdGroup;

bool IsTitleType(int32_t type)
{
    return type >= kMarkerTitleStart && type <= kMarkerTitleIndex;
}

} // namespace

QString MarkerTypeName(int32_t type)
{
    return type >= 0 && type < kMarkerTypeCount ? QCoreApplication::translate("Audio", kTypeNames[type]) : QString();
}

int32_t PartnerMarkerType(int32_t type)
{
    return type >= 0 && type < kMarkerTypeCount ? kPartners[type] : -1;
}

int32_t MarkerRangeKind(int32_t type)
{
    return type >= 0 && type < kMarkerTypeCount ? kRangeKinds[type] : -1;
}

void AddMarkerTypeFamily(uint32_t& mask, int32_t type)
{
    if (type >= 0 && type < kMarkerTypeCount)
        mask |= kFamilies[type];
}

bool MarkerTypesCanCoexist(int32_t existingType, int32_t addedType)
{
    if (existingType == addedType || addedType == PartnerMarkerType(existingType))
        return false;
    return !(IsTitleType(existingType) && IsTitleType(addedType));
}

int RegisterMarkerIdMetaType()
{
    static const int id = qRegisterMetaType<TMarkerId>("TMarkerId");
    return id;
}

void SetSaveErrorMarkers(bool save)
{
    saveErrorMarkers.store(save, std::memory_order_relaxed);
}

bool SaveErrorMarkers()
{
    return saveErrorMarkers.load(std::memory_order_relaxed);
}

TMarkerData::TMarkerData(const QString& name, const QString& comment, int64_t position, int32_t type,
                         int32_t flags, int32_t extra)
    : position(position)
    , name(name)
    , comment(comment)
    , type(type)
    , flags(flags)
    , extra(extra)
    , uid(GenerateObjectId())
{
}

TMarkerData::TMarkerData(const TMarkerData& other)
    : position(other.position)
    , name(other.name)
    , comment(other.comment)
    , type(other.type)
    , flags(other.flags)
    , extra(other.extra)
    , uid(other.uid)
    , lid(other.lid)
    , rid(other.rid)
    , tid(other.tid)
    , clipId(other.clipId)
    , channelMask(other.channelMask)
    , relativeOffset(other.relativeOffset)
{
}

TMarkerData* TMarkerData::defaultBlock()
{
    static TMarkerData* const block = [] {
        auto* data = new TMarkerData();
        data->uid = GenerateObjectId();
        data->counter.store(2); // pinned: never freed
        return data;
    }();
    return block;
}

void TMarkerData::writeRecord(TArchiveSerializer& writer, TArchiveKey key) const
{
    TArchiveWriteSection section(writer, key);
    writer.writeInt64(position, "pos");
    writer.writeString(name, "na9");
    writer.writeString(comment, "Com");
    writer.writeInt(type, "ty");
    writer.writeInt(flags, "fl");
    writer.writeInt(extra, "ex");
    writer.writeInt64(clipId, "Cid");
    writer.writeInt64(uid, "uid");
    writer.writeInt64(lid, "lid");
    writer.writeInt64(rid, "rid");
    writer.writeInt64(tid, "tid");
    writer.writeUInt64(channelMask, "chm");
}

bool TMarkerData::readRecord(TArchiveDeserializer& reader, TArchiveKey key, TMarkerClipIndexes* clipIndexes)
{
    TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    position = reader.readInt64(position, "pos");
    name = reader.readStringWithLegacyKeys(name, "na9", "na8", "nam");
    comment = reader.readStringOrLegacy(comment, "Com", "com");
    type = reader.readInt(type, "ty");
    if (type < 0 || type >= kMarkerTypeCount)
        type = kMarkerGeneric;
    flags = reader.readInt(flags, "fl");
    extra = reader.readInt(extra, "ex");
    relativeOffset = 0;
    uid = reader.readInt64(0, "uid");
    if (uid == 0)
        uid = GenerateObjectId();
    clipId = reader.readInt64(0, "Cid");
    if (clipId == 0) {
        const int32_t clipIndex = reader.readInt(0, "cid");
        if (clipIndex != 0 && clipIndexes)
            (*clipIndexes)[uid] = clipIndex;
    }
    lid = reader.readInt64(0, "lid");
    rid = reader.readInt64(0, "rid");
    tid = reader.readInt64(0, "tid");
    channelMask = reader.readUInt64(0, "chm");
    return true;
}

bool TMarkerData::operator==(const TMarkerData& other) const
{
    return position == other.position && name == other.name && comment == other.comment && type == other.type
        && flags == other.flags && extra == other.extra && uid == other.uid && lid == other.lid
        && rid == other.rid && tid == other.tid && channelMask == other.channelMask && clipId == other.clipId
        && relativeOffset == other.relativeOffset;
}

TMarker::TMarker()
    : m_data(new TMarkerData())
{
    m_data->counter.store(1);
}

TMarker::TMarker(const QString& name, const QString& comment, int64_t position, int32_t type, int32_t flags,
                 int32_t extra)
    : m_data(new TMarkerData(name, comment, position, type, flags, extra))
    , m_position(position)
{
    m_data->counter.store(1);
}

TMarker::TMarker(TMarkerData* sharedData)
    : m_data(sharedData)
{
    m_data->counter.fetch_add(1);
}

TMarker::TMarker(const TMarker& other)
    : TItemNode(other)
    , TRefCounted(other)
    , m_data(other.m_data)
    , m_position(other.m_position)
{
    m_data->counter.fetch_add(1);
}

TMarker::TMarker(const TMarker& other, ECopyMode mode)
    : TMarker(other)
{
    if (mode != ECopyMode::FreshIdentity)
        return;
    detachData();
    m_data->uid = GenerateObjectId();
    m_data->lid = 0;
    m_data->rid = 0;
}

TMarker::~TMarker()
{
    releaseData(m_data);
}

TMarker* TMarker::empty()
{
    static TMarker* const marker = [] {
        auto* made = new TMarker(TMarkerData::defaultBlock());
        made->retain();
        made->retain(); // pinned: never freed
        return made;
    }();
    return marker;
}

TFlexVector<int64_t> TMarker::referencedNodeIds() const
{
    TFlexVector<int64_t> ids;
    ids.emplaceBack(m_data->clipId);
    return ids;
}

void TMarker::releaseData(TMarkerData* data) noexcept
{
    if (data->counter.fetch_sub(1) == 1)
        delete data;
}

void TMarker::detachData()
{
    if (m_data->counter.load() <= 1)
        return;
    auto* copy = new TMarkerData(*m_data);
    copy->counter.store(1);
    releaseData(std::exchange(m_data, copy));
}

void TMarker::setPosition(int64_t position)
{
    if (m_data->clipId == 0 && m_data->position != position) {
        detachData();
        m_data->position = position;
    }
    m_position = position;
}

void TMarker::setName(const QString& name)
{
    detachData();
    m_data->name = name;
}

void TMarker::setComment(const QString& comment)
{
    detachData();
    m_data->comment = comment;
}

void TMarker::setType(int32_t type)
{
    detachData();
    m_data->type = type;
}

void TMarker::setFlags(int32_t flags)
{
    detachData();
    m_data->flags = flags;
}

void TMarker::setExtra(int32_t extra)
{
    detachData();
    m_data->extra = extra;
}

void TMarker::setId(TMarkerId id)
{
    detachData();
    m_data->uid = id;
}

void TMarker::setLeftLinkId(TMarkerId id)
{
    detachData();
    m_data->lid = id;
}

void TMarker::setRightLinkId(TMarkerId id)
{
    detachData();
    m_data->rid = id;
}

void TMarker::setChannelMask(uint64_t mask)
{
    detachData();
    m_data->channelMask = mask;
}

void TMarker::setTid(int64_t tid)
{
    detachData();
    m_data->tid = tid;
}

void TMarker::setClipId(int64_t clipId)
{
    detachData();
    m_data->clipId = clipId;
}

void TMarker::setRelativeOffset(int64_t offset)
{
    detachData();
    m_data->relativeOffset = offset;
}

namespace {

// The inverse of positionIn: the offset that puts the marker at position.
int64_t RelativeOffsetFor(EMarkerBinding mode, const TClipPosition& clip, int64_t position)
{
    switch (mode) {
    case EMarkerBinding::ClipEnd:
        return position - clip.end - 1;
    case EMarkerBinding::Source:
        return clip.sourceOffset + position - clip.start;
    default:
        return position - clip.start;
    }
}

} // namespace

EMarkerBinding TMarker::bindingMode() const
{
    if (m_data->flags & kMarkerBoundToClipEnd)
        return EMarkerBinding::ClipEnd;
    if (m_data->flags & kMarkerBoundToSource)
        return EMarkerBinding::Source;
    return EMarkerBinding::ClipStart;
}

void TMarker::bindToClipStart()
{
    detachData();
    m_data->flags &= ~(kMarkerBoundToClipEnd | kMarkerBoundToSource);
}

void TMarker::bindToClipEnd()
{
    detachData();
    m_data->flags = (m_data->flags | kMarkerBoundToClipEnd) & ~kMarkerBoundToSource;
}

void TMarker::bindToSource()
{
    detachData();
    m_data->flags = (m_data->flags | kMarkerBoundToSource) & ~kMarkerBoundToClipEnd;
}

void TMarker::bindToClip(const TClipPosition& clip, EMarkerBinding mode, bool recompute)
{
    if (mode == EMarkerBinding::Automatic) {
        if (clip.start >= m_position)
            mode = EMarkerBinding::ClipStart;
        else if (m_position < clip.end + 1)
            mode = EMarkerBinding::Source;
        else
            mode = EMarkerBinding::ClipEnd;
    }
    switch (mode) {
    case EMarkerBinding::ClipEnd:
        bindToClipEnd();
        break;
    case EMarkerBinding::Source:
        bindToSource();
        break;
    default:
        bindToClipStart();
        break;
    }
    detachData();
    m_data->clipId = clip.id;
    if (recompute)
        m_data->relativeOffset = RelativeOffsetFor(bindingMode(), clip, m_position);
}


int64_t TMarker::positionIn(const TClipPosition* clip) const
{
    if (!clip)
        return m_position;
    const int64_t rel = m_data->relativeOffset;
    int64_t position = 0;
    switch (bindingMode()) {
    case EMarkerBinding::ClipEnd:
        position = rel + clip->end + 1;
        break;
    case EMarkerBinding::Source:
        position = rel + clip->start - clip->sourceOffset;
        break;
    default:
        position = rel + clip->start;
        break;
    }
    return position < 0 ? 0 : position;
}

int64_t TMarker::resolvedPosition(const TClipPosition* clip) const
{
    return clip ? positionIn(clip) : m_data->position;
}

void TMarker::setRelativeFromPosition(const IClipLookup& clips, int64_t position)
{
    const TClipPosition* clip = clips.findClip(m_data->clipId);
    if (!clip)
        return;
    setRelativeOffset(RelativeOffsetFor(bindingMode(), *clip, position));
}

void TMarker::attachToClip(const TClipPosition* clip)
{
    if (!clip)
        return;
    setRelativeOffset(RelativeOffsetFor(bindingMode(), *clip, m_data->position));
    m_position = positionIn(clip);
}

void TMarker::unbind()
{
    detachData();
    m_data->clipId = 0;
    m_data->relativeOffset = 0;
    m_data->flags &= ~(kMarkerBoundToClipEnd | kMarkerBoundToSource);
}

void TMarker::unbindKeepingPosition()
{
    unbind();
    setPosition(m_position);
}

const QString& TMarker::displayPrefix() const
{
    static const QString none;
    static const QString start = QStringLiteral("[");
    static const QString end = QStringLiteral("]") + QChar(0x2006);
    static const QString source = QStringLiteral("~");
    if (!isClipBound())
        return none;
    switch (bindingMode()) {
    case EMarkerBinding::ClipEnd:
        return end;
    case EMarkerBinding::Source:
        return source;
    default:
        return start;
    }
}

int32_t TMarker::compare(const TMarker& other) const
{
    if (m_position != other.m_position)
        return m_position < other.m_position ? -1 : 1;
    return other.type() - type();
}

void TMarker::writeTo(TArchiveSerializer& writer, TArchiveKey key) const
{
    if (m_data->position == m_position) {
        m_data->writeRecord(writer, key);
        return;
    }
    TMarkerData copy(*m_data);
    copy.position = m_position;
    copy.writeRecord(writer, key);
}

bool TMarker::readFrom(TArchiveDeserializer& reader, TArchiveKey key, TMarkerClipIndexes* clipIndexes)
{
    detachData();
    if (!m_data->readRecord(reader, key, clipIndexes))
        return false;
    m_position = m_data->position;
    return true;
}

QString& TMarker::writableName()
{
    detachData();
    return m_data->name;
}

bool TMarker::isPersistent() const
{
    const int32_t type = m_data->type;
    if (type == kMarkerTemporary)
        return false;
    if (type >= kMarkerErrorStart && type <= kMarkerCorrectionEnd)
        return SaveErrorMarkers();
    return true;
}

bool TMarker::operator==(const TMarker& other) const
{
    return m_position == other.m_position && (m_data == other.m_data || *m_data == *other.m_data);
}

bool MarkerLess(const TMarker& a, const TMarker& b)
{
    if (a.position() != b.position())
        return a.position() < b.position();
    return a.type() > b.type();
}

bool IsMarkerSavedToFile(const TMarker& marker)
{
    return marker.isPersistent();
}

TRetainPtr<TMarker> CloneMarker(const TMarker& marker)
{
    return TRetainPtr<TMarker>(new TMarker(marker, TMarker::ECopyMode::Plain));
}

TRetainPtr<TMarker> CloneMarkerWithNewId(const TMarker& marker)
{
    return TRetainPtr<TMarker>(new TMarker(marker, TMarker::ECopyMode::FreshIdentity));
}

void DetachMarker(TRetainPtr<TMarker>& holder)
{
    if (holder && holder->referenceCount() > 1)
        holder = CloneMarker(*holder);
}
