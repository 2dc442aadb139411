#include "foundation/logging/tracer_channel.h"

#include "foundation/logging/log_message_handler.h"
#include "foundation/threads/named_kernel_objects_linux.h"

#include <QtCore/QByteArray>
#include <QtCore/QtEndian>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr std::size_t kTextOffset = 8;
static_assert(kTextOffset + kTracerMaxText + 3 == kTracerBlockSize);

TTracerNames MakeNames(const std::string& prefix)
{
    return {PerUserObjectName(prefix, "presence"), PerUserObjectName(prefix, "canwrite"),
            PerUserObjectName(prefix, "dataready"), PerUserObjectName(prefix, "block")};
}

// Never destroyed: lines may still be logged while statics are destroyed.
struct TTracerState
{
    std::mutex mutex; // opening, closing and writing
    TTracerNames names = MakeNames(kTracerNamePrefix);
    TNamedSemaphore canWrite;
    TNamedSemaphore dataReady;
    TNamedSharedMemory block;
    std::atomic<bool> open{false};
    bool viewerStalled = false; // the last wait for can-write ran out
};

TTracerState& TracerState()
{
    static TTracerState* const state = new TTracerState;
    return *state;
}

// Under the state's mutex.
bool OpenLocked(TTracerState& state)
{
    if (state.open)
        return true;
    if (!state.canWrite.open(state.names.canWrite))
        return false;
    if (!state.dataReady.open(state.names.dataReady)) {
        state.canWrite.close();
        return false;
    }
    if (!state.block.open(state.names.block, kTracerBlockSize)) {
        state.dataReady.close();
        state.canWrite.close();
        return false;
    }
    state.open = true;
    return true;
}

void CloseLocked(TTracerState& state)
{
    if (!state.open)
        return;
    state.block.close();
    state.dataReady.close();
    state.canWrite.close();
    state.open = false;
}

void WriteLineToTracer(const QByteArray& utf8Text)
{
    TracerWrite(utf8Text.constData());
}

// Opens the channel when a viewer already runs and plugs it into the
// message handler.
struct TTracerSetup
{
    TTracerSetup()
    {
        TracerOpen();
        SetTracerWriter(&WriteLineToTracer);
        std::atexit(&TracerClose);
    }
} tracerSetup;

} // namespace

bool TracerOpen()
{
    TTracerState& state = TracerState();
    const std::lock_guard lock(state.mutex);
    return OpenLocked(state);
}

void TracerClose()
{
    TTracerState& state = TracerState();
    const std::lock_guard lock(state.mutex);
    CloseLocked(state);
}

bool TracerIsOpen()
{
    return TracerState().open;
}

int TracerWrite(const char* text)
{
    // Before any lock: with no viewer, a line costs one failed open.
    char buffer[kTracerMaxText + 3];
    std::size_t length = 0;
    if (text) {
        length = strnlen(text, kTracerMaxText);
        std::memcpy(buffer, text, length);
        buffer[length] = '\r';
        buffer[length + 1] = '\n';
        buffer[length + 2] = '\0';
    }
    TTracerState& state = TracerState();
    std::unique_lock lock(state.mutex);
    TNamedSemaphore presence;
    if (!presence.open(state.names.presence))
        return 0;
    if (!text)
        return 1;
    if (!OpenLocked(state))
        return 0;
    if (!state.canWrite.wait(state.viewerStalled ? 0 : kTracerWaitMs)) {
        // The line is dropped. Closed, so that the next line opens the
        // objects of a viewer that started again in the meantime.
        state.viewerStalled = true;
        CloseLocked(state);
        return 0;
    }
    state.viewerStalled = false;
    unsigned char* block = state.block.data();
    qToLittleEndian<uint32_t>(uint32_t(getpid()), block);
    qToLittleEndian<uint32_t>(uint32_t(syscall(SYS_gettid)), block + 4);
    std::memcpy(block + kTextOffset, buffer, length + 3);
    state.dataReady.post();
    return 1;
}

TTracerNames TracerNames()
{
    TTracerState& state = TracerState();
    const std::lock_guard lock(state.mutex);
    return state.names;
}

void SetTracerNamePrefix(const std::string& prefix)
{
    TTracerState& state = TracerState();
    const std::lock_guard lock(state.mutex);
    CloseLocked(state);
    state.names = MakeNames(prefix);
}
