#pragma once

// The envelope lists of the process presets in an archive: under the key a
// count "cnt" and the envelopes "evl" 1, 2, ... in their order.

#include "audio_types/envelope/envelope.h"
#include "foundation/archives/archive_key.h"

#include <QtCore/QList>

class TArchiveDeserializer;
class TArchiveSerializer;

void WriteProcessEnvelopes(TArchiveSerializer& writer, const QList<TRetainPtr<TEnvelope>>& envelopes,
                           TArchiveKey key);

// False when the section is absent, holds no envelope or an entry cannot be
// read; the list is then left as it was.
[[nodiscard]] bool ReadProcessEnvelopes(TArchiveDeserializer& reader, QList<TRetainPtr<TEnvelope>>& envelopes,
                                        TArchiveKey key);
