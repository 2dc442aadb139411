#include "source/metadata/id3/id3_frame_body.h"

#include <QtGui/QPixmap>

#include <algorithm>
#include <cstring>

namespace {

bool IsUtf16(uint8_t encoding)
{
    return encoding == 1 || encoding == 2;
}

// Bytes before the first zero byte.
qsizetype NarrowLength(const char* bytes, qsizetype size)
{
    return qsizetype(strnlen(bytes, size_t(std::max<qsizetype>(size, 0))));
}

// 16-bit units before the first zero unit.
qsizetype WideUnits(const char* bytes, qsizetype size)
{
    qsizetype units = 0;
    while ((units + 1) * 2 <= size && (bytes[units * 2] != 0 || bytes[units * 2 + 1] != 0))
        ++units;
    return units;
}

// The string's length in bytes with its terminator (the rest of the bytes
// when it has none).
qsizetype StringLength(uint8_t encoding, const char* bytes, qsizetype size)
{
    const qsizetype length = IsUtf16(encoding) ? WideUnits(bytes, size) * 2 + 2 : NarrowLength(bytes, size) + 1;
    return std::min(length, size);
}

QString DecodeUtf16(const char* bytes, qsizetype units, bool bigEndian)
{
    QString text;
    text.reserve(units);
    for (qsizetype i = 0; i < units; ++i) {
        const auto first = uint8_t(bytes[i * 2]);
        const auto second = uint8_t(bytes[i * 2 + 1]);
        text.append(QChar(bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first)));
    }
    return text;
}

QString Latin1UpToZero(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.constData(), NarrowLength(bytes.constData(), bytes.size()));
}

} // namespace

QString DecodeId3Text(uint8_t encoding, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    switch (encoding) {
    case 0:
        return QString::fromLatin1(data, NarrowLength(data, size));
    case 1:
    case 2: {
        qsizetype units = WideUnits(data, size);
        bool bigEndian = encoding == 2;
        if (encoding == 1 && units > 0) {
            const auto first = uint8_t(data[0]);
            const auto second = uint8_t(data[1]);
            if ((first == 0xFF && second == 0xFE) || (first == 0xFE && second == 0xFF)) {
                bigEndian = first == 0xFE;
                data += 2;
                --units;
            }
        }
        return DecodeUtf16(data, units, bigEndian);
    }
    case 3:
        return QString::fromUtf8(data, NarrowLength(data, size));
    default:
        return {};
    }
}

QString ReadId3String(uint8_t encoding, const QByteArray& body, qsizetype offset, QByteArray* rest)
{
    if (offset < 0 || offset > body.size()) {
        if (rest)
            rest->clear();
        return {};
    }
    const qsizetype length = StringLength(encoding, body.constData() + offset, body.size() - offset);
    if (rest)
        *rest = body.mid(offset + length);
    return DecodeId3Text(encoding, body.mid(offset, length));
}

QString Id3FrameValue(const QByteArray& id, const QByteArray& body, QString* description)
{
    if (id.size() != 4 || body.isEmpty())
        return {};
    const auto encoding = uint8_t(body[0]);
    QByteArray rest;
    if (id.startsWith('T') || id == "IPLS") {
        if (id == "TXXX") {
            const QString text = ReadId3String(encoding, body, 1, &rest);
            if (description)
                *description = text;
            return DecodeId3Text(encoding, rest);
        }
        return DecodeId3Text(encoding, body.mid(1));
    }
    if (id.startsWith('W')) {
        if (id == "WXXX") {
            const QString text = ReadId3String(encoding, body, 1, &rest);
            if (description)
                *description = text;
            return Latin1UpToZero(rest);
        }
        return Latin1UpToZero(body);
    }
    if (id == "COMM" || id == "USLT") {
        const QString text = ReadId3String(encoding, body, 4, &rest);
        if (description)
            *description = text;
        return DecodeId3Text(encoding, rest);
    }
    if (id == "POPM") {
        const qsizetype email = NarrowLength(body.constData(), body.size());
        if (email + 1 >= body.size())
            return {};
        const auto rating = uint8_t(body[email + 1]);
        if (rating == 0)
            return {};
        return QString::number(int(double(rating) * 10.0 / 255.0 + 0.5));
    }
    return {};
}

