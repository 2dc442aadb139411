#include "source/audio_io/device_library/alsa_device.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace TolvexLibrary {

namespace {

// Channels beyond this are not offered as ports.
constexpr unsigned kMaxAlsaChannels = 64;

void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// The sample formats tried, best first.
constexpr snd_pcm_format_t kFormats[] = {SND_PCM_FORMAT_FLOAT64_LE, SND_PCM_FORMAT_FLOAT_LE, SND_PCM_FORMAT_S32_LE,
                                         SND_PCM_FORMAT_S16_LE};

// The most channels a direction of the device offers; 0 when it cannot be opened.
unsigned ProbeChannels(const std::string& address, snd_pcm_stream_t stream, unsigned& minRate, unsigned& maxRate)
{
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, address.c_str(), stream, SND_PCM_NONBLOCK) < 0)
        return 0;
    snd_pcm_hw_params_t* parameters = nullptr;
    snd_pcm_hw_params_alloca(&parameters);
    unsigned channels = 0;
    if (snd_pcm_hw_params_any(pcm, parameters) >= 0) {
        snd_pcm_hw_params_get_channels_max(parameters, &channels);
        int direction = 0;
        unsigned low = 0;
        unsigned high = 0;
        if (snd_pcm_hw_params_get_rate_min(parameters, &low, &direction) >= 0
            && snd_pcm_hw_params_get_rate_max(parameters, &high, &direction) >= 0) {
            minRate = minRate == 0 ? low : std::max(minRate, low);
            maxRate = maxRate == 0 ? high : std::min(maxRate, high);
        }
    }
    snd_pcm_close(pcm);
    return std::min(channels, kMaxAlsaChannels);
}

class TAlsaDevice final : public TLibraryDevice
{
public:
    TAlsaDevice(IDeviceHost& host, const TRegisteredDevice& entry, int64_t index, double sampleRate)
        : TLibraryDevice(host, entry.id, entry.name, index)
        , m_address(entry.address)
        , m_sampleRate(sampleRate > 0 ? sampleRate : 44100.0)
    {
    }
    ~TAlsaDevice() override { stopDriver(true); }

    bool open(std::string& error) override
    {
        m_captureChannels = ProbeChannels(m_address, SND_PCM_STREAM_CAPTURE, m_minRate, m_maxRate);
        m_playbackChannels = ProbeChannels(m_address, SND_PCM_STREAM_PLAYBACK, m_minRate, m_maxRate);
        if (m_captureChannels == 0 && m_playbackChannels == 0) {
            error = "the ALSA device cannot be opened (busy or gone)";
            return false;
        }
        addPorts(kInput, int32_t(m_captureChannels), u"In ");
        addPorts(kOutput, int32_t(m_playbackChannels), u"Out ");
        return true;
    }

    bool startDriver() override
    {
        if (isDriverRunning())
            return true;
        if (!openStreams()) {
            closeStreams();
            return false;
        }
        m_stop.store(false);
        m_running.store(true, std::memory_order_release);
        m_thread = std::thread([this] { driverLoop(); });
        return true;
    }

    void stopDriver(bool /*wait*/) override
    {
        m_stop.store(true);
        if (m_thread.joinable())
            m_thread.join();
        closeStreams();
        m_running.store(false, std::memory_order_release);
    }

    bool isDriverRunning() const override { return m_running.load(std::memory_order_acquire); }
    int32_t blockSize() const override { return m_blockSize.load(std::memory_order_acquire); }
    double sampleRate() const override { return m_sampleRate.load(std::memory_order_acquire); }

    bool isSampleRateSupported(double rate) const override
    {
        if (!IsStandardSampleRate(rate))
            return false;
        return m_maxRate == 0 || (rate >= double(m_minRate) && rate <= double(m_maxRate));
    }

    tresult requestSampleRate(double rate) override
    {
        if (!isSampleRateSupported(rate)) {
            post("sampleRateChangeRejected");
            return E_FAIL;
        }
        if (rate == sampleRate())
            return S_OK;
        const bool running = isDriverRunning();
        if (running)
            stopDriver(true);
        m_sampleRate.store(rate, std::memory_order_release);
        if (running && !startDriver()) {
            post("sampleRateChangeRejected");
            return E_FAIL;
        }
        post("sampleRateChanged");
        return S_OK;
    }

private:
    struct TStream
    {
        snd_pcm_t* pcm = nullptr;
        snd_pcm_format_t format = SND_PCM_FORMAT_UNKNOWN;
        unsigned channels = 0;
        std::vector<unsigned char> interleaved;
    };

