// The archive form of an envelope, and the sanity rules for what a file gives.

#include "audio_types/envelope/envelope.h"

#include "audio_types/envelope/envelope_archive_context.h"
#include "audio_types/envelope/envelope_render_cache.h"
#include "foundation/text/base64.h"
#include "foundation/containers/object_id.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr qint64 kRecordPointSize = 16;

// Older documents numbered the curve shapes 4, 5, 6 as today's 5, 6, 4.
uint32_t ConvertOldShapeNumber(uint32_t pointFlags)
{
    const uint32_t shape = CurveShapeOf(pointFlags);
    uint32_t converted = shape;
    if (shape == 4)
        converted = 5;
    else if (shape == 5)
        converted = 6;
    else if (shape == 6)
        converted = 4;
    return (pointFlags & ~kCurveShapeMask) | CurveCodeOfShape(converted);
}

} // namespace

QByteArray TEnvelope::pointsToText(const TEnvelopePoints& points)
{
    QByteArray text = QByteArray::number(points.size());
    for (const TEnvelopePoint& point : points) {
        text += '|';
        text += DoubleToBase64(point.position);
        text += ',';
        text += FloatToBase64(point.level);
        text += ',';
        text += QByteArray::number(int32_t(point.flags));
    }
    return text;
}

void TEnvelope::pointsFromText(const QByteArray& text, TEnvelopePoints& points)
{
    points.clear();
    const QList<QByteArray> items = text.split('|');
    bool ok = false;
    const int count = items.isEmpty() ? 0 : items[0].trimmed().toInt(&ok);
    if (!ok || count <= 0)
        return;
    const int available = int(std::min<qsizetype>(count, items.size() - 1));
    points.reserve(available);
    for (int i = 1; i <= available; ++i) {
        const QList<QByteArray> parts = items[i].split(',');
        // Missing parts and short texts leave their bytes 0.
        char position[8] = {};
        char level[4] = {};
        if (parts.size() > 0)
            Base64Decode(parts[0].constData(), position, 8);
        if (parts.size() > 1)
            Base64Decode(parts[1].constData(), level, 4);
        const qint64 flagValue = parts.size() > 2 ? parts[2].trimmed().toLongLong() : 0;
        TEnvelopePoint point;
        point.position = qFromLittleEndian<double>(position);
        point.level = qFromLittleEndian<float>(level);
        point.flags = uint32_t(quint64(flagValue) & 0xFFFFFFFFu);
        points.append(point);
    }
}

QByteArray TEnvelope::pointsToRecord(const TEnvelopePoints& points)
{
    QByteArray record(4 + points.size() * kRecordPointSize, Qt::Uninitialized);
    char* out = record.data();
    qToLittleEndian<qint32>(points.size(), out);
    out += 4;
    for (const TEnvelopePoint& point : points) {
        qToLittleEndian<double>(point.position, out);
        qToLittleEndian<float>(point.level, out + 8);
        qToLittleEndian<quint32>(point.flags, out + 12);
        out += kRecordPointSize;
    }
    return record;
}

void TEnvelope::pointsFromRecord(const char* data, qint64 size, TEnvelopePoints& points)
{
    points.clear();
    if (!data || size < 4)
        return;
    const qint32 count = qFromLittleEndian<qint32>(data);
    if (count <= 0)
        return;
    // Never more points than the record holds.
    const qint64 held = (size - 4) / kRecordPointSize;
    const int n = int(std::min<qint64>(count, held));
    points.reserve(n);
    const char* in = data + 4;
    for (int i = 0; i < n; ++i, in += kRecordPointSize)
        points.append({qFromLittleEndian<double>(in), qFromLittleEndian<float>(in + 8), qFromLittleEndian<quint32>(in + 12)});
}

void TEnvelope::writeTo(TArchiveSerializer& writer, TArchiveKey key) const
{
    TArchiveWriteSection section(writer, key);
    writer.writeInt64(int64_t(uid), "uid");
    if (writer.isXml()) {
        writer.writeCString(pointsToText(points), "pts");
    } else {
        const QByteArray record = pointsToRecord(points);
        writer.writeRaw(record.constData(), quint32(record.size()), "pts");
    }
    {
        TArchiveWriteSection type(writer, "typ");
        writer.writeInt(typeKey.code, "cod");
        writer.writeInt8(typeKey.channel, "ch");
        writer.writeInt(int32_t(typeKey.parameterId), "par");
    }
    writer.writeInt(steps, "stp");
    writer.writeInt(flags, "fla");
    writer.writeBool(active, "act");
    if (const TEnvelopeArchiveContext* context = EnvelopeArchiveContextOf(writer); context && context->renderCache)
        writer.writeBool(context->renderCache->stateOf(uid).visible, "vis");
}

