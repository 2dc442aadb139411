#include "source/codecs/mp4/mp4_metadata.h"

#include "source/codecs/mp4/mp4_atoms.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QtEndian>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

constexpr EMp4HeaderRule kMetadata = EMp4HeaderRule::Metadata;
constexpr int64_t kCopyBlock = 1 << 20;

QByteArray U32Bytes(uint32_t value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(value, bytes.data());
    return bytes;
}

QByteArray U16Bytes(uint16_t value)
{
    QByteArray bytes(2, '\0');
    qToBigEndian<quint16>(value, bytes.data());
    return bytes;
}

QByteArray AtomBytes(const QByteArray& type, const QByteArray& content)
{
    return U32Bytes(uint32_t(content.size() + 8)) + type + content;
}

QByteArray DataAtom(uint32_t typeWord, const QByteArray& value)
{
    return AtomBytes("data", U32Bytes(typeWord) + U32Bytes(0) + value);
}

// The free-form ISRC value: 12 letters or digits behind "ISRC" and a data
// atom's header.
bool FreeFormIsrc(const QByteArray& value, QByteArray& code)
{
    const qsizetype at = value.indexOf("ISRC");
    if (at < 0 || !value.contains("data") || value.size() - at < 32)
        return false;
    code = value.mid(at + 20, 12);
    for (const char c : code) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

void ReadIlstItems(QIODevice& device, const TMp4AtomHeader& ilst, TMp4ItemList& items)
{
    while (device.pos() + 8 <= ilst.end()) {
        const TMp4AtomHeader item = ReadMp4AtomHeader(device, kMetadata);
        if (!item.valid() || item.end() > ilst.end())
            return;
        QByteArray key = item.type;
        QByteArray value;
        if (item.size >= 25) {
            if (!device.seek(item.contentStart() + 16))
                return;
            value = device.read(int64_t(item.size) - 24);
        }
        bool keep = true;
        if (key == "----" && value.contains("ISRC")) {
            QByteArray code;
            keep = FreeFormIsrc(value, code);
            if (keep) {
                key = "ISRC";
                value = code;
            }
        }
        if (keep && !key.isEmpty())
            items.append({key, value});
        if (!device.seek(item.end()))
            return;
    }
}

// Moves every chunk offset at or after threshold by delta in the movie
// atom's content (its children); false when one no longer fits.
bool ShiftChunkOffsets(QByteArray& content, int64_t threshold, int64_t delta)
{
    QBuffer device(&content);
    if (!device.open(QIODevice::ReadWrite))
        return false;
    const std::function<bool(int64_t, int64_t)> walk = [&](int64_t from, int64_t to) -> bool {
        if (!device.seek(from))
            return false;
        while (device.pos() + 8 <= to) {
            const TMp4AtomHeader atom = ReadMp4AtomHeader(device, EMp4HeaderRule::Navigation);
            if (!atom.valid() || atom.end() > to)
                return false;
            const QByteArray& type = atom.type;
            if (type == "trak" || type == "mdia" || type == "minf" || type == "stbl") {
                if (!walk(atom.contentStart(), atom.end()))
                    return false;
            } else if (type == "stco" || type == "co64") {
                const int width = type == "stco" ? 4 : 8;
                const int64_t first = atom.contentStart() + 8;
                const uint64_t count = Mp4U32(content, qsizetype(atom.contentStart() + 4));
                if (atom.contentStart() + 8 > atom.end() || count > uint64_t(atom.end() - first) / uint64_t(width))
                    return false;
                for (uint64_t i = 0; i < count; ++i) {
                    const qsizetype at = qsizetype(first + int64_t(i) * width);
                    const int64_t offset =
                        width == 4 ? int64_t(Mp4U32(content, at)) : int64_t(Mp4U64(content, at));
                    if (offset < threshold)
                        continue;
                    const int64_t moved = offset + delta;
                    if (moved < 0 || (width == 4 && moved > int64_t(UINT32_MAX)))
                        return false;
                    if (width == 4)
                        qToBigEndian<quint32>(quint32(moved), content.data() + at);
                    else
                        qToBigEndian<quint64>(quint64(moved), content.data() + at);
                }
            }
            if (!device.seek(atom.end()))
                return false;
        }
        return true;
    };
    return walk(0, content.size());
}

// The movie atom's content with its "udta" replaced by the block (appended
// when it has none and the block is not empty); false when its children
// cannot be walked.
bool ReplaceUserData(const QByteArray& content, const QByteArray& block, QByteArray& result)
{
    QByteArray copy = content;
    QBuffer device(&copy);
    if (!device.open(QIODevice::ReadOnly))
        return false;
    result.clear();
    bool replaced = false;
    while (device.pos() + 8 <= copy.size()) {
        const TMp4AtomHeader atom = ReadMp4AtomHeader(device, EMp4HeaderRule::Navigation);
        if (!atom.valid())
            return false;
        if (atom.type == "udta" && !replaced) {
            result += block;
            replaced = true;
        } else {
            result += copy.mid(qsizetype(atom.start), qsizetype(atom.size));
        }
        if (!device.seek(atom.end()))
            return false;
    }
    if (device.pos() != copy.size())
        return false;
    if (!replaced)
        result += block;
    return true;
}

QByteArray MovieHeader(int64_t contentSize, bool large)
{
    if (!large && contentSize + 8 <= int64_t(UINT32_MAX))
        return U32Bytes(uint32_t(contentSize + 8)) + "moov";
    QByteArray header = U32Bytes(1) + "moov" + QByteArray(8, '\0');
    qToBigEndian<quint64>(quint64(contentSize + 16), header.data() + 8);
    return header;
}

bool CopyRange(QFile& source, QFile& target, int64_t start, int64_t length)
{
    if (!source.seek(start))
        return false;
    while (length > 0) {
        const QByteArray block = source.read(std::min(length, kCopyBlock));
        if (block.isEmpty() || target.write(block) != block.size())
            return false;
        length -= block.size();
    }
    return true;
}

} // namespace

