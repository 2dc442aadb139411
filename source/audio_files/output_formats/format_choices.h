#pragma once

// Keeping a format preset consistent and producing the choices the format
// dialog offers: updateChoices sets file type and audio format (carrying the
// encoding and metadata settings across type changes through a per-type
// memory), normalises channel mode, rate and depth against the registry and
// the source, and fills the four choice lists; UpdateFromAudioObject and
// UpdateFromContext fill the as-source values before a file is written.

#include "source/audio_files/formats/metadata_chunks.h"
#include "audio_types/channel_layout.h"
#include "audio_types/sample_pattern.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <optional>

class TAudioFileFormatConfig;
struct TFileFormatEntry;

struct TFormatChoice
{
    QString label;
    int64_t value = 0;
    friend bool operator==(const TFormatChoice&, const TFormatChoice&) = default;
};
using TFormatChoiceList = QList<TFormatChoice>;

// The marker of the custom-rate item of the sample-rate list.
inline constexpr int64_t kCustomSampleRateMarker = -9999999;

// Bits of the options of UpdateChoices.
enum EChoiceOption : uint32_t {
    kNoMatchSourceFileType = 0x1, // a requested 10001 becomes Wave PCM
    kNoMatchInputChannels = 0x2,
    kNoMatchInputSampleRate = 0x4,
    kNoMatchSourceBitDepth = 0x8,
};

// The recording dialog's marker on the thread's task scopes: while entered,
// the channel choices follow the recording rules.
struct kRecordDialog_tag
{
};
const void* RecordDialogScopeKey();

struct TFormatChoiceRequest
{
    int32_t fileType = 3;
    int32_t audioFormat = 3;
    std::optional<TSamplePattern> source; // the material to be written
    std::optional<int32_t> currentBitDepth; // shown without a source
    uint32_t options = 0;
    // Filled with copies of the registry entries when given (reset first).
    bool* fileTypeEntryFound = nullptr;
    bool* audioFormatEntryFound = nullptr;
    TFormatChoiceList* audioFormats = nullptr;
    TFormatChoiceList* channelModes = nullptr;
    TFormatChoiceList* sampleRates = nullptr;
    TFormatChoiceList* bitDepths = nullptr;
};
void UpdateChoices(TAudioFileFormatConfig& preset, const TFormatChoiceRequest& request);

// What the document layer tells about the object being written.
struct TAudioObjectFormat
{
    enum EKind : int32_t { kOther = 0, kAudioFile = 1, kMontage = 2 };
    int32_t kind = kOther;
    TSamplePattern pattern = kDefaultSamplePattern;
    int32_t fileType = 0; // of the audio file's current version
    int32_t encodingType = 0;
    bool hasSegments = true;
    QByteArray metadataBytes; // of the version's file properties
    // The montage's output format preset's metadata.
    QByteArray montageMetadataSettings;
    std::optional<TMetadataOptions> montageMetadataOptions;
};

// object may be null.
void UpdateFromAudioObject(TAudioFileFormatConfig& preset, const TAudioObjectFormat* object);
void UpdateFromContext2(TAudioFileFormatConfig& preset, const TAudioObjectFormat* object, int32_t channels,
                        int32_t sampleRate, int32_t formatWord, const TChannelLayout& layout);
void UpdateFromContext(TAudioFileFormatConfig& preset, const TSamplePattern& pattern);

// The per-type memory of settings lost when the type changes. kind 0:
// metadata settings of a file type; 1: encoding settings of an audio format.
struct TFileDataMemory
{
    QByteArray bytes;
    int32_t value = 0; // the bit depth used with encoding settings
    int32_t typeId = 0;
    int32_t kind = 0;
};
void RememberFormatData(const QByteArray& bytes, int32_t value, int32_t typeId, int32_t kind);
const TFileDataMemory* FindFormatData(int32_t typeId, int32_t kind);
QByteArray RecallFormatData(int32_t* value, int32_t typeId, int32_t kind);
void ForgetMetadataMemories();
void ForgetAllFormatData();

// The accepted rate (0 when refused); with a list the item is appended.
int64_t AddSampleRateChoice(int64_t rate, TFormatChoiceList* list, int32_t channels, const TFileFormatEntry* entry);

// The rates the dialogs offer, ascending.
const QList<int32_t>& StandardSampleRates();
