#include "source/wave/audio_file_info_lookup.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/open_file_registry.h"
#include "source/audio_files/opening/audio_file_opener.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>

#include <memory>

namespace {

struct TCachedInfo
{
    int64_t size = 0;
    QDateTime modified;
    TAudioFileInfo info;
};

QHash<QString, TCachedInfo>& Cache()
{
    static QHash<QString, TCachedInfo> cache;
    return cache;
}

// The average over the audio data, so that compressed files give their
// real rate and PCM files rate x channels x bits.
int64_t BitRateOf(const TAudioFile& file, int64_t fileSize)
{
    const int64_t frames = file.frameCount();
    const int64_t dataBytes = fileSize - file.dataOffset;
    if (frames <= 0 || dataBytes <= 0 || file.samplePattern.sampleRate <= 0)
        return 0;
    return int64_t(double(dataBytes) * 8.0 * file.samplePattern.sampleRate / double(frames) + 0.5);
}

TAudioFileInfo InfoOf(const TAudioFile& file, int64_t fileSize)
{
    TAudioFileInfo info;
    info.sampleRate = file.samplePattern.sampleRate;
    info.bitsPerSample = file.samplePattern.signedBitDepth();
    info.channels = file.samplePattern.channelLayout.channelCount;
    info.lengthFrames = file.frameCount();
    info.bitRate = BitRateOf(file, fileSize);
    return info;
}

TAudioFileInfo ReadInfo(const QString& path, int64_t fileSize)
{
    if (const std::shared_ptr<TAudioFile> open = OpenFileRegistry::findOpenFile(path))
        return InfoOf(*open, fileSize);
    try {
        const auto file = std::make_shared<TAudioFile>();
        ReadAudioHeader(*file, nullptr, path, false, false, nullptr, 1, nullptr, nullptr, false);
        return InfoOf(*file, fileSize);
    } catch (...) {
        return {}; // not audio, or damaged: no audio information
    }
}

} // namespace

TAudioFileInfo LookUpAudioFileInfo(const QFileInfo& file)
{
    QFileInfo current(file);
    current.refresh();
    if (!current.isFile())
        return {};
    const QString path = current.absoluteFilePath();
    const int64_t size = current.size();
    const QDateTime modified = current.lastModified();
    QHash<QString, TCachedInfo>& cache = Cache();
    const auto kept = cache.constFind(path);
    if (kept != cache.cend() && kept->size == size && kept->modified == modified)
        return kept->info;
    const TAudioFileInfo info = ReadInfo(path, size);
    cache.insert(path, {size, modified, info});
    return info;
}

void ClearAudioFileInfoCache()
{
    Cache().clear();
}
