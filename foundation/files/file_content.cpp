#include "foundation/files/file_content.h"

#include "foundation/system/exception.h"
#include "foundation/files/file.h"
#include "foundation/file_buffers/file_buffer_pool.h"
#include "foundation/folders/file_operations.h"
#include "foundation/paths/path.h"
#include "foundation/paths/path_rules.h"
#include "foundation/folders/standard_location.h"
#include "foundation/paths/system_path_linux.h"
#include "foundation/folders/temp_folders.h"
#include "foundation/paths/unique_path_search.h"
#include "foundation/files/whole_file.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextStream>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr int64_t kMd5BlockSize = 1048576;

// The name, a "." unless it ends with one, then the extension.
QString NameWithExtension(QString name, const QString& extension)
{
    if (!name.endsWith(u'.'))
        name += u'.';
    return name + extension;
}

} // namespace

QByteArray ReadFileBytes(const QString& path, uint32_t maximum)
{
    const int64_t size = GetFileSizeWithMessage(TPath(path), false);
    if (size <= 0)
        return {};
    const int64_t wanted = maximum > 0 ? std::min<int64_t>(size, maximum) : size;
    // The file is read in one call of at most the largest int.
    if (wanted > std::numeric_limits<int>::max())
        return {};
    try {
        QByteArray bytes(qsizetype(wanted), Qt::Uninitialized);
        TFile file(path, TFile::Read | TFile::ShareRead);
        file.readExact(bytes.data(), int(wanted), true);
        return bytes;
    } catch (const TException&) {
        return {};
    } catch (const std::bad_alloc&) {
        return {};
    }
}

void WriteFileBytes(const QString& path, const void* data, uint32_t length, bool hidden, bool createFolder)
{
    // Through a temporary file renamed over the target: a full disk or a
    // failed write never leaves the old file emptied or half written.
    WriteWholeFile(TPath(path), data, qint64(length), hidden, createFolder);
}

void WriteFileByteArray(const QString& path, const QByteArray& bytes, bool hidden, bool createFolder)
{
    WriteFileBytes(path, bytes.constData(), uint32_t(bytes.size()), hidden, createFolder);
}

bool FilesEqual(const QString& a, const QString& b)
{
    const TPath pathA(a);
    const TPath pathB(b);
    // Names that differ in letter case are two files here.
    if (pathA == pathB && PathExists(pathA, kPathFile))
        return true;
    const int64_t size = GetFileSizeWithMessage(pathA, false);
    if (size < 0 || size != GetFileSizeWithMessage(pathB, false))
        return false;
    if (!PathExists(pathA, kPathFile) || !PathExists(pathB, kPathFile))
        return false;
    if (size == 0)
        return true; // nothing to map, and nothing differs
    QFile fileA(pathA.toSystemPath());
    QFile fileB(pathB.toSystemPath());
    if (!fileA.open(QIODevice::ReadOnly) || !fileB.open(QIODevice::ReadOnly))
        return false;
    uchar* bytesA = fileA.map(0, size);
    uchar* bytesB = bytesA ? fileB.map(0, size) : nullptr;
    const bool equal = bytesA && bytesB && std::memcmp(bytesA, bytesB, size_t(size)) == 0;
    if (bytesA)
        fileA.unmap(bytesA);
    if (bytesB)
        fileB.unmap(bytesB);
    return equal;
}

