#include "source/audio_process/offline_runner.h"

#include "source/audio_engine/read_map/read_map.h"
#include "source/audio_files/file_read_setup.h"
#include "source/audio_process/file_output_task.h"
#include "source/wave/wave.h"
#include "source/wave/wave_input_streamer.h"

#include "audio_types/channel_groups.h"
#include "foundation/events/progress_observer.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/dialogs/progress/scoped_progress_bar.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <limits>
#include <optional>

namespace {

// Sequential reads of a known range: purpose and options as the file layer
// defines them for one-shot readers (1 MiB blocks, 1000 ms).
constexpr int32_t kRunnerReadPurpose = 69;
constexpr uint64_t kRunnerReadOptions = (uint64_t(1000) << 32) | 1;
constexpr int kRunnerProgressMode = 1; // cancellable
constexpr int kRunnerProgressDelayMs = 500;

QString RunnerPassText(const QString& title, int32_t pass)
{
    if (pass < 2)
        return title;
    return title + QCoreApplication::translate("TWave", " (pass #%1)").arg(pass);
}

// The frames of the file a pass reads, and the zero frames around them
// where the range and its margins reach beyond the file.
struct TRunnerSpan
{
    int64_t start = 0;
    int64_t end = -1;
    int64_t leadingZeros = 0;
    int64_t trailingZeros = 0;
};

TRunnerSpan RunnerClippedSpan(int64_t first, int64_t last, int64_t margin, int64_t fileLength)
{
    TRunnerSpan span;
    span.start = first - margin;
    if (span.start < 0) {
        span.leadingZeros = -span.start;
        span.start = 0;
    }
    span.end = last + margin;
    if (span.end >= fileLength) {
        span.trailingZeros = span.end - fileLength + 1;
        span.end = fileLength - 1;
    }
    return span;
}

template <typename T>
void RunnerZeroFrames(TSampleBuffer<T>& buffer, int32_t at, int32_t frames)
{
    for (int32_t c = 0; c < buffer.channelCount(); ++c)
        std::fill_n(buffer.channel(c) + at, frames, T(0));
}

// mid = (l + r) / 2 and side = (l - r) / 2 over channels 0 and 1.
template <typename T>
void RunnerToMidSide(TSampleBuffer<T>& buffer, int32_t at, int32_t frames)
{
    if (buffer.channelCount() < 2)
        return;
    T* left = buffer.channel(0) + at;
    T* right = buffer.channel(1) + at;
    for (int32_t i = 0; i < frames; ++i) {
        const T l = left[i];
        const T r = right[i];
        left[i] = (l + r) / 2;
        right[i] = (l - r) / 2;
    }
}

void RunnerFromMidSide(TSampleBuffer<double>& buffer, int32_t frames)
{
    if (buffer.channelCount() < 2)
        return;
    double* mid = buffer.channel(0);
    double* side = buffer.channel(1);
    for (int32_t i = 0; i < frames; ++i) {
        const double m = mid[i];
        const double s = side[i];
        mid[i] = m + s;
        side[i] = m - s;
    }
}

// The unselected component of a mid/side run with one component selected:
// saved frame by frame as the range's frames are read, given back in the
// same order as output frames are written, never more than were saved.
class TRunnerSavedComponent
{
public:
    void clear()
    {
        m_frames.clear();
        m_read = 0;
    }
    void save(const double* frames, int32_t count)
    {
        if (m_read > 0 && m_read == m_frames.size()) {
            m_frames.clear();
            m_read = 0;
        }
        m_frames.insert(m_frames.end(), frames, frames + count);
    }
    // Copies up to count saved frames into out; returns how many.
    int32_t restore(double* out, int32_t count)
    {
        const int32_t available = int32_t(std::min<size_t>(m_frames.size() - m_read, size_t(std::max(count, 0))));
        std::copy_n(m_frames.data() + m_read, available, out);
        m_read += size_t(available);
        return available;
    }

private:
    std::vector<double> m_frames;
    size_t m_read = 0;
};

// A progress sink for one pass: the caller's observer, or a progress
// display of the runner's own whose cancel raises the silent exception.
class TRunnerPassProgress
{
public:
    TRunnerPassProgress(QWidget* parent, IProgressObserver* observer, int64_t total, const QString& text,
                        int progressMode)
        : m_observer(observer)
        , m_total(std::max<int64_t>(total, 1))
    {
        if (!observer)
            m_bar.emplace(parent, std::max<int64_t>(total, 0), text, progressMode, kRunnerProgressDelayMs, false);
    }
    // False when the observer asks to cancel.
    bool step(int64_t done)
    {
        if (m_observer)
            return m_observer->progress(double(done) / double(m_total)) != 1;
        m_bar->setProgress(done, true);
        return true;
    }
    bool hasObserver() const { return m_observer != nullptr; }

private:
    IProgressObserver* m_observer;
    int64_t m_total;
    std::optional<TScopedProgressBar> m_bar;
};

// The masked channels of the version; 0 or bits beyond it count as every channel there is.
uint64_t RunnerChannelMask(uint64_t mask, uint64_t versionMask)
{
    const uint64_t inside = mask & versionMask;
    return inside ? inside : versionMask;
}

// The lowest n channels, n being every channel of the layout.
bool RunnerIsWholeLayout(uint64_t mask, const TChannelLayout& layout)
{
    const int32_t count = std::popcount(mask);
    return count > 0 && mask == LowChannelMask(count) && count == layout.channelCount;
}

void RunnerDropTransaction(std::unique_ptr<TScopedWaveTransaction>& transaction)
{
    if (transaction)
        transaction->disable();
    transaction.reset();
}

} // namespace

