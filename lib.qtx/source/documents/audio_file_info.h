#pragma once

// The cached audio information of a file, as the audio-file document keeps
// it. The documents layer cannot reach the audio-file side, so that side
// installs the look-up at start; without it no file has audio information.
// Main thread only.

#include <QtCore/QFileInfo>

#include <cstdint>
#include <functional>

struct TAudioFileInfo
{
    int32_t sampleRate = 0;    // 0: the file has no audio information
    int32_t bitsPerSample = 0; // negative for float formats
    int64_t bitRate = 0;
    int64_t lengthFrames = 0;
    int32_t channels = 0;

    bool hasAudio() const { return sampleRate != 0; }
};

using TAudioFileInfoLookup = std::function<TAudioFileInfo(const QFileInfo& file)>;

// An empty look-up removes the installed one.
void SetAudioFileInfoLookup(TAudioFileInfoLookup lookup);
TAudioFileInfo GetAudioFileInfo(const QFileInfo& file);
