#pragma once

#include "base/vst/component.h"

namespace Halvorn::Vst {

// The audio-processor side of a built-in plug-in; derived classes add their
// busses in `initialize` and supply processing and state.
class AudioEffect : public Component, public IAudioProcessor, public IProcessContextRequirements
{
    HALVORN_FOBJECT_CLASS("AudioEffect", Component)

public:
    AudioEffect();

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return Component::addRef(); }
    uint32 release() override { return Component::release(); }

    tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                               int32 numOuts) override;
    tresult getBusArrangement(BusDirection direction, int32 index, SpeakerArrangement& arrangement) override;
    // Only 32-bit float samples.
    tresult canProcessSampleSize(int32 symbolicSampleSize) override;
    uint32 getLatencySamples() override { return 0; }
    // Keeps mode, block size and rate even when the sample size is refused.
    tresult setupProcessing(ProcessSetup& setup) override;
    tresult setProcessing(TBool state) override;
    tresult process(ProcessData& data) override;
    uint32 getTailSamples() override { return 0; }

    uint32 getProcessContextRequirements() override { return processContextRequirements; }

    const ProcessSetup& getProcessSetup() const { return processSetup; }

protected:
    ProcessSetup processSetup {kRealtime, kSample32, 1024, 44100.0};
    uint32 processContextRequirements = 0;
};

// The position of `speaker` among the speakers of `arrangement`: S_OK and the
// number of speakers below it, or S_FALSE and -1 when it is not there.
tresult getSpeakerIndex(SpeakerArrangement arrangement, Speaker speaker, int32& index);

} // namespace Halvorn::Vst
