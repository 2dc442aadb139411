#include "source/metadata/chunks/umid.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

constexpr uint8_t kUniversalLabel[12] = {0x06, 0x0A, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x02, 0x21};
constexpr uint8_t kBasicLength = 0x13;
constexpr uint8_t kExtendedLength = 0x33;
// The Modified Julian Date counts from this Julian day number.
constexpr qint64 kMjdOrigin = 2400001;
constexpr uint64_t kMaxPackedDigits = 99999999;

std::mutex& SettingsMutex()
{
    static std::mutex mutex;
    return mutex;
}

TUmidSettings& Settings()
{
    static TUmidSettings settings;
    return settings;
}

// The value as decimal digits, two to a byte (tens in the high nibble), the
// least significant pair first.
void AppendPacked(QByteArray& bytes, uint64_t value, int pairs)
{
    for (int i = 0; i < pairs; ++i) {
        const uint64_t pair = value % 100;
        value /= 100;
        bytes.append(char(((pair / 10) << 4) | (pair % 10)));
    }
}

// Outside values would make digits that are not decimal: kept in range.
uint64_t PackableValue(int64_t value)
{
    return uint64_t(std::clamp<int64_t>(value, 0, int64_t(kMaxPackedDigits)));
}

uint64_t Coordinate(double degrees, int64_t offsetWhenNegative)
{
    if (!std::isfinite(degrees))
        return 0;
    int64_t value = std::llround(degrees * 100000.0);
    if (value < 0)
        value += offsetWhenNegative;
    return PackableValue(value);
}

QByteArray FourBytes(const QByteArray& code)
{
    QByteArray bytes = code.left(4);
    bytes.append(QByteArray(4 - bytes.size(), ' '));
    return bytes;
}

} // namespace

TUmidSettings UmidSettings()
{
    std::lock_guard lock(SettingsMutex());
    return Settings();
}

void SetUmidSettings(const TUmidSettings& settings)
{
    std::lock_guard lock(SettingsMutex());
    Settings() = settings;
}

void ReadUmidSettings(TArchiveDeserializer& reader)
{
    TArchiveReadSection section(reader, "Umid");
    if (!section.exists())
        return;
    TUmidSettings settings;
    settings.altitude = reader.readInt(0, "alt");
    settings.longitude = reader.readDouble(0, "lon");
    settings.latitude = reader.readDouble(0, "lat");
    settings.country = reader.readBytes({}, "cou");
    settings.organisation = reader.readBytes({}, "org");
    settings.user = reader.readBytes({}, "ori");
    settings.sourcePack = reader.readBool(false, "sig");
    settings.instance = reader.readInt(0, "ins");
    SetUmidSettings(settings);
}

void WriteUmidSettings(TArchiveSerializer& writer)
{
    const TUmidSettings settings = UmidSettings();
    TArchiveWriteSection section(writer, "Umid");
    writer.writeInt(settings.altitude, "alt");
    writer.writeDouble(settings.longitude, "lon");
    writer.writeDouble(settings.latitude, "lat");
    writer.writeBytes(settings.country, "cou");
    writer.writeBytes(settings.organisation, "org");
    writer.writeBytes(settings.user, "ori");
    writer.writeBool(settings.sourcePack ? 1 : 0, "sig");
    writer.writeInt(settings.instance, "ins");
}

QByteArray MakeUmid(const QUuid& uuid)
{
    return MakeUmid(uuid, UmidSettings(), QDateTime::currentDateTime());
}

QByteArray MakeUmid(const QUuid& uuid, const TUmidSettings& settings, const QDateTime& sourceTime)
{
    const QUuid material = uuid.isNull() ? QUuid::createUuid() : uuid;
    QByteArray umid(reinterpret_cast<const char*>(kUniversalLabel), sizeof(kUniversalLabel));
    umid.append(char(settings.sourcePack ? kExtendedLength : kBasicLength));
    const auto instance = uint32_t(settings.instance);
    umid.append(char(instance & 0xFF));
    umid.append(char((instance >> 8) & 0xFF));
    umid.append(char((instance >> 16) & 0xFF));
    umid.append(material.toRfc4122());
    if (!settings.sourcePack)
        return umid;

    const QTime time = sourceTime.time();
    const uint64_t milliseconds =
        ((uint64_t(time.hour()) * 60 + uint64_t(time.minute())) * 60 + uint64_t(time.second())) * 1000
        + uint64_t(time.msec());
    char samples[4];
    qToLittleEndian<quint32>(quint32(milliseconds * 48), samples); // samples at 48 kHz
    umid.append(samples, 4);
    AppendPacked(umid, PackableValue(sourceTime.date().toJulianDay() - kMjdOrigin), 3);
    umid.append(char(0x80));
    AppendPacked(umid, PackableValue(settings.altitude), 4);
    AppendPacked(umid, Coordinate(settings.longitude, 18000000), 4);
    AppendPacked(umid, Coordinate(settings.latitude, 9000000), 4);
    umid.append(FourBytes(settings.country));
    umid.append(FourBytes(settings.organisation));
    umid.append(FourBytes(settings.user));
    return umid;
}

std::mt19937_64 NewRandomGenerator()
{
    std::random_device source;
    std::mt19937_64 generator{uint32_t(source())};
    generator.discard(1);
    return generator;
}

QByteArray RandomString(std::mt19937_64& generator, const QByteArray& pattern)
{
    static constexpr char kDigits[] = "0123456789";
    static constexpr char kUpper[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static constexpr char kLower[] = "abcdefghijklmnopqrstuvwxyz";
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto pick = [](uint32_t value, const char* alphabet, uint64_t size) {
        return alphabet[(uint64_t(value) * size) >> 32];
    };
    QByteArray text;
    text.reserve(pattern.size());
    for (const char kind : pattern) {
        const auto value = uint32_t(generator());
        switch (kind) {
        case '0':
            text.append(pick(value, kDigits, 10));
            break;
        case 'A':
            text.append(pick(value, kUpper, 26));
            break;
        case 'a':
            text.append(pick(value, kLower, 26));
            break;
        case 'H':
            text.append(kHex[value >> 28]);
            break;
        default:
            text.append(kind);
            break;
        }
    }
    return text;
}
