#include "source/metadata/id3/id3_tag_model.h"

#include "source/metadata/chunks/chunk_list.h"
#include "source/metadata/id3/id3_frame_body.h"
#include "source/metadata/id3/id3_frame_table.h"

#include <algorithm>

namespace {

void AppendRange(Id3FrameMap& target, const Id3FrameMap& source, const QByteArray& id)
{
    const auto [first, last] = source.equal_range(id);
    for (auto it = first; it != last; ++it)
        AddId3Frame(target, id, it.value());
}

void RemoveFrames(Id3FrameMap& map, const QByteArray& id, const QByteArray& body)
{
    for (auto it = map.find(id); it != map.end() && it.key() == id;) {
        if (it.value() == body)
            it = map.erase(it);
        else
            ++it;
    }
}

} // namespace

TId3TagModel InitId3TagModel()
{
    return {};
}

void PrependId3Frame(Id3FrameMap& map, const QByteArray& id, const QByteArray& body)
{
    map.insert(std::as_const(map).lowerBound(id), id, body);
}

void SplitId3Frames(const Id3FrameMap& frames, Id3FrameMap& known, Id3FrameMap& special, Id3FrameMap& other)
{
    InitId3FrameTables();
    const QMap<QByteArray, QString>& names = Id3FrameNames();
    const QSet<QByteArray>& editable = Id3EditableFrameIds();
    for (auto it = frames.cbegin(); it != frames.cend(); ++it) {
        Id3FrameMap& target = names.contains(it.key()) ? known : editable.contains(it.key()) ? special : other;
        AddId3Frame(target, it.key(), it.value());
    }
}

Id3FrameMap JoinId3Frames(const Id3FrameMap& known, const Id3FrameMap& special, const Id3FrameMap& other)
{
    QList<QByteArray> ids = known.uniqueKeys() + special.uniqueKeys() + other.uniqueKeys();
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    Id3FrameMap all;
    for (const QByteArray& id : std::as_const(ids)) {
        AppendRange(all, special, id);
        AppendRange(all, known, id);
        AppendRange(all, other, id);
    }
    return all;
}

TId3TagModel ReadId3TagModel(const QByteArray& bytes)
{
    TId3TagModel model;
    SplitId3Frames(ExtractId3Frames(bytes), model.known, model.special, model.other);

    // A row for every known frame, and a free row for one more user text or link.
    const QMap<QByteArray, QString>& names = Id3FrameNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        if (it.key() == "TXXX" || it.key() == "WXXX" || !model.known.contains(it.key()))
            PrependId3Frame(model.known, it.key(), {});
    }

    // The main comment: the first comment without a description.
    const auto [first, last] = std::as_const(model.known).equal_range("COMM");
    for (auto it = first; it != last; ++it) {
        QString description;
        Id3FrameValue("COMM", it.value(), &description);
        if (description.isEmpty()) {
            const QByteArray body = it.value();
            RemoveFrames(model.known, "COMM", body);
            AddId3Frame(model.special, "COMM", body);
            break;
        }
    }

    const auto [picturesFirst, picturesLast] = std::as_const(model.special).equal_range("APIC");
    for (auto it = picturesFirst; it != picturesLast; ++it)
        model.pictures.append(it.value());
    model.special.remove("APIC");
    return model;
}

QByteArray WriteId3TagModel(const TId3TagModel& model)
{
    return BuildId3v2Tag(JoinId3Frames(model.known, model.special, model.other), model.pictures);
}

void SetId3Frame(const QByteArray& currentTag, QByteArray& list, const QByteArray& id, const QString& text)
{
    const QByteArray body = MakeId3FrameBody(id, {}, text);
    TId3TagModel model = ReadId3TagModel(currentTag);
    model.known.remove(id);
    AddId3Frame(model.known, id, body);
    SetChunk(WriteId3TagModel(model), list, "id3 ");
}

QByteArray GetId3Isrc(const QByteArray& tag)
{
    if (tag.isEmpty())
        return {};
    Id3FrameMap known, special, other;
    SplitId3Frames(ExtractId3Frames(tag), known, special, other);
    const auto found = known.constFind("TSRC");
    return found == known.cend() ? QByteArray() : Id3FrameValue("TSRC", found.value()).toUtf8();
}