bool TEnvelope::readFrom(TArchiveDeserializer& reader, TArchiveKey key)
{
    TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    uid = uint64_t(reader.readInt64(0, "uid"));
    if (uid == 0)
        uid = uint64_t(GenerateObjectId());

    if (reader.hasKey("pts")) {
        if (reader.hasTextValues()) {
            pointsFromText(reader.readCString(QByteArray(), "pts"), points);
        } else {
            const qint32 size = reader.valueSize("pts");
            QByteArray record(size > 0 ? size : 0, '\0');
            if (size > 0)
                reader.readRaw(record.data(), quint32(size), "pts");
            pointsFromRecord(record.constData(), record.size(), points);
        }
    }

    TEnvelopeArchiveContext* context = EnvelopeArchiveContextOf(reader);
    if (context && context->documentVersion < TEnvelopeArchiveContext::kCurrentCurveNumbering) {
        for (TEnvelopePoint& point : points)
            point.flags = ConvertOldShapeNumber(point.flags);
    }
    TEnvelopeRenderCache* displayCache = context && context->restoreDisplayState ? context->renderCache : nullptr;
    if (displayCache)
        displayCache->stateOf(uid);

    {
        TArchiveReadSection type(reader, "typ");
        if (type.exists()) {
            typeKey.code = uint8_t(reader.readInt(typeKey.code, "cod"));
            typeKey.channel = reader.readInt8(typeKey.channel, "ch");
            typeKey.parameterId = uint32_t(reader.readInt(int32_t(typeKey.parameterId), "par"));
        }
    }
    if (!reader.hasKey("typ")) {
        // Older files kept the first channel's kind in the low half and the
        // second channel's in the high half.
        const uint32_t v = uint32_t(reader.readInt(0, "fn"));
        const uint32_t lo = v & 0xFFFF;
        const uint32_t hi = (v >> 16) & 0xFFFF;
        if (context && lo >= 3 && lo - 3 <= 15) {
            context->wetDrySlots[uid] = int32_t(lo - 3);
            typeKey = {kWetDry, 0, 0};
        } else if (lo != 0) {
            typeKey = {uint8_t(lo), int8_t(hi == 0 ? 1 : 0), 0};
        } else if (hi != 0) {
            typeKey = {uint8_t(hi), 2, 0};
        } else {
            typeKey = TEnvelopeTypeKey();
        }
    }

    for (TEnvelopePoint& point : points)
        point.flags &= ~uint32_t(kPointSelected);
    steps = reader.readInt(0, "stp");
    flags = uint8_t(reader.readInt(0, "fla") & 0xFF);
    if (reader.hasKey("vis")) {
        if (displayCache)
            displayCache->stateOf(uid).visible = reader.readBool(true, "vis");
    } else {
        if (displayCache)
            displayCache->stateOf(uid).visible = (flags & kEnvLegacyVisible) != 0;
        flags &= uint8_t(~(kEnvLegacyVisible | kEnvLegacyBit));
    }
    active = reader.readBool(true, "act");

    sanitizeReadPoints();
    if (displayCache)
        render(*displayCache);
    return true;
}

// What a file gives is made to keep the invariants that every operation
// relies on: levels within 0..2 (NaN becomes neutral), positions in order,
// a volume envelope with its four-point structure. A valid record is left
// exactly as it is.
void TEnvelope::sanitizeReadPoints()
{
    bool ordered = true;
    for (int i = 0; i < points.size(); ++i) {
        TEnvelopePoint& point = points[i];
        if (std::isnan(point.level))
            point.level = 1.0f;
        else
            point.level = std::clamp(point.level, 0.0f, 2.0f);
        if (std::isnan(point.position))
            point.position = 0.0;
        if (i > 0 && points[i - 1].position > point.position)
            ordered = false;
    }
    if (!ordered) {
        std::stable_sort(points.begin(), points.end(),
                         [](const TEnvelopePoint& a, const TEnvelopePoint& b) { return a.position < b.position; });
    }
    if (typeKey.code == kVolume && !hasVolumeStructure())
        resetVolume(std::max<int64_t>(0, lastPosition()), 0, nullptr, true);
}

bool TEnvelope::hasVolumeStructure() const
{
    const int n = points.size();
    if (n < 4)
        return false;
    const uint32_t outerMask = kSectionKindMask | kSectionBits | kPointRegular;
    if ((points[0].flags & outerMask) != (kPointFadeIn | kPointSectionStart))
        return false;
    if ((points[n - 1].flags & outerMask) != (kPointFadeOut | kPointSectionEnd))
        return false;
    const int j1 = junctionIndex(false);
    const int j2 = junctionIndex(true);
    if (j1 < 1 || j2 > n - 2 || j1 >= j2)
        return false;
    if (!(points[j1].flags & kPointSustain) || !(points[j2].flags & kPointFadeOut))
        return false;
    for (int i = 1; i < n - 1; ++i) {
        if (i != j1 && i != j2 && (points[i].flags & kSectionBits) != 0)
            return false;
    }
    return true;
}
