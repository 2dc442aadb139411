#pragma once

// TMessStopPlayback: the end of a playback, handed to the main thread,
// where the document settles its cursor and the play state.

#include "foundation/tasks/main_thread_message.h"
#include "source/audio_engine/hooks/playback_document.h"
#include "source/shared/retain_ptr.h"

#include <cstdint>

class TMessStopPlayback final : public AMainThreadTaskMessage
{
public:
    TMessStopPlayback()
        : AMainThreadTaskMessage(1)
    {
    }

    // Nothing while the application quits or closes its main window, nor
    // for a document that was closed meanwhile.
    void execute() override;

    TRetainPtr<IPlaybackDocument> document;
    int64_t documentId = 0;
    int64_t anchor = 0;
    int64_t stopPosition = 0;
    uint8_t stopKeepsCursor = 0;
    uint8_t restarting = 0;
    uint8_t stopReturnsToAnchor = 0;
};
