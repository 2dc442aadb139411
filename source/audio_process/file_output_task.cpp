#include "source/audio_process/file_output_task.h"

#include "source/audio_process/rendered_audio_delivery.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/wave/wave.h"
#include "source/wave/wave_rendering.h"
#include "source/wave/wave_transaction_kinds.h"

#include "foundation/folders/temp_folders.h"
#include "foundation/paths/path.h"

#include <QtCore/QDir>
#include <QtCore/QMutexLocker>

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// The scratch data is raw little-endian 64-bit float frames, as the blocks arrive.
TSamplePattern OutputTaskScratchPattern(const TSamplePattern& pattern)
{
    TSamplePattern scratch = pattern;
    scratch.sampleFormat = kFormatFloat64;
    scratch.setSizeFromFormat();
    return scratch;
}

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

TRetainPtr<TWave> TFileOutputTask::resultDocument(const TProcessFinishRecord& record)
{
    // The document keeps its own sample format; the channels and rate are the run's.
    TSamplePattern documentFormat = m_pattern;
    if (m_document) {
        documentFormat.sampleFormat = m_document->audioFormat().sampleFormat;
        documentFormat.setSizeFromFormat();
    }
    if (m_frames == 0) {
        m_scratch.remove();
        return TWave::createEmpty(nullptr, documentFormat);
    }
    TAudioFileOpenOptions options;
    options.path = m_scratch.fileName();
    options.pattern = &m_pattern;
    options.rawWithPattern = true;
    options.frameCountOrWavOption = m_frames;
    options.openMode = kOpenDeleteOnClose; // the scratch file goes with the last reader
    const std::shared_ptr<TAudioFile> file = OpenAudioFile(options);
    if (!file)
        return {};
    return TWave::createFromAudioFile(nullptr, file, record.markers, BUntitledCopy(true), documentFormat);
}

void TFileOutputTask::deliverInPlace(TWave& target, TWave& result, TProcessFinishRecord& record)
{
    TScopedWaveTransaction transaction(target, WaveKinds::kAudioProcessed);
    if (record.withUndo && !m_title.isEmpty())
        transaction.setUndoTextOverride(m_title);
    const QMutexLocker lock(&target.mutex());
    const TRetainPtr<TWaveModel> source = result.currentModel();
    const int64_t replaced = m_range.length();
    try {
        int32_t index = 0;
        for (int32_t c = 0; c < 64 && index < source->channelLists.size(); ++c) {
            if (!((m_deliveryMask >> c) & 1))
                continue;
            TAudioSegmentList* list = target.writableChannelSegments(c);
            const TAudioSegmentList::Ptr replacement = ChannelList(source->channelLists, index++);
            if (!list)
                continue;
            const int64_t last = std::min(m_range.last, list->length() - 1);
            if (replaced > 0 && last >= m_range.first)
                list->removeRange(m_range.first, last);
            if (replacement && replacement->length() > 0)
                list->insertList(m_range.first, replacement->copyRange(0, replacement->length() - 1));
        }
        TWave::equalizeChannelLengths(target.writableModel(), false);
    } catch (...) {
        TWave::equalizeChannelLengths(target.writableModel(), false);
        transaction.disable();
        throw;
    }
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

    const TRetainPtr<TWave> result = resultDocument(record);
    if (!result)
        return false;

    if (m_outputPath) {
        // Throws with the user's message when the file cannot be written.
        WriteWaveRange(*result, {0, result->length() - 1}, result->channelMask(), m_format, *m_outputPath, nullptr);
        if (outputPaths)
            outputPaths->append(QDir::toNativeSeparators(*m_outputPath));
    }
    if (record.toNewDocument) {
        m_newDocument = result;
        const auto& place = RenderedAudioDeliveryHooks().placeDocument;
        return !place || place(result, record.dockLocation);
    }
    if (m_outputPath)
        return true;

    if (!m_document)
        return false;
    const int64_t lengthBefore = m_document->length();
    deliverInPlace(*m_document, *result, record);
    openTransaction.keep = true;
    if (m_document->length() != lengthBefore)
        m_document->emitDataAndSizeChanged();
    return true;
}
