#include "foundation/archives/archive_qt_values.h"

#include "foundation/text/base64.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"

#include <QtCore/QDataStream>
#include <QtCore/QDateTime>
#include <QtCore/QIODevice>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QVariant>

#include <algorithm>

namespace {

// More entries than any list the program writes: a larger count is damage,
// and reading stops there instead of running away.
constexpr qint32 kMaxListEntries = 65536;

qint32 ListCount(TArchiveDeserializer& reader, TArchiveKey key)
{
    return std::clamp(reader.readInt(0, key), 0, kMaxListEntries);
}

template <typename T>
QByteArray StreamBytes(const T& value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << value;
    return bytes;
}

// False when the bytes do not hold a whole value of the type.
template <typename T>
bool FromStreamBytes(const QByteArray& bytes, T& value)
{
    QDataStream stream(bytes);
    stream >> value;
    return stream.status() == QDataStream::Ok;
}

} // namespace

void ArchiveWriteBlob(const QByteArray& bytes, TArchiveSerializer& writer, TArchiveKey key)
{
    writer.writeBytes(bytes, key);
}

bool ArchiveReadBlob(QByteArray& bytes, TArchiveDeserializer& reader, TArchiveKey key)
{
    bytes = reader.readBytes(QByteArray(), key);
    return !bytes.isEmpty();
}

void ArchiveWriteVariant(const QVariant& value, TArchiveSerializer& writer, TArchiveKey key)
{
    const QByteArray bytes = StreamBytes(value);
    if (writer.isXml()) {
        TArchiveWriteSection section(writer, key);
        writer.writeCString(ToBase64(bytes.constData(), qint32(bytes.size())), "s");
        return;
    }
    writer.writeBytes(bytes, key);
}

bool ArchiveReadVariant(QVariant& value, TArchiveDeserializer& reader, TArchiveKey key)
{
    value = QVariant();
    QByteArray bytes;
    if (reader.hasTextValues()) { // read from XML
        TArchiveReadSection section(reader, key);
        if (section.exists())
            bytes = FromBase64(reader.readCString(QByteArray(), "s").constData());
        if (bytes.isEmpty())
            return true; // absent: the invalid variant
    } else {
        if (reader.valueSize(key) <= 0)
            return false;
        bytes = reader.readBytes(QByteArray(), key);
    }
    QVariant decoded;
    if (!FromStreamBytes(bytes, decoded))
        return false;
    value = decoded;
    return true;
}

void ArchiveWriteDateTime(const QDateTime& value, TArchiveSerializer& writer, TArchiveKey key)
{
    writer.writeBytes(StreamBytes(value), key);
}

bool ArchiveReadDateTime(QDateTime& value, TArchiveDeserializer& reader, TArchiveKey key)
{
    const QByteArray bytes = reader.readBytes(QByteArray(), key);
    QDateTime decoded;
    if (bytes.isEmpty() || !FromStreamBytes(bytes, decoded))
        return false;
    value = decoded;
    return true;
}

void ArchiveWriteRect(const QRect& value, TArchiveSerializer& writer, TArchiveKey key)
{
    TArchiveWriteSection section(writer, key);
    writer.writeInt(value.left(), "L");
    writer.writeInt(value.top(), "T");
    writer.writeInt(value.right(), "R");
    writer.writeInt(value.bottom(), "B");
}

bool ArchiveReadRect(QRect& value, TArchiveDeserializer& reader, TArchiveKey key)
{
    TArchiveReadSection section(reader, key);
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
    if (section.exists()) {
        left = reader.readInt(left, "L");
        top = reader.readInt(top, "T");
        right = reader.readInt(right, "R");
        bottom = reader.readInt(bottom, "B");
    }
    value.setCoords(left, top, right, bottom);
    return section.exists();
}

void ArchiveWriteSize(const QSize& value, TArchiveSerializer& writer, TArchiveKey key)
{
    TArchiveWriteSection section(writer, key);
    writer.writeInt(value.width(), "w");
    writer.writeInt(value.height(), "h");
}

bool ArchiveReadSize(QSize& value, TArchiveDeserializer& reader, TArchiveKey key)
{
    TArchiveReadSection section(reader, key);
    value = QSize(-1, -1);
    if (section.exists()) {
        value.setWidth(reader.readInt(value.width(), "w"));
        value.setHeight(reader.readInt(value.height(), "h"));
    }
    return section.exists();
}

void ArchiveWritePoint(const QPoint& value, TArchiveSerializer& writer, TArchiveKey key)
{
    TArchiveWriteSection section(writer, key);
    writer.writeInt(value.x(), "x");
    writer.writeInt(value.y(), "y");
}

bool ArchiveReadPoint(QPoint& value, TArchiveDeserializer& reader, TArchiveKey key)
{
    TArchiveReadSection section(reader, key);
    value = QPoint(0, 0);
    if (section.exists()) {
        value.setX(reader.readInt(value.x(), "x"));
        value.setY(reader.readInt(value.y(), "y"));
    }
    return section.exists();
}

void ArchiveWriteStringList(const QStringList& list, TArchiveSerializer& writer, TArchiveKey key)
{
    TArchiveWriteSection section(writer, key);
    writer.writeInt(qint32(list.size()), "num");
    for (qsizetype i = 0; i < list.size(); ++i)
        writer.writeString(list[i], TArchiveKey("S", qint32(i)));
}

bool ArchiveReadStringList(QStringList& list, TArchiveDeserializer& reader, TArchiveKey key)
{
    TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    list.clear();
    const qint32 count = ListCount(reader, "num");
    for (qint32 i = 0; i < count; ++i) // an absent string is empty (XML keeps no empty values)
        list.append(reader.readStringOrLegacy(QString(), TArchiveKey("S", i), TArchiveKey("s", i)));
    return true;
}

void ArchiveWriteStringMap(const QMap<QString, QString>& map, TArchiveSerializer& writer, TArchiveKey key)
{
    if (map.isEmpty())
        return;
    TArchiveWriteSection section(writer, key);
    writer.writeInt(qint32(map.size()), "cnt");
    qint32 i = 0;
    for (auto it = map.cbegin(); it != map.cend(); ++it, ++i) {
        writer.writeString(it.key(), TArchiveKey("K", i));
        writer.writeString(it.value(), TArchiveKey("S", i));
    }
}

QMap<QString, QString> ArchiveReadStringMap(TArchiveDeserializer& reader, TArchiveKey key)
{
    QMap<QString, QString> map;
    TArchiveReadSection section(reader, key);
    if (!section.exists())
        return map;
    const qint32 count = ListCount(reader, "cnt");
    for (qint32 i = 0; i < count; ++i) {
        const QString name = reader.readStringOrLegacy(QString(), TArchiveKey("K", i), TArchiveKey("k", i));
        map.insert(name, reader.readStringOrLegacy(QString(), TArchiveKey("S", i), TArchiveKey("s", i)));
    }
    return map;
}
