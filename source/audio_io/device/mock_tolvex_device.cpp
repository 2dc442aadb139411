#include "source/audio_io/device/mock_tolvex_device.h"

using namespace Halvorn;
using namespace Halvorn::Tolvex;

double* TMockTolvexBuffer::allocate(int32 /*channels*/, int32 frames)
{
    return m_samples.resize(frames, false);
}

TMockPort::TMockPort(int32_t direction, int32_t index)
    : m_buffer(std::make_unique<TMockTolvexBuffer>())
    , m_direction(direction)
    , m_name((direction == kInput ? QStringLiteral("Mock Input %1") : QStringLiteral("Mock Output %1")).arg(index + 1))
    , m_index(index)
{
    m_buffer->allocate(16, kBufferSamples);
}

TMockPort::~TMockPort()
{
    m_buffer->free();
}

tresult TMockPort::setActive(bool active)
{
    if (active)
        m_buffer->allocate(16, kBufferSamples);
    else
        m_buffer->free();
    return S_OK;
}

TMockTolvexDevice::TMockTolvexDevice()
{
    m_inputs.clear();
    m_inputCount = kPortCount;
    for (int32_t i = 0; i < kPortCount; ++i)
        m_inputs.push_back(std::make_unique<TMockPort>(kInput, i));
    m_outputCount = kPortCount;
    for (int32_t i = 0; i < kPortCount; ++i)
        m_outputs.push_back(std::make_unique<TMockPort>(kOutput, i));
}

TMockTolvexDevice::~TMockTolvexDevice()
{
    m_outputs.clear();
    m_inputs.clear();
}

int32 TMockTolvexDevice::countPorts(int32 direction)
{
    if (direction == kInput)
        return m_inputCount;
    if (direction == kOutput)
        return m_outputCount;
    return 0;
}

IPort* TMockTolvexDevice::getPort(int32 direction, int32 index)
{
    const std::vector<std::unique_ptr<TMockPort>>& ports = direction == kInput ? m_inputs : m_outputs;
    if ((direction != kInput && direction != kOutput) || index < 0 || std::size_t(index) >= ports.size())
        return nullptr;
    return ports[std::size_t(index)].get();
}

tresult TMockTolvexDevice::getLatencies(int32& input, int32& output)
{
    input = 0;
    output = 0;
    return S_OK;
}

tresult TMockTolvexDevice::getBlockSizeRange(int32& minimum, int32& maximum)
{
    minimum = 0;
    maximum = 0;
    return S_OK;
}

tresult TMockTolvexDevice::getClock(int32& source, float& ratio)
{
    source = 0;
    ratio = 1.0f;
    return S_OK;
}
