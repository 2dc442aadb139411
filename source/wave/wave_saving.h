#pragma once

// Writing an audio-file document to a file: the synchronous writer that
// every save of the document goes through, and the saving thread that runs
// it in the background while the document stays locked.
//
// The writer reads a retained version, never the document, so it may run
// on any thread. It writes a temporary file beside the target and moves it
// over the target only when the whole file is written: a failed save
// leaves the old file as it was.

#include "source/wave/wave_version.h"

#include "foundation/threads/thread.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

class TAudioFileFormatConfig;
class TWave;

struct TWaveWriteResult
{
    bool written = false;
    QString error; // the user's message when not written
};

// Plain WAV (PCM or float) at the format's depth, or at the document's
// when the format takes the source's; the sample rate is the document's.
// The markers go to the marker file beside the target (deleted when there
// are none), since this writer puts no marker chunks into the file.
[[nodiscard]] TWaveWriteResult WriteWaveDocument(const TRetainPtr<TWaveVersion>& version,
                                                 const TAudioFileFormatConfig& format, const QString& path);

// The background save of one document: writes the version it was given,
// then hands the result to the document on the main thread.
class TAudioFileSavingThread final : public TThread
{
public:
    TAudioFileSavingThread(TWave& wave, TRetainPtr<TWaveVersion> version,
                           std::shared_ptr<const TAudioFileFormatConfig> format, const QString& path,
                           int32_t requestMode);
    ~TAudioFileSavingThread() override;

private:
    void save();

    QPointer<TWave> m_wave;
    TRetainPtr<TWaveVersion> m_version;
    std::shared_ptr<const TAudioFileFormatConfig> m_format;
    QString m_path;
    int32_t m_requestMode;
};
