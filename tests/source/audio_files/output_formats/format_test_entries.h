#pragma once

// Registry entries the format tests describe through the init protocol:
// a Wave entry (type 3, display name "Wave"), an MPEG Layer-3 entry (type
// 8, key "mp3") and an encoder entry of type 900 whose value hook allows
// only mono and rates up to 48000 and whose depth mask offers 16 and 24
// bits. The fixture removes them again.

#include "source/audio_files/formats/file_format_entry.h"
#include "source/audio_files/formats/file_format_registry.h"

#include <gtest/gtest.h>

namespace FormatTestEntries {

inline constexpr int32_t kHookedType = 960;

inline int32_t MonoUpTo48k(int32_t* sampleRate, int32_t* channels)
{
    if (channels)
        *channels = 1;
    if (sampleRate) {
        if (*sampleRate == 0)
            *sampleRate = 32000;
        if (*sampleRate > 48000)
            return 0;
    }
    return 1;
}

inline double HalfSize(int32_t selector, const TFIO_FileProperties*)
{
    return selector == 0 ? 2.0 : 0.0;
}

inline int32_t Init(int32_t index, const FIO_THostInfo*, FIO_TFormatInfo* format)
{
    switch (index) {
    case 0:
        format->flags = kFioCanRead | kFioCanWrite | kFioReadInPlace;
        format->bitDepthMask = 0xFF;
        format->typeId = 3;
        format->key = "wav";
        format->name = QStringLiteral("Wave");
        format->writeSuffixes = QStringLiteral("wav|bwf");
        format->defaultSuffix = QStringLiteral("wav");
        return 1;
    case 1:
        format->flags = kFioCanRead | kFioCanWrite | kFioCompressed;
        format->typeId = 8;
        format->key = "mp3";
        format->name = QStringLiteral("MPEG Layer-3");
        format->writeSuffixes = QStringLiteral("mp3");
        format->defaultSuffix = QStringLiteral("mp3");
        return 1;
    case 2:
        format->flags = kFioCanRead | kFioCanWrite | kFioLossless;
        format->bitDepthMask = 0x02 | 0x08;
        format->typeId = kHookedType;
        format->key = "hooked";
        format->name = QStringLiteral("Hooked");
        format->writeSuffixes = QStringLiteral("hkd");
        format->defaultSuffix = QStringLiteral("hkd");
        format->valueHook = &MonoUpTo48k;
        format->encoderQuery = &HalfSize;
        return 1;
    default:
        return 0;
    }
}

} // namespace FormatTestEntries

class WithFormatEntries : public ::testing::Test
{
protected:
    void SetUp() override { LoadFileFormatEntries(&FormatTestEntries::Init, nullptr); }
    void TearDown() override { DeleteFileFormatEntries(); }
};
