#include "source/metadata/marker_chunks/marker_note.h"

#include "source/metadata/chunks/info_list.h"

#include <cstring>

namespace {

bool IsBlank(char character)
{
    return character == ' ' || character == '\t';
}

QByteArray Escaped(const QString& text)
{
    QByteArray utf8 = text.toUtf8();
    utf8.truncate(qsizetype(strnlen(utf8.constData(), size_t(utf8.size()))));
    QByteArray escaped;
    escaped.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char character = utf8[i];
        const bool atEnd = i == 0 || i == utf8.size() - 1;
        if (character == '%')
            escaped += "%25";
        else if (character == '|')
            escaped += "%7C";
        else if (character == '=')
            escaped += "%3D";
        else if (character == '\n')
            escaped += "%0A"; // a line break would end the whole note
        else if (character == '\r')
            escaped += "%0D";
        else if (atEnd && character == ' ')
            escaped += "%20";
        else if (atEnd && character == '\t')
            escaped += "%09";
        else
            escaped += character;
    }
    return escaped;
}

QByteArray Unescaped(const QByteArray& text)
{
    static constexpr struct
    {
        const char* code;
        char character;
    } kCodes[] = {{"25", '%'}, {"7C", '|'}, {"3D", '='}, {"0A", '\n'}, {"0D", '\r'}, {"20", ' '}, {"09", '\t'}};
    QByteArray plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const QByteArray code = text.mid(i + 1, 2).toUpper();
            bool decoded = false;
            for (const auto& entry : kCodes) {
                if (code == entry.code) {
                    plain += entry.character;
                    i += 2;
                    decoded = true;
                    break;
                }
            }
            if (decoded)
                continue;
        }
        plain += text[i];
    }
    return plain;
}

void AddKey(QByteArray& text, const char* key, const QByteArray& value)
{
    if (!text.isEmpty())
        text += '|';
    text += key;
    text += value;
}

void AddNumber(QByteArray& text, const char* key, int64_t value)
{
    if (value != 0)
        AddKey(text, key, QByteArray::number(qlonglong(value)));
}

void AddMarkerKeys(QByteArray& text, const TMarker& marker, const char* suffix)
{
    const auto key = [suffix](const char* name) { return QByteArray(name) + suffix + '='; };
    AddNumber(text, key("extra").constData(), marker.extra());
    const QByteArray comment = Escaped(marker.comment());
    if (!comment.isEmpty())
        AddKey(text, key("comment").constData(), comment);
    AddNumber(text, key("flags").constData(), marker.flags());
    if (marker.channelMask() != 0)
        AddKey(text, key("ChannelMask").constData(), QByteArray::number(qulonglong(marker.channelMask())));
    AddNumber(text, key("Id").constData(), marker.id());
    AddNumber(text, key("RightId").constData(), marker.rightLinkId());
    AddNumber(text, key("LeftId").constData(), marker.leftLinkId());
}

// The leading decimal integer (optional sign, digits), modulo 2^64 so that a
// channel mask written unsigned comes back whole; anything else gives 0.
int64_t LeadingNumber(const QByteArray& value)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+'))
        negative = value[i++] == '-';
    uint64_t number = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        number = number * 10 + uint64_t(value[i] - '0');
    return int64_t(negative ? ~number + 1 : number);
}

QByteArray TrimBlanks(const QByteArray& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

// Blanks and tabs trimmed, empty pieces dropped.
QList<QByteArray> SplitTrimmed(const QByteArray& text, char separator)
{
    QList<QByteArray> pieces;
    for (const QByteArray& piece : text.split(separator)) {
        QByteArray trimmed = TrimBlanks(piece);
        if (!trimmed.isEmpty())
            pieces.append(trimmed);
    }
    return pieces;
}

} // namespace

