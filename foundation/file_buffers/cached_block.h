#pragma once

// TCachedBlock: a range of a file's bytes held in a buffer view, shared by
// the disk file (its buffered-read block) and the distributed store of its
// read cache. Counted atomically; the holder that drops the last reference
// frees it.

#include "foundation/streams/buffer_cursor.h"
#include "source/shared/ref_counted.h"

#include <cstdint>

class TCachedBlock : public TRefCounted<>
{
public:
    // The bytes; the block's first byte is at view.data() + view.position().
    TBufferCursor view;
    int64_t first = 0; // file position of the first cached byte
    int64_t last = -1; // file position of the last cached byte; empty while below first
    int64_t deadline = 0; // milliseconds of the process clock, kept by the read cache
    int64_t lifetime = 2000; // milliseconds added to the clock when the deadline is refreshed
    uint8_t flag = 0; // the read that filled the block came back short

    const uint8_t* bytes() const noexcept { return view.data() + view.position(); }
    bool contains(int64_t position) const noexcept { return position >= first && position <= last; }
};
