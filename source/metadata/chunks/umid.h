#pragma once

// Unique identifiers of a recording: the SMPTE 330M UMID (a basic 32-byte
// UMID, or 64 bytes with the source pack of time, date, place and codes),
// the random texts of the EBU R 99 originator reference (USID), and the UMID
// settings of the metadata editor (section "Umid" of the group
// "RiffEditor").

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QUuid>

#include <cstdint>
#include <random>

class TArchiveDeserializer;
class TArchiveSerializer;

struct TUmidSettings
{
    int32_t altitude = 0; // "alt"
    double longitude = 0; // "lon", degrees
    double latitude = 0; // "lat", degrees
    QByteArray country; // "cou"
    QByteArray organisation; // "org"
    QByteArray user; // "ori"
    bool sourcePack = false; // "sig": the extended UMID
    int32_t instance = 0; // "ins"

    bool operator==(const TUmidSettings&) const = default;
};

// The process-wide settings; a copy, so readers on other threads never see
// a half-written value.
TUmidSettings UmidSettings();
void SetUmidSettings(const TUmidSettings& settings);
// The section "Umid" at the archive's current position: reading sets all
// eight values when the section exists (a missing key gives its default).
void ReadUmidSettings(TArchiveDeserializer& reader);
void WriteUmidSettings(TArchiveSerializer& writer);

// A UMID of the settings: 32 bytes, or 64 with the source pack, whose time
// and date are those of the moment the UMID is made. A null uuid becomes a
// new random one.
QByteArray MakeUmid(const QUuid& uuid);
QByteArray MakeUmid(const QUuid& uuid, const TUmidSettings& settings, const QDateTime& sourceTime);

// A 64-bit Mersenne Twister seeded from the system's random source, its
// first output discarded.
std::mt19937_64 NewRandomGenerator();
// One character per pattern character: "0" a decimal digit, "A" an
// upper-case letter, "a" a lower-case letter, "H" an upper-case hexadecimal
// digit, anything else itself; every character takes one output.
QByteArray RandomString(std::mt19937_64& generator, const QByteArray& pattern);
