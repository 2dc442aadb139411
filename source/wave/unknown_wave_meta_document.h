#pragma once

// The document type of audio files of an unknown format: its filter takes
// every file, but automatic type matching never picks it and the recent-file
// lists leave it out. It exists from the loading of the settings groups at
// start ("UnknownWaveDoc", which also restores its saved state) until they
// are saved at exit. Main thread.

#include "lib.qtx/source/documents/meta_document.h"

inline constexpr int32_t kUnknownWaveTypeBit = 16384;

class TUnknownWaveMetaDocument final : public TMetaDocument
{
public:
    TUnknownWaveMetaDocument();
    ~TUnknownWaveMetaDocument() override;

    // Chosen only by name, never by matching a path against the filter.
    bool acceptsFile(const QString& path, int flags) override;
};

// Null outside the life of the settings groups.
TUnknownWaveMetaDocument* UnknownWaveMetaDocument();
