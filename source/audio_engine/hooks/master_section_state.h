#pragma once

// Process-wide values that the master section sets and the engine reads.
// The master section sits above the engine, so the values live here.

#include "foundation/threads/thread.h"
#include "source/shared/retain_ptr.h"
#include "source/shared/shared_record.h"

#include <atomic>
#include <cstdint>

class IPlaybackDocument;
class QObject;
class TAudioEngine;

// The master-section switch for playback: 255 unset, 0 off, any other value
// on. While it is unset the stored setting "MSPlay" decides.
inline constexpr uint8_t kPlaybackSwitchUnset = 255;
std::atomic<uint8_t>& MasterSectionPlaybackSwitch();
// real-time: one atomic read, and the device hooks' setting while unset.
bool IsMasterSectionPlaybackOn();

// Raised while the master section builds or rebuilds its chain; while above
// 0 the engine shows no error.
std::atomic<int32_t>& MasterSectionErrorSuppression();

// The object that hears of changes of a running queue's chain (the master
// section, main thread); null when none.
void SetMasterSectionEventTarget(QObject* target);
QObject* MasterSectionEventTarget();

// The master section as the engine object sees it: it builds the playback
// queue, owns the plug-ins of its slots and hears when queues feed input.
// The engine owns the object it is given and deletes it at its stop. Main
// thread.
class IEngineMasterSection
{
public:
    virtual ~IEngineMasterSection() = default;

    // Builds the playback queue through the engine and answers its session
    // id (invalid when it could not be built).
    virtual TThreadSessionId buildPlaybackQueue(TAudioEngine& engine) = 0;
    // False once the master section's editor controller is gone.
    virtual bool controllerExists() const { return true; }
    virtual void unloadAllPlugins() {}
    // A counter: the first begin switches the input feeding on, the last end off.
    virtual void beginInputFeeding() {}
    virtual void endInputFeeding() {}
    // Switches the master section's playback state; true when it changed.
    // Nothing changes while the tri-state playback switch is set.
    virtual bool setPlaybackSwitch(bool /*on*/) { return false; }
    // The routing record that the channel selector holds for a document, or null.
    virtual TRetainPtr<SharedRecord> channelSelectorRoutingFor(IPlaybackDocument* /*document*/) { return {}; }
};

// Switches the master section's playback state through the engine's master
// section; false without one or when nothing changed.
bool SetMasterSectionPlaybackSwitch(bool on);

// Non-zero while the master section resets its slots: the playback output
// then skips the playback acceptance check.
std::atomic<int32_t>& MasterSectionResetCounter();

// Set by a spectrum splitter that runs in real time, cleared when it stops.
std::atomic<bool>& RealTimeSplitterActive();

// The dry-listening switch of the master section: the chain's input is
// heard instead of its output. The post-input dispatcher copies it into
// each block.
std::atomic<bool>& DryListeningSwitch();

// The extra output buses of the master-section core settings ("eb"), read
// on the queue thread by the room-correction element. At most 16.
void SetExtraOutputBuses(const int32_t* ids, int32_t count);
// real-time: atomics only. The count copied.
int32_t ExtraOutputBuses(int32_t* ids, int32_t capacity);
