#include "source/metadata/metadata_hooks.h"

#include "source/metadata/chunks/cart_chunk.h"
#include "source/metadata/chunks/chunk_list.h"
#include "source/metadata/chunks/info_list.h"
#include "source/metadata/chunks/private_chunks.h"
#include "source/metadata/id3/id3_frame_body.h"
#include "source/metadata/id3/id3_tag_model.h"
#include "source/metadata/wave/wave_reader.h"
#include "source/metadata/wave/wave_writer.h"
#include "source/audio_files/audio_file_hooks.h"

#include <cstddef>
#include <limits>

namespace {

// Every decimal digit of the text joined into one number ("3/12" gives
// 312); nullopt without one. Values past 64 bits and digits outside ASCII
// give 0 with a value: the text named a number we cannot hold.
std::optional<int64_t> DigitsToNumber(const QString& text)
{
    bool found = false;
    bool usable = true;
    int64_t value = 0;
    for (const QChar character : text) {
        if (!character.isDigit())
            continue;
        found = true;
        const char16_t code = character.unicode();
        if (code < u'0' || code > u'9') {
            usable = false;
            continue;
        }
        const int digit = code - u'0';
        if (value > (std::numeric_limits<int64_t>::max() - digit) / 10)
            usable = false;
        else
            value = value * 10 + digit;
    }
    if (!found)
        return std::nullopt;
    return usable ? value : 0;
}

// Sources in order: INFO "ITRK", "TRCK", "IPRT"; the first ID3v2 "TRCK"
// frame; the cart chunk's CutID. The first that holds digits wins.
std::optional<int64_t> ReadTrackNumberForFileLayer(const QByteArray& list)
{
    const QByteArray info = FindChunk(list, "LIST", "INFO");
    if (!info.isEmpty()) {
        TInfoMap map;
        ParseInfoList(map, info);
        for (const char* id : {"ITRK", "TRCK", "IPRT"}) {
            const auto entry = map.constFind(QByteArray(id));
            if (entry == map.constEnd())
                continue;
            if (const auto number = DigitsToNumber(QString::fromUtf8(*entry)))
                return number;
        }
    }
    const QByteArray tag = FindId3Chunk(list);
    if (!tag.isEmpty()) {
        const TId3TagModel model = ReadId3TagModel(tag);
        const QByteArray id("TRCK");
        const auto frame = model.known.constFind(id);
        const QByteArray body = frame != model.known.constEnd() ? *frame : QByteArray();
        if (const auto number = DigitsToNumber(Id3FrameValue(id, body)))
            return number;
    }
    // A cut-off cart header has no CutID to trust.
    const QByteArray cart = FindChunk(list, "cart");
    if (cart.size() >= qsizetype(sizeof(TCartHeader))) {
        constexpr std::size_t cutIdOffset = offsetof(TCartHeader, cutId);
        constexpr int cutIdWidth = int(sizeof(TCartHeader::cutId));
        if (const auto number = DigitsToNumber(ReadFixedText(cart.constData() + cutIdOffset, cutIdWidth)))
            return number;
    }
    return std::nullopt;
}

} // namespace

TMetaDataHooks& MetaDataHooks()
{
    static TMetaDataHooks hooks;
    return hooks;
}

void InstallMetaDataFileHooks()
{
    TAudioFileHooks& hooks = AudioFileHooks();
    hooks.readWaveInfo = &ReadWaveInfoForFileLayer;
    hooks.finishWaveHeader = &FinishWaveHeaderForFileLayer;
    hooks.readTrackNumber = &ReadTrackNumberForFileLayer;
}
