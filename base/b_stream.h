#pragma once

#include "base/object.h"
#include "base/types.h"

// Byte stream of the component base: the stream through which plug-in states,
// preset files, recordings and images travel.
namespace Halvorn {

enum IBStreamSeekMode : int32 {
    kIBSeekSet = 0, // from the start
    kIBSeekCur = 1, // from the current position
    kIBSeekEnd = 2, // from the end
};

class IBStream : public FUnknown
{
public:
    // Each answers S_OK when done; the out pointers may be null.
    virtual tresult read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
    virtual tresult write(const void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
    virtual tresult seek(int64 position, int32 mode, int64* result) = 0;
    virtual tresult tell(int64* position) = 0;

    static constexpr FUID iid {0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B};

protected:
    ~IBStream() = default;
};

// Offered by streams that know and can change their size.
class ISizeableStream : public FUnknown
{
public:
    virtual tresult getStreamSize(int64& size) = 0;
    virtual tresult setStreamSize(int64 size) = 0;

    static constexpr FUID iid {0x04F9549E, 0xE02F4E6E, 0x87E86A87, 0x47F4E17F};

protected:
    ~ISizeableStream() = default;
};

} // namespace Halvorn
