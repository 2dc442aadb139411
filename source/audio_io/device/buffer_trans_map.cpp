#include "source/audio_io/device/buffer_trans_map.h"

#include "foundation/containers/any.h"
#include "source/audio_io/device/tolvex_processor.h"

namespace {

TBufferTransMap lastPublished;
int64_t owner = 0;

bool Send(const TBufferTransMap& map, int32_t loopBack)
{
    return PostEventToDeviceThread(TAny(TEventTolvexBufferTransMap{map, loopBack}));
}

} // namespace

void PublishBufferTransMap(const TBufferTransMap& map, int64_t ownerKey)
{
    // A map the device thread never got is not remembered: the next publication sends it.
    if (map != lastPublished && Send(map, 0))
        lastPublished = map;
    owner = ownerKey;
}

void SendBufferTransMap(const TBufferTransMap& map)
{
    Send(map, 1);
}

void SendEmptyBufferTransMap()
{
    Send(TBufferTransMap(), 1);
}

void ResetBufferTransMap()
{
    PublishBufferTransMap(TBufferTransMap(), 0);
    lastPublished.clear();
}

void ResetBufferTransMapUnlessOwner(int64_t key)
{
    if (owner != 0 && owner != key) {
        ResetBufferTransMap();
        owner = 0;
    }
}

const TBufferTransMap& LastPublishedBufferTransMap()
{
    return lastPublished;
}

int64_t BufferTransMapOwner()
{
    return owner;
}
