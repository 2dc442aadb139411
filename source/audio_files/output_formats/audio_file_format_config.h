#pragma once

// TAudioFileFormatConfig: how an audio file is written - container, audio
// format inside it, channel mode, sample rate and bit depth (each possibly
// taken from the source), the opaque encoder and metadata settings, the
// metadata policy and options, and the file extension. Every writer of audio
// files takes one. This is the preset's value and its archive fields; the
// preset class of the dialog layer wraps it, writing the common preset
// fields under "bas" into the same section before these (writeFields /
// readFields), as the raw-file settings do.
//
// A plain value copied freely; the reference count (never copied) is for
// shared holders.
// Registry look-ups (updateDerived, titles) belong on the main thread.

#include "foundation/files/file_format.h"
#include "source/audio_files/formats/file_properties.h"
#include "source/audio_files/formats/metadata_chunks.h"
#include "audio_types/sample_pattern.h"
#include "source/shared/ref_counted.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>

class TArchiveDeserializer;
class TArchiveSerializer;
class TFileFormatSpec;
struct TArchiveKey;
struct TFileFormatEntry;

enum EMetadataPolicy : int32_t {
    kMetadataNothing = 1, // "Do Not Save Anything"; 0 behaves the same
    kMetadataInherit = 2, // "Inherit from Source File"
    kMetadataSpecific = 3, // "Specific to This Configuration"
};

// The "Match Source File" pseudo type: the written file takes the source's
// type and format.
inline constexpr int32_t kMatchSourceFileType = 10001;

class TAudioFileFormatConfig : public AFileFormat, public TRefCounted<>
{
public:
    // Wave PCM, "wav", everything as the source.
    TAudioFileFormatConfig();
    // Wave (or AIFF for big-endian data of more than 8 bits, unless mode is
    // 1) with the pattern's depth, the rate and the multichannel mode fixed;
    // mode 1 is a temporary file, which takes the temporary-file depth when
    // that is wider.
    TAudioFileFormatConfig(const TSamplePattern& pattern, int32_t sampleRate, int32_t mode);
    TAudioFileFormatConfig(const TSamplePattern& pattern, int32_t mode);
    // The types, properties and metadata options of a file.
    explicit TAudioFileFormatConfig(const TFileFormatSpec& spec);
    TAudioFileFormatConfig(const TAudioFileFormatConfig& other);
    TAudioFileFormatConfig& operator=(const TAudioFileFormatConfig& other);
    ~TAudioFileFormatConfig() override = default;

    // AFileFormat
    QByteArray fileExtension() const override { return fileExt; }
    QString title() const override { return contentsToTitle(true, true); }

    // 2 when the file type or audio format differ, 1 when anything else that
    // counts differs, else 0.
    int differs(const TAudioFileFormatConfig& other) const;
    void setDefaultValues();
    void resetFormat();
    // Registry entries, format key and the default extension.
    void updateDerived();
    bool isValid() const { return audioFormat != 0; }

    // " / "-joined parts: type, channel mode, rate, depth or encoding,
    // metadata.
    QString contentsToTitle(bool rawTypeTexts, bool withMetadata) const;

    // The extension applied to path unless it already has an accepted one.
    QString pathWithExtension(const QString& path) const;
    int32_t sampleFormatWord(int32_t defaultBits) const;
    TSamplePattern outputSamplePattern(int32_t layoutCode, int32_t channelCount) const;
    TFIO_FileProperties toFileProperties(int32_t sourceChannels) const;
    // 0 when the audio format's entry cannot tell.
    int32_t encoderChannelCount(int32_t channels) const;
    int64_t framesForBytes(int64_t bytes, int32_t channels, bool channelsFixed) const;
    int64_t estimatedFileSize(int64_t frames, int32_t channels) const;
    // Whether samples of this depth lie in the file as plain PCM.
    bool supportsBitDepth() const;
    bool usesMediaFoundationAacEncoder() const;

    // The fields in the current section (all but "bas").
    void writeFields(TArchiveSerializer& writer) const;
    // presetLoad: read while a preset file loads on the user's or the
    // default's behalf.
    void readFields(TArchiveDeserializer& reader);
    // Without the common preset fields, for holders below the preset layer.
    void writeTo(TArchiveSerializer& writer, TArchiveKey key) const;
    [[nodiscard]] bool readFrom(TArchiveDeserializer& reader, TArchiveKey key);

    int32_t fileType = 3;
    int32_t audioFormat = 3;
    int32_t channelMode = 0;
    int32_t channelLayoutCode = -1; // not stored; -1: the source's
    int32_t sampleRate = 0; // 0: as the source
    int32_t bitDepth = 0; // negative for float; 0: as the source
    QByteArray encodingSettings;
    QByteArray metadataSettings;
    QByteArray extraSettings; // not stored
    int32_t resamplingQuality = -1; // not stored
    int32_t metadataPolicy = kMetadataInherit;
    TMetadataOptions metadataOptions;
    bool channelsAsSource = true;
    bool sampleRateAsSource = true;
    bool bitDepthAsSource = true;
    QByteArray fileExt = "wav";
    QByteArray contextName;
    const TFileFormatEntry* fileTypeEntry = nullptr; // kept current by updateDerived
    const TFileFormatEntry* audioFormatEntry = nullptr;
};

// Channel modes.
enum EChannelMode : int32_t {
    kChannelsMatchInput = 0,
    kChannelsLeft = 1,
    kChannelsRight = 2,
    kChannelsMonoMix = 3,
    kChannelsMonoMix3dB = 4,
    kChannelsMonoMix6dB = 5,
    kChannelsStereo = 6,
    kChannelsDualMono = 7,
    kChannelsMultiMono = 8,
    kChannelsMultiStereoMono = 9,
    kChannelsMultiChannel = 10,
    kChannelsMultiStereo = 11,
};

// What a channel-count question is about.
enum EChannelCountPurpose : int32_t {
    kChannelsPerEncoder = 0,
    kChannelsRendered = 1,
    kChannelsPerFile = 2,
};

bool OutputsMonoFiles(int32_t mode);
// -1: not fixed by the mode.
int32_t ChannelCountForMode(int32_t mode, int32_t defaultCount, int32_t purpose);
QString ChannelModeText(int32_t mode, bool sourceIsMono);
// The title part of a mode; empty for 0 and unknown modes.
QString ChannelModeTitle(int32_t mode);
// The number of files written; monoCount receives how many are mono.
int32_t OutputFileCountForMode(int32_t mode, const TChannelLayout& layout, int32_t& monoCount);

// The paths of a mode, each with the suffix inserted before its extension.
struct TModeOutputPaths
{
    QStringList paths;
    QStringList suffixes; // one per path; empty for the base path alone
    // The suffix of a path, comparing paths ignoring case.
    QString suffixOf(const QString& path) const;
};
TModeOutputPaths OutputFilePathsForMode(const QString& basePath, int32_t mode, const TChannelLayout& layout);
// The suffixes of the two Dual Mono files; the rendering layer hands over
// the user's choice (defaults "_L" and "_R").
void SetDualMonoSuffixes(const QString& left, const QString& right);

// The translated bit-depth text of a signed depth; empty for other depths.
QString BitDepthText(int32_t signedBitDepth);
// Digits grouped by threes with a blank, then " Hz".
QString SampleRateText(int32_t rate);
