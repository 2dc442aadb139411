#include "source/metadata/merge/merge_chunk_lists.h"

#include "source/metadata/chunks/bext_chunk.h"
#include "source/metadata/chunks/cart_chunk.h"
#include "source/metadata/chunks/chunk_list.h"
#include "source/metadata/chunks/info_list.h"
#include "source/metadata/chunks/ixml_chunk.h"
#include "source/metadata/chunks/private_chunks.h"
#include "source/metadata/id3/id3_frame_body.h"
#include "source/metadata/id3/id3_tag_model.h"
#include "source/metadata/id3/id3v1_tag.h"

#include <cstddef>

namespace {

const QString kSourceMarker = QStringLiteral("#Source#");
const QString kRemoveMarker = QStringLiteral("#Remove#");

// The cart fields that take part, as offsets of the header and widths.
struct TCartField
{
    size_t offset;
    int width;
};

constexpr TCartField kCartFields[] = {
    {offsetof(TCartHeader, title), 64},
    {offsetof(TCartHeader, artist), 64},
    {offsetof(TCartHeader, cutId), 64},
    {offsetof(TCartHeader, clientId), 64},
    {offsetof(TCartHeader, category), 64},
    {offsetof(TCartHeader, classification), 64},
    {offsetof(TCartHeader, outCue), 64},
    {offsetof(TCartHeader, startDate), 10},
    {offsetof(TCartHeader, startTime), 8},
    {offsetof(TCartHeader, endDate), 10},
    {offsetof(TCartHeader, endTime), 8},
    {offsetof(TCartHeader, producerAppId), 64},
    {offsetof(TCartHeader, producerAppVersion), 64},
    {offsetof(TCartHeader, userDef), 64},
    {offsetof(TCartHeader, url), 1024},
};

bool MergeInfo(QByteArray& result, const QByteArray& overlayData)
{
    TInfoMap overlay;
    ParseInfoList(overlay, overlayData);
    TInfoMap base;
    ParseInfoList(base, FindChunk(result, "LIST", "INFO"));
    bool changed = false;
    for (auto it = overlay.cbegin(); it != overlay.cend(); ++it) {
        QByteArray value = base.value(it.key());
        if (MergeUtf8Value(value, it.value())) {
            base.insert(it.key(), value);
            changed = true;
        }
    }
    if (changed)
        SetChunk(MakeInfoList(base), result, "LIST", "INFO");
    return changed;
}

void MergeBext(QByteArray& result, const QByteArray& overlayData)
{
    const QByteArray baseData = FindChunk(result, "bext");
    TBextHeader base;
    TBextHeader overlay;
    ParseBext(baseData, base);
    ParseBext(overlayData, overlay);
    QByteArray history = GetCodingHistory(baseData);
    bool changed = MergeFixedText(base.description, overlay.description, sizeof(base.description));
    changed |= MergeFixedText(base.originator, overlay.originator, sizeof(base.originator));
    changed |= MergeFixedText(base.originatorReference, overlay.originatorReference, sizeof(base.originatorReference));
    changed |= MergeUtf8Value(history, GetCodingHistory(overlayData));
    if (changed)
        SetChunk(MakeBext(base, history), result, "bext");
}

void MergeAxml(QByteArray& result, const QByteArray& overlayData)
{
    QByteArray document = FindAxmlChunk(result);
    if (!MergeUtf8Value(document, overlayData))
        return;
    // One aXML document: the merged one also replaces a chunk under the other spelling.
    SetChunk({}, result, "aXML");
    SetChunk(document, result, "axml");
}

void MergeCart(QByteArray& result, const QByteArray& overlayData)
{
    const QByteArray baseData = FindChunk(result, "cart");
    TCartHeader base;
    TCartHeader overlay;
    ParseCart(baseData, base);
    ParseCart(overlayData, overlay);
    auto* baseBytes = reinterpret_cast<char*>(&base);
    const auto* overlayBytes = reinterpret_cast<const char*>(&overlay);
    bool changed = false;
    for (const TCartField& field : kCartFields)
        changed |= MergeFixedText(baseBytes + field.offset, overlayBytes + field.offset, field.width);
    QByteArray tagText = GetCartTagText(baseData);
    changed |= MergeUtf8Value(tagText, GetCartTagText(overlayData));
    if (changed)
        SetChunk(MakeCart(base, tagText), result, "cart");
}

void MergeId3v1(QByteArray& result, const QByteArray& overlayData)
{
    TId3v1Tag overlay;
    if (!Id3v1TagFromBytes(overlayData, overlay) || IsId3v1TagEmpty(overlay))
        return;
    TId3v1Tag base;
    Id3v1TagFromBytes(FindId3v1Chunk(result), base); // a short record counts as absent
    bool changed = MergeFixedText(base.title, overlay.title, sizeof(base.title));
    changed |= MergeFixedText(base.artist, overlay.artist, sizeof(base.artist));
    changed |= MergeFixedText(base.album, overlay.album, sizeof(base.album));
    changed |= MergeFixedText(base.comment, overlay.comment, sizeof(base.comment));
    if (changed)
        SetChunk(Id3v1TagBytes(base), result, "id31");
}

// One overlay frame merged into the base entries of its id whose
// description is the frame's; a new known entry when none matches.
bool MergeFrame(Id3FrameMap& known, const QByteArray& id, const QString& description, const QString& value)
{
    bool matched = false;
    bool changed = false;
    for (auto it = known.find(id); it != known.end() && it.key() == id; ++it) {
        QString baseDescription;
        QString baseValue = Id3FrameValue(id, it.value(), &baseDescription);
        if (baseDescription != description)
            continue;
        matched = true;
        if (MergeTextValue(baseValue, value)) {
            it.value() = MakeId3FrameBody(id, description, baseValue);
            changed = true;
        }
    }
    if (!matched) {
        QString merged;
        MergeTextValue(merged, value);
        AddId3Frame(known, id, MakeId3FrameBody(id, description, merged));
        changed = true;
    }
    return changed;
}

} // namespace

