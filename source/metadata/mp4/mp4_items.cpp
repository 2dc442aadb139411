#include "source/metadata/mp4/mp4_items.h"

#include "source/metadata/chunks/chunk_list.h"
#include "source/metadata/id3/id3_frame_body.h"
#include "source/metadata/id3/id3_tag.h"

#include <QtCore/QHash>
#include <QtCore/QtEndian>

#include <algorithm>

namespace {

// "\xA9" is the "©" of the item keys.
constexpr const char* kItemTable[][2] = {
    {"\xA9nam", "TIT2"}, {"\xA9" "ART", "TPE1"}, {"aART", "TPE2"}, {"\xA9" "alb", "TALB"}, {"cpil", "TCMP"},
    {"\xA9grp", "TIT1"}, {"\xA9wrt", "TCOM"},   {"\xA9" "cmt", "COMM"}, {"\xA9gen", "TCON"}, {"\xA9" "day", "TYER"},
    {"trkn", "TRCK"},    {"disk", "TPOS"},      {"tmpo", "TBPM"},      {"desc", "TIT3"},    {"\xA9lyr", "USLT"},
    {"covr", "APIC"},    {"\xA9" "enc", "TENC"}, {"cprt", "TCOP"},     {"\xA9too", "TSSE"}, {"\xA9pub", "TPUB"},
    {"\xA9ope", "TOPE"}, {"\xA9" "aut", "TEXT"}, {"ISRC", "TSRC"},
};

struct TItemTables
{
    TItemTables()
    {
        for (const auto& row : kItemTable)
            frameToItem.insert(QByteArray(row[1], 4), QByteArray(row[0], 4));
        for (auto it = frameToItem.cbegin(); it != frameToItem.cend(); ++it)
            itemToFrame.insert(it.value(), it.key());
    }

    QHash<QByteArray, QByteArray> frameToItem;
    QHash<QByteArray, QByteArray> itemToFrame;
};

const TItemTables& Mp4ItemTables()
{
    static const TItemTables tables;
    return tables;
}

// Number and total of "trkn" and "disk": big-endian 16-bit at 2 and 4.
QString NumberOfTotal(const QByteArray& data)
{
    const unsigned number = qFromBigEndian<quint16>(data.constData() + 2);
    const unsigned total = qFromBigEndian<quint16>(data.constData() + 4);
    return total == 0 ? QString::number(number) : QStringLiteral("%1/%2").arg(number).arg(total);
}

// The text of a frame from its item data; empty to pass the item over.
QString FrameText(const QByteArray& frameId, const QByteArray& data)
{
    if (frameId == "TBPM") {
        if (data.size() == 2)
            return QString::number(qFromBigEndian<quint16>(data.constData()));
        if (data.size() == 4)
            return QString::number(qFromBigEndian<quint32>(data.constData()));
        return {};
    }
    if (frameId == "TCMP")
        return data.size() == 1 && data[0] != '\0' ? QStringLiteral("yes") : QString();
    if (frameId == "TRCK" || frameId == "TPOS")
        return data.size() >= 6 ? NumberOfTotal(data) : QString();
    return QString::fromUtf8(data);
}

// The image bytes of an "APIC" body, read without decoding the image: the
// codecs convert on worker threads, where no pixmap may be made.
QByteArray PictureBytes(const QByteArray& body)
{
    if (body.size() < 2)
        return {};
    const qsizetype mimeEnd = body.indexOf('\0', 1);
    if (mimeEnd < 0 || mimeEnd + 1 >= body.size())
        return {};
    QByteArray bytes;
    ReadId3String(uint8_t(body[0]), body, mimeEnd + 2, &bytes); // after the picture type
    return bytes;
}

void AppendItems(TMp4ItemList& items, const Id3FrameMap& frames, bool compilationAsOne)
{
    for (auto it = frames.cbegin(); it != frames.cend(); ++it) {
        const QByteArray key = Id3FrameIdToMp4Item(it.key());
        if (key.isEmpty() || it.value().isEmpty())
            continue;
        if (compilationAsOne && it.key() == "TCMP")
            items.append({key, "1"});
        else
            items.append({key, Id3FrameValue(it.key(), it.value()).toUtf8()});
    }
}

} // namespace

QByteArray Id3FrameIdToMp4Item(const QByteArray& frameId)
{
    return Mp4ItemTables().frameToItem.value(frameId);
}

QByteArray Mp4ItemToId3FrameId(const QByteArray& itemKey)
{
    return Mp4ItemTables().itemToFrame.value(itemKey);
}

QByteArray Mp4ItemsToId3Chunk(const TMp4ItemList& items)
{
    TId3TagModel model = InitId3TagModel();
    for (const auto& [key, data] : items) {
        const QByteArray frameId = Mp4ItemToId3FrameId(key);
        if (frameId.isEmpty() || data.isEmpty())
            continue;
        if (frameId == "APIC") {
            if (data.size() < 4)
                continue;
            const QByteArray mimeType = data.mid(1, 3) == "PNG" ? "image/png" : "image/jpeg";
            model.pictures.append(MakeId3PictureBody(mimeType, 0, {}, data));
        } else if (frameId == "COMM") {
            AddId3Frame(model.special, "COMM", MakeId3CommentBody({}, QString::fromUtf8(data)));
        } else if (frameId == "USLT") {
            QByteArray lyrics = data;
            // Lines parted by carriage returns alone keep their breaks.
            if (!lyrics.contains('\n'))
                lyrics.replace("\r", "\r\n");
            AddId3Frame(model.special, "USLT", MakeId3PlainCommentBody(QString::fromUtf8(lyrics)));
        } else {
            const QString text = FrameText(frameId, data);
            if (text.isEmpty())
                continue;
            AddId3Frame(model.known, frameId, MakeId3FrameBody(frameId, {}, text));
        }
    }
    const QByteArray tag = WriteId3TagModel(model);
    return tag.isEmpty() ? QByteArray() : MakeChunk(tag, "id3 ");
}

TMp4ItemList Id3TagModelToMp4Items(const TId3TagModel& model)
{
    TMp4ItemList items;
    items.reserve(model.known.size() + model.special.size() + model.pictures.size());
    AppendItems(items, model.known, true);
    AppendItems(items, model.special, false);
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return std::lexicographical_compare(a.first.cbegin(), a.first.cend(), b.first.cbegin(), b.first.cend(),
                                            [](char x, char y) { return uint8_t(x) < uint8_t(y); });
    });
    for (const QByteArray& picture : model.pictures) {
        const QByteArray bytes = PictureBytes(picture);
        if (!bytes.isEmpty())
            items.append({"covr", bytes});
    }
    return items;
}

TMp4ItemList Id3TagToMp4Items(const QByteArray& list)
{
    return Id3TagModelToMp4Items(ReadId3TagModel(ConcatId3v2Tags(list)));
}
