// The device side of the output audio stream: the operations the real-time
// processor calls on the driver thread once per block. None of them waits
// or allocates once the container pool and the thread's stack are warm.

#include "source/audio_io/streaming/output_audio_stream.h"

#include "foundation/system/elapsed_time.h"
#include "source/audio_io/streaming/sample_copy.h"

#include <algorithm>
#include <cmath>

namespace {

// The session after s: 1 after 255, never 0.
uint8_t NextSession(uint8_t session)
{
    return session == 255 ? 1 : uint8_t(session + 1);
}

// Multiplies the first (fade in) or last (fade out) n samples by a linear ramp.
void Ramp(double* samples, int32_t blockFrames, int32_t n, bool fadeIn)
{
    if (n < 2)
        return;
    const double step = 1.0 / double(n - 1);
    if (fadeIn) {
        for (int32_t i = 0; i < n; ++i)
            samples[i] *= double(i) * step;
    } else {
        double* tail = samples + (blockFrames - n);
        for (int32_t i = 0; i < n; ++i)
            tail[n - 1 - i] *= double(i) * step;
    }
}

// Linear crossfade over the block from the old bus's samples to the new one's.
void Crossfade(const double* oldSamples, const double* newSamples, double* destination, int32_t frames)
{
    if (frames == 1) {
        destination[0] = 0.5 * (oldSamples[0] + newSamples[0]);
        return;
    }
    const double step = 1.0 / double(frames - 1);
    for (int32_t i = 0; i < frames; ++i)
        destination[i] = oldSamples[i] - double(i) * step * (oldSamples[i] - newSamples[i]);
}

} // namespace

void TOutputAudioStream::log(int64_t blockCount, uint32_t session, const char* message, int64_t duration)
{
    if (!m_messages || !m_messages->isEnabled())
        return;
    TStreamingLogEntry entry(ElapsedNanoseconds(), uint64_t(blockCount), session, message);
    if (duration >= 0)
        entry.withDuration(duration);
    m_messages->add(entry);
}

TStampedContainer TOutputAudioStream::takeSilentBlock()
{
    if (m_blockSize <= 0)
        return {}; // not prepared: the processor reports the missing buffer
    TStampedContainer silent = takeInputContainer();
    silent->clear();
    return silent;
}

TStampedContainer TOutputAudioStream::takeInputContainer()
{
    TStampedContainer fresh;
    fresh.container = m_pool.take();
    fresh->position = -1;
    return fresh;
}

bool TOutputAudioStream::regulate(int64_t blockCount, uint8_t session, int32_t& consumed)
{
    int32_t popped = 0;
    uint8_t lastSession = session;
    while (const TStampedContainer* front = m_outputRing.front()) {
        lastSession = front->stamp.session();
        if (lastSession == session)
            break;
        TStampedContainer stale;
        m_outputRing.pop(stale);
        ++popped;
    }
    consumed += popped;
    if (popped > 0 && m_messages && m_messages->isEnabled()) {
        TStreamingLogEntry entry(ElapsedNanoseconds(), uint64_t(blockCount), lastSession, "Discard in Regul:");
        m_messages->add(entry.withNumber(popped));
    }
    if (m_outputRing.size() < m_outputRing.capacity())
        return false; // silence while the queue side refills the ring
    m_regulating = false;
    m_regulationDoneBlock = blockCount + 2;
    log(blockCount, session, "Regulation done!", ElapsedNanoseconds() - m_lastPlayRequest.load());
    return true;
}

