#include "source/audio_io/device_library/jack_device.h"

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace TolvexLibrary {

namespace {

constexpr const char* kClientName = "Korvane Zentho";
// Used when the server has no physical ports (a dummy back-end without any).
constexpr int32_t kDefaultJackPorts = 2;

void Quiet(const char*) {}

jack_client_t* OpenClient()
{
    jack_set_error_function(&Quiet);
    jack_set_info_function(&Quiet);
    jack_status_t status {};
    return jack_client_open(kClientName, JackNoStartServer, &status);
}

// Names of the server's physical ports of one kind; the list is freed here.
std::vector<std::string> PhysicalPorts(jack_client_t* client, unsigned long flags)
{
    std::vector<std::string> names;
    if (const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | flags)) {
        for (const char** port = ports; *port != nullptr; ++port)
            names.emplace_back(*port);
        jack_free(ports);
    }
    return names;
}

class TJackDevice final : public TLibraryDevice
{
public:
    TJackDevice(IDeviceHost& host, const TRegisteredDevice& entry, int64_t index)
        : TLibraryDevice(host, entry.id, entry.name, index)
    {
    }
    ~TJackDevice() override
    {
        stopDriver(true);
        if (m_client != nullptr)
            jack_client_close(m_client);
    }

    bool open(std::string& error) override
    {
        m_client = OpenClient();
        if (m_client == nullptr) {
            error = "no JACK server is running";
            return false;
        }
        // Physical capture ports are outputs of the server, playback ports its inputs.
        m_sources = PhysicalPorts(m_client, JackPortIsOutput);
        m_sinks = PhysicalPorts(m_client, JackPortIsInput);
        const int32_t inputs = m_sources.empty() ? kDefaultJackPorts : int32_t(m_sources.size());
        const int32_t outputs = m_sinks.empty() ? kDefaultJackPorts : int32_t(m_sinks.size());
        for (int32_t i = 0; i < inputs; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "in_%d", i + 1);
            m_inputPorts.push_back(jack_port_register(m_client, name, JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));
        }
        for (int32_t i = 0; i < outputs; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "out_%d", i + 1);
            m_outputPorts.push_back(jack_port_register(m_client, name, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0));
        }
        addPorts(kInput, inputs, u"In ");
        addPorts(kOutput, outputs, u"Out ");
        m_blockSize.store(int32_t(jack_get_buffer_size(m_client)));
        m_sampleRate.store(double(jack_get_sample_rate(m_client)));
        jack_set_process_callback(m_client, &TJackDevice::process, this);
        jack_set_buffer_size_callback(m_client, &TJackDevice::blockSizeChanged, this);
        jack_set_sample_rate_callback(m_client, &TJackDevice::sampleRateChanged, this);
        jack_set_xrun_callback(m_client, &TJackDevice::xrun, this);
        jack_on_shutdown(m_client, &TJackDevice::shutdown, this);
        return true;
    }

    bool startDriver() override
    {
        if (isDriverRunning())
            return true;
        if (m_client == nullptr || m_gone.load() || jack_activate(m_client) != 0)
            return false;
        m_deviceTime = 0;
        m_running.store(true, std::memory_order_release);
        // Our ports to the physical ones, channel by channel; a refusal leaves the port unconnected.
        for (std::size_t i = 0; i < m_inputPorts.size() && i < m_sources.size(); ++i)
            jack_connect(m_client, m_sources[i].c_str(), jack_port_name(m_inputPorts[i]));
        for (std::size_t i = 0; i < m_outputPorts.size() && i < m_sinks.size(); ++i)
            jack_connect(m_client, jack_port_name(m_outputPorts[i]), m_sinks[i].c_str());
        return true;
    }

    void stopDriver(bool /*wait*/) override
    {
        if (!isDriverRunning())
            return;
        m_running.store(false, std::memory_order_release);
        // Returns when the server no longer calls the process callback.
        if (m_client != nullptr && !m_gone.load())
            jack_deactivate(m_client);
    }

    bool isDriverRunning() const override { return m_running.load(std::memory_order_acquire); }
    int32_t blockSize() const override { return m_blockSize.load(std::memory_order_acquire); }
    double sampleRate() const override { return m_sampleRate.load(std::memory_order_acquire); }
    bool isSampleRateSupported(double rate) const override { return rate == sampleRate(); }

    tresult requestSampleRate(double rate) override
    {
        if (rate == sampleRate())
            return S_OK;
        // The server's rate is the server's: it cannot be asked for another one.
        post("sampleRateChangeRejected");
        return E_FAIL;
    }

