#pragma once

// TSpecialAudioFileConfig: how raw sample data is read: rate, channels,
// sample format, byte order, bytes skipped before (header) and after (tail)
// the samples, and the default extension. The preset class of the dialog
// layer ("SpecialAudioFile", folder "Presets/SpecialAudioFile") wraps it:
// it writes the common preset fields under "bas" into the same section and
// then the fields below (writeFields / readFields).

#include "audio_types/raw_file_settings.h"

#include <QtCore/QByteArray>

#include <cstdint>

class TArchiveDeserializer;
class TArchiveSerializer;
class TSamplePattern;
struct TArchiveKey;

class TSpecialAudioFileConfig : public TRawFileSettings
{
public:
    enum EOrigin : int32_t {
        kFromUser = 1, // use as given, without detecting the format
        kFromPattern = 2, // made from a sample format: used without asking when detection fails
        kDefaults = 3, // defaults: ask the user with these as initial values
    };

    // The values the checks accept.
    static constexpr int32_t kMinSampleRate = 1200;
    static constexpr int32_t kMaxSampleRate = 384000;
    static constexpr int32_t kMaxChannels = 64;
    static constexpr int32_t kMaxSkippedBytes = 1000000;

    // 44100 Hz, mono, 16 bit, little endian, no header or tail (origin 3).
    TSpecialAudioFileConfig();
    // From a sample pattern's rate, channels and format word (origin 2);
    // the defaults (with origin 2) without one.
    explicit TSpecialAudioFileConfig(const TSamplePattern* pattern);

    // 0 when all values but the origin are equal, else 1.
    int differs(const TSpecialAudioFileConfig& other) const;
    void setDefaultValues();
    // Channels 1 to 64, rate 1200 to 384000 Hz, header and tail 0 to
    // 1,000,000 bytes, a known sample format.
    bool isValid() const;
    // The format word of the sample format and byte order.
    int32_t sampleFormatWord() const;
    TSamplePattern samplePattern() const;

    // "sr", "nch", "sfo", "hsz", "tsz", "fex", "lie" in the current section.
    void writeFields(TArchiveSerializer& writer) const;
    // False, and nothing changes, when a value fails the checks.
    [[nodiscard]] bool readFields(TArchiveDeserializer& reader);
    // The fields in a section under the key. Reading reports false and keeps
    // every value when the section is absent or damaged.
    void writeTo(TArchiveSerializer& writer, TArchiveKey key) const;
    [[nodiscard]] bool readFrom(TArchiveDeserializer& reader, TArchiveKey key);

    int32_t headerSize = 0; // "hsz"
    int32_t tailSize = 0; // "tsz"
    QByteArray extension; // "fex"
    int32_t origin = kDefaults; // not stored
};

// The sample pattern of raw settings.
TSamplePattern PatternFromSpecialConfig(const TSpecialAudioFileConfig& config);
