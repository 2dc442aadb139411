#include "audio_types/envelope/envelope.h"

#include "audio_types/envelope/envelope_render_cache.h"
#include "foundation/containers/object_id.h"

#include <QtCore/QCoreApplication>

TEnvelope::TEnvelope()
    : uid(uint64_t(GenerateObjectId()))
{
}

TEnvelope::TEnvelope(TWithoutId)
{
}

TEnvelope::TEnvelope(const TEnvelope& source)
    : TItemNode<1>()
    , TRefCounted<TAtomicReferenceCounter>()
    , points(source.points)
    , uid(source.uid)
    , typeKey(source.typeKey)
    , steps(source.steps)
    , flags(source.flags)
    , active(source.active)
{
}

TEnvelope::~TEnvelope() = default;

TEnvelope* TEnvelope::exactCopy(const TEnvelope& source)
{
    // The inline array's copy takes exactly the room of the source's points.
    return new TEnvelope(source);
}

TEnvelope TEnvelope::extractSection(const TEnvelope& source, int pointIndex)
{
    TEnvelope shape;
    shape.typeKey = source.typeKey;
    shape.steps = source.steps;
    shape.flags = source.flags;
    int first = 0;
    int last = -1;
    source.sectionBounds(pointIndex, first, last);
    if (first < 0 || last < first || last >= source.points.size())
        return shape;
    shape.points.assign(source.points.begin() + first, source.points.begin() + last + 1);
    const TEnvelopePoint p = source.points[first];
    const TEnvelopePoint q = source.points[last];
    const double d = q.position - p.position;
    const bool fadeIn = p.flags & kPointFadeIn;
    const bool fadeOut = p.flags & kPointFadeOut;
    if (d == 0.0 || (fadeIn && q.level == 0.0f) || (fadeOut && p.level == 0.0f)) {
        shape.points.clear();
        return shape;
    }
    for (TEnvelopePoint& point : shape.points)
        point.position = (point.position - p.position) / d;
    if (fadeIn || fadeOut) {
        const float height = fadeIn ? q.level : p.level;
        const float scale = 1.0f / height;
        for (TEnvelopePoint& point : shape.points)
            point.level *= scale;
    }
    return shape;
}

void TEnvelope::assign(const TEnvelope& source, int32_t idMode)
{
    if (idMode == kNewId)
        uid = uint64_t(GenerateObjectId());
    else if (idMode == kKeepSourceId)
        uid = source.uid;
    if (this != &source)
        points = source.points;
    typeKey = source.typeKey;
    steps = source.steps;
    flags = source.flags;
}

bool TEnvelope::isEqual(const TEnvelope& other) const
{
    if (typeKey.code != other.typeKey.code || points.size() != other.points.size())
        return false;
    for (int i = 0; i < points.size(); ++i) {
        if (!points[i].sameAs(other.points[i]))
            return false;
    }
    return true;
}

void TEnvelope::resetVolume(int64_t lastPosition, int64_t fadeLength, TEnvelopeRenderCache* cache, bool allowShortFades)
{
    int64_t f = fadeLength;
    if (f != 0) {
        // Owners shorter than 40 samples get no fades unless asked for.
        if (lastPosition + 1 < 40 && !allowShortFades) {
            f = 0;
        } else {
            const int64_t h = (lastPosition + 1) / 2;
            if (f > h)
                f = h - 1;
        }
    }
    const double a = double(lastPosition);
    points.clear();
    points.append({0.0, 0.0f, kFadeInStartFlags});
    points.append({double(f), 1.0f, kFadeInEndFlags});
    points.append({double(lastPosition - f), 1.0f, kFadeOutStartFlags});
    points.append({a, 0.0f, kFadeOutEndFlags});
    if (cache)
        render(*cache);
}

void TEnvelope::resetFlat(TEnvelopeRenderCache* cache, int64_t lastPosition, float level)
{
    points.clear();
    points.append({0.0, level, kFlatStartFlags});
    points.append({double(lastPosition), level, kFlatEndFlags});
    if (cache)
        render(*cache);
}

void TEnvelope::clear(TEnvelopeRenderCache& cache)
{
    points.clear();
    cache.stateOf(uid).rendered.clear();
    typeKey = TEnvelopeTypeKey();
}

bool TEnvelope::sectionBounds(int pointIndex, int& first, int& last) const
{
    const int count = points.size();
    if (typeKey.code != kVolume) {
        first = 0;
        last = count - 1;
        return true;
    }
    if (count == 0) {
        first = 0;
        last = -1;
        return true;
    }
    const int index = pointIndex < 0 ? 0 : (pointIndex >= count ? count - 1 : pointIndex);
    first = 0;
    for (int i = index; i >= 0; --i) {
        if (points[i].flags & kPointSectionStart) {
            first = i;
            break;
        }
    }
    last = count - 1;
    for (int i = index + 1; i < count; ++i) {
        if (points[i].flags & kPointSectionEnd) {
            last = i;
            break;
        }
    }
    return (points[last].flags & kSectionBits) == kPointSectionEnd;
}

int TEnvelope::junctionIndex(bool fromEnd) const
{
    const int count = points.size();
    if (!fromEnd) {
        for (int i = 1; i < count; ++i) {
            if (IsJunction(points[i]))
                return i;
        }
    } else {
        for (int i = count - 2; i >= 0; --i) {
            if (IsJunction(points[i]))
                return i;
        }
    }
    return -1;
}

