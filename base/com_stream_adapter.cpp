#include "base/com_stream_adapter.h"

#include "base/b_stream.h"

#include <cstring>
#include <limits>

namespace Halvorn {

namespace {

int32 clampedCount(Com::ULONG count)
{
    return count > Com::ULONG(std::numeric_limits<int32>::max()) ? std::numeric_limits<int32>::max()
                                                                   : int32(count);
}

// The sizeable view of `stream`, with one reference, or null.
ISizeableStream* sizeable(IBStream* stream)
{
    void* answer = nullptr;
    if (!stream || stream->queryInterface(ISizeableStream::iid.toTUID(), &answer) != S_OK)
        return nullptr;
    return static_cast<ISizeableStream*>(answer);
}

} // namespace

ComStreamAdapter::ComStreamAdapter(IBStream* stream) : stream(stream)
{
    if (stream)
        stream->addRef();
}

ComStreamAdapter::~ComStreamAdapter()
{
    if (stream)
        stream->release();
}

Com::HRESULT ComStreamAdapter::QueryInterface(const TUID iid, void** object)
{
    if (!object)
        return Com::kPointer;
    if (uidEquals(iid, Com::IUnknown::iid) || uidEquals(iid, Com::ISequentialStream::iid)
        || uidEquals(iid, Com::IStream::iid)) {
        AddRef();
        *object = static_cast<Com::IStream*>(this);
        return Com::kOk;
    }
    *object = nullptr;
    return Com::kNoInterface;
}

Com::ULONG ComStreamAdapter::AddRef()
{
    return Com::ULONG(++refCount);
}

Com::ULONG ComStreamAdapter::Release()
{
    if (--refCount == 0) {
        delete this;
        return 0;
    }
    return Com::ULONG(refCount);
}

Com::HRESULT ComStreamAdapter::Read(void* buffer, Com::ULONG count, Com::ULONG* read)
{
    int32 done = 0;
    if (!stream || stream->read(buffer, clampedCount(count), &done) != S_OK || done < 0) {
        if (read)
            *read = 0;
        return Com::kStgReadFault;
    }
    if (read)
        *read = Com::ULONG(done);
    return Com::kOk;
}

Com::HRESULT ComStreamAdapter::Write(const void* buffer, Com::ULONG count, Com::ULONG* written)
{
    int32 done = 0;
    if (!stream || stream->write(buffer, clampedCount(count), &done) != S_OK || done < 0) {
        if (written)
            *written = 0;
        return Com::kStgWriteFault;
    }
    if (written)
        *written = Com::ULONG(done);
    return Com::kOk;
}

Com::HRESULT ComStreamAdapter::Seek(int64 move, Com::DWORD origin, uint64* newPosition)
{
    // The origins have the same numbers as the byte stream's seek modes.
    int64 position = 0;
    if (!stream || stream->seek(move, int32(origin), &position) != S_OK)
        return Com::kStgSeekError;
    if (newPosition)
        *newPosition = uint64(position);
    return Com::kOk;
}

Com::HRESULT ComStreamAdapter::SetSize(uint64 size)
{
    ISizeableStream* sizes = sizeable(stream);
    if (!sizes)
        return Com::kNotImplemented;
    const bool done = size <= uint64(std::numeric_limits<int64>::max()) && sizes->setStreamSize(int64(size)) == S_OK;
    sizes->release();
    return done ? Com::kOk : Com::kFail;
}

Com::HRESULT ComStreamAdapter::CopyTo(IStream*, uint64, uint64*, uint64*)
{
    return Com::kNotImplemented;
}

Com::HRESULT ComStreamAdapter::Commit(Com::DWORD)
{
    return Com::kOk;
}

Com::HRESULT ComStreamAdapter::Revert()
{
    return Com::kOk;
}

Com::HRESULT ComStreamAdapter::LockRegion(uint64, uint64, Com::DWORD)
{
    return Com::kOk;
}

Com::HRESULT ComStreamAdapter::UnlockRegion(uint64, uint64, Com::DWORD)
{
    return Com::kOk;
}

Com::HRESULT ComStreamAdapter::Stat(Com::StatStg* statistics, Com::DWORD)
{
    if (!statistics)
        return Com::kOk;
    std::memset(statistics, 0, sizeof *statistics);
    statistics->type = Com::kStgTypeStream;
    if (ISizeableStream* sizes = sizeable(stream)) {
        int64 size = 0;
        const bool known = sizes->getStreamSize(size) == S_OK;
        sizes->release();
        if (known) {
            statistics->size = uint64(size);
            return Com::kOk;
        }
    }
    int64 position = 0;
    if (stream && stream->tell(&position) == S_OK) {
        int64 end = 0;
        if (stream->seek(0, kIBSeekEnd, &end) == S_OK)
            statistics->size = uint64(end);
        stream->seek(position, kIBSeekSet, nullptr);
    }
    return Com::kOk;
}

Com::HRESULT ComStreamAdapter::Clone(IStream** clone)
{
    if (clone)
        *clone = nullptr;
    return Com::kStgInsufficientMemory;
}

} // namespace Halvorn