bool ProcessWaveRange(QWidget* parent, TWave& document, const TAudioRange& range,
                      IReadWriteProcessor<double>& processor, TProcessWaveRangeOptions options)
{
    const TSamplePattern documentPattern = document.audioFormat();
    const int32_t layoutCode = documentPattern.channelLayout.layout;
    const TRetainPtr<TWaveModel> startVersion = document.currentModel();
    const uint64_t mask = RunnerChannelMask(range.channelMask, startVersion->channelMask());

    if (options.toNewDocument && std::popcount(mask) != 1 && !IsWholeGroupSelection(layoutCode, mask)
        && !RunnerIsWholeLayout(mask, documentPattern.channelLayout)) {
        RunnerDropTransaction(options.openTransaction);
        return false;
    }

    const double startTime = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    const int32_t sampleRate = options.sampleRate == -1 ? documentPattern.sampleRate : options.sampleRate;
    uint64_t inputMask = mask;
    int32_t inputChannels = std::popcount(mask);
    int32_t outputChannels = options.channelCount == -1 ? inputChannels : options.channelCount;
    // Mid and side are components of the first pair only.
    const bool midSide =
        options.stereoMode == 1 && documentPattern.channelLayout.channelCount >= 2 && (mask & ~uint64_t(0b11)) == 0;
    int32_t selectedComponent = -1; // mid/side with one component: 0 mid, 1 side
    if (midSide) {
        if (outputChannels != inputChannels) {
            RunnerDropTransaction(options.openTransaction);
            return false;
        }
        if (inputChannels == 1) {
            selectedComponent = std::countr_zero(mask) == 0 ? 0 : 1;
            inputMask = 0b11;
            inputChannels = outputChannels = 2;
        }
    }
    if (inputChannels <= 0 || outputChannels <= 0) {
        RunnerDropTransaction(options.openTransaction);
        return false;
    }

    const int64_t rangeLength = range.length();
    TSampleBuffer<double> input(inputChannels, kProcessBlockFrames);
    TSampleBuffer<double> output(outputChannels, kProcessBlockFrames);

    TChannelLayout outputLayout = TChannelLayout::fromChannelMask(inputMask);
    if (options.toNewDocument) {
        if (std::popcount(mask) == 1 || IsWholeGroupSelection(layoutCode, mask))
            outputLayout.setChannelCount(outputChannels, false);
        else
            outputLayout = documentPattern.channelLayout;
    }
    if (outputLayout.channelCount != outputChannels)
        outputLayout = TChannelLayout(outputChannels);
    TFileOutputTask task(TSamplePattern(kFormatFloat64, outputLayout, sampleRate), options.format, options.title,
                         &document, range, inputMask, options.outputPath);

    bool failed = false;
    bool cancelled = false;
    bool nextPass = true;
    int32_t pass = 0;
    TRunnerSavedComponent saved;
    std::vector<double*> inputPointers(static_cast<size_t>(inputChannels));
    try {
        while (nextPass && !failed) {
            nextPass = false;
            ++pass;
            saved.clear();
            const TRetainPtr<TWaveModel> version = document.currentModel();
            const int64_t fileLength = version ? version->length() : 0;
            TRunnerSpan span = RunnerClippedSpan(range.first, range.last, options.margin, fileLength);
            bool endOfFile = span.start > span.end;
            std::optional<TWaveInputStreamer<double>> streamer;
            if (!endOfFile)
                streamer.emplace(version, inputMask, TFileReadSpec(kRunnerReadPurpose, kRunnerReadOptions),
                                 TReadMapSystem(span.start, span.end + 1));
            TReadBlockRequest request;
            request.readAhead = true;
            TRunnerPassProgress progress(parent, options.observer, rangeLength - 1 + 2 * int64_t(options.margin),
                                         RunnerPassText(options.title, pass), kRunnerProgressMode);

            int64_t framesRead = 0;
            bool drain = false;
            while (true) {
                if (!progress.step(framesRead)) {
                    failed = cancelled = true;
                    processor.cancel();
                    break;
                }
                EProcessInput flag = kDrain;
                int32_t n = 0;
                if (!drain) {
                    input.setSize(inputChannels, kProcessBlockFrames);
                    if (span.leadingZeros > 0) {
                        n = int32_t(std::min<int64_t>(span.leadingZeros, kProcessBlockFrames));
                        RunnerZeroFrames(input, 0, n);
                        span.leadingZeros -= n;
                    }
                    if (n < kProcessBlockFrames && !endOfFile) {
                        for (int32_t c = 0; c < inputChannels; ++c)
                            inputPointers[size_t(c)] = input.channel(c);
                        const int64_t readPosition = span.start + framesRead;
                        const int32_t read =
                            streamer->readBlock(inputPointers.data(), n, kProcessBlockFrames - n, request);
                        if (read > 0) {
                            if (midSide)
                                RunnerToMidSide(input, n, read);
                            if (selectedComponent >= 0) {
                                // Only frames of the range go back; margin frames were never the document's to keep.
                                const int32_t other = 1 - selectedComponent;
                                const int64_t from = std::max(readPosition, range.first);
                                const int64_t to = std::min(readPosition + read - 1, range.last);
                                if (to >= from)
                                    saved.save(input.channel(other) + n + (from - readPosition),
                                               int32_t(to - from + 1));
                                std::memcpy(input.channel(other) + n, input.channel(selectedComponent) + n,
                                            sizeof(double) * size_t(read));
                            }
                            framesRead += read;
                            n += read;
                        } else {
                            endOfFile = true;
                        }
                    }
                    if (endOfFile && n < kProcessBlockFrames && span.trailingZeros > 0) {
                        const int32_t zeros = int32_t(std::min<int64_t>(kProcessBlockFrames - n, span.trailingZeros));
                        RunnerZeroFrames(input, n, zeros);
                        span.trailingZeros -= zeros;
                        n += zeros;
                    }
                    flag = n == 0 ? kEndOfInput : kBlock;
                }
                input.setSize(inputChannels, n);
                output.setSize(outputChannels, 0);
                const EProcessResult result = processor.process(MakeProcessBlockView(input), output, flag);
                if (result == kFailed) {
                    failed = true;
                    break;
                }
                if (result == kNextPass) {
                    nextPass = true;
                    break;
                }
                drain = result == kMoreOutput;
                const int32_t m = result == kNeedInput ? 0 : output.length();
                if (m > 0) {
                    if (midSide) {
                        if (selectedComponent >= 0)
                            saved.restore(output.channel(1 - selectedComponent), m);
                        RunnerFromMidSide(output, m);
                    }
                    if (!task.write(output.channelPointers(), m)) {
                        failed = true;
                        break;
                    }
                }
                // The end of input is told once: unless the processor drains, the pass ends.
                if (result == kFinished || (flag == kEndOfInput && !drain))
                    break;
            }
        }
    } catch (...) {
        RunnerDropTransaction(options.openTransaction);
        throw;
    }

    TProcessFinishRecord record;
    record.startTime = startTime;
    if (options.toNewDocument)
        record.dockLocation = options.dockLocation;
    record.openTransaction = std::move(options.openTransaction);
    record.withUndo = options.withUndo;
    record.toNewDocument = options.toNewDocument;
    if (!failed && (options.outputPath || options.toNewDocument)) {
        const TRetainPtr<TWaveModel> version = document.currentModel();
        if (version && version->markers) {
            if (range.isEmpty())
                record.markers = TRetainPtr<TMarkerSequence>(new TMarkerSequence(
                    *version->markers, {0, std::numeric_limits<int64_t>::max()}, 0, TMarker::ECopyMode::FreshIdentity));
            else
                record.markers = TRetainPtr<TMarkerSequence>(new TMarkerSequence(
                    *version->markers, {range.first, range.last + 1}, 0, TMarker::ECopyMode::FreshIdentity));
        }
    }
    if (options.neverRescaleMarkers)
        record.markerMode = EProcessMarkerMode::NeverRescale;
    else if (sampleRate == startVersion->audioFormat.sampleRate)
        record.markerMode = EProcessMarkerMode::Keep;
    else
        record.markerMode = EProcessMarkerMode::Rescale;
    record.postToMainThread = true;
    record.openResult = !options.outputPath || options.toNewDocument;

    const bool commit = !failed && (task.framesWritten() > 0 || options.commitEmpty);
    const bool delivered = task.terminate(commit, record, cancelled, options.outputPaths);
    if (options.newDocument)
        *options.newDocument = task.newDocument();
    return !failed && delivered;
}