const TEnvelopePoint* TEnvelope::fadeInEndPoint() const
{
    const int i = junctionIndex(false);
    return i < 0 ? nullptr : &points[i];
}

const TEnvelopePoint* TEnvelope::fadeOutStartPoint() const
{
    const int i = junctionIndex(true);
    return i < 0 ? nullptr : &points[i];
}

QString TEnvelope::kindName(uint8_t code)
{
    switch (code) {
    case kPan:
        return QCoreApplication::translate("Audio", "Pan Envelope");
    case kVolume:
        return QCoreApplication::translate("Audio", "Volume Envelope");
    case kWetDry:
        return QCoreApplication::translate("Audio", "Wet/Dry Envelope");
    case kEffectParameter:
        return QCoreApplication::translate("Audio", "Effect Parameter");
    default:
        return QString();
    }
}

QString TEnvelope::kindName() const
{
    return kindName(typeKey.code);
}

bool TEnvelope::isNeutralVolume() const
{
    return typeKey.code == kVolume && points.size() == 4 && points[1].position == points[0].position
        && points[3].position == points[2].position && points[1].level == 1.0f && points[2].level == 1.0f;
}

bool TEnvelope::isNeutralFlat() const
{
    return typeKey.code != kVolume && points.size() == 2 && points[0].level == 1.0f && points[1].level == 1.0f;
}

bool TEnvelope::fadeInIsPlain() const
{
    return typeKey.code == kVolume && junctionIndex(false) == 1;
}

bool TEnvelope::fadeOutIsPlain() const
{
    return typeKey.code == kVolume && points.size() == junctionIndex(true) + 2;
}

uint32_t TEnvelope::fadeInCurve() const
{
    return points.isEmpty() ? 0 : points[0].flags & kCurveCodeMask;
}

uint32_t TEnvelope::fadeOutCurve() const
{
    const TEnvelopePoint* p = fadeOutStartPoint();
    return p ? p->flags & kCurveCodeMask : 0;
}

bool TEnvelope::isFadeInShape() const
{
    return !points.isEmpty() && (points[0].flags & kPointFadeIn);
}

bool TEnvelope::isFadeOutShape() const
{
    return !points.isEmpty() && (points[0].flags & kPointFadeOut);
}

bool TEnvelope::isSustainShape() const
{
    return !points.isEmpty() && (points[0].flags & kPointSustain);
}

bool TEnvelope::isPointShown(const TEnvelopePoint& point) const
{
    const uint32_t f = point.flags;
    if (!(f & kPointRegular))
        return (f & 0x8003) == 0x8002 || (f & 0x20005) == 0x20004;
    if (steps > 0 && (f & kSectionBits) == kPointSectionEnd)
        return false;
    if ((f & kPointSustain) && !IsJunction(point))
        return !(flags & kEnvelopeLocked);
    if (f & kPointFadeOut)
        return !(flags & kFadeOutLocked);
    if ((f & kPointFadeIn) || (f & 0x10006) == 0x10006)
        return !(flags & kFadeInLocked);
    return true;
}

bool TEnvelope::isPointPickable(const TEnvelopePoint& point) const
{
    if (!isPointShown(point))
        return false;
    const bool fadeInStart = (point.flags & 0x8003) == 0x8002;
    const bool fadeOutEnd = (point.flags & 0x20005) == 0x20004;
    return !fadeInStart && !fadeOutEnd;
}

bool TEnvelope::isSectionEditable(const TEnvelopePoint& point) const
{
    if (point.flags & kPointFadeIn)
        return !(flags & kFadeInLocked);
    if (point.flags & kPointFadeOut)
        return !(flags & kFadeOutLocked);
    return !(flags & kEnvelopeLocked);
}

TEnvelopeTypeKey TEnvelope::swappedChannel(TEnvelopeTypeKey key)
{
    if (key.channel == 1)
        key.channel = 2;
    else if (key.channel == 2)
        key.channel = 1;
    return key;
}

bool TEnvelope::isVisibleIn(TEnvelopeRenderCache& cache) const
{
    return cache.stateOf(uid).visible;
}

bool TEnvelope::matchesFilter(int32_t filter, TEnvelopeRenderCache& cache) const
{
    switch (filter) {
    case 0:
        return false;
    case 1:
        return typeKey.code == kVolume;
    case 2:
        return typeKey.code == kPan;
    case 4:
        return true;
    default:
        return isVisibleIn(cache);
    }
}

bool TEnvelope::detach(TRetainPtr<TEnvelope>& slot)
{
    if (!slot || slot->referenceCount() <= 1)
        return false;
    slot = TRetainPtr<TEnvelope>(exactCopy(*slot));
    return true;
}

TEnvelope* TEnvelope::sharedEmpty()
{
    static TEnvelope* const empty = [] {
        static TEnvelope instance;
        // Two references that nobody gives back: no release ever frees it.
        instance.retain();
        instance.retain();
        return &instance;
    }();
    return empty;
}

int64_t TEnvelope::lastPosition() const
{
    return points.isEmpty() ? 0 : int64_t(points[points.size() - 1].position);
}
