#include "source/metadata/chunks/info_list.h"

#include "foundation/streams/memory_stream.h"

#include <QtCore/QStringDecoder>
#include <QtCore/QtEndian>

#include <cstring>
#include <new>

namespace {

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
// Room for a typical INFO list, so that building one does not grow the buffer.
constexpr quint32 kInfoInitialRoom = 10000;

bool StartsWithMark(const QByteArray& bytes)
{
    return bytes.startsWith(QByteArrayView(kUtf8Mark, 3));
}

} // namespace

bool IsValidUtf8Text(const char* bytes, qsizetype length)
{
    if (length <= 0)
        return true;
    const qsizetype used = qsizetype(strnlen(bytes, size_t(length)));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(QByteArrayView(bytes, used));
    return !decoder.hasError();
}

QByteArray EncodeInfoText(const QByteArray& utf8)
{
    if (StartsWithMark(utf8))
        return utf8;
    const QString text = QString::fromUtf8(utf8);
    for (const QChar character : text) {
        if (character.unicode() == 0 || character.unicode() > 0xFF)
            return QByteArray(kUtf8Mark, 3) + utf8;
    }
    return text.toLatin1();
}

int WriteInfoEntry(TOutputMemoryStream& stream, const QByteArray& text, const char* id)
{
    if (text.isEmpty())
        return 0;
    const quint32 size = quint32(text.size()) + 1;
    char header[8];
    std::memcpy(header, id, 4);
    qToLittleEndian<quint32>(size, header + 4);
    stream.write(header, 8);
    stream.write(text.constData(), quint32(text.size()));
    stream.writeFill(0, (size & 1) ? 2 : 1);
    return int(8 + size + (size & 1));
}

void ParseInfoList(TInfoMap& map, const QByteArray& data)
{
    map.clear();
    try {
        qsizetype position = 0;
        while (data.size() - position >= 8) {
            const char* entry = data.constData() + position;
            const int32_t size = qFromLittleEndian<qint32>(entry + 4);
            if (size <= 0 || qsizetype(size) > data.size() - position - 8)
                break;
            const char* text = entry + 8;
            QByteArray value(text, qsizetype(strnlen(text, size_t(size))));
            if (StartsWithMark(value))
                value.remove(0, 3);
            else if (!IsValidUtf8Text(value.constData(), value.size()))
                value = QString::fromLatin1(value).toUtf8();
            map.insert(QByteArray(entry, 4), value);
            position += 8 + size + (size & 1);
        }
    } catch (const std::bad_alloc&) {
        // The entries read so far stay.
    }
}

QByteArray MakeInfoList(const TInfoMap& map)
{
    TOutputMemoryStream stream(kInfoInitialRoom, 1);
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!it.value().isEmpty() && it.key().size() == 4)
            WriteInfoEntry(stream, EncodeInfoText(it.value()), it.key().constData());
    }
    return QByteArray(stream.begin, qsizetype(stream.position()));
}

const QList<QByteArray>& KnownInfoIds()
{
    static const QList<QByteArray> ids = {"INAM", "ISBJ", "IENG", "IMUS", "IWRI", "ICOP", "IGNR", "IART",
                                          "IKEY", "ISFT", "ICRD", "ISRF", "ITCH", "ICMT", "IARL", "ITRK",
                                          "TRCK", "IFRM", "ICMS", "ICRP", "IPRD", "ISRC", "IMED"};
    return ids;
}
