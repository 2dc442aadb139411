#pragma once

// AMedia: what a montage source plays or shows (an audio file, a picture, a
// video or nothing), reached through one interface. Each concrete medium
// wraps one open document and keeps it alive; TVoidMedia wraps none and
// stands for an empty, silent source. Media are counted atomically and may
// be retained and released on any thread.

#include "audio_types/sample_pattern.h"
#include "source/shared/ref_counted.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>

class QObject;
class TDocument;
class TDocViewPlacement;
class TMarkerSequence;

enum class EMediaKind : int32_t {
    Audio = 0,
    Picture = 1,
    Video = 2,
    Text = 3,
};

// The stream options and further arguments of the audio streamer pass
// through a medium untouched.
struct TMediaStreamOptions;

class AMedia : public TRefCounted<TAtomicReferenceCounter>
{
public:
    AMedia();
    explicit AMedia(TDocument* document);
    virtual ~AMedia();
    AMedia(const AMedia&) = delete;
    AMedia& operator=(const AMedia&) = delete;

    // The first file path (even when empty); with a key, one text naming
    // the files, followed by their paths relative to the base folder.
    virtual void filePaths(QStringList& paths, const QString* baseFolder, QString* key) const;
    virtual QString displayName(uint8_t flags, int extra) const;
    virtual bool isUntitled() const;
    virtual bool isModified() const;
    virtual int64_t lengthInFrames(int sampleRate) const = 0;
    virtual void closeReader(int64_t readerKey);
    virtual void reservedHookA() {}
    virtual void reservedHookB() {}
    // 16: nothing to prepare.
    virtual int preparePeakData(int first, int second);
    // The range's frames, first and last inclusive ({0, -1}: the process range).
    virtual void showInEditor(int64_t first, int64_t last, int64_t cursor, uint8_t flags, double zoom,
                              const TDocViewPlacement& placement);
    virtual bool setTimeReference(int64_t frames);
    // -1 when there is none.
    virtual int64_t timeReference() const;
    virtual void openReader(int64_t readerKey, const TMediaStreamOptions* options);
    // Frames delivered into the arrays of the masked channels.
    virtual int readFloat(float* const* channels, int64_t start, int count, uint64_t channelMask,
                          const TMediaStreamOptions* options, int flags);
    virtual int readDouble(double* const* channels, int64_t start, int count, uint64_t channelMask,
                           const TMediaStreamOptions* options, int flags);
    virtual int readDoubleForReader(void* streamContext, int64_t readerKey, int64_t start, int count,
                                    uint64_t channelMask, double* const* channels, int offset,
                                    const TMediaStreamOptions* options);
    // -1 when the file does not exist; 0 without document.
    virtual int64_t fileSize() const;
    virtual QDateTime lastModified() const;
    virtual void keepMarkerFile() {}
    virtual uint64_t documentId() const;
    virtual bool getSamplePattern(TSamplePattern& pattern) const;
    virtual bool getSamplePatternAlt(TSamplePattern& pattern) const;
    virtual int mediaKind() const = 0;
    virtual bool isAudioOfVideo() const;
    virtual TRetainPtr<TMarkerSequence> markers() const;

    TDocument* document() const { return m_document; }

protected:
    TDocument* m_document = nullptr;
    TRetainPtr<TDocument> m_documentRef;
};

// An empty, silent source: one day of zeros.
class TVoidMedia final : public AMedia
{
public:
    TVoidMedia() = default;

    void filePaths(QStringList& paths, const QString* baseFolder, QString* key) const override;
    QString displayName(uint8_t flags, int extra) const override;
    bool isUntitled() const override { return false; }
    int64_t lengthInFrames(int sampleRate) const override;
    // real-time: no locks, no allocation
    int readFloat(float* const* channels, int64_t start, int count, uint64_t channelMask,
                  const TMediaStreamOptions* options, int flags) override;
    // real-time: no locks, no allocation
    int readDouble(double* const* channels, int64_t start, int count, uint64_t channelMask,
                   const TMediaStreamOptions* options, int flags) override;
    // real-time: no locks, no allocation
    int readDoubleForReader(void* streamContext, int64_t readerKey, int64_t start, int count, uint64_t channelMask,
                            double* const* channels, int offset, const TMediaStreamOptions* options) override;
    int64_t fileSize() const override { return 0; }
    QDateTime lastModified() const override { return {}; }
    uint64_t documentId() const override { return 0; }
    int mediaKind() const override { return int(EMediaKind::Audio); }
};

// The kind's name ("Audio", "Picture", "Video", "Text"); empty for others.
QString MediaKindName(int kind);

// Makes the medium of a document. The concrete media live with their
// documents above this layer and register their makers at start, one per
// kind (a null maker removes it); a maker answers null for a document that
// is not its own. The makers are asked audio first, then picture, then
// video, whatever the order they registered in. Null for a document no
// maker takes.
using TMediaMaker = TRetainPtr<AMedia> (*)(QObject* document);
void RegisterMediaMaker(EMediaKind kind, TMediaMaker maker);
TRetainPtr<AMedia> CreateMediaForDocument(QObject* document);

// The key text of a medium's paths: one path, or two joined by "|", then
// with a base folder each path relative to it after another "|"; empty
// for any other number of paths.
QString MediaKeyText(const QStringList& paths, const QString* baseFolder);
