#include "source/audio_files/formats/file_format_entry.h"

#include <QtCore/QLibrary>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

// offsetof on a record with Qt members is conditionally supported; GCC and
// Clang give the plain layout, which is all the plug-ins rely on.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(FIO_TFormatInfo, bitDepthMask) == 4);
static_assert(offsetof(FIO_TFormatInfo, declaredValue) == 8);
static_assert(offsetof(FIO_TFormatInfo, typeId) == 12);
static_assert(offsetof(FIO_TFormatInfo, key) == 16);
static_assert(offsetof(FIO_TFormatInfo, name) == 40);
static_assert(offsetof(FIO_TFormatInfo, longName) == 232);
static_assert(offsetof(FIO_TFormatInfo, valueHook) == 256);
static_assert(offsetof(FIO_TFormatInfo, probe) == 256 + 8 * 2);
static_assert(offsetof(FIO_TFormatInfo, readProperties) == 256 + 8 * 3);
static_assert(offsetof(FIO_TFormatInfo, openDecoder) == 256 + 8 * 7);
static_assert(offsetof(FIO_TFormatInfo, encoderOperation13) == 256 + 8 * 13);
static_assert(offsetof(FIO_TFormatInfo, fileDecoder) == 368);
static_assert(offsetof(FIO_TFormatInfo, furtherEncoderOperation) == 432);
static_assert(offsetof(FIO_THostInfo, readFile) == 16);
static_assert(offsetof(FIO_THostInfo, textOf) == 56);
static_assert(offsetof(FIO_THostInfo, release) == 80);
static_assert(offsetof(FIO_THostInfo, language) == 88);
#pragma GCC diagnostic pop

FIO_TFormatInfo::FIO_TFormatInfo(const FIO_TFormatInfo& other)
{
    *this = other;
}

FIO_TFormatInfo& FIO_TFormatInfo::operator=(const FIO_TFormatInfo& other)
{
    if (this == &other)
        return *this;
    flags = other.flags;
    bitDepthMask = other.bitDepthMask;
    declaredValue = other.declaredValue;
    typeId = other.typeId;
    key = other.key;
    name = other.name;
    shortName = other.shortName;
    readDescriptionExtra = other.readDescriptionExtra;
    writeDescriptionExtra = other.writeDescriptionExtra;
    readSuffixes = other.readSuffixes;
    writeSuffixes = other.writeSuffixes;
    defaultSuffix = other.defaultSuffix;
    information = other.information;
    longName = other.longName;
    valueHook = other.valueHook;
    capabilityQuery = other.capabilityQuery;
    probe = other.probe;
    readProperties = other.readProperties;
    encodingSettings = other.encodingSettings;
    encoderQuery = other.encoderQuery;
    metadataFunction = other.metadataFunction;
    openDecoder = other.openDecoder;
    readDecoded = other.readDecoded;
    closeDecoder = other.closeDecoder;
    openEncoder = other.openEncoder;
    encode = other.encode;
    encoderOperation12 = other.encoderOperation12;
    encoderOperation13 = other.encoderOperation13;
    return *this;
}

TFileFormatEntry::TFileFormatEntry() = default;

TFileFormatEntry::~TFileFormatEntry()
{
    if (ownedLibrary)
        ownedLibrary->unload();
}

uint32_t TFileFormatEntry::capabilities(const TFIO_FileProperties* properties) const
{
    if (info.capabilityQuery && properties)
        return info.capabilityQuery(properties);
    return info.flags;
}

bool TFileFormatEntry::isReadInPlace(int32_t bitsPerSample) const
{
    TFIO_FileProperties properties;
    properties.bitsPerSample = bitsPerSample;
    return capabilities(&properties) & kFioReadInPlace;
}

bool TFileFormatEntry::supportsBitDepth(int32_t bits) const
{
    const uint32_t mask = info.bitDepthMask;
    switch (bits) {
    case 8:
        return mask & 0x1;
    case 16:
        return mask & 0x2;
    case 20:
        return mask & 0x4;
    case 24:
        return mask & 0x8;
    case 32:
        return mask & 0x10;
    case -32:
        return mask & 0x60;
    case -64:
        return mask & 0x80;
    default:
        return false;
    }
}

bool TFileFormatEntry::isLossless(const TFIO_FileProperties& properties) const
{
    const uint32_t flags = properties.bitsPerSample == 0 ? info.flags : capabilities(&properties);
    return flags & kFioLossless;
}

QStringList SplitSuffixList(const QString& list)
{
    QStringList parts;
    for (const QString& part : list.split(QRegularExpression(QStringLiteral("[|;]")))) {
        const QString suffix = part.trimmed();
        if (!suffix.isEmpty())
            parts.append(suffix);
    }
    return parts;
}

namespace {

QString BuildFilter(const QByteArray& key, const QString& name, const QString& extra, const QString& suffixList)
{
    QStringList patterns;
    for (const QString& suffix : SplitSuffixList(suffixList))
        patterns.append(QStringLiteral("*.") + suffix);
    const QString joined = patterns.join(u';');
    QString filter = u'{' + QString::fromUtf8(key) + u'}' + name;
    if (!extra.isEmpty() && extra.at(0) != QChar(0))
        filter += u' ' + extra;
    return filter + QStringLiteral(" (") + joined + QStringLiteral(")|") + joined;
}

} // namespace

void TFileFormatEntry::buildFilters()
{
    readFilter = BuildFilter(info.key, info.name, info.readDescriptionExtra, info.readSuffixes);
    writeFilter = BuildFilter(info.key, info.name, info.writeDescriptionExtra, info.writeSuffixes);
}