namespace {

template <typename T>
bool AnalyseRange(QWidget* parent, const TRetainPtr<TWaveModel>& version, const TAudioRange& range,
                  int32_t margin, IReadOnlyProcessor<T>& processor, int32_t stereoMode, const QString& title,
                  IProgressObserver* observer, int progressMode)
{
    if (!version)
        return false;
    uint64_t mask = RunnerChannelMask(range.channelMask, version->channelMask());
    int32_t channels = std::popcount(mask);
    const bool midSide =
        stereoMode == 1 && version->audioFormat.channelLayout.channelCount >= 2 && (mask & ~uint64_t(0b11)) == 0;
    int32_t selectedComponent = -1;
    if (midSide && channels == 1) {
        selectedComponent = std::countr_zero(mask) == 0 ? 0 : 1;
        mask = 0b11;
        channels = 2;
    }
    const int32_t blockSize = std::max(processor.blockSize(), 1);
    const TRunnerSpan span = RunnerClippedSpan(range.first, range.last, margin, version->length());
    if (span.start > span.end)
        return false;
    const int64_t total = span.end - span.start + 1;
    const int64_t interval = observer ? std::max<int64_t>(observer->progressInterval(), 0) : 0;

    TSampleBuffer<T> block(channels, blockSize);
    std::vector<T*> pointers(static_cast<size_t>(channels));
    bool nextPass = true;
    int32_t pass = 0;
    while (nextPass) {
        nextPass = false;
        ++pass;
        TWaveInputStreamer<T> streamer(version, mask, TFileReadSpec(kRunnerReadPurpose, kRunnerReadOptions),
                                       TReadMapSystem(span.start, span.end + 1));
        TReadBlockRequest request;
        request.readAhead = true;
        std::optional<TScopedProgressBar> bar;
        if (!observer)
            bar.emplace(parent, total, RunnerPassText(title, pass), progressMode, kRunnerProgressDelayMs, false);
        std::optional<std::chrono::steady_clock::time_point> lastReport;
        int64_t framesRead = 0;
        while (true) {
            if (observer) {
                const auto now = std::chrono::steady_clock::now();
                if (!lastReport || std::chrono::duration_cast<std::chrono::milliseconds>(now - *lastReport).count()
                                       >= interval) {
                    lastReport = now;
                    if (observer->progress(double(framesRead) / double(total)) == 1) {
                        processor.cancel();
                        return false;
                    }
                }
            } else {
                bar->setProgress(framesRead, true);
            }
            block.setSize(channels, blockSize);
            for (int32_t c = 0; c < channels; ++c)
                pointers[size_t(c)] = block.channel(c);
            const int32_t read = std::max(streamer.readBlock(pointers.data(), 0, blockSize, request), 0);
            if (read > 0) {
                if (midSide)
                    RunnerToMidSide(block, 0, read);
                if (selectedComponent >= 0)
                    std::memcpy(block.channel(1 - selectedComponent), block.channel(selectedComponent),
                                sizeof(T) * size_t(read));
            }
            framesRead += read;
            block.setSize(channels, read);
            const EProcessInput flag = read == 0 ? kEndOfInput : kBlock;
            const EProcessResult result = processor.process(MakeProcessBlockView(block), flag);
            if (result == kFailed)
                return false;
            if (result == kNextPass) {
                nextPass = true;
                break;
            }
            if (result == kFinished || flag == kEndOfInput)
                break;
        }
    }
    return true;
}

template <typename T>
bool RunBufferPasses(QWidget* parent, const TSampleBuffer<T>& source, TSampleBuffer<T>& destination,
                     int32_t margin, IReadWriteProcessor<T>& processor, IProgressObserver* observer)
{
    const int32_t inputChannels = source.channelCount();
    const int32_t outputChannels = destination.channelCount() > 0 ? destination.channelCount() : inputChannels;
    TSampleBuffer<T> input(inputChannels, kProcessBlockFrames);
    TSampleBuffer<T> output(outputChannels, kProcessBlockFrames);
    TChannelCursor<T> cursor;
    cursor.assign(source.channelPointers(), inputChannels, inputChannels, 0);
    cursor.limit = source.length();
    cursor.frameCount = source.length();

    bool nextPass = true;
    int32_t pass = 0;
    while (nextPass) {
        nextPass = false;
        ++pass;
        destination.setSize(outputChannels, 0);
        cursor.position = 0;
        int64_t leadingZeros = std::max(margin, 0);
        int64_t trailingZeros = std::max(margin, 0);
        TRunnerPassProgress progress(parent, observer, int64_t(source.length()) + 2 * int64_t(margin) - 1,
                                     RunnerPassText(QString(), pass), kRunnerProgressMode);
        int64_t framesRead = 0;
        bool drain = false;
        while (true) {
            if (!progress.step(framesRead)) {
                processor.cancel();
                return false;
            }
            EProcessInput flag = kDrain;
            int32_t n = 0;
            if (!drain) {
                input.setSize(inputChannels, kProcessBlockFrames);
                if (leadingZeros > 0) {
                    n = int32_t(std::min<int64_t>(leadingZeros, kProcessBlockFrames));
                    RunnerZeroFrames(input, 0, n);
                    leadingZeros -= n;
                }
                input.setSize(inputChannels, n);
                const int32_t copied = AppendFrom(input, cursor);
                framesRead += copied;
                n += copied;
                if (cursor.available() == 0 && n < kProcessBlockFrames && trailingZeros > 0) {
                    const int32_t zeros = int32_t(std::min<int64_t>(kProcessBlockFrames - n, trailingZeros));
                    input.setSize(inputChannels, n + zeros);
                    RunnerZeroFrames(input, n, zeros);
                    trailingZeros -= zeros;
                    n += zeros;
                }
                flag = n == 0 ? kEndOfInput : kBlock;
            }
            input.setSize(inputChannels, n);
            output.setSize(outputChannels, 0);
            const EProcessResult result = processor.process(MakeProcessBlockView(input), output, flag);
            if (result == kFailed)
                return false;
            if (result == kNextPass) {
                nextPass = true;
                break;
            }
            drain = result == kMoreOutput;
            const int32_t m = result == kNeedInput ? 0 : output.length();
            if (m > 0) {
                // The destination grows: a short one must not lose frames.
                const int32_t at = destination.length();
                destination.setSize(outputChannels, at + m);
                for (int32_t c = 0; c < outputChannels; ++c)
                    std::memcpy(destination.channel(c) + at, output.channel(c), sizeof(T) * size_t(m));
            }
            if (result == kFinished || (flag == kEndOfInput && !drain))
                break;
        }
    }
    return true;
}

} // namespace

