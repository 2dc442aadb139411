#pragma once

// The master section as the program has it until the effect chain exists:
// it builds the playback queue of the playback source and the playback
// output only, so that a document plays unchanged to the device. Main
// thread.

#include "source/audio_engine/hooks/master_section_state.h"

class TPassThroughMasterSection final : public IEngineMasterSection
{
public:
    TThreadSessionId buildPlaybackQueue(TAudioEngine& engine) override;
};

// Creates the engine when it does not exist yet and hands it the
// pass-through master section, which builds the playback queue; a master
// section already in place stays. True when a playback queue runs.
bool StartPassThroughPlaybackQueue();