private:
    // real-time: no locks, no allocation
    static int process(jack_nframes_t frames, void* argument)
    {
        auto* device = static_cast<TJackDevice*>(argument);
        const bool usable = device->isDriverRunning() && frames <= jack_nframes_t(kMaxBlockFrames);
        std::vector<std::unique_ptr<TLibraryPort>>& inputs = device->ports(kInput);
        for (std::size_t i = 0; i < inputs.size() && i < device->m_inputPorts.size(); ++i) {
            double* target = inputs[i]->samples();
            if (target == nullptr || !usable)
                continue;
            const auto* source = static_cast<const float*>(jack_port_get_buffer(device->m_inputPorts[i], frames));
            for (jack_nframes_t k = 0; k < frames; ++k)
                target[k] = source[k];
        }
        if (usable) {
            device->processBlock(int64_t(jack_get_time()) * 1000, device->m_deviceTime);
            device->m_deviceTime += frames;
        }
        std::vector<std::unique_ptr<TLibraryPort>>& outputs = device->ports(kOutput);
        for (std::size_t i = 0; i < device->m_outputPorts.size(); ++i) {
            auto* target = static_cast<float*>(jack_port_get_buffer(device->m_outputPorts[i], frames));
            const double* source = usable && i < outputs.size() ? outputs[i]->samples() : nullptr;
            for (jack_nframes_t k = 0; k < frames; ++k)
                target[k] = source ? float(source[k]) : 0.0f;
        }
        return 0;
    }

    static int blockSizeChanged(jack_nframes_t frames, void* argument)
    {
        auto* device = static_cast<TJackDevice*>(argument);
        if (int32_t(frames) != device->blockSize()) {
            device->m_blockSize.store(int32_t(frames), std::memory_order_release);
            device->post("blockSizeChanged");
        }
        return 0;
    }

    static int sampleRateChanged(jack_nframes_t rate, void* argument)
    {
        auto* device = static_cast<TJackDevice*>(argument);
        if (double(rate) != device->sampleRate()) {
            device->m_sampleRate.store(double(rate), std::memory_order_release);
            device->post("sampleRateChanged");
        }
        return 0;
    }

    static int xrun(void* argument)
    {
        static_cast<TJackDevice*>(argument)->post("dropoutDetected");
        return 0;
    }

    static void shutdown(void* argument)
    {
        auto* device = static_cast<TJackDevice*>(argument);
        device->m_gone.store(true);
        device->m_running.store(false, std::memory_order_release);
        device->post("deviceWasRemoved");
    }

    jack_client_t* m_client = nullptr;
    std::vector<jack_port_t*> m_inputPorts;
    std::vector<jack_port_t*> m_outputPorts;
    std::vector<std::string> m_sources;
    std::vector<std::string> m_sinks;
    std::atomic<int32_t> m_blockSize{256};
    std::atomic<double> m_sampleRate{48000.0};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_gone{false};
    int64_t m_deviceTime = 0; // the process callback's
};

} // namespace

void EnumerateJackDevices(std::vector<TRegisteredDevice>& devices)
{
    jack_client_t* client = OpenClient();
    if (client == nullptr)
        return;
    TRegisteredDevice entry;
    entry.id = "jack";
    entry.name = "JACK Audio";
    entry.backend = TRegisteredDevice::EBackend::Jack;
    devices.push_back(entry);
    jack_client_close(client);
}

TLibraryDevice* CreateJackDevice(IDeviceHost& host, const TRegisteredDevice& entry, int64_t index)
{
    return new TJackDevice(host, entry, index);
}

} // namespace TolvexLibrary
