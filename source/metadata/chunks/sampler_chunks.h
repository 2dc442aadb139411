#pragma once

// The sampler chunks "smpl" (tuning and loops) and "inst" (gain, note and
// velocity range) of a WAV file, read into and written from the audio
// file's sampler data. Integers are little-endian; a loop's end is
// exclusive in memory and inclusive in the file.

#include "source/audio_files/sampler_meta_data.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <memory>

// A new record: a copy of current (the default record without one) with the
// unity note, fine tune and at most two loops of the payload. A loop's play
// count is the file's PlayCount minus 1 (endless, 0, reads as -1) and is
// written back plus 1. Fields the
// payload is too short for keep their values; loops it lacks are absent.
std::shared_ptr<TSamplerMetaData> ReadSmplChunk(const std::shared_ptr<const TSamplerMetaData>& current,
                                                const QByteArray& payload);
// The same for the gain, the note range and the velocity range.
std::shared_ptr<TSamplerMetaData> ReadInstChunk(const std::shared_ptr<const TSamplerMetaData>& current,
                                                const QByteArray& payload);

struct TSamplerChunks
{
    QByteArray smpl; // whole chunks, headers included
    QByteArray inst;
};
// Both chunks for a file of the sample rate (44100 when 0).
TSamplerChunks MakeSamplerChunks(const TSamplerMetaData& sampler, int32_t sampleRate);
