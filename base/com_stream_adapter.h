#pragma once

#include "base/com_stream_linux.h"

namespace Halvorn {

class IBStream;

// Presents a byte stream of the component base as a COM stream. Used from one
// thread: the count is not atomic. A failed read, write or seek of the byte
// stream is an error result with nothing read or written, never a success.
class ComStreamAdapter final : public Com::IStream
{
public:
    // Holds one reference to `stream` until the adapter dies; count starts at 1.
    explicit ComStreamAdapter(IBStream* stream);
    virtual ~ComStreamAdapter();

    Com::HRESULT QueryInterface(const TUID iid, void** object) override;
    Com::ULONG AddRef() override;
    Com::ULONG Release() override;
    Com::HRESULT Read(void* buffer, Com::ULONG count, Com::ULONG* read) override;
    Com::HRESULT Write(const void* buffer, Com::ULONG count, Com::ULONG* written) override;
    Com::HRESULT Seek(int64 move, Com::DWORD origin, uint64* newPosition) override;
    Com::HRESULT SetSize(uint64 size) override;
    Com::HRESULT CopyTo(IStream* target, uint64 count, uint64* read, uint64* written) override;
    Com::HRESULT Commit(Com::DWORD flags) override;
    Com::HRESULT Revert() override;
    Com::HRESULT LockRegion(uint64 offset, uint64 count, Com::DWORD lockType) override;
    Com::HRESULT UnlockRegion(uint64 offset, uint64 count, Com::DWORD lockType) override;
    // The size comes from the stream's size, or from its end position.
    Com::HRESULT Stat(Com::StatStg* statistics, Com::DWORD flags) override;
    Com::HRESULT Clone(IStream** clone) override;

private:
    int32 refCount = 1;
    IBStream* stream;
};

} // namespace Halvorn