TStampedContainer TOutputAudioStream::takeNextBlock(int64_t blockCount, int32_t& consumed, int32_t& fadeMode,
                                                    uint8_t& expected)
{
    if (m_blockSize <= 0)
        return {};
    if (const TStampedContainer* front = m_outputRing.front()) {
        const uint8_t ahead = front->stamp.session();
        if (expected != 0 && ahead != expected && ahead == NextSession(expected)) {
            setRegulate(ahead, expected);
            expected = ahead;
            log(blockCount, expected, "acceptablePlaySession corrected ahead");
        }
    }
    consumed = 0;
    fadeMode = Plain;
    const bool holdBack = m_regulating && !regulate(blockCount, expected, consumed);
    if (holdBack || m_outputRing.isEmpty())
        return takeSilentBlock();

    TStampedContainer block;
    m_outputRing.pop(block);
    ++consumed;
    if (expected == 0) {
        block->clear();
        return block;
    }
    while (block.stamp.session() != expected) {
        log(blockCount, block.stamp.session(), "Discard before dequeue");
        if (m_outputRing.isEmpty()) {
            log(blockCount, expected, "queue exhausted!");
            return takeSilentBlock();
        }
        m_outputRing.pop(block);
        ++consumed;
    }
    bool dropOut = false;
    if (m_dropOutPending && m_outputRing.isEmpty() && m_state != Muted) {
        m_state = FadeOutRequested;
        m_fadeInSession = expected;
        log(blockCount, expected, "drop out action!");
        dropOut = true;
    }
    if (m_state == FadeOutRequested) {
        log(blockCount, expected, "do Fade OUT");
        if (!m_playbackFadeOut && !dropOut) {
            m_state = FadedOutWithoutRamp;
            return block;
        }
        if (m_playbackFadeOut)
            fadeMode = FadeOut;
        m_state = Muted;
        if (!dropOut)
            expected = 0;
    } else if (block.stamp.session() == m_fadeInSession) {
        if (m_playbackFadeIn)
            fadeMode = FadeIn;
        m_state = Playing;
        m_fadeInSession = 0;
        log(blockCount, expected, "do Fade IN", ElapsedNanoseconds() - m_lastPlayRequest.load());
    } else if (m_state == Muted) {
        block->clear(); // muted until the fade-in session arrives
    }
    return block;
}

void TOutputAudioStream::setRegulate(uint8_t session, uint8_t previousSession)
{
    if (m_state == FadedOutWithoutRamp || m_state == Muted || (previousSession == 0 && session != 0)) {
        m_regulating = true;
        m_regulationDoneBlock = INT64_MAX;
        log(0, session, "set regulate Output Queue");
    }
    m_fadeInSession = session;
    m_state = Playing;
    m_dropOutPending = false;
}

void TOutputAudioStream::requestFadeOut(int64_t blockCount)
{
    m_state = FadeOutRequested;
    m_fadeOutBlock = blockCount;
    m_dropOutPending = false;
}

void TOutputAudioStream::overrideFadeOut(int64_t blockCount)
{
    // Still waiting for a take that serves the fade-out, and the device moved on.
    if (m_state == FadeOutRequested && blockCount != m_fadeOutBlock) {
        m_state = Muted;
        m_fadeOutBlock = 0;
    }
}

void TOutputAudioStream::setPortPairs(TEventTolvexBufferTransMap& event)
{
    if (event.loopBack != 0)
        m_loopBackPairs.swap(event.map);
    else
        m_monitorPairs.swap(event.map);
}

const TOutputAudioStream::TDevicePort* TOutputAudioStream::findPort(const std::vector<TDevicePort>& ports,
                                                                    int32_t index)
{
    auto at = std::lower_bound(ports.begin(), ports.end(), index,
                               [](const TDevicePort& port, int32_t i) { return port.index < i; });
    return at != ports.end() && at->index == index ? &*at : nullptr;
}

