#include "source/audio_files/peaks/image_build_pass.h"

#include "source/audio_files/audio_file.h"
#include "dsp/interleaved_conversion.h"
#include "foundation/events/progress_observer.h"
#include "foundation/files/file.h"
#include "foundation/files/memory_file.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace {

constexpr int64_t kReadBytes = 1 << 20;

// Frames of the file read in large pieces, handed out in processor blocks.
class TFrameSource
{
public:
    explicit TFrameSource(const TAudioFile& file)
        : m_file(file)
        , m_frameSize(file.frameSize())
        , m_frames(file.frameCount())
    {
        if (const TFile* disk = file.diskFile())
            m_disk = std::make_unique<TFile>(disk->path(), TFileOpenMode(EOpenFlag::Read | EOpenFlag::ShareReadWrite
                                                                          | EOpenFlag::SequentialScan));
    }

    // The bytes of frames [first, first + count) of the file, count within
    // the file; null on a read error.
    const uint8_t* read(int64_t first, int64_t count)
    {
        const int64_t bytes = count * m_frameSize;
        const int64_t position = m_file.dataOffset + first * m_frameSize;
        std::shared_lock lock(m_file.lock());
        if (m_disk) {
            m_buffer.resize(size_t(bytes));
            if (!m_disk->readAt(position, m_buffer.data(), int(bytes), false))
                return nullptr;
            return m_buffer.data();
        }
        const TMemoryFile* memory = m_file.memoryFile();
        if (!memory || position < 0 || position + bytes > memory->bytes.size())
            return nullptr;
        m_buffer.assign(reinterpret_cast<const uint8_t*>(memory->bytes.constData()) + position,
                        reinterpret_cast<const uint8_t*>(memory->bytes.constData()) + position + bytes);
        return m_buffer.data();
    }

    int64_t frames() const { return m_frames; }
    int32_t frameSize() const { return m_frameSize; }

private:
    const TAudioFile& m_file;
    std::unique_ptr<TFile> m_disk;
    std::vector<uint8_t> m_buffer;
    const int32_t m_frameSize;
    const int64_t m_frames;
};

} // namespace

bool RunImageBuildPass(const TAudioFile& file, const TImagePassRange& range, IImageBlockProcessor& processor,
                       IProgressObserver* observer)
{
    const int32_t channels = int32_t(file.channelCount());
    const int32_t format = file.samplePattern.sampleFormat;
    TFrameSource source(file);
    if (channels <= 0 || source.frameSize() <= 0 || (!file.diskFile() && !file.memoryFile()))
        return false;

    const int64_t lastFrame = range.last < 0 ? source.frames() - 1 : range.last;
    const int64_t first = range.first - range.margin;
    const int64_t end = lastFrame + 1 + range.margin;
    const int64_t total = std::max<int64_t>(end - first, 0);
    const int32_t blockFrames = std::max(processor.preferredBlockSize(), 1);
    const int64_t readFrames =
        std::max<int64_t>(blockFrames, kReadBytes / source.frameSize() / blockFrames * blockFrames);

    std::vector<float> samples(size_t(channels) * size_t(blockFrames));
    std::vector<float*> pointers(static_cast<size_t>(channels));
    for (int32_t c = 0; c < channels; ++c)
        pointers[size_t(c)] = samples.data() + size_t(c) * size_t(blockFrames);

    int lastPercent = -1;
    int32_t phase = 0;
    for (int64_t position = first; position < end;) {
        const int64_t pieceEnd = std::min(end, position + readFrames);
        // The part of the piece inside the file.
        const int64_t inFirst = std::clamp<int64_t>(position, 0, source.frames());
        const int64_t inEnd = std::clamp<int64_t>(pieceEnd, 0, source.frames());
        const uint8_t* bytes = nullptr;
        if (inEnd > inFirst && !(bytes = source.read(inFirst, inEnd - inFirst)))
            return false;
        for (; position < pieceEnd; position += blockFrames) {
            const int32_t frames = int32_t(std::min<int64_t>(blockFrames, pieceEnd - position));
            std::fill(samples.begin(), samples.end(), 0.0f);
            const int64_t from = std::max(position, inFirst);
            const int64_t to = std::min(position + frames, inEnd);
            if (to > from)
                DecodeInterleavedToFloat(bytes, from - inFirst, channels, -1, int32_t(to - from), pointers.data(),
                                         int32_t(from - position), 0, format);
            if (range.midSide && channels >= 2) {
                float* left = pointers[0];
                float* right = pointers[1];
                for (int32_t i = 0; i < frames; ++i) {
                    const float l = left[i];
                    const float r = right[i];
                    left[i] = (l + r) * 0.5f;
                    right[i] = (l - r) * 0.5f;
                }
            }
            if (processor.process(pointers.data(), frames, phase) < 0)
                return false;
            phase = 1;
            if (observer && total > 0) {
                const int percent = int((position + frames - first) * 100 / total);
                if (percent != lastPercent) {
                    lastPercent = percent;
                    if (observer->progress(double(percent) / 100.0) != 0)
                        return false;
                }
            }
        }
    }
    return processor.process(pointers.data(), 0, 2) >= 0;
}
