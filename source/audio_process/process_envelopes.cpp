#include "source/audio_process/process_envelopes.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

// A damaged count never makes the list grow beyond this.
constexpr int32_t kProcessEnvelopesMaxStored = 64;

} // namespace

void WriteProcessEnvelopes(TArchiveSerializer& writer, const QList<TRetainPtr<TEnvelope>>& envelopes,
                           TArchiveKey key)
{
    const TArchiveWriteSection section(writer, key);
    writer.writeInt(int32_t(envelopes.size()), TArchiveKey("cnt"));
    for (qsizetype i = 0; i < envelopes.size(); ++i) {
        if (envelopes[i])
            envelopes[i]->writeTo(writer, TArchiveKey("evl", int32_t(i) + 1));
    }
}

bool ReadProcessEnvelopes(TArchiveDeserializer& reader, QList<TRetainPtr<TEnvelope>>& envelopes,
                          TArchiveKey key)
{
    const TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    const int32_t count = std::clamp(reader.readInt(0, TArchiveKey("cnt")), 0, kProcessEnvelopesMaxStored);
    QList<TRetainPtr<TEnvelope>> read;
    for (int32_t i = 0; i < count; ++i) {
        TRetainPtr<TEnvelope> envelope(new TEnvelope());
        if (!envelope->readFrom(reader, TArchiveKey("evl", i + 1)))
            return false;
        read.append(envelope);
    }
    if (read.isEmpty())
        return false;
    envelopes = std::move(read);
    return true;
}
