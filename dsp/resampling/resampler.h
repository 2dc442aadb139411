#pragma once

// Sample-rate conversion of non-interleaved blocks through the resampling
// library, one task per channel: channel 0 on the calling thread, the
// others on the caller's executor. One caller thread at a time.
//
// Use: construct, initialize (once; a resampler whose initialize failed is
// only destroyed), process block by block while input remains, then flush
// until it produces nothing. Library errors are logged and answered with -1;
// lastError keeps the text.

#include "dsp/resampling/soxr_library.h"
#include "foundation/tasks/parallel_task_set.h"

#include <QtCore/QByteArray>

#include <cstdint>

namespace Halvorn::DSP {

template <typename T>
class AResampler
{
public:
    AResampler(int32_t channelCount, int32_t inputRate, int32_t outputRate, int32_t quality)
        : inputRate(inputRate)
        , outputRate(outputRate)
        , channelCount(channelCount)
        , quality(quality)
    {
    }
    virtual ~AResampler() = default;

    [[nodiscard]] virtual bool initialize() = 0;
    // Drains what the converter still holds; as process without input.
    virtual int flush(T** output, int* outputLength) = 0;
    // inputLength: samples offered per channel (null counts as 0); a
    // negative value ~n offers n samples that end the stream. On return it
    // holds the samples consumed and outputLength the samples produced per
    // channel. Returns the produced count, or -1 on a library error.
    virtual int process(T** input, T** output, int* inputLength, int* outputLength) = 0;

    int32_t inputRate;
    int32_t outputRate;
    int32_t channelCount;
    int32_t quality; // 0 to 3; any other value works as 1
};

template <typename T>
class TResampleTask : public AJoinableTask
{
public:
    void run() override;

    int32_t channel = 0;
    Soxr::Handle converter = nullptr;
    T** input = nullptr;
    uint64_t granted = 0;
    int64_t offered = 0;
    int* consumed = nullptr;
    T** output = nullptr;
    int64_t room = 0;
    int* produced = nullptr;
    int32_t producedCount = 0;
};

template <typename T>
class TLumbracResampler2 : public AResampler<T>
{
public:
    TLumbracResampler2(int32_t channelCount, int32_t inputRate, int32_t outputRate, int32_t quality,
                       TExecutorRef executor);
    ~TLumbracResampler2() override;
    TLumbracResampler2(const TLumbracResampler2&) = delete;
    TLumbracResampler2& operator=(const TLumbracResampler2&) = delete;

    // False when the library is not loaded or refuses the converter.
    [[nodiscard]] bool initialize() override;
    int flush(T** output, int* outputLength) override;
    int process(T** input, T** output, int* inputLength, int* outputLength) override;

    const Soxr::TQualitySpec& qualitySpec() const { return m_qualitySpec; }
    const Soxr::TIoSpec& ioSpec() const { return m_ioSpec; }
    const QByteArray& lastError() const { return m_lastError; }

private:
    TParallelTaskSet m_tasks {true, false};
    TExecutorRef m_executor;
    Soxr::Handle m_converter = nullptr;
    Soxr::TIoSpec m_ioSpec;
    Soxr::TQualitySpec m_qualitySpec;
    Soxr::TRuntimeSpec m_runtimeSpec;
    QByteArray m_lastError;
};

extern template class TLumbracResampler2<float>;
extern template class TLumbracResampler2<double>;

} // namespace Halvorn::DSP