QPixmap DecodeId3Picture(const QByteArray& body, int* pictureType, QString* description, QByteArray* mimeType,
                         QByteArray* pictureBytes)
{
    if (pictureType)
        *pictureType = 0;
    if (description)
        description->clear();
    if (mimeType)
        mimeType->clear();
    if (pictureBytes)
        pictureBytes->clear();
    if (body.size() < 2)
        return {};
    const auto encoding = uint8_t(body[0]);
    const qsizetype mimeLength = NarrowLength(body.constData() + 1, body.size() - 1);
    if (mimeType)
        *mimeType = body.mid(1, mimeLength);
    const qsizetype typeOffset = 1 + mimeLength + 1;
    if (typeOffset >= body.size())
        return {};
    if (pictureType)
        *pictureType = uint8_t(body[typeOffset]);
    QByteArray image;
    const QString text = ReadId3String(encoding, body, typeOffset + 1, &image);
    if (description)
        *description = text;
    if (pictureBytes)
        *pictureBytes = image;
    QPixmap pixmap;
    pixmap.loadFromData(image);
    return pixmap;
}

bool NeedsUnicode(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar character) { return character.unicode() > 0x7F; });
}

uint8_t ChooseId3Encoding(const QString& description, const QString& text)
{
    return NeedsUnicode(description) || NeedsUnicode(text) ? 1 : 0;
}

QByteArray EncodeId3Text(const QString& text, uint8_t encoding)
{
    QByteArray bytes;
    switch (encoding) {
    case 0:
        bytes = text.toLatin1(); // "?" for what Latin-1 lacks
        bytes.append('\0');
        break;
    case 1:
    case 2:
        if (encoding == 1)
            bytes.append("\xFF\xFE", 2);
        for (const QChar character : text) {
            const char16_t unit = character.unicode();
            const char low = char(unit & 0xFF);
            const char high = char(unit >> 8);
            if (encoding == 1) {
                bytes.append(low);
                bytes.append(high);
            } else {
                bytes.append(high);
                bytes.append(low);
            }
        }
        bytes.append("\0\0", 2);
        break;
    default:
        bytes = text.toUtf8();
        bytes.append('\0');
        break;
    }
    return bytes;
}

QByteArray MakeId3PictureBody(const QByteArray& mimeType, uint8_t pictureType, const QString& description,
                              const QByteArray& pictureBytes)
{
    const uint8_t encoding = ChooseId3Encoding(description, {});
    QByteArray body;
    body.append(char(encoding));
    body.append(mimeType);
    body.append('\0');
    body.append(char(pictureType));
    body.append(EncodeId3Text(description, encoding));
    body.append(pictureBytes);
    return body;
}

QByteArray MakeId3CommentBody(const QString& description, const QString& text)
{
    const QString trimmed = QString(text).remove(u'\r').trimmed();
    if (trimmed.isEmpty())
        return {};
    const uint8_t encoding = ChooseId3Encoding(description, trimmed);
    QByteArray body;
    body.append(char(encoding));
    body.append("eng");
    body.append(EncodeId3Text(description, encoding));
    body.append(EncodeId3Text(trimmed, encoding));
    return body;
}

QByteArray MakeId3PlainCommentBody(const QString& text)
{
    return MakeId3CommentBody({}, text);
}

QByteArray MakeId3FrameBody(const QByteArray& id, const QString& description, const QString& text,
                            QString* normalised)
{
    if (normalised)
        *normalised = text;
    if (id == "COMM")
        return MakeId3CommentBody(description, text);
    if (id == "POPM") {
        if (text.isEmpty())
            return {};
        bool isNumber = false;
        int rating = text.trimmed().toInt(&isNumber);
        rating = std::clamp(isNumber ? rating : 0, 0, 10);
        if (normalised)
            *normalised = QString::number(rating);
        QByteArray body(6, '\0'); // empty e-mail, rating, four-byte play counter
        body[1] = char(rating * 255 / 10);
        return body;
    }
    QByteArray body;
    if (id.startsWith('W')) {
        if (id == "WXXX") {
            const uint8_t encoding = ChooseId3Encoding(description, {});
            body.append(char(encoding));
            body.append(EncodeId3Text(description, encoding));
        }
        body.append(EncodeId3Text(text, 0));
        return body;
    }
    const uint8_t encoding = ChooseId3Encoding(description, text);
    body.append(char(encoding));
    if (id == "TXXX" || id == "TCOMM")
        body.append(EncodeId3Text(description, encoding));
    body.append(EncodeId3Text(text, encoding));
    return body;
}

bool HasId3Description(const QByteArray& id)
{
    return id == "TXXX" || id == "WXXX" || id == "TCOMM";
}