bool MergeTextValue(QString& base, QString overlay)
{
    if (overlay.contains(kSourceMarker)) {
        overlay.replace(kSourceMarker, base);
    } else if (!overlay.contains(kRemoveMarker)) {
        if (!base.isEmpty() || overlay.isEmpty())
            return false;
        base = overlay;
        return true;
    }
    overlay.remove(kRemoveMarker);
    if (overlay == base)
        return false;
    base = overlay;
    return true;
}

bool MergeUtf8Value(QByteArray& base, const QByteArray& overlay)
{
    QString text = QString::fromUtf8(base);
    if (!MergeTextValue(text, QString::fromUtf8(overlay)))
        return false;
    base = text.toUtf8();
    return true;
}

bool MergeFixedText(char* base, const char* overlay, int width)
{
    QString text = ReadFixedText(base, width);
    if (!MergeTextValue(text, ReadFixedText(overlay, width)))
        return false;
    WriteFixedText(text, base, width);
    return true;
}

bool MergeId3Tags(QByteArray& base, const QByteArray& overlay)
{
    if (overlay.isEmpty())
        return false;
    Id3FrameMap baseKnown, baseSpecial, baseOther;
    SplitId3Frames(ExtractId3Frames(base), baseKnown, baseSpecial, baseOther);
    QList<QByteArray> basePictures; // in tag order, which is the map order
    for (auto it = baseSpecial.constFind("APIC"); it != baseSpecial.cend() && it.key() == "APIC"; ++it)
        basePictures.append(it.value());
    baseSpecial.remove("APIC");

    Id3FrameMap overlayKnown, overlaySpecial, overlayOther;
    SplitId3Frames(ExtractId3Frames(overlay), overlayKnown, overlaySpecial, overlayOther);
    bool changed = false;

    if (basePictures.isEmpty()) {
        for (auto it = overlaySpecial.constFind("APIC"); it != overlaySpecial.cend() && it.key() == "APIC"; ++it)
            basePictures.append(it.value());
        changed = !basePictures.isEmpty();
    }

    for (auto it = overlaySpecial.constFind("USLT"); it != overlaySpecial.cend() && it.key() == "USLT"; ++it) {
        QString description;
        const QString value = Id3FrameValue("USLT", it.value(), &description);
        if (value.isEmpty())
            continue;
        bool matched = false;
        for (auto lyrics = baseSpecial.find("USLT"); lyrics != baseSpecial.end() && lyrics.key() == "USLT";
             ++lyrics) {
            QString baseDescription;
            QString baseValue = Id3FrameValue("USLT", lyrics.value(), &baseDescription);
            if (baseDescription != description)
                continue;
            matched = true;
            if (MergeTextValue(baseValue, value)) {
                lyrics.value() = MakeId3PlainCommentBody(baseValue);
                changed = true;
            }
        }
        if (!matched) {
            QString merged;
            MergeTextValue(merged, value);
            AddId3Frame(baseKnown, "USLT", MakeId3CommentBody(description, merged));
            changed = true;
        }
    }

    for (auto it = overlayKnown.cbegin(); it != overlayKnown.cend(); ++it) {
        QString description;
        const QString value = Id3FrameValue(it.key(), it.value(), &description);
        if (value.isEmpty())
            continue;
        changed |= MergeFrame(baseKnown, it.key(), description, value);
    }
    if (!changed)
        return false;
    base = BuildId3v2Tag(JoinId3Frames(baseKnown, baseSpecial, baseOther), basePictures);
    return true;
}

QByteArray MergeChunkLists(const QByteArray& base, const QByteArray& overlay)
{
    QByteArray result = base;
    if (const QByteArray info = FindChunk(overlay, "LIST", "INFO"); !info.isEmpty())
        MergeInfo(result, info);
    if (const QByteArray bext = FindChunk(overlay, "bext"); !bext.isEmpty())
        MergeBext(result, bext);
    if (const QByteArray axml = FindAxmlChunk(overlay); !axml.isEmpty())
        MergeAxml(result, axml);
    if (const QByteArray cart = FindChunk(overlay, "cart"); !cart.isEmpty())
        MergeCart(result, cart);
    if (const QByteArray tag = FindId3Chunk(overlay); !tag.isEmpty()) {
        QByteArray baseTag = FindId3Chunk(result);
        if (MergeId3Tags(baseTag, tag))
            SetChunk(baseTag, result, "id3 ");
    }
    if (const QByteArray record = FindId3v1Chunk(overlay); !record.isEmpty())
        MergeId3v1(result, record);
    return result;
}
