#include "source/audio_process/file_output_task.h"

#include "source/audio_process/rendered_audio_delivery.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/wave/wave.h"
#include "source/wave/wave_rendering.h"
#include "source/wave/wave_transaction_kinds.h"

#include "foundation/files/memory_file.h"
#include "foundation/folders/temp_folders.h"
#include "foundation/paths/path.h"
#include "foundation/tasks/main_thread_message.h"

#include <QtCore/QDir>

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <optional>
#include <utility>

namespace {

// The scratch data is raw little-endian 64-bit float frames, as the blocks arrive.
TSamplePattern OutputTaskScratchPattern(const TSamplePattern& pattern)
{
    TSamplePattern scratch = pattern;
    scratch.sampleFormat = kFormatFloat64;
    scratch.setSizeFromFormat();
    return scratch;
}

// The record's marker mode as the delivery takes it: 9 and 0 hold; anything
// else keeps the markers unless the length changes.
int32_t OutputTaskMarkerMode(EProcessMarkerMode mode)
{
    switch (mode) {
    case EProcessMarkerMode::NeverRescale:
    case EProcessMarkerMode::Rescale:
        return int32_t(mode);
    default:
        return int32_t(EProcessMarkerMode::Keep);
    }
}

// The delivery runs where documents live. Without a transaction
// of its own (no undo text) the edit still goes through one, so that it is
// announced and joins any transaction around the run.
class TOutputTaskDelivery final : public AMainThreadTaskMessage
{
public:
    explicit TOutputTaskDelivery(const TRenderedAudioRequest& request)
        : AMainThreadTaskMessage(0)
        , m_request(request)
    {
    }

    void execute() override
    {
        try {
            std::optional<TScopedWaveTransaction> plain;
            if (!m_request.withUndo && m_request.inPlace && m_request.source)
                plain.emplace(*m_request.source, WaveKinds::kAudioProcessed);
            try {
                result = DeliverRenderedAudio(m_request);
                delivered = result != nullptr;
            } catch (...) {
                if (plain)
                    plain->disable();
                throw;
            }
        } catch (...) {
            // None may cross the event loop: the poster raises it.
            if (!completionEvent)
                throw;
            m_failure = std::current_exception();
        }
    }

    void finishOnMainThread()
    {
        PostMainThreadTaskMessageAndWait(*this);
        if (m_failure)
            std::rethrow_exception(std::exchange(m_failure, nullptr));
    }

    bool delivered = false;
    TRetainPtr<TWave> result;

private:
    const TRenderedAudioRequest& m_request;
    std::exception_ptr m_failure;
};

} // namespace