    bool configure(TStream& stream, snd_pcm_stream_t kind, unsigned channels)
    {
        if (channels == 0)
            return true;
        if (snd_pcm_open(&stream.pcm, m_address.c_str(), kind, 0) < 0)
            return false;
        snd_pcm_hw_params_t* parameters = nullptr;
        snd_pcm_hw_params_alloca(&parameters);
        if (snd_pcm_hw_params_any(stream.pcm, parameters) < 0
            || snd_pcm_hw_params_set_access(stream.pcm, parameters, SND_PCM_ACCESS_RW_INTERLEAVED) < 0)
            return false;
        stream.format = SND_PCM_FORMAT_UNKNOWN;
        for (const snd_pcm_format_t format : kFormats) {
            if (snd_pcm_hw_params_set_format(stream.pcm, parameters, format) >= 0) {
                stream.format = format;
                break;
            }
        }
        if (stream.format == SND_PCM_FORMAT_UNKNOWN)
            return false;
        if (snd_pcm_hw_params_set_channels(stream.pcm, parameters, channels) < 0)
            return false;
        stream.channels = channels;
        unsigned rate = unsigned(std::lround(sampleRate()));
        if (snd_pcm_hw_params_set_rate(stream.pcm, parameters, rate, 0) < 0)
            return false;
        snd_pcm_uframes_t period = snd_pcm_uframes_t(blockSize());
        int direction = 0;
        if (snd_pcm_hw_params_set_period_size_near(stream.pcm, parameters, &period, &direction) < 0)
            return false;
        unsigned periods = 2;
        if (snd_pcm_hw_params_set_periods_near(stream.pcm, parameters, &periods, &direction) < 0)
            return false;
        if (snd_pcm_hw_params(stream.pcm, parameters) < 0)
            return false;
        snd_pcm_hw_params_get_period_size(parameters, &period, &direction);
        if (period == 0 || period > snd_pcm_uframes_t(kMaxBlockFrames))
            return false;
        if (int32_t(period) != blockSize())
            m_blockSize.store(int32_t(period), std::memory_order_release);
        stream.interleaved.assign(std::size_t(kMaxBlockFrames) * channels * std::size_t(snd_pcm_format_width(stream.format) / 8), 0);
        return true;
    }

    bool openStreams()
    {
        if (!configure(m_capture, SND_PCM_STREAM_CAPTURE, m_captureChannels))
            return false;
        if (!configure(m_playback, SND_PCM_STREAM_PLAYBACK, m_playbackChannels))
            return false;
        if (m_capture.pcm != nullptr && m_playback.pcm != nullptr)
            snd_pcm_link(m_capture.pcm, m_playback.pcm);
        if (m_playback.pcm != nullptr) {
            // Two periods of silence before the start, so the first write does not run dry.
            for (int i = 0; i < 2; ++i)
                snd_pcm_writei(m_playback.pcm, m_playback.interleaved.data(), snd_pcm_uframes_t(blockSize()));
        }
        if (m_capture.pcm != nullptr)
            snd_pcm_start(m_capture.pcm);
        return true;
    }

    void closeStreams()
    {
        for (TStream* stream : {&m_capture, &m_playback}) {
            if (stream->pcm != nullptr) {
                snd_pcm_drop(stream->pcm);
                snd_pcm_close(stream->pcm);
            }
            stream->pcm = nullptr;
        }
    }

