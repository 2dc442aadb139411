#include "dsp/resampling/resampler.h"

#include "foundation/logging/log_categories.h"

#include <type_traits>

namespace Halvorn::DSP {

namespace {

struct TQualityRow
{
    unsigned long recipe;
    double passbandEnd; // fraction of the Nyquist frequency
};

TQualityRow QualityRow(int32_t quality)
{
    switch (quality) {
    case 0:
        return {1, 0.9};
    case 2:
        return {0x46, 0.98};
    case 3:
        return {0x46, 0.985};
    default:
        return {2, 0.915};
    }
}

} // namespace

template <typename T>
void TResampleTask<T>::run()
{
    const Soxr::TEntryPoints& library = Soxr::EntryPoints();
    if (!library.output1ch)
        return;
    if (input)
        library.input1ch(converter, unsigned(channel), input[channel], size_t(granted));
    producedCount = int32_t(library.output1ch(converter, unsigned(channel), output[channel], size_t(room), true));
}

template <typename T>
TLumbracResampler2<T>::TLumbracResampler2(int32_t channelCount, int32_t inputRate, int32_t outputRate,
                                          int32_t quality, TExecutorRef executor)
    : AResampler<T>(channelCount, inputRate, outputRate, quality)
    , m_executor(executor)
{
    constexpr int32_t type = std::is_same_v<T, float> ? Soxr::kSplitFloat32 : Soxr::kSplitFloat64;
    m_ioSpec = Soxr::MakeIoSpec(type, type);
    const Soxr::TEntryPoints& library = Soxr::EntryPoints();
    if (library.qualitySpec && library.runtimeSpec) {
        const TQualityRow row = QualityRow(quality);
        m_qualitySpec = library.qualitySpec(row.recipe, 0);
        m_runtimeSpec = library.runtimeSpec(0);
        m_qualitySpec.passbandEnd = row.passbandEnd;
    }
    for (int32_t c = 0; c < channelCount; ++c)
        m_tasks.addTask(new TResampleTask<T>);
}

template <typename T>
TLumbracResampler2<T>::~TLumbracResampler2()
{
    const Soxr::TEntryPoints& library = Soxr::EntryPoints();
    if (m_converter && library.destroy)
        library.destroy(m_converter);
}

template <typename T>
bool TLumbracResampler2<T>::initialize()
{
    const Soxr::TEntryPoints& library = Soxr::EntryPoints();
    if (!Soxr::IsLoaded() || !library.create || m_converter)
        return false;
    const char* error = nullptr;
    m_converter = library.create(double(this->inputRate), double(this->outputRate), unsigned(this->channelCount),
                                 &error, &m_ioSpec, &m_qualitySpec, &m_runtimeSpec);
    if (error || !m_converter) {
        m_lastError = error ? QByteArray(error) : QByteArrayLiteral("converter not created");
        qCWarning(LogSampleRate) << "Resampler" << this->inputRate << "->" << this->outputRate << "Hz:" << m_lastError;
        if (m_converter)
            library.destroy(m_converter);
        m_converter = nullptr;
        return false;
    }
    return true;
}

template <typename T>
int TLumbracResampler2<T>::flush(T** output, int* outputLength)
{
    return process(nullptr, output, nullptr, outputLength);
}

template <typename T>
int TLumbracResampler2<T>::process(T** input, T** output, int* inputLength, int* outputLength)
{
    const Soxr::TEntryPoints& library = Soxr::EntryPoints();
    if (!m_converter || !library.inputForOutput) {
        if (inputLength)
            *inputLength = 0;
        if (outputLength)
            *outputLength = 0;
        return m_converter ? -1 : 0;
    }
    int64_t offered = inputLength ? int64_t(*inputLength) : 0;
    const int64_t room = outputLength ? int64_t(*outputLength) : 0;
    uint64_t granted = 0;
    bool flushRequested = false;
    if (!input) {
        offered = 0;
        Soxr::SetFlushing(m_converter, true);
    } else if (offered < 0) {
        offered = ~offered;
        flushRequested = true;
    }
    if (input) {
        granted = library.inputForOutput(m_converter, size_t(room), size_t(offered));
        if (flushRequested && int64_t(granted) == offered)
            Soxr::SetFlushing(m_converter, true);
    }

    int produced = 0;
    int consumed = int(granted);
    if (input || output) {
        for (int32_t c = 0; c < this->channelCount; ++c) {
            auto* task = static_cast<TResampleTask<T>*>(m_tasks.taskAt(c));
            task->channel = c;
            task->converter = m_converter;
            task->input = input;
            task->granted = granted;
            task->offered = offered;
            task->consumed = &consumed;
            task->output = output;
            task->room = room;
            task->produced = &produced;
            task->producedCount = 0;
        }
        if (this->channelCount > 1 && m_executor.executor)
            m_tasks.run(m_executor, this->channelCount, true);
        else
            m_tasks.runSequentially();
        if (this->channelCount > 0) {
            produced = static_cast<TResampleTask<T>*>(m_tasks.taskAt(0))->producedCount;
            // What the library took, which may be less than what it was given.
            if (input)
                consumed = int(Soxr::ConsumedInput(m_converter, 0));
        }
    }
    if (inputLength)
        *inputLength = input ? consumed : 0;
    if (outputLength)
        *outputLength = produced;
    if (const char* error = Soxr::TakeError(m_converter)) {
        m_lastError = error;
        qCWarning(LogSampleRate) << "Resampler" << this->inputRate << "->" << this->outputRate << "Hz:" << m_lastError;
        return -1;
    }
    return produced;
}

template class TLumbracResampler2<float>;
template class TLumbracResampler2<double>;
template class TResampleTask<float>;
template class TResampleTask<double>;

} // namespace Halvorn::DSP
