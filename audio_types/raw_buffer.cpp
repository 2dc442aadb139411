#include "audio_types/raw_buffer.h"

#include "foundation/system/exception.h"

#include <QtCore/QString>

void RaiseSampleOutOfMemory()
{
    RaiseException(TErrorPolicy{false}, QStringLiteral("Out of memory"), 0);
    // The throwing policy never returns; keep the promise if it ever did.
    std::abort();
}
