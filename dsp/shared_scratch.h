#pragma once

// Objects of the signal-processing library that other code reaches through
// accessors: the calling thread's scratch sample buffers, the cache of
// transform objects and the 8-bit sample decode tables.

#include "audio_types/sample_buffer.h"

#include <QtCore/QMutex>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// One per thread, made on its first request and deleted with the thread.
// The float and double views of sample buffers convert into the first
// buffer of a group, so that no block allocates once a thread has seen its
// largest block; the engine, the device layer and plug-in hosting share it.
struct TThreadScratchBuffers
{
    template <typename T>
    struct TScratch
    {
        TSampleBuffer<T> buffer;
        int64_t words[2] = {0, 0};
    };

    int32_t counter = 0;
    TSampleBuffer<double> general;
    void* generalPointer = nullptr;
    int32_t generalCount = 0;
    std::array<TScratch<float>, 3> floats;
    std::array<TScratch<double>, 3> doubles;
};

// Never null; making a thread's object throws when memory is exhausted.
TThreadScratchBuffers& ThreadScratchBuffers();

// Cached transform objects by length, in four lists; used only under mutex.
struct TCachedTransform
{
    int32_t length = 0;
    std::shared_ptr<void> transform;
};

class TTransformCache
{
public:
    static constexpr int32_t kListCount = 4;

    TTransformCache();

    // Call both under mutex. The transform of that length in the list, or null.
    std::shared_ptr<void> find(int32_t list, int32_t length) const;
    // Replaces an entry of the same length.
    void insert(int32_t list, int32_t length, std::shared_ptr<void> transform);

    QMutex mutex;

private:
    std::array<std::vector<TCachedTransform>, kListCount> m_lists;
};

TTransformCache& TransformCache();

// The 16-bit values of 8-bit samples: signed, entry (s & 255) = s x 256;
// unsigned, entry u = u x 256 - 32768.
struct TEightBitDecodeTables
{
    std::array<int16_t, 256> fromSigned;
    std::array<int16_t, 256> fromUnsigned;
};

const TEightBitDecodeTables& EightBitDecodeTables();