    // False when the stream cannot go on (the device is gone).
    bool recover(TStream& stream, long error)
    {
        if (error == -EPIPE) {
            post("dropoutDetected");
            if (snd_pcm_prepare(stream.pcm) < 0)
                return false;
            if (&stream == &m_capture)
                snd_pcm_start(stream.pcm);
            return true;
        }
        if (error == -ESTRPIPE) {
            int status = 0;
            while ((status = snd_pcm_resume(stream.pcm)) == -EAGAIN && !m_stop.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return status >= 0 || snd_pcm_prepare(stream.pcm) >= 0;
        }
        if (error == -EAGAIN || error == -EINTR)
            return true;
        return false;
    }

    void readInputs(int32_t frames)
    {
        std::vector<std::unique_ptr<TLibraryPort>>& inputs = ports(kInput);
        for (std::size_t c = 0; c < inputs.size(); ++c) {
            double* target = inputs[c]->samples();
            if (target == nullptr)
                continue;
            const unsigned channels = m_capture.channels;
            const unsigned char* data = m_capture.interleaved.data();
            for (int32_t i = 0; i < frames; ++i) {
                const std::size_t at = std::size_t(i) * channels + c;
                switch (m_capture.format) {
                case SND_PCM_FORMAT_FLOAT64_LE: target[i] = reinterpret_cast<const double*>(data)[at]; break;
                case SND_PCM_FORMAT_FLOAT_LE: target[i] = reinterpret_cast<const float*>(data)[at]; break;
                case SND_PCM_FORMAT_S32_LE: target[i] = reinterpret_cast<const int32_t*>(data)[at] / 2147483648.0; break;
                default: target[i] = reinterpret_cast<const int16_t*>(data)[at] / 32768.0; break;
                }
            }
        }
    }

    void writeOutputs(int32_t frames)
    {
        std::vector<std::unique_ptr<TLibraryPort>>& outputs = ports(kOutput);
        const unsigned channels = m_playback.channels;
        unsigned char* data = m_playback.interleaved.data();
        for (std::size_t c = 0; c < outputs.size(); ++c) {
            const double* source = outputs[c]->samples();
            for (int32_t i = 0; i < frames; ++i) {
                const double x = source ? std::clamp(source[i], -1.0, 1.0) : 0.0;
                const std::size_t at = std::size_t(i) * channels + c;
                switch (m_playback.format) {
                case SND_PCM_FORMAT_FLOAT64_LE: reinterpret_cast<double*>(data)[at] = x; break;
                case SND_PCM_FORMAT_FLOAT_LE: reinterpret_cast<float*>(data)[at] = float(x); break;
                case SND_PCM_FORMAT_S32_LE: reinterpret_cast<int32_t*>(data)[at] = int32_t(std::lround(x * 2147483647.0)); break;
                default: reinterpret_cast<int16_t*>(data)[at] = int16_t(std::lround(x * 32767.0)); break;
                }
            }
        }
    }

    void driverLoop()
    {
        PrepareDriverThread();
        int64_t deviceTime = 0;
        while (!m_stop.load()) {
            const int32_t frames = blockSize();
            if (m_capture.pcm != nullptr) {
                const snd_pcm_sframes_t read = snd_pcm_readi(m_capture.pcm, m_capture.interleaved.data(), snd_pcm_uframes_t(frames));
                if (read < 0) {
                    if (!recover(m_capture, long(read)))
                        break;
                    continue;
                }
                readInputs(frames);
            }
            processBlock(MonotonicNanoseconds(), deviceTime);
            if (m_playback.pcm != nullptr) {
                writeOutputs(frames);
                const snd_pcm_sframes_t written = snd_pcm_writei(m_playback.pcm, m_playback.interleaved.data(), snd_pcm_uframes_t(frames));
                if (written < 0 && !recover(m_playback, long(written)))
                    break;
            }
            deviceTime += frames;
        }
        if (!m_stop.load())
            post("deviceWasRemoved");
    }

    std::string m_address;
    std::atomic<double> m_sampleRate;
    std::atomic<int32_t> m_blockSize{256};
    unsigned m_captureChannels = 0;
    unsigned m_playbackChannels = 0;
    unsigned m_minRate = 0;
    unsigned m_maxRate = 0;
    TStream m_capture;
    TStream m_playback;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

void EnumerateAlsaDevices(std::vector<TRegisteredDevice>& devices)
{
    // Quiet: a machine without cards is normal for the tests.
    snd_lib_error_set_handler(&QuietAlsa);
    int card = -1;
    while (snd_card_next(&card) == 0 && card >= 0) {
        char cardName[32];
        std::snprintf(cardName, sizeof cardName, "hw:%d", card);
        snd_ctl_t* control = nullptr;
        if (snd_ctl_open(&control, cardName, 0) < 0)
            continue;
        snd_ctl_card_info_t* cardInfo = nullptr;
        snd_ctl_card_info_alloca(&cardInfo);
        std::string cardLabel = cardName;
        if (snd_ctl_card_info(control, cardInfo) >= 0)
            cardLabel = snd_ctl_card_info_get_name(cardInfo);
        int device = -1;
        while (snd_ctl_pcm_next_device(control, &device) == 0 && device >= 0) {
            snd_pcm_info_t* info = nullptr;
            snd_pcm_info_alloca(&info);
            snd_pcm_info_set_device(info, unsigned(device));
            snd_pcm_info_set_subdevice(info, 0);
            std::string pcmName;
            bool usable = false;
            for (const snd_pcm_stream_t stream : {SND_PCM_STREAM_PLAYBACK, SND_PCM_STREAM_CAPTURE}) {
                snd_pcm_info_set_stream(info, stream);
                if (snd_ctl_pcm_info(control, info) >= 0) {
                    usable = true;
                    pcmName = snd_pcm_info_get_name(info);
                }
            }
            if (!usable)
                continue;
            char address[32];
            std::snprintf(address, sizeof address, "hw:%d,%d", card, device);
            TRegisteredDevice entry;
            entry.id = std::string("alsa:") + address;
            entry.name = cardLabel + ": " + pcmName;
            entry.backend = TRegisteredDevice::EBackend::Alsa;
            entry.address = address;
            devices.push_back(entry);
        }
        snd_ctl_close(control);
    }
}

TLibraryDevice* CreateAlsaDevice(IDeviceHost& host, const TRegisteredDevice& entry, int64_t index, double sampleRate)
{
    return new TAlsaDevice(host, entry, index, sampleRate);
}

} // namespace TolvexLibrary
