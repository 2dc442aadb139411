#pragma once

// What the save path hands the chunk updates after the audio of a file has
// been written: the kept chunk records, the computed values and the markers
// of the written audio; and the map of the chunks to append, by key.

#include "source/metadata/chunks/chunk_records.h"
#include "source/markers/marker_sequence.h"
#include "source/audio_files/sampler_meta_data.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <memory>

// Loudness values not measured.
inline constexpr float kNotMeasured = -1000.0f;

struct TMetaDataSaveInfo
{
    QList<TChunkRecord> chunkRecords;
    QByteArray md5Digest; // 16 bytes, empty when none was computed
    std::shared_ptr<TSamplerMetaData> samplerData;
    TRetainPtr<TMarkerSequence> markers; // null: the audio has no marker sequence
    // Integrated loudness, loudness range, (ReplayGain), maximum momentary
    // and short-term loudness, maximum true peak.
    std::array<float, 6> loudness{kNotMeasured, kNotMeasured, kNotMeasured,
                                  kNotMeasured, kNotMeasured, kNotMeasured};
    int64_t timeReference = 0; // sample position of the written audio
};

// Key to one whole chunk; the keys' byte order is the order of writing.
// A chunk's key is its id; "LIST" + list type for a list; group name,
// index and id for a chunk of a numbered group.
using TChunkMap = QMap<QByteArray, QByteArray>;
