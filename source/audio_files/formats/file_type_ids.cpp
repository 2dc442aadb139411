#include "source/audio_files/formats/file_type_ids.h"

#include "source/audio_files/formats/file_format_entry.h"
#include "source/audio_files/formats/file_format_registry.h"
#include "source/audio_files/formats/wave_format_header.h"

#include <QtCore/QCoreApplication>

QByteArray TypeKey(const TFileFormatEntry* entry, int32_t type)
{
    if (entry)
        return entry->info.key;
    switch (type) {
    case kFileTypeRawLittleEndian:
    case kFileTypeRawBigEndian:
        return QByteArrayLiteral("raw");
    case kFileTypeWave:
        return QByteArrayLiteral("wav");
    case kFileTypeAiff:
        return QByteArrayLiteral("aiff");
    case kFileTypeAu:
        return QByteArrayLiteral("au");
    case kFileTypeAvi:
        return QByteArrayLiteral("avi");
    case kFileTypeMuLaw:
        return QByteArrayLiteral("ulaw");
    case kFileTypeALaw:
        return QByteArrayLiteral("alaw");
    default:
        return {};
    }
}

QByteArray KeyForType(int32_t type)
{
    return TypeKey(type != 0 ? FindFileFormatEntry(type) : nullptr, type);
}

QString TypeName(int32_t type, const TFileFormatEntry* entry, const TWaveFormatHeader*)
{
    if (entry)
        return entry->info.name;
    const char* name = nullptr;
    switch (type) {
    case kFileTypeWave:
        name = QT_TRANSLATE_NOOP("QFile", "Microsoft Wave");
        break;
    case kFileTypeAiff:
        name = QT_TRANSLATE_NOOP("QFile", "Apple AIFF");
        break;
    case kFileTypeAu:
        name = QT_TRANSLATE_NOOP("QFile", "Sun/NeXT");
        break;
    case kFileTypeParis:
        name = QT_TRANSLATE_NOOP("QFile", "Ensoniq Paris");
        break;
    case kFileTypeMpegLayer2:
        name = QT_TRANSLATE_NOOP("QFile", "MPEG Layer-2");
        break;
    case kFileTypeMpegLayer3:
        name = QT_TRANSLATE_NOOP("QFile", "MPEG Layer-3");
        break;
    case kFileTypeMuLaw:
        name = QT_TRANSLATE_NOOP("QFile", "ulaw (US telephony format)");
        break;
    case kFileTypeALaw:
        name = QT_TRANSLATE_NOOP("QFile", "alaw (EU telephony format)");
        break;
    case kFileTypeMontage:
        name = QT_TRANSLATE_NOOP("QFile", "Audio Montage");
        break;
    default:
        // No system compression manager here that could name a WAVE format tag.
        name = QT_TRANSLATE_NOOP("QFile", "Unknown");
        break;
    }
    return QCoreApplication::translate("QFile", name);
}

int32_t TypeForSuffix(QStringView suffix)
{
    static const struct
    {
        const char16_t* suffix;
        int32_t type;
    } table[] = {
        {u"raw", kFileTypeRawLittleEndian}, {u"pcm", kFileTypeRawLittleEndian}, {u"$$$", kFileTypeRawLittleEndian},
        {u"bin", kFileTypeRawLittleEndian}, {u"wav", kFileTypeWave},           {u"bwf", kFileTypeWave},
        {u"amb", kFileTypeWave},            {u"ambix", kFileTypeWave},         {u"aif", kFileTypeAiff},
        {u"aiff", kFileTypeAiff},           {u"au", kFileTypeAu},              {u"snd", kFileTypeAu},
        {u"paf", kFileTypeParis},           {u"mp2", kFileTypeMpegLayer2},     {u"mp3", kFileTypeMpegLayer3},
        {u"wma", kFileTypeWindowsMedia},    {u"osq", kFileTypeOsq},            {u"ulaw", kFileTypeMuLaw},
        {u"ogg", kFileTypeOggVorbis},       {u"alaw", kFileTypeALaw},          {u"w64", kFileTypeWave64},
        {u"alac", kFileTypeAlac},           {u"aac", kFileTypeAlac},           {u"caf", kFileTypeCoreAudio},
        {u"flac", kFileTypeFlac},           {u"opus", kFileTypeOpus},          {u"mkv", kFileTypeMatroska},
    };
    for (const auto& row : table) {
        if (suffix.compare(QStringView(row.suffix), Qt::CaseInsensitive) == 0)
            return row.type;
    }
    return kFileTypeUnknown;
}

bool IsRawSuffix(QStringView suffix)
{
    for (const char16_t* raw : {u"raw", u"pcm", u"$$$", u"bin"}) {
        if (suffix.compare(QStringView(raw), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

TFileFormatEntry* EntryForWaveHeader(const TWaveFormatHeader* header)
{
    if (!header || IsNativeWaveFormat(*header))
        return nullptr;
    if (header->formatTag == kWaveFormatMpeg) {
        const uint16_t layer = WaveHeaderLayerField(*header);
        if (layer == 4)
            return FindFileFormatEntryByKey("mp3");
        if (layer == 1 || layer == 2)
            return FindFileFormatEntryByKey("mp2");
        return nullptr;
    }
    if (header->formatTag == kWaveFormatMpegLayer3)
        return FindFileFormatEntryByKey("mp3");
    return nullptr;
}

bool IsPrintableFourCC(const char* bytes)
{
    for (int i = 0; i < 4; ++i) {
        const auto byte = uint8_t(bytes[i]);
        if (byte < 0x20 || byte > 0x7E)
            return false;
    }
    return true;
}

bool IsCompressedType(int32_t type)
{
    return type == kFileTypeMpegLayer2 || type == kFileTypeMpegLayer3 || type == kFileTypeOggVorbis
        || type == kFileTypeAac;
}