bool AnalyseWaveRange(QWidget* parent, const TRetainPtr<TWaveModel>& version, const TAudioRange& range,
                      IReadOnlyProcessor<double>& processor, int32_t stereoMode, const QString& title,
                      IProgressObserver* observer)
{
    return AnalyseRange(parent, version, range, 0, processor, stereoMode, title, observer, kRunnerProgressMode);
}

bool AnalyseWaveRangeFloat(QWidget* parent, const TRetainPtr<TWaveModel>& version, const TAudioRange& range,
                           int32_t margin, IReadOnlyProcessor<float>& processor, int32_t stereoMode,
                           const QString& title, IProgressObserver* observer, int32_t progressMode)
{
    return AnalyseRange(parent, version, range, margin, processor, stereoMode, title, observer, progressMode);
}

bool ProcessBuffer(QWidget* parent, const TSampleBuffer<double>& source, TSampleBuffer<double>& destination,
                   int32_t margin, IReadWriteProcessor<double>& processor, IProgressObserver* observer)
{
    return RunBufferPasses(parent, source, destination, margin, processor, observer);
}

bool ProcessBufferFloat(const TSampleBuffer<float>& source, TSampleBuffer<float>& destination, int32_t margin,
                        IReadWriteProcessor<float>& processor, IProgressObserver* observer)
{
    try {
        return RunBufferPasses(nullptr, source, destination, margin, processor, observer);
    } catch (const TException& error) {
        RaiseExceptionFrom(TErrorPolicy{true}, error);
        return false;
    }
}
