#pragma once

// The broadcast cart chunk "cart" (AES46-2002): a 2048-byte header of
// fixed-width texts, dates and times, the level reference, eight post
// timers and a URL, followed by a free tag text. On save the level
// reference follows the written sample format and markers with post-timer
// names become post timers.

#include "source/metadata/chunks/process_options.h"
#include "source/metadata/chunks/save_info.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>

class TSamplePattern;

#pragma pack(push, 1)
struct TCartPostTimer
{
    char usage[4]; // "SEG ", "AUDe", "MRK1" ...
    uint32_t value; // sample position
};

struct TCartHeader
{
    char version[4];
    char title[64];
    char artist[64];
    char cutId[64];
    char clientId[64];
    char category[64];
    char classification[64];
    char outCue[64];
    char startDate[10]; // "yyyy-MM-dd"
    char startTime[8]; // "hh:mm:ss"
    char endDate[10];
    char endTime[8];
    char producerAppId[64];
    char producerAppVersion[64];
    char userDef[64];
    int32_t levelReference; // the sample value of full scale
    TCartPostTimer postTimers[8];
    char reserved[276];
    char url[1024];
};
#pragma pack(pop)
static_assert(sizeof(TCartHeader) == 2048);

// All zero except start date and time (now) and the end "2099-12-31 23:59:59".
void MakeDefaultCart(TCartHeader& header);
// The first 2048 bytes and true; the default and false for shorter data.
bool ParseCart(const QByteArray& data, TCartHeader& header);
// The header, the tag text and a zero byte after an odd text.
QByteArray MakeCart(const TCartHeader& header, const QByteArray& tagText);
// The bytes from 2048 up to the first zero byte.
QByteArray GetCartTagText(const QByteArray& data);
// Nothing but version, dates, times and level reference.
bool IsCartEmpty(const TCartHeader& header);
// The usage field for a marker name ("TER" gives "TER "); empty when the
// name is no post-timer name: 3 or 4 UTF-8 bytes, one of the prefixes
// "SEG", "AUD", "INT", "OUT", "SEC", "TER", "MRK", "EOD" (case-sensitive),
// and a digit, "e" or "s" as the fourth.
QByteArray PostTimerUsage(const QString& name);

// Rebuilds the map's "cart" chunk (never adds one): the level reference
// for 16 bits, 24 bits and floating point; with "cmk" the first eight
// post-timer markers of the saved audio in slots 0 to 7, the other slots as
// they were.
void UpdateCartForSave(TChunkMap& map, const TMetaDataSaveInfo& info, const TSamplePattern& pattern,
                       const TMetaDataProcessOptions& options);
