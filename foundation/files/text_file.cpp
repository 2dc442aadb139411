#include "foundation/files/text_file.h"

#include "foundation/memory/allocation_check.h"
#include "foundation/system/exception.h"
#include "foundation/files/file_content.h"
#include "foundation/files/file_image.h"
#include "foundation/folders/file_operations.h"
#include "foundation/paths/path.h"
#include "source/shared/string_edit.h"

#include <QtCore/QFile>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";
constexpr qsizetype kBomSize = 3;

bool StartsWithBom(const char* data, qsizetype size)
{
    return size >= kBomSize && std::memcmp(data, kBom, kBomSize) == 0;
}

// Calls lineFound(start, length) for each line: a line ends at the next LF,
// or at the next CR when no LF is left; the terminator stays in the line.
template <typename Char, typename Found>
void CutLines(const Char* data, qsizetype size, Found lineFound)
{
    const Char* p = data;
    const Char* end = data + size;
    while (p < end) {
        const Char* stop = std::find(p, end, Char('\n'));
        if (stop == end)
            stop = std::find(p, end, Char('\r'));
        if (stop < end)
            ++stop;
        lineFound(p, qsizetype(stop - p));
        p = stop;
    }
}

// Splits at CR LF, LF or CR; a final line end adds no empty line.
QStringList SplitLines(const QString& text)
{
    QStringList lines;
    const QChar* p = text.constData();
    const QChar* end = p + text.size();
    while (p < end) {
        const QChar* stop = p;
        while (stop < end && *stop != u'\n' && *stop != u'\r')
            ++stop;
        lines.append(QString(p, stop - p));
        if (stop < end && *stop == u'\r' && stop + 1 < end && stop[1] == u'\n')
            ++stop;
        p = stop < end ? stop + 1 : end;
    }
    return lines;
}

QString DecodeWithoutBom(const QByteArray& bytes)
{
    qsizetype skip = 0;
    // Every leading mark goes, also one repeated by an earlier faulty save.
    while (StartsWithBom(bytes.constData() + skip, bytes.size() - skip))
        skip += kBomSize;
    return QString::fromUtf8(bytes.constData() + skip, bytes.size() - skip);
}

// Written with text-mode line ends as the files always had them: CR LF.
// Through a temporary file, so a failed write keeps the old file.
bool WriteWithCrLf(const QString& path, const QString& text, bool withBom)
{
    QString withoutCr = text;
    withoutCr.remove(u'\r');
    withoutCr.replace(u'\n', QStringLiteral("\r\n"));
    QByteArray bytes = withBom ? QByteArray(kBom, kBomSize) : QByteArray();
    bytes += withoutCr.toUtf8();
    try {
        WriteFileByteArray(path, bytes, false, false);
        return true;
    } catch (const TException&) {
        return false;
    }
}

bool WriteLinesWithCrLf(const QString& path, const QStringList& lines, bool withBom)
{
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += u'\n';
    }
    return WriteWithCrLf(path, text, withBom);
}

} // namespace

void ReadFileBytes(const QString& path, QByteArray& bytes)
{
    bytes.clear();
    if (!PathExists(TPath(path), kPathFile))
        return;
    const TFileImage image(path, 0, true, false);
    bytes = image.data.left(image.size);
}

void ReadTextLines(const QString& path, QList<QByteArray>& lines, bool trimBlanks, bool skipEmpty)
{
    if (GetFileSizeWithMessage(TPath(path), false) < 1)
        return;
    const TFileImage image(path, 0, true, false);
    lines.clear();
    const char* data = image.data.constData();
    qsizetype size = image.size;
    if (StartsWithBom(data, size)) {
        data += kBomSize;
        size -= kBomSize;
    }
    const char* trimSet = trimBlanks ? " \t\n\r" : "\n\r";
    CutLines(data, size, [&](const char* start, qsizetype length) {
        const auto [first, count] = TrimCharacterSet(start, length, trimSet);
        if (count > 0)
            lines.append(QByteArray(first, count));
        else if (!skipEmpty)
            lines.append(QByteArray());
    });
}