QByteArray FileMd5(const QString& path, const QList<TRange>* excluded)
{
    try {
        TFile file(path, TFile::Read | TFile::ShareRead | TFile::SequentialScan);
        const int64_t size = file.size();
        if (size < 1)
            return {};
        TRetainPtr<TSharedBuffer> buffer;
        GlobalFileBufferPool().reserveBuffer(buffer, int32_t(std::min(size, kMd5BlockSize)), false);
        const int64_t blockSize = std::min<int64_t>(std::min(size, kMd5BlockSize), buffer->size);
        if (blockSize < 1)
            return {}; // no memory to read through: no digest rather than a wrong one

        QList<TRange> cuts;
        TRange bounds;
        if (excluded && !excluded->isEmpty()) {
            cuts = *excluded;
            std::sort(cuts.begin(), cuts.end(),
                      [](const TRange& x, const TRange& y) { return x.first < y.first; });
            bounds = {cuts.front().first, cuts.front().last};
            for (const TRange& cut : cuts)
                bounds.last = std::max(bounds.last, cut.last);
        }

        QCryptographicHash hash(QCryptographicHash::Md5);
        for (int64_t position = 0; position < size;) {
            const int64_t n = std::min(blockSize, size - position);
            if (!file.readExact(buffer->data, int(n), false))
                return {};
            const TRange block{position, position + n - 1};
            const auto feed = [&](const TRange& piece) {
                hash.addData(QByteArrayView(reinterpret_cast<const char*>(buffer->data) + (piece.first - position),
                                            piece.last - piece.first + 1));
            };
            if (cuts.isEmpty() || bounds.isEmpty() || !block.overlaps(bounds)) {
                feed(block);
            } else {
                QList<TRange> pieces{block};
                for (const TRange& cut : cuts) {
                    QList<TRange> rest;
                    for (const TRange& piece : pieces) {
                        const TRangeDifference difference = RangeDifference(piece, cut);
                        for (int i = 0; i < difference.count; ++i)
                            rest.append(difference.pieces[i]);
                    }
                    pieces.swap(rest);
                }
                for (const TRange& piece : pieces)
                    feed(piece);
            }
            position += n;
        }
        return hash.result();
    } catch (const TException&) {
        return {};
    } catch (const std::bad_alloc&) {
        return {};
    }
}

QString TempFilePath(const QString& folder)
{
    return GetTempFilePath(TPath(folder)).text();
}

QString TempFilePathWithExtension(const QString& folder, const QString& extension)
{
    return GetTempFilePath(TPath(folder), {}, TAnyStringView(extension)).text();
}

QString TempFilePathInTempFolder(const QString& baseName, const QString& extension)
{
    return GetTempFilePath(SpecialLocationPath(ESpecialLocation::ApplicationTempFolder), baseName,
                           TAnyStringView(extension))
        .text();
}

QString TempFilePathForName(const QString& folder, const QString& name, const QString& extension)
{
    const TPath folderPath(folder);
    if (!CreateDirectoryWithMessage(folderPath, false))
        return {};
    QString validName = name;
    MakeValidFileName(validName, false, false, true, FileNameReplacementChar(), true);
    return UniquePathSearch(folderPath, NameWithExtension(validName, extension),
                            [](const TPath& candidate) { return !NameTaken(candidate); })
        .text();
}

bool EndsWithMatch(const QString& text, const QRegularExpression& expression, QRegularExpressionMatch* match)
{
    QRegularExpressionMatch found;
    if (text.lastIndexOf(expression, &found) < 0)
        return false;
    if (match)
        *match = found;
    return found.capturedStart(0) + found.capturedLength(0) == text.size();
}

QList<QStringList> ReadDelimitedTextFile(const QString& path, QChar separator)
{
    QList<QStringList> rows;
    QFile file(TPath(path).toSystemPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    QTextStream stream(&file);
    stream.setEncoding(QStringConverter::Utf8);
    const QString text = stream.readAll();

    QString field;
    QStringList row;
    bool inQuotes = false;
    bool afterLineBreak = false;
    const qsizetype end = text.size();
    qsizetype i = 0;
    while (i < end) {
        QChar c = text[i++];
        // A quote followed by another character decides about the quote and
        // then handles that character by the same rules.
        bool consumed = false;
        while (c == u'"') {
            afterLineBreak = false;
            if (i >= end) {
                inQuotes = !inQuotes;
                consumed = true;
                break;
            }
            const QChar next = text[i++];
            if (next == u'"') {
                field += u'"';
                consumed = true;
                break;
            }
            inQuotes = !inQuotes;
            c = next;
        }
        if (consumed)
            continue;
        if (c == u'\r' || c == u'\n') {
            if (inQuotes) {
                field += c;
            } else if (!afterLineBreak) {
                row.append(field);
                rows.append(row);
                field.clear();
                row.clear();
                afterLineBreak = true;
            }
            continue;
        }
        afterLineBreak = false;
        if (c == separator && !inQuotes) {
            row.append(field);
            field.clear();
        } else {
            field += c;
        }
    }
    if (!field.isEmpty())
        row.append(field);
    if (!row.isEmpty())
        rows.append(row);
    return rows;
}
