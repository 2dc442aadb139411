#pragma once

// The Broadcast Wave "bext" chunk (EBU Tech 3285 version 2): a 602-byte
// header of fixed-width texts, the time reference, the version, the UMID and
// five loudness values, followed by the coding history text. Read and
// written inside a metadata chunk list, and regenerated on save as the
// processing options ask.

#include "source/metadata/chunks/process_options.h"
#include "source/metadata/chunks/save_info.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the chunk headers are read in place");

#pragma pack(push, 1)
struct TBextHeader
{
    char description[256];
    char originator[32];
    char originatorReference[32]; // the USID
    char originationDate[10]; // "yyyy-MM-dd"
    char originationTime[8]; // "hh:mm:ss"
    uint32_t timeReferenceLow; // samples
    uint32_t timeReferenceHigh;
    uint16_t version;
    uint8_t umid[64];
    int16_t loudnessValue; // value x 100; kLoudnessNotSet when unknown
    int16_t loudnessRange;
    int16_t maxTruePeakLevel;
    int16_t maxMomentaryLoudness;
    int16_t maxShortTermLoudness;
    uint8_t reserved[180];
};
#pragma pack(pop)
static_assert(sizeof(TBextHeader) == 602);

inline constexpr int16_t kLoudnessNotSet = 0x7FFF;

// All zero except version 2 and the five loudness fields not set.
TBextHeader DefaultBextHeader();
// The default for data shorter than 602 bytes; else its first 602 bytes.
void ParseBext(const QByteArray& data, TBextHeader& header);
// The header and the coding history, and a zero byte after an odd history.
QByteArray MakeBext(const TBextHeader& header, const QByteArray& codingHistory);
// The bytes from 602 up to the first zero byte.
QByteArray GetCodingHistory(const QByteArray& data);

int64_t BextTimeReference(const TBextHeader& header);
void SetBextTimeReference(TBextHeader& header, int64_t samples);
// -1 without a "bext" chunk (0 for one shorter than 602 bytes).
int64_t GetTimeReference(const QByteArray& list);
// Writes the chunk back (made from the default when missing) when the value
// changes; true when it wrote.
bool SetTimeReference(QByteArray& list, int64_t samples);
// round(reference / factor), halves away from zero; nothing for a factor of
// exactly 1, without a chunk or for a reference of 0. True when it wrote.
bool ScaleTimeReference(QByteArray& list, double factor);

// value x 100, the nearest 16-bit integer (halves away from zero);
// kLoudnessNotSet for -144 and below.
int16_t EncodeLoudness(float value);
// A loudness field that is neither 0 nor kLoudnessNotSet.
bool HasLoudness(const TBextHeader& header);
// Any of the six save values measured.
bool LoudnessPresent(const std::array<float, 6>& values);
// The field as text with one decimal, no unit ("-23.0"); empty below
// version 2 or for kLoudnessNotSet.
QString BextLoudnessText(const TBextHeader& header, int16_t value);

// Today and now into the two fields, when forced or when both are empty.
void StampOriginationDateTime(TBextHeader& header, bool force);

// Regenerates the map's "bext" chunk as the options ask: time reference
// ("otm"), UMID ("umi"), USID with date and time ("usi"), loudness ("128"),
// date and time ("oot"). Creates the chunk only when an option asks for
// something; otherwise an existing chunk gets an empty date and time filled.
void UpdateBextForSave(TChunkMap& map, const TMetaDataSaveInfo& info, const TMetaDataProcessOptions& options);
