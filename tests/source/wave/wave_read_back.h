#pragma once

// Reading back what a test wrote: a file's bytes and inode, and every
// sample of an audio file document's current state.

#include "source/audio_engine/read_map/read_map.h"
#include "source/wave/wave.h"
#include "source/wave/wave_input_streamer.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vector>

namespace WaveFiles {

inline QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// 0 when the file does not exist.
inline ino_t FileInode(const QString& path)
{
    struct stat info = {};
    return stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// One vector per channel.
inline std::vector<std::vector<double>> DocumentSamples(const TWave& wave)
{
    const TRetainPtr<TWaveModel> version = wave.currentModel();
    const int32_t channels = version->audioFormat.channelLayout.channelCount;
    const int64_t length = version->length();
    std::vector<std::vector<double>> samples(static_cast<size_t>(channels), std::vector<double>(static_cast<size_t>(length)));
    std::vector<double*> pointers;
    for (std::vector<double>& channel : samples)
        pointers.push_back(channel.data());
    TWaveInputStreamer<double> streamer(version, version->channelMask(), TWaveInputStreamer<double>::DefaultReadSpec(),
                                        TReadMapSystem(0, length));
    TReadBlockRequest request;
    EXPECT_EQ(streamer.readBlock(pointers.data(), 0, int32_t(length), request), length);
    return samples;
}

} // namespace WaveFiles