TFileOutputTask::TFileOutputTask(const TSamplePattern& pattern, const TAudioFileFormatConfig& format,
                                 const QString& title, TWave* document, const TAudioRange& range,
                                 uint64_t deliveryMask, const QString* outputPath)
    : m_pattern(OutputTaskScratchPattern(pattern))
    , m_format(format)
    , m_title(title)
    , m_document(document)
    , m_range(range)
    , m_deliveryMask(deliveryMask)
{
    if (outputPath)
        m_outputPath = *outputPath;
    // Mid/side over one channel of the pair writes both back; the edit stays on the one.
    if (std::popcount(range.channelMask) == 1 && std::popcount(deliveryMask) == 2
        && (range.channelMask & deliveryMask) != 0)
        m_midSideEditChannel = std::countr_zero(range.channelMask);
    m_scratch.setFileName(
        GetTempFilePath(TPath(QDir::tempPath()), QStringLiteral("kzprocess"), u"raw").toSystemPath());
    m_scratchOpen = m_scratch.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

TFileOutputTask::~TFileOutputTask()
{
    if (m_scratch.isOpen())
        m_scratch.close();
    if (!m_terminated || m_scratch.exists())
        m_scratch.remove();
}

bool TFileOutputTask::write(const double* const* channels, int32_t frames)
{
    if (!m_scratchOpen || m_terminated)
        return false;
    if (frames <= 0)
        return true;
    const int32_t channelCount = m_pattern.channelLayout.channelCount;
    m_interleaved.resize(size_t(frames) * size_t(channelCount));
    double* out = m_interleaved.data();
    for (int32_t f = 0; f < frames; ++f) {
        for (int32_t c = 0; c < channelCount; ++c)
            *out++ = channels[c][f];
    }
    const qint64 bytes = qint64(m_interleaved.size() * sizeof(double));
    if (m_scratch.write(reinterpret_cast<const char*>(m_interleaved.data()), bytes) != bytes)
        return false;
    m_frames += frames;
    return true;
}

std::shared_ptr<TAudioFile> TFileOutputTask::resultFile()
{
    if (m_frames == 0) {
        m_scratch.remove();
        std::unique_ptr<TMemoryFile> nothing = std::make_unique<TMemoryFile>(0);
        auto file = std::make_shared<TAudioFile>(nothing, m_pattern);
        file->setFrameCount(0);
        return file;
    }
    TAudioFileOpenOptions options;
    options.path = m_scratch.fileName();
    options.pattern = &m_pattern;
    options.rawWithPattern = true;
    options.frameCountOrWavOption = m_frames;
    options.openMode = kOpenDeleteOnClose; // the scratch file goes with the last reader
    return OpenAudioFile(options);
}

TRetainPtr<TWave> TFileOutputTask::resultDocument(const std::shared_ptr<TAudioFile>& file,
                                                  const TProcessFinishRecord& record)
{
    // The document keeps its own sample format; the channels and rate are the run's.
    TSamplePattern documentFormat = m_pattern;
    if (m_document) {
        documentFormat.sampleFormat = m_document->audioFormat().sampleFormat;
        documentFormat.setSizeFromFormat();
    }
    if (m_frames == 0)
        return TWave::createEmpty(nullptr, documentFormat);
    return TWave::createFromAudioFile(nullptr, file, record.markers, BUntitledCopy(true), documentFormat);
}

namespace {

// A new untitled document of the rendered audio, placed in the project.
// It takes the scratch file's 64-bit float samples as they are, and the
// scratch file is never its own file. No undo: nothing existed before it.
TRetainPtr<TWave> OutputTaskDeliverNewDocument(const std::shared_ptr<TAudioFile>& file, TProcessFinishRecord& record,
                                               const TAudioRange& range, const QString& title)
{
    TRenderedAudioRequest request;
    request.renderedFile = file;
    request.first = range.first;
    request.last = range.last;
    request.markers = record.markers;
    request.withUndo = false;
    request.openResult = true;
    request.markerMode = OutputTaskMarkerMode(record.markerMode);
    request.title = title;
    request.dockLocation = record.dockLocation;

    TOutputTaskDelivery delivery(request);
    if (record.postToMainThread)
        delivery.finishOnMainThread();
    else
        delivery.execute();
    return delivery.result;
}

} // namespace

bool TFileOutputTask::deliverInPlace(const std::shared_ptr<TAudioFile>& file, TProcessFinishRecord& record)
{
    TRenderedAudioRequest request;
    request.renderedFile = file;
    request.source = m_document;
    request.first = m_range.first;
    request.last = m_range.last;
    for (int32_t c = 0; c < 64; ++c) {
        if ((m_deliveryMask >> c) & 1)
            request.channelAssignment.append(c);
    }
    request.midSideEditChannel = m_midSideEditChannel;
    request.inPlace = true;
    request.withUndo = record.withUndo;
    request.openResult = true;
    request.markerMode = OutputTaskMarkerMode(record.markerMode);
    request.title = m_title;
    if (record.openTransaction) {
        request.openTransaction = record.openTransaction.get();
        request.openTransactionDocument = m_document;
    }

    TOutputTaskDelivery delivery(request);
    if (record.postToMainThread)
        delivery.finishOnMainThread();
    else
        delivery.execute();
    return delivery.delivered;
}

bool TFileOutputTask::terminate(bool commit, TProcessFinishRecord& record, bool cancelled,
                                QStringList* outputPaths)
{
    m_terminated = true;
    if (m_scratch.isOpen())
        m_scratch.close();
    // The caller's transaction ends with the delivery; it records a step
    // only when the document received the result.
    struct TOpenTransactionEnd
    {
        std::unique_ptr<TScopedWaveTransaction> transaction;
        bool keep = false;
        ~TOpenTransactionEnd()
        {
            if (transaction && !keep)
                transaction->disable();
        }
    } openTransaction{std::move(record.openTransaction)};
    if (!commit || cancelled || !m_scratchOpen) {
        m_scratch.remove();
        // Dropping a result is a clean end; only a cancel or a scratch file
        // that never opened is not.
        return !cancelled && m_scratchOpen;
    }

    const std::shared_ptr<TAudioFile> file = resultFile();
    if (!file)
        return false;
    if (!m_outputPath && !record.toNewDocument) {
        if (!m_document || !deliverInPlace(file, record))
            return false;
        openTransaction.keep = true;
        return true;
    }

    if (m_outputPath) {
        const TRetainPtr<TWave> result = resultDocument(file, record);
        if (!result)
            return false;
        // Throws with the user's message when the file cannot be written.
        WriteWaveRange(*result, {0, result->length() - 1}, result->channelMask(), m_format, *m_outputPath, nullptr);
        if (outputPaths)
            outputPaths->append(QDir::toNativeSeparators(*m_outputPath));
    }
    if (record.toNewDocument) {
        m_newDocument = OutputTaskDeliverNewDocument(file, record, m_range, m_title);
        return m_newDocument != nullptr;
    }
    return true;
}
