#pragma once

// TSamplerMetaData: the loops and instrument values of a sampler file (the
// RIFF "smpl" and "inst" chunks are made from it and read into it).

#include <QtCore/QString>

#include <array>
#include <cstdint>

struct TSamplerLoop
{
    int32_t type = -1;
    int32_t identifier = -1;
    QString name;
    QString comment;
    int64_t start = -1; // -1: no loop
    int64_t end = -1;
    int32_t fraction = 0;
    int32_t playCount = -1;

    bool operator==(const TSamplerLoop&) const = default;
};

struct TSamplerMetaData
{
    // After a sample-rate change: start and end of every loop times ratio,
    // truncated; nothing for a ratio of exactly 1.
    void scaleLoops(double ratio);
    bool operator==(const TSamplerMetaData&) const = default;

    std::array<TSamplerLoop, 2> loops;
    int32_t unityNote = 72; // MIDI note
    int32_t fineTuneCents = 0;
    int32_t lowNote = 0;
    int32_t highNote = 127;
    int32_t lowVelocity = 1;
    int32_t highVelocity = 127;
    int32_t gain = 0;
};
