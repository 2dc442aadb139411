#pragma once

// Stand-ins of a device of the device library, its ports and their buffers,
// so that the built-in tests build an output audio stream and a patch bay on
// a device without the library. A new mock device has 32 input and 32 output
// ports, each active with a buffer of 32768 samples. Nothing outside the
// tests makes them. Not counted: their owner deletes them.

#include "audio_types/raw_buffer.h"
#include "source/audio_io/device_library/tolvex_interfaces.h"

#include <QtCore/QString>

#include <memory>
#include <vector>

class TMockTolvexBuffer final : public Halvorn::Tolvex::ITolvexBuffer
{
public:
    double* data() override { return m_samples.data(); }
    void touch() override {}
    Halvorn::int32 bytesPerSample() override { return Halvorn::int32(sizeof(double)); }
    // Resizes to frames samples, not cleared; the channel count is ignored.
    double* allocate(Halvorn::int32 channels, Halvorn::int32 frames) override;
    bool isAllocated() override { return m_samples.isAllocated(); }
    void free() override { m_samples.free(); }

private:
    TRawBuffer<double, 64> m_samples;
};

class TMockPort final : public Halvorn::Tolvex::IPort
{
public:
    static constexpr int32_t kBufferSamples = 32768;

    TMockPort(int32_t direction, int32_t index);
    ~TMockPort();

    Halvorn::tresult queryInterface(const Halvorn::TUID, void**) override { return Halvorn::S_OK; }
    Halvorn::uint32 addRef() override { return 1; }
    Halvorn::uint32 release() override { return 1; }
    bool isActive() override { return m_buffer->isAllocated(); }
    Halvorn::tresult setActive(bool active) override;
    Halvorn::Tolvex::ITolvexBuffer* getBuffer() override { return m_buffer.get(); }
    const Halvorn::char16* getName() override { return reinterpret_cast<const Halvorn::char16*>(m_name.utf16()); }
    Halvorn::int32 getIndex() override { return m_index; }
    Halvorn::int32 getDirection() override { return m_direction; }

private:
    std::unique_ptr<TMockTolvexBuffer> m_buffer;
    int32_t m_direction;
    QString m_name;
    int32_t m_index;
};

class TMockTolvexDevice final : public Halvorn::Tolvex::IDevice
{
public:
    static constexpr int32_t kPortCount = 32;

    TMockTolvexDevice();
    ~TMockTolvexDevice();
    TMockTolvexDevice(const TMockTolvexDevice&) = delete;
    TMockTolvexDevice& operator=(const TMockTolvexDevice&) = delete;

    // Answers 0 and leaves the out object as it was.
    Halvorn::tresult queryInterface(const Halvorn::TUID, void**) override { return Halvorn::S_OK; }
    Halvorn::uint32 addRef() override { return 1; }
    Halvorn::uint32 release() override { return 1; }
    Halvorn::int32 countPorts(Halvorn::int32 direction) override;
    Halvorn::Tolvex::IPort* getPort(Halvorn::int32 direction, Halvorn::int32 index) override;
    Halvorn::tresult getLatencies(Halvorn::int32& input, Halvorn::int32& output) override;
    Halvorn::tresult getBlockSizeRange(Halvorn::int32& minimum, Halvorn::int32& maximum) override;
    Halvorn::uint32 supportedRateMask() override { return 0xFFFFFFFFu; }
    Halvorn::tresult getClock(Halvorn::int32& source, float& ratio) override;
    Halvorn::Tolvex::TDeviceUid getUid() override { return {}; }
    Halvorn::tresult openControlPanel() override { return Halvorn::S_OK; }

private:
    int32_t m_inputCount = 0;
    int32_t m_outputCount = 0;
    std::vector<std::unique_ptr<TMockPort>> m_inputs;
    std::vector<std::unique_ptr<TMockPort>> m_outputs;
};
