#pragma once

// TChunkedList<T>: a list that grows in chunks of 1024 items, so appending
// never moves the items already stored. Resetting keeps the chunks for the
// next fill. One thread at a time; no index is checked.

#include <cstdint>
#include <utility>
#include <vector>

template <typename T>
class TChunkedList
{
public:
    static constexpr int64_t kChunkSize = 1024;

    int64_t size() const noexcept { return count; }
    bool isEmpty() const noexcept { return count == 0; }

    T& operator[](int64_t i) noexcept { return chunks[size_t(i / kChunkSize)][size_t(i % kChunkSize)]; }
    const T& operator[](int64_t i) const noexcept { return chunks[size_t(i / kChunkSize)][size_t(i % kChunkSize)]; }

    template <typename V>
    void append(V&& item)
    {
        if (currentChunk < 0 || chunks[size_t(currentChunk)].size() == size_t(kChunkSize)) {
            ++currentChunk;
            if (size_t(currentChunk) == chunks.size()) {
                chunks.emplace_back();
                chunks.back().reserve(size_t(kChunkSize));
            }
        }
        chunks[size_t(currentChunk)].push_back(std::forward<V>(item));
        ++count;
    }

    // Destroys the items; the chunks keep their room.
    void reset()
    {
        for (std::vector<T>& chunk : chunks)
            chunk.clear();
        count = 0;
        currentChunk = -1;
    }

    template <typename Function>
    void forEach(Function&& function) const
    {
        for (int64_t c = 0; c <= currentChunk; ++c) {
            for (const T& item : chunks[size_t(c)])
                function(item);
        }
    }

    int64_t count = 0;
    int64_t currentChunk = -1;
    std::vector<std::vector<T>> chunks;
};
