#include "source/markers/marker.h"

#include "foundation/containers/object_id.h"

#include <QtCore/QCoreApplication>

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

} // namespace

QString MarkerTypeName(int32_t type)
{
    return type >= 0 && type < kMarkerTypeCount ? QCoreApplication::translate("Audio", kTypeNames[type]) : QString();
}

int32_t PartnerMarkerType(int32_t type)
{
    return type >= 0 && type < kMarkerTypeCount ? kPartners[type] : -1;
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

TMarker::TMarker(const TMarker& other)
    : TRefCounted(other)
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
