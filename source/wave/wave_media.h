#pragma once

// TWaveMedia: the medium of a montage source that plays an audio-file
// document. It answers from the document's current version and keeps the
// document open while a clip uses it. Cached readers (keyed by the
// montage's reader key) belong to the document, so every medium of one
// document shares them; they are reached under the document's mutex, from
// the montage's streaming threads.

#include "lib.qtx/source/documents/media/clip_media.h"
#include "source/wave/wave.h"

#include <functional>
#include <memory>

class TWaveReaderTable;

class TWaveMedia final : public AMedia
{
public:
    explicit TWaveMedia(TWave& wave);
    ~TWaveMedia() override;

    void filePaths(QStringList& paths, const QString* baseFolder, QString* key) const override;
    QString displayName(uint8_t flags, int extra) const override;
    int64_t lengthInFrames(int sampleRate) const override;
    void closeReader(int64_t readerKey) override;
    // 16, or 4 while an image is built, or 0x10010 when one cannot be had.
    int preparePeakData(int first, int second) override;
    void showInEditor(int64_t first, int64_t last, int64_t cursor, uint8_t flags, double zoom,
                      const TDocViewPlacement& placement) override;
    bool setTimeReference(int64_t frames) override;
    int64_t timeReference() const override;
    void openReader(int64_t readerKey, const TMediaStreamOptions* options) override;
    // Arrays of masked channels the file lacks get zeros.
    int readFloat(float* const* channels, int64_t start, int count, uint64_t channelMask,
                  const TMediaStreamOptions* options, int flags) override;
    int readDouble(double* const* channels, int64_t start, int count, uint64_t channelMask,
                   const TMediaStreamOptions* options, int flags) override;
    int readDoubleForReader(void* streamContext, int64_t readerKey, int64_t start, int count, uint64_t channelMask,
                            double* const* channels, int offset, const TMediaStreamOptions* options) override;
    int64_t fileSize() const override;
    QDateTime lastModified() const override;
    void keepMarkerFile() override;
    bool getSamplePattern(TSamplePattern& pattern) const override;
    bool getSamplePatternAlt(TSamplePattern& pattern) const override;
    int mediaKind() const override { return int(EMediaKind::Audio); }
    bool isAudioOfVideo() const override;
    TRetainPtr<TMarkerSequence> markers() const override;

    TWave& wave() const { return *m_wave; }

private:
    template <typename TSample>
    int readThroughStreamer(TSample* const* channels, int64_t start, int count, uint64_t channelMask);

    TWave* m_wave;
    std::shared_ptr<TWaveReaderTable> m_readers;
};

TRetainPtr<AMedia> CreateWaveMedia(TWave& wave);

// What the view layer does when a medium shows its range in the editor:
// bring the range into view, and with a positive zoom set it and centre on
// the cursor. Installed by the view layer; without it nothing scrolls.
struct TWaveMediaViewHooks
{
    std::function<void(TWave&, int64_t first, int64_t last)> showRange;
    std::function<void(TWave&, double zoom, int64_t centre)> zoomAt;
};
void SetWaveMediaViewHooks(TWaveMediaViewHooks hooks);