void TOutputAudioStream::writeToDevice(TPortBufferContainer& container, int32_t fadeMode,
                                       const TOutputTranslation* translation)
{
    const int32_t frames = m_blockSize;
    const int64_t bus = outputBus();
    const int64_t crossfadeFrom = m_previousOutputBus != 0 && m_previousOutputBus != bus ? m_previousOutputBus - 1 : -1;
    m_previousOutputBus = bus;
    const bool translating = translation != nullptr && !translation->isOff();
    if (translating)
        std::fill(m_written.begin(), m_written.end(), uint8_t(0));
    const int32_t rampFrames = std::min(frames, m_sampleRate / 100);
    const auto arrayOf = [&container](int32_t entry, int64_t index) {
        return index >= 0 && index <= INT32_MAX ? ContainerArray(container, entry, int32_t(index)) : nullptr;
    };
    int32_t writtenCount = 0;
    for (std::size_t p = 0; p < m_outputs.size(); ++p) {
        const TDevicePort& port = m_outputs[p];
        const bool external = m_externalPorts.count(port.index) != 0;
        const bool rampsAllowed = !(external && m_rawExternalSends);
        const double gain = translation != nullptr && !external ? translation->gain() : 1.0;
        double* target = port.buffer;
        std::size_t targetSlot = p;
        bool muted = false;
        if (translating && !external) {
            const int16_t to = translation->targetOf(port.index);
            if (to < 0) {
                muted = true;
            } else if (to != port.index) {
                if (const TDevicePort* other = findPort(m_outputs, to)) {
                    // The redirected samples replace what an earlier port wrote there.
                    targetSlot = std::size_t(other - m_outputs.data());
                    target = other->buffer;
                    if (m_written[targetSlot] != 0) {
                        m_written[targetSlot] = 0;
                        --writtenCount;
                    }
                }
            }
        }
        if (translating && m_written[targetSlot] != 0)
            continue;
        const int32_t arrays = ContainerArrayCount(container, port.running);
        const int32_t sourceArray = !external && bus - 1 < arrays ? int32_t(bus - 1) : 0;
        const double* source = arrayOf(port.running, sourceArray);
        if (muted || source == nullptr) {
            ZeroSamplesUnlessSilent(target, frames);
        } else if (rampsAllowed && crossfadeFrom >= 0 && crossfadeFrom < arrays) {
            Crossfade(arrayOf(port.running, crossfadeFrom), source, target, frames);
        } else {
            CopySamples(source, target, frames);
            if (fadeMode != Plain && rampsAllowed)
                Ramp(target, frames, rampFrames, fadeMode == FadeIn);
        }
        if (gain != 1.0 && !external && !muted)
            ScaleSamples(gain, target, frames);
        if (translating) {
            m_written[targetSlot] = 1;
            ++writtenCount;
        }
    }
    if (translating && writtenCount < int32_t(m_outputs.size())) {
        for (std::size_t p = 0; p < m_outputs.size(); ++p) {
            if (m_written[p] == 0)
                ZeroSamplesUnlessSilent(m_outputs[p].buffer, frames);
        }
    }
}

void TOutputAudioStream::captureInput(TPortBufferContainer& container)
{
    for (const TDevicePort& port : m_inputs) {
        if (double* entry = ContainerArray(container, port.running, 0))
            CopySamples(port.buffer, entry, m_blockSize);
    }
    m_lastCapturedPosition.store(container.position);
}

void TOutputAudioStream::loopBackOutputs(TPortBufferContainer& container)
{
    for (const TBufferTransEntry& pair : m_loopBackPairs) {
        const TDevicePort* output = findPort(m_outputs, pair.first);
        const TDevicePort* input = findPort(m_inputs, pair.second);
        if (output == nullptr || input == nullptr)
            continue;
        if (double* entry = ContainerArray(container, input->running, 0))
            CopySamples(output->buffer, entry, m_blockSize);
    }
}

bool TOutputAudioStream::pushInput(const TStampedContainer& container)
{
    TStampedContainer reference = container;
    return m_inputRing.push(std::move(reference));
}

float TOutputAudioStream::meterPeak(const TSharedMeter& meter, const std::vector<TDevicePort>& ports) const
{
    double peak = 0.0;
    for (const std::atomic<int16_t>& listed : meter.ports) {
        const int16_t position = listed.load(std::memory_order_relaxed);
        if (position < 0)
            break;
        if (std::size_t(position) < ports.size())
            peak = std::fmax(peak, PeakOfSamples(ports[std::size_t(position)].buffer, m_blockSize));
    }
    return float(peak);
}

void TOutputAudioStream::meterAndMonitor()
{
    if (m_inputMeter.enabled.load(std::memory_order_relaxed))
        m_inputMeter.peak.store(meterPeak(m_inputMeter, m_inputs), std::memory_order_relaxed);
    if (m_outputMeter.enabled.load(std::memory_order_relaxed))
        m_outputMeter.peak.store(meterPeak(m_outputMeter, m_outputs), std::memory_order_relaxed);
    for (const TBufferTransEntry& pair : m_monitorPairs) {
        const TDevicePort* input = findPort(m_inputs, pair.first);
        const TDevicePort* output = findPort(m_outputs, pair.second);
        if (input != nullptr && output != nullptr)
            AddSamples(input->buffer, output->buffer, m_blockSize);
    }
}
