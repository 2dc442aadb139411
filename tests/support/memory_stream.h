#pragma once

#include "base/b_stream.h"

#include <algorithm>
#include <cstring>
#include <string>

// A byte stream over a string for tests, optionally without the sizeable
// interface and with failures on demand. Counted: starts at 1, the last
// release deletes it.
class MemoryStream final : public Halvorn::IBStream, public Halvorn::ISizeableStream
{
public:
    using tresult = Halvorn::tresult;
    using int32 = Halvorn::int32;
    using int64 = Halvorn::int64;
    using uint32 = Halvorn::uint32;

    explicit MemoryStream(std::string content = {}, bool answersSizeable = false)
        : bytes(std::move(content)), sizeableAnswered(answersSizeable)
    {
    }

    tresult queryInterface(const Halvorn::TUID iid, void** obj) override
    {
        if (!obj)
            return Halvorn::E_INVALIDARG;
        if (Halvorn::uidEquals(iid, Halvorn::IBStream::iid) || Halvorn::uidEquals(iid, Halvorn::FUnknown::iid)) {
            *obj = static_cast<Halvorn::IBStream*>(this);
        } else if (sizeableAnswered && Halvorn::uidEquals(iid, Halvorn::ISizeableStream::iid)) {
            *obj = static_cast<Halvorn::ISizeableStream*>(this);
        } else {
            *obj = nullptr;
            return Halvorn::E_NOINTERFACE;
        }
        addRef();
        return Halvorn::S_OK;
    }
    uint32 addRef() override { return uint32(++count); }
    uint32 release() override
    {
        if (--count == 0) {
            delete this;
            return 0;
        }
        return uint32(count);
    }
    int32 references() const { return count; }

    tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        if (failReads || numBytes < 0) {
            if (numBytesRead)
                *numBytesRead = 0;
            return Halvorn::E_FAIL;
        }
        const int64 available = std::max<int64>(0, int64(bytes.size()) - position);
        const int32 n = int32(std::min<int64>(numBytes, available));
        if (n > 0)
            std::memcpy(buffer, bytes.data() + position, size_t(n));
        position += n;
        if (numBytesRead)
            *numBytesRead = n;
        return Halvorn::S_OK;
    }
    tresult write(const void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (writeResult != Halvorn::S_OK || numBytes < 0) {
            if (numBytesWritten)
                *numBytesWritten = 0;
            return writeResult == Halvorn::S_OK ? Halvorn::E_INVALIDARG : writeResult;
        }
        const int32 n = writeLimit >= 0 ? std::min(numBytes, writeLimit) : numBytes;
        if (size_t(position) + size_t(n) > bytes.size())
            bytes.resize(size_t(position) + size_t(n));
        if (n > 0)
            std::memcpy(bytes.data() + position, buffer, size_t(n));
        position += n;
        if (numBytesWritten)
            *numBytesWritten = n;
        return Halvorn::S_OK;
    }
    tresult seek(int64 offset, int32 mode, int64* result) override
    {
        int64 base = mode == Halvorn::kIBSeekSet ? 0 : mode == Halvorn::kIBSeekCur ? position : int64(bytes.size());
        if (failSeeks || mode < 0 || mode > 2 || base + offset < 0)
            return Halvorn::E_FAIL;
        position = base + offset;
        if (result)
            *result = position;
        return Halvorn::S_OK;
    }
    tresult tell(int64* pos) override
    {
        if (failTell)
            return Halvorn::E_FAIL;
        if (pos)
            *pos = position;
        return Halvorn::S_OK;
    }
    tresult getStreamSize(int64& size) override
    {
        size = int64(bytes.size());
        return Halvorn::S_OK;
    }
    tresult setStreamSize(int64 size) override
    {
        if (size < 0 || size > (int64(1) << 30))
            return Halvorn::E_FAIL;
        bytes.resize(size_t(size));
        return Halvorn::S_OK;
    }

    std::string bytes;
    bool sizeableAnswered;
    int64 position = 0;
    bool failReads = false;
    bool failSeeks = false;
    bool failTell = false;
    tresult writeResult = Halvorn::S_OK;
    int32 writeLimit = -1; // bytes one write takes at most; -1 = all

private:
    ~MemoryStream() = default;
    int32 count = 1;
};
