#include "source/metadata/id3/id3_tag.h"

#include "source/metadata/chunks/chunk_list.h"
#include "source/metadata/id3/id3_frame_body.h"
#include "source/metadata/id3/id3_frame_table.h"
#include "foundation/logging/log_categories.h"

#include <QtCore/QtEndian>

#include <atomic>
#include <cstring>

namespace {

constexpr int64_t kId3HeaderSize = 10;
constexpr int64_t kV1BlockSize = 128;

std::atomic<bool> frameOverrunWarned{false};
std::atomic<bool> negativeSizeWarned{false};

uint8_t ByteAt(const QByteArray& bytes, qsizetype index)
{
    return uint8_t(bytes[index]);
}

// A version-2 "PIC" body as an "APIC" body: the image format becomes a MIME
// type. Empty for a body shorter than its fixed fields.
QByteArray ConvertedPictureBody(const QByteArray& body)
{
    if (body.size() < 5)
        return {};
    const QByteArray format = body.mid(1, 3);
    const QByteArray mime = format == "PNG" ? "image/png" : format == "JPG" ? "image/jpeg" : "";
    return body.left(1) + mime + '\0' + body.mid(4);
}

void AddBody(Id3FrameMap& map, const QByteArray& id, QByteArray body, int version, bool unsynchronised,
             uint8_t formatFlags)
{
    const bool version4 = version > 3;
    if ((unsynchronised && version != 3) || (version4 && (formatFlags & 0x02)))
        body = ResyncId3Data(body);
    if (version4 && (formatFlags & 0x01))
        body.remove(0, 4); // the data length indicator
    AddId3Frame(map, id, body);
}

void ReadTagFrames(Id3FrameMap& map, QByteArray tag)
{
    if (!CheckId3v2Header(tag.constData(), tag.size()))
        return;
    const int version = ByteAt(tag, 3);
    const bool unsynchronised = (ByteAt(tag, 5) & 0x80) != 0;
    if (version == 3 && unsynchronised)
        tag = ResyncId3Data(tag); // the whole tag, once
    const int64_t frameHeader = version == 2 ? 6 : 10;
    int64_t position = kId3HeaderSize;
    int64_t left = tag.size() - kId3HeaderSize;
    while (left >= frameHeader) {
        const char* frame = tag.constData() + position;
        if (version == 2) {
            const int64_t size = ReadId3Number(frame + 3, 3, false);
            if (size > left - 6) {
                WarnNoGoZoneOnce(frameOverrunWarned, "ExtractId3Frames", 954);
                return;
            }
            const QByteArray id = Id3v22FrameId(QByteArray(frame, 3));
            if (!id.isEmpty()) {
                QByteArray body = tag.mid(position + 6, size);
                if (id == "APIC")
                    body = ConvertedPictureBody(body);
                if (!body.isEmpty())
                    AddBody(map, id, body, version, unsynchronised, 0);
            }
            position += size + 6;
            left -= size + 6;
            continue;
        }
        if (!IsId3FrameId(frame))
            return; // padding or an extended header: the rest of the tag is not frames
        const int32_t size = ReadId3Number(frame + 4, 4, version > 3);
        if (size < 0) {
            WarnNoGoZoneOnce(negativeSizeWarned, "ExtractId3Frames", 974);
            return;
        }
        if (size > left - frameHeader) {
            WarnNoGoZoneOnce(frameOverrunWarned, "ExtractId3Frames", 954);
            return;
        }
        if (size > 0)
            AddBody(map, QByteArray(frame, 4), tag.mid(position + frameHeader, size), version, unsynchronised,
                    uint8_t(frame[9]));
        position += frameHeader + size;
        left -= frameHeader + size;
    }
}

} // namespace

void AddId3Frame(Id3FrameMap& map, const QByteArray& id, const QByteArray& body)
{
    map.insert(std::as_const(map).upperBound(id), id, body);
}

int32_t ReadId3Number(const char* bytes, int n, bool syncsafe)
{
    n = std::clamp(n, 0, 4);
    bool sevenBits = syncsafe;
    for (int i = 0; i < n && sevenBits; ++i)
        sevenBits = (uint8_t(bytes[i]) & 0x80) == 0;
    uint32_t value = 0;
    for (int i = 0; i < n; ++i)
        value = sevenBits ? (value << 7) | uint8_t(bytes[i]) : (value << 8) | uint8_t(bytes[i]);
    return int32_t(value);
}

