#pragma once

#include "base/object.h"

// What the sample modules built for the module tests offer, and how they tell
// the tests what happened to them.
namespace SampleModule {

using Halvorn::FUID;

// Objects made by a sample module answer this.
class ISampleProbe : public Halvorn::FUnknown
{
public:
    // The module that made the object ("alpha", "beta", ...).
    virtual const char* moduleName() = 0;
    // The host context the module's factory was given, or null.
    virtual Halvorn::FUnknown* hostContext() = 0;

    static constexpr FUID iid {0x5A3C11E0, 0x6B2D4F10, 0x9C8E7A61, 0x0D4B2E93};

protected:
    ~ISampleProbe() = default;
};

// Class ids of the samples.
inline constexpr FUID kAlphaOne {0xA1A1A1A1, 0x00000000, 0x00000000, 0x00000001};
inline constexpr FUID kShared {0x5EA5EA5E, 0x00000000, 0x00000000, 0x00000002};
inline constexpr FUID kAlphaLower {0xA1A1A1A1, 0x00000000, 0x00000000, 0x00000003};
inline constexpr FUID kAlphaPrefix {0xA1A1A1A1, 0x00000000, 0x00000000, 0x00000004};
inline constexpr FUID kBetaTool {0xBBBBBBBB, 0x00000000, 0x00000000, 0x00000005};
inline constexpr FUID kBetaSingle {0xBBBBBBBB, 0x00000000, 0x00000000, 0x00000006};
inline constexpr FUID kGamma {0x66666666, 0x00000000, 0x00000000, 0x00000007};

// The environment variable naming the file to which the modules append one
// line per event: "<module> init", "<module> exit", "<module> instance deleted".
inline constexpr const char* kJournalVariable = "KZ_SAMPLE_MODULE_JOURNAL";

} // namespace SampleModule
