#include "audio_types/envelope/envelope_archive_context.h"

#include "foundation/archives/markup_archive.h"

TEnvelopeArchiveContext* EnvelopeArchiveContextOf(TMarkupArchive& archive)
{
    const auto& stack = archive.scopeStack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (TEnvelopeArchiveContext* const* context = it->get<TEnvelopeArchiveContext*>())
            return *context;
    }
    return nullptr;
}
