#pragma once

// The ids of the document types. Each is a single bit, so that a set of
// types is a mask; the types choose them. EDocType travels through Qt's
// type system under its own name.

#include <QtCore/QMetaType>

#include <cstdint>

enum class EDocType : uint32_t {
    Wave = 0x1,
    AudioMontage = 0x2,
    Video = 0x80,
    WaveTemplate = 0x200,
    CdCueSheet = 0x1000,
    UnknownWave = 0x4000,
    Script = 0x20000000,
    FileGroup = 0x40000000,
    Project = 0x80000000,
};
Q_DECLARE_METATYPE(EDocType)

// The ids as the type descriptors keep them (signed 32-bit).
constexpr int32_t DocTypeId(EDocType type)
{
    return int32_t(uint32_t(type));
}

inline constexpr int32_t kWaveTypeId = DocTypeId(EDocType::Wave);
inline constexpr int32_t kFileGroupTypeId = DocTypeId(EDocType::FileGroup);
inline constexpr int32_t kProjectTypeId = DocTypeId(EDocType::Project);

// "EDocType"; a repeated registration returns the same id.
int RegisterDocTypeMetaType();
