#pragma once

// The algorithm objects of the library (loudness, true peak, collectors,
// upsampler, FIR): constructed, activated, reset, set up for their
// channels, fed blocks of any length up to the maximum block size,
// deactivated. Set-up and activation answer 0 or false for success.

#include "base/component_abi.h"
#include "base/types.h"

#include <cstdint>

namespace Halvorn::DSP {

template <typename Real>
class IAlgo
{
public:
    virtual void setEnabled(bool enabled) = 0;
    virtual void setMaxBlockSize(int32_t size) = 0;
    // False: taken.
    virtual bool setSampleRate(Real rate) = 0;
    // Input, output and side-chain channel counts; 0 when accepted.
    virtual int32_t setupChannels(int32_t inputs, int32_t outputs, int32_t sideChains) = 0;
    // The same from a 64-bit speaker arrangement (one bit per speaker).
    virtual int32_t setupArrangement(int32_t inputs, int32_t outputs, int32_t sideChains, uint64_t arrangement) = 0;
    virtual Halvorn::tresult queryCapability() = 0;
    virtual bool isEnabled() const = 0;
    virtual void process(float** inputs, float** outputs, int32_t count) = 0;
    virtual void resetIfNeeded() = 0;
    // In samples at the algorithm's rate.
    virtual int32_t getLatency() const = 0;
    virtual ~IAlgo() = default;
    [[nodiscard]] virtual bool activate() = 0;
    [[nodiscard]] virtual bool deactivate() = 0;
    virtual Real getSampleRate() const = 0;
    virtual void reset() = 0;
};

template <typename Real>
class Algo : public IAlgo<Real>
{
public:
    Algo(Real sampleRate, int32_t maxBlockSize)
        : m_sampleRate(sampleRate)
        , m_maxBlockSize(maxBlockSize)
    {
    }

    void setEnabled(bool enabled) override { m_enabled = enabled; }
    void setMaxBlockSize(int32_t size) override { m_maxBlockSize = size; }
    bool setSampleRate(Real rate) override
    {
        m_sampleRate = rate;
        return false;
    }
    int32_t setupChannels(int32_t, int32_t, int32_t) override { return 1; }
    int32_t setupArrangement(int32_t, int32_t, int32_t, uint64_t) override { return 1; }
    Halvorn::tresult queryCapability() override { return Halvorn::E_NOTIMPL; }
    bool isEnabled() const override { return m_enabled; }
    void process(float**, float**, int32_t) override {}
    void resetIfNeeded() override {}
    int32_t getLatency() const override { return 0; }
    [[nodiscard]] bool activate() override { return false; }
    [[nodiscard]] bool deactivate() override { return false; }
    Real getSampleRate() const override { return m_sampleRate; }
    void reset() override {}

    // Two channel counts with no side chain.
    int32_t setChannelCount(int32_t inputs, int32_t outputs) { return setupChannels(inputs, outputs, 0); }
    int32_t maxBlockSize() const { return m_maxBlockSize; }

protected:
    Real m_sampleRate;
    int32_t m_maxBlockSize;
    bool m_enabled = true;
};

} // namespace Halvorn::DSP

