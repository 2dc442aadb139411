#pragma once

// Engine errors: int32 codes that operations return or throw and that the
// queue threads store as their error. Only the main thread turns a code
// into what the user sees (ReportAudioEngineError).

#include "source/audio_engine/plugin_descriptor.h"

#include <QtCore/QString>

#include <cstdint>

enum class EAudioEngineError : int32_t {
    None = 0,
    Cancelled = 1001, // cancelled or stopped without error; quiet
    PushFailed = 1002,
    Quiet1003 = 1003,
    Quiet1004 = 1004,
    UnsupportedSampleRate = 1005,
    UnsupportedInputChannels = 1006,
    UnsupportedOutputChannels = 1007,
    UnsupportedInputLayout = 1008, // insertion accepts it as a notice
    PluginFailedToStart = 1010,
    PluginException = 1011,
    SampleCountChanged = 1013,
    InputSampleRateNotSupported = 1014,
    BadFrequency = 1015,
    EncoderCheckerFormat = 1016,
    CdNeedsStereo = 1018,
    NoAudioInputs = 1019,
    PluginNotLoaded = 1021,
    ElementNotInQueue = 1022,
    InsertionBookkeeping = 1023,
    SampleRateChangeNeeded = 1025, // a request to change the device rate, not an error
    NotConnected = 1027,
};

// A system element could not grow its buffers; negative, unlike the codes above.
inline constexpr int32_t kElementGrowFailed = -1009;

constexpr int32_t ToCode(EAudioEngineError error) noexcept
{
    return static_cast<int32_t>(error);
}

// Thrown by queue set-up and rearrangement; carries the element concerned.
class TAudioEngineError
{
public:
    TAudioEngineError(int32_t code, const TPluginDescriptorHandle& descriptor)
        : code(code)
        , descriptor(descriptor)
    {
    }
    TAudioEngineError(EAudioEngineError error, const TPluginDescriptorHandle& descriptor)
        : TAudioEngineError(ToCode(error), descriptor)
    {
    }

    int32_t code;
    TPluginDescriptorHandle descriptor;
};

// The element's name as messages show it: "Sys: CDR Ring Buffer" is "CD
// Writer", "Sys: Live Source" "Live Input", any other "Sys:" name "Master
// Section".
QString ElementDisplayName(const TPluginDescriptorHandle& descriptor);
// The message of a code (empty for the quiet codes and unknown ones); for
// 1011 the application's plug-in failure text with the name.
QString AudioEngineErrorMessage(int32_t code, const QString& elementName);

// Turns a code into what the user sees: a message, a line in the
// background-task list, the audio connections notice, or nothing. Never
// throws and never blocks: off the main thread it queues a call to the main
// thread. queueKey 0 means the calling thread.
void ReportAudioEngineError(int64_t queueKey, const TPluginDescriptorHandle& descriptor, int32_t code,
                            int32_t sampleRate = 0, int32_t channelCount = 0);