QByteArray ResyncId3Data(const QByteArray& bytes)
{
    QByteArray result;
    result.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        result.append(bytes[i]);
        if (ByteAt(bytes, i) == 0xFF && i + 1 < bytes.size() && bytes[i + 1] == '\0')
            ++i;
    }
    return result;
}

QByteArray MakeSyncsafeSize(uint32_t value)
{
    QByteArray size(4, '\0');
    for (int i = 0; i < 4; ++i)
        size[i] = char((value >> (21 - 7 * i)) & 0x7F);
    return size;
}

bool CheckId3v2Header(const char* bytes, int64_t available, int64_t* tagLength)
{
    if (available < kId3HeaderSize || std::memcmp(bytes, "ID3", 3) != 0)
        return false;
    const auto* header = reinterpret_cast<const uint8_t*>(bytes);
    if (header[3] == 0xFF || header[4] == 0xFF)
        return false;
    for (int i = 6; i < 10; ++i) {
        if (header[i] >= 0x80)
            return false;
    }
    const int64_t size = ReadId3Number(bytes + 6, 4, true);
    if (size == 0)
        return false;
    if (size + kId3HeaderSize > available) {
        qCWarning(LogAudioFileFormat) << "Badly formatted ID3v2 Metadata. Information is ignored";
        return false;
    }
    if (tagLength)
        *tagLength = size + kId3HeaderSize;
    return true;
}

bool IsId3v24Tag(const char* bytes, int64_t available, int64_t* tagLength)
{
    return CheckId3v2Header(bytes, available, tagLength) && uint8_t(bytes[3]) > 3;
}

bool IsId3v23Tag(const char* bytes, int64_t available, int64_t* tagLength)
{
    return CheckId3v2Header(bytes, available, tagLength) && bytes[3] == 3;
}

bool IsId3v22Tag(const char* bytes, int64_t available, int64_t* tagLength)
{
    return CheckId3v2Header(bytes, available, tagLength) && bytes[3] == 2;
}

bool IsId3FrameId(const char* id)
{
    for (int i = 0; i < 4; ++i) {
        const char c = id[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

QList<QByteArray> FindId3v2Tags(const QByteArray& bytes)
{
    QList<QByteArray> tags;
    int64_t cursor = 0;
    const int64_t size = bytes.size();
    while (cursor < size) {
        const char* at = bytes.constData() + cursor;
        const int64_t remaining = size - cursor;
        int64_t length = 0;
        if (remaining >= 3 && std::memcmp(at, "TAG", 3) == 0) {
            cursor += remaining >= kV1BlockSize ? kV1BlockSize : 1;
        } else if (CheckId3v2Header(at, remaining, &length)) {
            tags.append(bytes.mid(cursor, length));
            cursor += length;
        } else {
            ++cursor;
        }
    }
    return tags;
}

QByteArray ConcatId3v2Tags(const QByteArray& bytes)
{
    QByteArray joined;
    for (const QByteArray& tag : FindId3v2Tags(bytes))
        joined += tag;
    return joined;
}

Id3FrameMap ExtractId3Frames(const QByteArray& bytes)
{
    Id3FrameMap map;
    for (const QByteArray& tag : FindId3v2Tags(bytes))
        ReadTagFrames(map, tag);
    return map;
}

void AppendId3Frame(const QByteArray& id, const QByteArray& body, QByteArray& tag)
{
    if (body.isEmpty() || id.size() != 4)
        return;
    if (Id3FrameNames().contains(id) && Id3FrameValue(id, body).isEmpty())
        return;
    if (tag.isEmpty())
        tag = QByteArray(int(kId3HeaderSize), '\0');
    char size[4];
    qToBigEndian<quint32>(quint32(body.size()), size);
    tag += id;
    tag.append(size, 4);
    tag.append("\0\0", 2);
    tag += body;
}

QByteArray BuildId3v2Tag(const Id3FrameMap& frames, const QList<QByteArray>& pictures)
{
    QByteArray tag;
    for (const QByteArray& picture : pictures)
        AppendId3Frame("APIC", picture, tag);
    for (auto it = frames.cbegin(); it != frames.cend(); ++it)
        AppendId3Frame(it.key(), it.value(), tag);
    if (tag.isEmpty())
        return {};
    const QByteArray header = QByteArray("ID3\x03\x00\x00", 6) + MakeSyncsafeSize(uint32_t(tag.size() - kId3HeaderSize));
    tag.replace(0, int(kId3HeaderSize), header);
    return tag;
}