TMp4ItemList ReadMp4Items(QIODevice& device)
{
    TMp4ItemList items;
    const QByteArray brand = Mp4MajorBrandPrefix(device);
    // "iso" (isom, iso2 ...) is the brand most MP4 writers give their files.
    const bool mp4 = brand == "mp4" || brand == "m4a" || brand == "m4b" || brand == "m4p" || brand == "m4v"
        || brand == "iso";
    const bool gpp = brand == "3gp";
    TMp4AtomHeader moov, udta;
    if ((!mp4 && !gpp) || !device.seek(0) || !FindMp4Atom(device, "ftyp", EMp4HeaderRule::Navigation, -1, nullptr, true)
        || !FindMp4Atom(device, "moov", EMp4HeaderRule::Navigation, -1, &moov)
        || !FindMp4Atom(device, "udta", EMp4HeaderRule::Navigation, moov.end(), &udta))
        return items;
    if (gpp) {
        while (device.pos() + 8 <= udta.end()) {
            const TMp4AtomHeader child = ReadMp4AtomHeader(device, kMetadata);
            if (!child.valid() || child.end() > udta.end())
                break;
            if (child.size >= 15) {
                if (!device.seek(child.contentStart() + 6))
                    break;
                items.append({child.type, device.read(int64_t(child.size) - 14)});
            }
            if (!device.seek(child.end()))
                break;
        }
        return items;
    }
    TMp4AtomHeader meta;
    if (!FindMp4Atom(device, "meta", EMp4HeaderRule::Navigation, udta.end(), &meta) || !device.seek(meta.contentStart() + 4))
        return items;
    // The handler of the item list is "mdir"; other handlers are passed over.
    for (;;) {
        TMp4AtomHeader hdlr;
        if (!FindMp4Atom(device, "hdlr", kMetadata, meta.end(), &hdlr))
            return items;
        const QByteArray fields = device.read(12);
        if (!device.seek(hdlr.end()))
            return items;
        if (fields.size() == 12 && fields.mid(8, 4) == "mdir")
            break;
    }
    TMp4AtomHeader ilst;
    if (FindMp4Atom(device, "ilst", kMetadata, meta.end(), &ilst))
        ReadIlstItems(device, ilst, items);
    return items;
}

TMp4ItemList ReadMp4ItemsFromPath(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ReadMp4Items(file);
}

