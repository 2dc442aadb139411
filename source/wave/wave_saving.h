#pragma once

// Writing an audio-file document to a file: the synchronous writer that
// every save of the document goes through, and the saving thread that runs
// it in the background while the document stays locked.
//
// The writer reads a retained model, never the document, so it may run on
// any thread. It writes a new temporary file beside the target, flushes it
// to the disk and renames it over the target only when the whole file is
// written: a failed save leaves every existing file as it was. Open audio
// files at the target (the current model's or an undo version's) are first
// renamed aside and reopened there, so every version keeps reading the
// samples it was built on; the renamed file goes when its last reader closes.

#include "source/wave/wave_model.h"

#include "foundation/threads/thread.h"
#include "lib.qtx/source/documents/document.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

class QRecursiveMutex;
class TAudioFile;
class TAudioFileFormatConfig;
class TWave;

struct TWaveWriteResult
{
    bool written = false;
    QString error; // the user's message when not written
};

// What the writer needs beyond the model and the target.
struct TWaveWriteContext
{
    // The open files whose path is the target; renamed aside before the swap.
    QList<std::shared_ptr<TAudioFile>> filesAtTarget;
    // Held for the whole swap of files (the document's).
    QRecursiveMutex* documentMutex = nullptr;
};

// "The file "%1" is write-protected. ..." when the target, its folder or its
// peak file cannot be written (by access(W_OK)); empty otherwise.
QString WaveWriteProtectionError(const QString& target);

// Plain WAV (PCM or float) at the format's depth, or at the document's
// when the format takes the source's; the sample rate is the document's.
// The markers go to the marker file beside the target (deleted when there
// are none), since this writer puts no marker chunks into the file.
[[nodiscard]] TWaveWriteResult WriteWaveDocument(const TRetainPtr<TWaveModel>& model,
                                                 const TAudioFileFormatConfig& format, const QString& path,
                                                 const TWaveWriteContext& context = {});

// "1 ms" below 2 ms, "%1 ms" below 100 ms, then the common duration text.
QString ElapsedTimeText(const QElapsedTimer& start);

// The background save of one document: writes the model it was given, then
// hands the result to the document on the main thread. The document stays
// retained and locked until that hand-over has run.
class TAudioFileSavingThread final : public TThread
{
public:
    TAudioFileSavingThread(TWave& wave, TRetainPtr<TWaveModel> model,
                           std::shared_ptr<const TAudioFileFormatConfig> format, const QString& path,
                           int32_t requestMode);
    ~TAudioFileSavingThread() override;

private:
    void save();

    TRetainPtr<TWave> m_wave;
    std::shared_ptr<TDocumentLocker> m_locker;
    TRetainPtr<TWaveModel> m_model;
    std::shared_ptr<const TAudioFileFormatConfig> m_format;
    QString m_path;
    int32_t m_requestMode;
    TWaveWriteContext m_context;
};