QByteArray MakeMarkerNoteText(const TMarker& marker, const TMarker* partner)
{
    QByteArray text;
    if (marker.type() != -1)
        AddKey(text, "type=", QByteArray::number(marker.type()));
    AddMarkerKeys(text, marker, "");
    if (partner && partner->type() != -1) {
        AddKey(text, "name2=", Escaped(partner->name()));
        AddKey(text, "type2=", QByteArray::number(partner->type()));
        AddMarkerKeys(text, *partner, "2");
    }
    return text;
}

bool ApplyMarkerNoteText(const QByteArray& text, TMarker& marker, TRetainPtr<TMarker>& partner)
{
    bool typeSeen = false;
    for (const QByteArray& part : SplitTrimmed(text, '|')) {
        const QList<QByteArray> pieces = SplitTrimmed(part, '=');
        if (pieces.size() != 2)
            continue;
        const QByteArray& key = pieces[0];
        const QByteArray& value = pieces[1];
        const int64_t number = LeadingNumber(value);
        if (key == "type") {
            marker.setType(int32_t(number));
            typeSeen = true;
        } else if (key == "flags") {
            marker.setFlags(int32_t(number));
        } else if (key == "extra") {
            marker.setExtra(int32_t(number));
        } else if (key == "comment") {
            marker.setComment(QString::fromUtf8(Unescaped(value)));
        } else if (key == "ChannelMask") {
            marker.setChannelMask(uint64_t(number));
        } else if (key == "Id") {
            marker.setId(number);
        } else if (key == "RightId") {
            marker.setRightLinkId(number);
        } else if (key == "LeftId") {
            marker.setLeftLinkId(number);
        } else {
            if (!partner)
                partner = TRetainPtr<TMarker>(new TMarker({}, {}, marker.position(), 0, 0, 0));
            TMarker& other = *partner;
            if (key == "name2")
                other.setName(DecodeMarkerText(Unescaped(value)));
            else if (key == "type2")
                other.setType(int32_t(number));
            else if (key == "flags2")
                other.setFlags(int32_t(number));
            else if (key == "extra2")
                other.setExtra(int32_t(number));
            else if (key == "comment2")
                other.setComment(QString::fromUtf8(Unescaped(value)));
            else if (key == "ChannelMask2")
                other.setChannelMask(uint64_t(number));
            else if (key == "Id2")
                other.setId(number);
            else if (key == "RightId2")
                other.setRightLinkId(number);
            else if (key == "LeftId2")
                other.setLeftLinkId(number);
        }
    }
    return typeSeen;
}

namespace {

// The character of a label code at text[at] (just after a "%"); 0 for none.
char LabelCode(const QByteArray& text, qsizetype at)
{
    if (text.size() - at < 2)
        return 0;
    const QByteArray code = text.mid(at, 2).toUpper();
    return code == "0A" ? '\n' : code == "0D" ? '\r' : code == "25" ? '%' : 0;
}

} // namespace

QByteArray EscapeLabelText(const QByteArray& utf8)
{
    QByteArray escaped;
    escaped.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char character = utf8[i];
        if (character == '\n')
            escaped += "%0A";
        else if (character == '\r')
            escaped += "%0D";
        else if (character == '%' && LabelCode(utf8, i + 1) != 0)
            escaped += "%25";
        else
            escaped += character;
    }
    return escaped;
}

QByteArray UnescapeLabelText(const QByteArray& text)
{
    QByteArray plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char code = text[i] == '%' ? LabelCode(text, i + 1) : 0;
        if (code != 0) {
            plain += code;
            i += 2;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

QByteArray ReadMarkerText(const char* bytes, qsizetype maxLength)
{
    qsizetype length = 0;
    while (length < maxLength && bytes[length] != '\0' && bytes[length] != '\n' && bytes[length] != '\r')
        ++length;
    return QByteArray(bytes, length);
}

QString DecodeMarkerText(const QByteArray& bytes)
{
    // Notes of other applications may be in their local 8-bit code page.
    return IsValidUtf8Text(bytes.constData(), bytes.size()) ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}