void ReadTextFileLines(const QString& path, QStringList& lines, bool skipEmpty)
{
    if (GetFileSizeWithMessage(TPath(path), false) < 1)
        return;
    const TFileImage image(path, 0, true, false);
    lines.clear();
    const QString text = DecodeWithoutBom(image.data.left(image.size));
    CutLines(QStringView(text).utf16(), text.size(), [&](const char16_t* start, qsizetype length) {
        const auto [first, count] = TrimCharacterSet(start, length, u"\n\r");
        if (count > 0)
            lines.append(QString::fromUtf16(first, count));
        else if (!skipEmpty)
            lines.append(QString());
    });
}

void ReadPathListFile(const QString& path, QList<TPath>& paths)
{
    QList<QByteArray> lines;
    ReadTextLines(path, lines, true, true);
    for (const QByteArray& line : lines)
        paths.append(TPath(QString::fromUtf8(line)));
}

void WriteTextLines(const QString& path, const QList<QByteArray>& lines)
{
    qint64 size = lines.isEmpty() ? 2 : 0;
    bool ascii = true;
    for (const QByteArray& line : lines) {
        size += line.size() + 2;
        for (char c : line) {
            if (static_cast<unsigned char>(c) & 0x80) {
                ascii = false;
                break;
            }
        }
    }
    const bool firstHasBom =
        !lines.isEmpty() && lines.first().size() > 2 && StartsWithBom(lines.first().constData(), lines.first().size());
    const bool bom = !ascii && !firstHasBom;
    if (bom)
        size += kBomSize;
    // The image counts its bytes in 32 bits.
    if (size > std::numeric_limits<int32_t>::max())
        RaiseOutOfMemory();

    TFileImage image(path, int32_t(size), false, true);
    char* out = image.data.data();
    if (bom) {
        std::memcpy(out, kBom, kBomSize);
        out += kBomSize;
    }
    for (const QByteArray& line : lines) {
        std::memcpy(out, line.constData(), size_t(line.size()));
        out += line.size();
        *out++ = '\r';
        *out++ = '\n';
    }
    if (lines.isEmpty()) {
        *out++ = '\r';
        *out++ = '\n';
    }
    image.flush();
}

void WriteTextFileLines(const QString& path, const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    if (lines.isEmpty())
        bytes = "\r\n";
    WriteFileByteArray(path, bytes, false, true);
}

QStringList ReadStreamLines(const QString& path)
{
    QFile file(TPath(path).toSystemPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return SplitLines(DecodeWithoutBom(file.readAll()));
}

QStringList ReadRawLines(const QString& path)
{
    QFile file(TPath(path).toSystemPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    bool first = true;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        if (first && StartsWithBom(line.constData(), line.size()))
            line.remove(0, kBomSize);
        first = false;
        const auto [start, count] = TrimCharacterSet(line.constData(), line.size(), "\r\n");
        lines.append(QString::fromUtf8(start, count));
    }
    return lines;
}

QString ReadTextFile(const QString& path)
{
    return DecodeWithoutBom(ReadFileBytes(path, 0));
}

bool WriteTextFile(const QString& path, const QString& text)
{
    return WriteWithCrLf(path, text, true);
}

bool WriteStreamLines(const QString& path, const QStringList& lines)
{
    return WriteLinesWithCrLf(path, lines, true);
}

bool WriteNameListFile(const QString& path, const QStringList& names)
{
    return WriteLinesWithCrLf(path, names, false);
}

std::pair<const char*, qsizetype> TrimCharacterSet(const char* start, qsizetype length, const char* set)
{
    const auto inSet = [set](char c) { return std::strchr(set, c) != nullptr && c != '\0'; };
    qsizetype first = 0;
    qsizetype last = length;
    while (first < last && inSet(start[first]))
        ++first;
    while (last > first && inSet(start[last - 1]))
        --last;
    return {start + first, last - first};
}

std::pair<const char16_t*, qsizetype> TrimCharacterSet(const char16_t* start, qsizetype length, const char16_t* set)
{
    if (length <= 0)
        return {start, 0};
    const auto [first, last] = TrimRange(start, length, set, TrimStart | TrimEnd);
    return {start + first, last - first + 1};
}