QByteArray BuildMp4TagBlock(const TMp4ItemList& items)
{
    if (items.isEmpty())
        return {};
    QByteArray body;
    for (const auto& [key, value] : items) {
        if (key == "ISRC") {
            const QByteArray mean = AtomBytes("mean", U32Bytes(0) + "com.apple.iTunes");
            const QByteArray name = AtomBytes("name", U32Bytes(0) + "ISRC");
            body += AtomBytes("----", mean + name + DataAtom(1, value));
            continue;
        }
        QByteArray data;
        if (key == "covr") {
            if (value.size() >= 10 && value.mid(1, 3) == "PNG")
                data = DataAtom(14, value);
            else if (value.size() >= 10 && value.mid(6, 4) == "JFIF")
                data = DataAtom(13, value);
            else
                continue; // neither PNG nor JFIF: no cover
        } else if (key == "tmpo") {
            data = DataAtom(31, U32Bytes(value.trimmed().toUInt()));
        } else if (key == "cpil") {
            data = DataAtom(31, QByteArray(1, char(value.trimmed().toUInt())));
        } else if (key == "disk") {
            data = DataAtom(31, U16Bytes(0) + U16Bytes(uint16_t(value.trimmed().toUInt())) + U16Bytes(0));
        } else if (key == "trkn") {
            static const QRegularExpression both(QStringLiteral("([0-9]+).([0-9]+)"));
            static const QRegularExpression one(QStringLiteral("([0-9]+)"));
            const QString text = QString::fromUtf8(value);
            uint16_t track = 0, total = 0;
            if (const QRegularExpressionMatch match = both.match(text); match.hasMatch()) {
                track = uint16_t(match.captured(1).toUInt());
                total = uint16_t(match.captured(2).toUInt());
            } else if (const QRegularExpressionMatch single = one.match(text); single.hasMatch()) {
                track = uint16_t(single.captured(1).toUInt());
            }
            data = DataAtom(31, U16Bytes(0) + U16Bytes(track) + U16Bytes(total) + QByteArray(1, '\0'));
        } else {
            data = DataAtom(1, value);
        }
        body += U32Bytes(uint32_t(data.size() + 8)) + key.leftJustified(4, ' ', true) + data;
    }
    const int32_t n = int32_t(body.size());
    QByteArray block = U32Bytes(uint32_t(n + 61)) + "udta";
    block += U32Bytes(uint32_t(n + 53)) + "meta" + U32Bytes(0);
    block += U32Bytes(33) + "hdlr" + U32Bytes(0) + U32Bytes(0) + "mdir" + "appl" + U32Bytes(0) + U32Bytes(0) + QByteArray(1, '\0');
    block += U32Bytes(uint32_t(n + 8)) + "ilst" + body;
    return block;
}

bool WriteMp4Items(const QString& path, const QString& tempPath, const TMp4ItemList& items)
{
    const QByteArray block = BuildMp4TagBlock(items);
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QList<TMp4AtomHeader> atoms;
    qsizetype movie = -1;
    while (source.pos() < source.size()) {
        const TMp4AtomHeader atom = ReadMp4AtomHeader(source, EMp4HeaderRule::Navigation);
        if (!atom.valid() || !source.seek(atom.end()))
            return false; // a file whose atoms cannot be walked stays as it is
        if (atom.type == "moov") {
            if (movie >= 0)
                return false;
            movie = atoms.size();
        }
        atoms.append(atom);
    }
    if (movie < 0)
        return false;
    const TMp4AtomHeader& moov = atoms[movie];
    const int64_t oldContentSize = int64_t(moov.size) - moov.headerSize;
    if (!source.seek(moov.contentStart()))
        return false;
    const QByteArray oldContent = source.read(oldContentSize);
    QByteArray content;
    if (oldContent.size() != oldContentSize || !ReplaceUserData(oldContent, block, content))
        return false;
    const QByteArray header = MovieHeader(content.size(), moov.headerSize == 16);
    const int64_t delta = int64_t(header.size() + content.size()) - int64_t(moov.size);
    if (delta != 0) {
        // Media data behind the movie atom moves with it: the chunk offsets
        // follow, and fragments (whose offsets are not moved here) refuse.
        for (qsizetype i = movie + 1; i < atoms.size(); ++i) {
            if (atoms[i].type == "moof")
                return false;
        }
        if (!ShiftChunkOffsets(content, moov.end(), delta))
            return false;
    }
    QFile target(tempPath);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    bool written = true;
    for (qsizetype i = 0; i < atoms.size() && written; ++i) {
        if (i == movie)
            written = target.write(header) == header.size() && target.write(content) == content.size();
        else
            written = CopyRange(source, target, atoms[i].start, int64_t(atoms[i].size));
    }
    written = written && target.flush();
    target.close();
    source.close();
    // One step: the file is the old one or the new one, never a mixture.
    if (!written || std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(tempPath);
        return false;
    }
    return true;
}
