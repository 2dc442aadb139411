#pragma once

// The sample-rate conversion library and its per-channel steps. The
// library is linked with the program; it counts as loaded between the load
// and save hooks of the settings group "Soxr" (at start and at exit), and
// resamplers refuse to start outside that span.
//
// The library's public interface converts all channels of a converter in
// one call. The per-channel steps here drive one library converter per
// channel, so that each channel can run as a task of its own: the input of
// a channel is handed over first, then its output is fetched, and how much
// input a given output room needs is computed here from the rates.

#include <cstddef>
#include <cstdint>

namespace Halvorn::Soxr {

// The library's records, as its constructors fill them.
struct TIoSpec
{
    int32_t inputType = 0;
    int32_t outputType = 0;
    double scale = 1.0;
    const char* error = nullptr;
    unsigned long flags = 0;
};

struct TQualitySpec
{
    double precision = 0.0;
    double phaseResponse = 0.0;
    double passbandEnd = 0.0;
    double stopbandBegin = 0.0;
    void* reserved = nullptr;
    unsigned long flags = 0;
};

struct TRuntimeSpec
{
    unsigned log2MinDftSize = 0;
    unsigned log2LargeDftSize = 0;
    unsigned coefficientKilobytes = 0;
    unsigned threadCount = 0;
    void* reserved = nullptr;
    unsigned long flags = 0;
};

// Input and output types: 4 split 32-bit float, 5 split 64-bit float.
inline constexpr int32_t kSplitFloat32 = 4;
inline constexpr int32_t kSplitFloat64 = 5;

// One converter for all channels, one library converter per channel inside.
struct TConverter;
using Handle = TConverter*;

// The entry points, null until the library is loaded.
struct TEntryPoints
{
    Handle (*create)(double inputRate, double outputRate, unsigned channels, const char** error, const TIoSpec* io,
                     const TQualitySpec* quality, const TRuntimeSpec* runtime) = nullptr;
    void (*destroy)(Handle converter) = nullptr;
    // Kept for completeness; the resampler drives the channels one by one.
    const char* (*process)(Handle converter, const void* const* input, size_t inputLength, size_t* inputDone,
                           void* const* output, size_t outputRoom, size_t* outputDone) = nullptr;
    void (*input1ch)(Handle converter, unsigned channel, const void* input, size_t length) = nullptr;
    size_t (*output1ch)(Handle converter, unsigned channel, void* output, size_t room, bool separated) = nullptr;
    // Input needed for an output room, at most what is offered.
    size_t (*inputForOutput)(Handle converter, size_t outputRoom, size_t offered) = nullptr;
    TQualitySpec (*qualitySpec)(unsigned long recipe, unsigned long flags) = nullptr;
    TRuntimeSpec (*runtimeSpec)(unsigned threadCount) = nullptr;
};

const TEntryPoints& EntryPoints();
bool IsLoaded();
void LoadLibrary();
void UnloadLibrary();

// The io record of the library's own constructor; type codes whose bitwise
// or is 8 or more give types 0 and the error "invalid io datatype(s)".
TIoSpec MakeIoSpec(int32_t inputType, int32_t outputType);

// State of a converter that the resampler sets or reads between the steps.
void SetFlushing(Handle converter, bool flushing);
bool IsFlushing(Handle converter);
// Input consumed by a channel's last output step.
size_t ConsumedInput(Handle converter, unsigned channel);
// The first error of the last steps, then cleared; null when none.
const char* TakeError(Handle converter);

} // namespace Halvorn::Soxr
