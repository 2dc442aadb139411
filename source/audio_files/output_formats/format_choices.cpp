#include "source/audio_files/output_formats/format_choices.h"

#include "source/audio_files/audio_file_hooks.h"
#include "source/audio_files/formats/file_format_entry.h"
#include "source/audio_files/formats/file_format_registry.h"
#include "source/audio_files/formats/file_type_ids.h"
#include "source/audio_files/output_formats/audio_file_format_config.h"
#include "source/audio_files/output_formats/format_texts.h"
#include "source/audio_files/output_formats/output_extensions.h"
#include "foundation/events/event_type_id.h"
#include "foundation/logging/log_categories.h"
#include "foundation/tasks/task_scope.h"
#include "foundation/threads/thread_context.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <list>

namespace {

int64_t g_recordDialogTypeId = -1;
const int64_t recordDialogTypeId = GetEventTypeId(&g_recordDialogTypeId, typeid(kRecordDialog_tag));

// Main thread only (the dialogs); the update functions never change types.
std::list<TFileDataMemory>& Memories()
{
    static std::list<TFileDataMemory> memories;
    return memories;
}

QString TrAudio(const char* text)
{
    return QCoreApplication::translate("Audio", text);
}

void Add(TFormatChoiceList* list, const QString& label, int64_t value)
{
    if (list)
        list->append({label, value});
}

bool InRecordScope()
{
    return FindTaskScope(CurrentThreadContext().taskScopes, RecordDialogScopeKey()) != nullptr;
}

int32_t CallValueHook(const TFileFormatEntry* entry, int32_t* rate, int32_t* channels)
{
    try {
        return entry->info.valueHook(rate, channels);
    } catch (...) {
        return 0;
    }
}

void AudioFormatList(TAudioFileFormatConfig& p, int32_t type, int32_t& format, const TFileFormatEntry* typeEntry,
                     TFormatChoiceList* list)
{
    if (list)
        list->clear();
    switch (type) {
    case 3: {
        const struct
        {
            const char* label;
            int32_t value;
        } items[] = {{"PCM (uncompressed)", 3},         {"MPEG Layer-2", 7},
                     {"MPEG Layer-3", 8},               {"ULaw - US telephony format", 15},
                     {"ALaw - EU telephony format", 17}, {"ADPCM (Microsoft)", 18},
                     {"VOX (ADPCM)", 20}};
        bool offered = false;
        for (const auto& item : items) {
            Add(list, FormatText(item.label), item.value);
            offered = offered || item.value == format;
        }
        if (!offered)
            format = 3;
        break;
    }
    case 1: case 2: case 4: case 5: case 6: case 12: case 22:
        Add(list, FormatText("PCM (uncompressed)"), type);
        format = type;
        break;
    case 7: case 8: case 10: case 15: case 16: case 17: case 18: case 20:
        Add(list, FormatText("Compressed (lossy)"), type);
        format = type;
        break;
    case 13:
        Add(list, FormatText("Compressed (lossless)"), type);
        format = type;
        break;
    case kMatchSourceFileType:
        format = kMatchSourceFileType;
        break;
    default:
        format = type;
        if (list && typeEntry) {
            if (typeEntry->info.flags & kFioLossless)
                Add(list, FormatText("Compressed (lossless)"), type);
            else if (typeEntry->info.flags & kFioCompressed)
                Add(list, FormatText("Compressed (lossy)"), type);
        }
        break;
    }
    (void)p;
    if (list)
        std::stable_sort(list->begin(), list->end(), [](const TFormatChoice& a, const TFormatChoice& b) {
            return a.label.compare(b.label, Qt::CaseInsensitive) < 0;
        });
}

int32_t MatchCurrentMode(int32_t mode, const TSamplePattern& source)
{
    if (source.channelLayout.channelCount == 1)
        return 1;
    constexpr uint64_t kFrontLeftRight = 0x3;
    if (source.channelLayout.channelMask == kFrontLeftRight)
        return mode == kChannelsDualMono ? kChannelsDualMono : kChannelsStereo;
    return mode == kChannelsMultiChannel ? kChannelsMultiChannel : kChannelsMultiStereoMono;
}

} // namespace

const void* RecordDialogScopeKey()
{
    return TaskScopeKey(recordDialogTypeId);
}

const QList<int32_t>& StandardSampleRates()
{
    static const QList<int32_t> rates = {8000,  11025, 16000, 22050,  32000,  44100,  48000,
                                         88200, 96000, 176400, 192000, 352800, 384000};
    return rates;
}

// ---- Memories --------------------------------------------------------------------

void RememberFormatData(const QByteArray& bytes, int32_t value, int32_t typeId, int32_t kind)
{
    auto& memories = Memories();
    memories.remove_if([&](const TFileDataMemory& m) { return m.typeId == typeId && m.kind == kind; });
    memories.push_back({bytes, value, typeId, kind});
}

const TFileDataMemory* FindFormatData(int32_t typeId, int32_t kind)
{
    for (const TFileDataMemory& memory : Memories())
        if (memory.typeId == typeId && memory.kind == kind)
            return &memory;
    return nullptr;
}

QByteArray RecallFormatData(int32_t* value, int32_t typeId, int32_t kind)
{
    const TFileDataMemory* memory = FindFormatData(typeId, kind);
    if (!memory)
        return {};
    if (value)
        *value = memory->value;
    return memory->bytes;
}

void ForgetMetadataMemories()
{
    Memories().remove_if([](const TFileDataMemory& m) { return m.kind == 0; });
}

void ForgetAllFormatData()
{
    Memories().clear();
}

// ---- Sample rates ------------------------------------------------------------------

int64_t AddSampleRateChoice(int64_t rate, TFormatChoiceList* list, int32_t channels, const TFileFormatEntry* entry)
{
    int64_t accepted = rate;
    if (entry && entry->info.valueHook) {
        int32_t hookRate = int32_t(rate);
        int32_t hookChannels = channels;
        const int32_t result = CallValueHook(entry, &hookRate, &hookChannels);
        if (result == 0)
            return 0;
        accepted = hookRate;
        if (result != 2 && accepted < 0 && accepted != kCustomSampleRateMarker)
            return 0;
    } else if (rate < 0 && rate != kCustomSampleRateMarker) {
        return 0;
    }
    const int64_t magnitude = std::abs(accepted);
    if (!list)
        return magnitude;
    for (const TFormatChoice& item : *list)
        if (item.value == magnitude)
            return 0;
    list->append({SampleRateText(int32_t(magnitude)),
                  accepted == kCustomSampleRateMarker ? kCustomSampleRateMarker : magnitude});
    return magnitude;
}

// ---- updateChoices -------------------------------------------------------------------

void UpdateChoices(TAudioFileFormatConfig& p, const TFormatChoiceRequest& request)
{
    int32_t type = request.fileType;
    int32_t format = request.audioFormat;
    const std::optional<TSamplePattern>& source = request.source;
    // 1. Requested type.
    if ((request.options & kNoMatchSourceFileType) && type == kMatchSourceFileType)
        type = format = 3;
    if (source && (type == 0 || type == kMatchSourceFileType))
        type = format = 3;
    // 2. File type entry.
    const TFileFormatEntry* typeEntry = FindFileFormatEntry(type);
    if (request.fileTypeEntryFound)
        *request.fileTypeEntryFound = typeEntry != nullptr;
    // 3. File type change.
    if (type != p.fileType) {
        if (p.fileType != 0 && p.fileType != kMatchSourceFileType)
            RememberFormatData(p.metadataSettings, 0, p.fileType, 0);
        p.fileType = type;
        p.metadataSettings = RecallFormatData(nullptr, type, 0);
    }
    // 4. Audio formats.
    AudioFormatList(p, type, format, typeEntry, request.audioFormats);
    // 5. Audio format change.
    if (format != p.audioFormat) {
        if (p.audioFormat != 0 && p.audioFormat != kMatchSourceFileType)
            RememberFormatData(p.encodingSettings, p.bitDepth, p.audioFormat, 1);
        p.audioFormat = format;
        p.encodingSettings = RecallFormatData(&p.bitDepth, format, 1);
    }
    // 6. Extension.
    p.fileExt = DefaultFileExtension(p.fileExt, p.fileType, typeEntry, p.encodingSettings);
    // 7. Working properties.
    TFIO_FileProperties properties;
    properties.channels = source ? source->channelLayout.channelCount : 2;
    properties.sampleRate = source ? source->sampleRate : 44100;
    properties.bitsPerSample = source ? source->signedBitDepth() : 16;
    // 8. Audio format entry.
    const TFileFormatEntry* formatEntry = FindFileFormatEntry(p.audioFormat);
    if (request.audioFormatEntryFound)
        *request.audioFormatEntryFound = formatEntry != nullptr;
    const bool hasHook = formatEntry && formatEntry->info.valueHook;
    // 9. Channel mode from the source.
    if (source) {
        const int32_t count = source->channelLayout.channelCount;
        int32_t& mode = p.channelMode;
        if (mode == 0 || p.channelsAsSource) {
            if (count == 2)
                mode = mode == kChannelsMultiMono ? kChannelsDualMono
                       : mode == kChannelsDualMono ? kChannelsDualMono
                                                   : kChannelsStereo;
            else if (count == 1)
                mode = kChannelsMonoMix;
            else if (count > 2 && !(mode == kChannelsMultiMono || mode == kChannelsMultiChannel
                                    || (mode == kChannelsMultiStereo && count % 2 == 0)))
                mode = kChannelsMultiChannel;
        }
        if (hasHook) {
            int32_t n = ChannelCountForMode(mode, mode == kChannelsMultiChannel ? count : 2, kChannelsPerEncoder);
            if (n > 0) {
                CallValueHook(formatEntry, nullptr, &n);
                if (n == 2)
                    mode = kChannelsStereo;
                else if (n == 1 && !OutputsMonoFiles(mode))
                    mode = kChannelsMonoMix;
            }
        }
    }
    // 10. Stereo allowed.
    bool stereoAllowed = p.fileType != 15 && p.fileType != 17;
    if (stereoAllowed && hasHook) {
        int32_t proposed = 2;
        CallValueHook(formatEntry, nullptr, &proposed);
        stereoAllowed = proposed == 2;
    }
    // 11. Channel list and mode.
    TFormatChoiceList* channels = request.channelModes;
    if (channels)
        channels->clear();
    if (p.fileType == kMatchSourceFileType) {
        p.channelMode = 0;
    } else {
        const bool inRecord = InRecordScope();
        const bool monoSource = !inRecord && source && source->channelLayout.channelCount == 1;
        if (!(request.options & kNoMatchInputChannels)) {
            QString label = ChannelModeText(0, monoSource);
            if (source)
                label += u' ' + TrAudio("(Currently %1)").arg(ChannelModeText(MatchCurrentMode(p.channelMode, *source),
                                                                              monoSource));
            Add(channels, label, 0);
        }
        if (!monoSource) {
            bool noMulti = false;
            if (!inRecord) {
                for (int32_t mode = 1; mode <= 5; ++mode)
                    Add(channels, ChannelModeText(mode, false), mode);
            } else {
                Add(channels, FormatText("Mono"), kChannelsMonoMix);
                noMulti = (p.audioFormat == 1 || p.audioFormat == 2)
                          && (!source || source->channelLayout.channelCount <= 2);
            }
            if (stereoAllowed) {
                Add(channels, ChannelModeText(kChannelsStereo, false), kChannelsStereo);
                if (!noMulti) {
                    if (p.audioFormat != kFileTypeMpegLayer3) {
                        Add(channels, ChannelModeText(kChannelsMultiMono, false), kChannelsMultiMono);
                        Add(channels, ChannelModeText(kChannelsMultiStereo, false), kChannelsMultiStereo);
                        Add(channels, ChannelModeText(kChannelsMultiStereoMono, false), kChannelsMultiStereoMono);
                    }
                    Add(channels, ChannelModeText(kChannelsMultiChannel, false), kChannelsMultiChannel);
                }
            }
            if (!inRecord && source && !stereoAllowed && p.channelMode != 3 && p.channelMode != 4
                && p.channelMode != 5)
                p.channelMode = kChannelsMonoMix;
        } else {
            Add(channels, FormatText("Mono"), kChannelsMonoMix);
            if (stereoAllowed)
                Add(channels, ChannelModeText(kChannelsStereo, false), kChannelsStereo);
            if (source && p.channelMode != 0 && p.channelMode != 3
                && !(p.channelMode == kChannelsStereo && stereoAllowed))
                p.channelMode = kChannelsMonoMix;
        }
    }
    // 12. Channel counts.
    const int32_t modeDefault = p.channelMode == kChannelsMultiChannel ? properties.channels : 2;
    properties.channels = ChannelCountForMode(p.channelMode, modeDefault, kChannelsRendered);
    const int32_t perFile = ChannelCountForMode(p.channelMode, modeDefault, kChannelsPerFile);
    // 13. Sample rates.
    TFormatChoiceList* rates = request.sampleRates;
    if (rates)
        rates->clear();
    if (source && source->sampleRate != 0 && (p.sampleRate == 0 || p.sampleRateAsSource))
        p.sampleRate = source->sampleRate;
    bool rateFound = false;
    if (p.fileType == kMatchSourceFileType) {
        p.sampleRate = 0;
    } else {
        const bool telephony = p.audioFormat == 15 || p.audioFormat == 17;
        if (!telephony && !(request.options & kNoMatchInputSampleRate)) {
            QString label = FormatText("Match Input Stream");
            if (source)
                label += u' ' + TrAudio("(Currently %1)").arg(SampleRateText(source->sampleRate));
            Add(rates, label, 0);
        }
        QList<int32_t> candidates = StandardSampleRates();
        if (telephony) {
            const int32_t preferred = AudioFileHooks().defaultSampleRate.load();
            candidates.append({6000, 6053, 8000, 8117});
            std::sort(candidates.begin(), candidates.end());
            candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
            candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                            [&](int32_t r) {
                                                return r != 6000 && r != 6053 && r != 8000 && r != 8117
                                                       && r != preferred;
                                            }),
                             candidates.end());
        }
        for (const int32_t rate : candidates)
            if (AddSampleRateChoice(rate, rates, perFile, formatEntry) == p.sampleRate && p.sampleRate != 0)
                rateFound = true;
        if (rates)
            AddSampleRateChoice(kCustomSampleRateMarker, rates, perFile, formatEntry);
    }
    if (!rateFound) {
        if (!source) {
            p.sampleRate = 0;
        } else if (hasHook) {
            int32_t proposed = 0;
            CallValueHook(formatEntry, &proposed, nullptr);
            p.sampleRate = proposed == 0 ? 44100 : proposed;
        }
    }
    properties.sampleRate = p.sampleRate != 0 ? p.sampleRate : 44100;
    // 14. Bit depths.
    TFormatChoiceList* depths = request.bitDepths;
    if (depths)
        depths->clear();
    const bool follow = p.bitDepth == 0 || p.bitDepthAsSource;
    if (source) {
        if (follow)
            p.bitDepth = source->bitsPerSample != 0 ? source->signedBitDepth() : 16;
    } else if (!follow && p.bitDepth != 0) {
        properties.bitsPerSample = p.bitDepth;
    }
    bool skipEncoding = false;
    if (p.fileType != kMatchSourceFileType) {
        bool found = !source && p.bitDepth == 0;
        int32_t fallback = 0;
        const auto matchItem = [&](bool withCurrentFromPreference) {
            if (request.options & kNoMatchSourceBitDepth)
                return;
            QString label = FormatText("Match Source File");
            int32_t current = 0;
            if (source)
                current = source->signedBitDepth();
            else if (withCurrentFromPreference && request.currentBitDepth)
                current = *request.currentBitDepth;
            if (current != 0)
                label += u' ' + TrAudio("(currently %1)").arg(BitDepthText(current));
            Add(depths, label, 0);
        };
        const auto item = [&](int32_t depth, bool star = false) {
            Add(depths, BitDepthText(depth) + (star ? QStringLiteral(" *") : QString()), depth);
            if (p.bitDepth == depth)
                found = true;
            fallback = depth;
        };
        if (formatEntry) {
            const uint32_t mask = formatEntry->info.bitDepthMask;
            if (mask != 0) {
                matchItem(true);
                const auto take = [&](int32_t depth, int32_t below) {
                    if (!found && std::abs(p.bitDepth) < below) {
                        if (source)
                            p.bitDepth = depth;
                        found = true;
                    }
                };
                if (mask & 0x01)
                    item(8);
                if (mask & 0x02) {
                    item(16);
                    take(16, 17);
                }
                if (mask & 0x04) {
                    item(20);
                    take(20, 21);
                }
                if (mask & 0x08) {
                    item(24);
                    take(24, 25);
                }
                if (mask & 0x10)
                    item(32);
                if (mask & 0x60)
                    item(-32, true);
                if (mask & 0x80) {
                    const int32_t before = fallback;
                    item(-64);
                    if (before == -32)
                        fallback = -32;
                }
                if (!found)
                    p.bitDepth = source ? fallback : 0;
            }
        } else if (p.audioFormat >= 1 && p.audioFormat <= 5) {
            matchItem(true);
            item(8);
            item(16);
            if (p.audioFormat != 5)
                item(20);
            item(24);
            if (p.audioFormat != 5) {
                item(32);
                item(-32, true);
                item(-64);
            }
            if (!found)
                p.bitDepth = source ? fallback : 0;
        } else if (p.audioFormat == 13) {
            matchItem(false);
            item(8);
            item(16);
            item(24);
            if (!found)
                p.bitDepth = source ? fallback : 0;
        } else {
            skipEncoding = true;
        }
    }
    // 15. Encoding settings.
    if (!skipEncoding && formatEntry && formatEntry->info.encodingSettings) {
        properties.encoderSettings = p.encodingSettings;
        try {
            formatEntry->info.encodingSettings(nullptr, &properties, 1, nullptr);
            p.encodingSettings = properties.encoderSettings;
        } catch (...) {
        }
    }
    // 16.
    p.updateDerived();
}

// ---- Filling from the source ------------------------------------------------------------

void UpdateFromAudioObject(TAudioFileFormatConfig& p, const TAudioObjectFormat* object)
{
    if (p.fileType == kMatchSourceFileType) {
        if (object && object->kind == TAudioObjectFormat::kAudioFile) {
            p.fileType = object->fileType;
            p.audioFormat = object->encodingType;
        } else {
            p.fileType = p.audioFormat = 3;
        }
        p.updateDerived();
    }
    if (p.metadataPolicy == 0 || p.metadataPolicy == kMetadataNothing || p.metadataPolicy == kMetadataInherit)
        p.metadataSettings.clear();
    if (!object)
        return;
    if (p.metadataPolicy == kMetadataInherit) {
        if (object->kind == TAudioObjectFormat::kAudioFile) {
            if (!object->hasSegments || object->fileType == p.fileType || object->encodingType == p.audioFormat
                || (IsWaveFamilyEncoding(object->encodingType) && IsWaveFamilyEncoding(p.audioFormat)))
                p.metadataSettings = object->metadataBytes;
        } else if (object->kind == TAudioObjectFormat::kMontage && IsWaveFamilyEncoding(p.audioFormat)) {
            p.metadataSettings = object->montageMetadataSettings;
            if (object->montageMetadataOptions)
                p.metadataOptions = *object->montageMetadataOptions;
        }
    }
    const int32_t channels = object->pattern.channelLayout.channelCount;
    if (p.channelsAsSource) {
        if (channels == 1)
            p.channelMode = kChannelsMonoMix;
        else if (channels == 2) {
            if (p.channelMode != kChannelsDualMono)
                p.channelMode = kChannelsStereo;
        } else if (p.channelMode != kChannelsMultiMono && p.channelMode != kChannelsMultiChannel
                   && p.channelMode != kChannelsMultiStereo) {
            p.channelMode = kChannelsMultiChannel;
        }
    }
    if (p.bitDepthAsSource)
        p.bitDepth = object->pattern.signedBitDepth();
    if (p.sampleRateAsSource)
        p.sampleRate = object->pattern.sampleRate;
}

void UpdateFromContext2(TAudioFileFormatConfig& p, const TAudioObjectFormat* object, int32_t channels,
                        int32_t sampleRate, int32_t formatWord, const TChannelLayout& layout)
{
    UpdateFromAudioObject(p, object);
    if (p.bitDepth == 0 || p.bitDepthAsSource) {
        if (formatWord < 1) {
            if (!object) {
                static std::atomic<bool> warned{false};
                if (!warned.exchange(true))
                    qCWarning(LogNoGoZone, "%s", MakeFunctionLineText("updateFromContext2", 3441).constData());
                p.bitDepth = 16;
            } else {
                p.bitDepth = object->kind == TAudioObjectFormat::kMontage ? -32 : object->pattern.signedBitDepth();
            }
            formatWord = TSamplePattern::formatFromBits(p.bitDepth, kLittleEndian);
        } else if (formatWord & k8Bit) {
            p.bitDepth = 8;
        } else if (formatWord & k16Bit) {
            p.bitDepth = 16;
        } else if (formatWord & k20Bit) {
            p.bitDepth = 20;
        } else if (formatWord & k24Bit) {
            p.bitDepth = 24;
        } else if ((formatWord & k32Bit) && (formatWord & kFloat)) {
            p.bitDepth = -32;
        } else if ((formatWord & k64Bit) && (formatWord & kFloat)) {
            p.bitDepth = -64;
        } else if (formatWord & k32Bit) {
            p.bitDepth = 32;
        }
    } else if (formatWord < 1) {
        switch (p.bitDepth) {
        case 8: formatWord = 0x2108; break;
        case 20: formatWord = 0x10205; break;
        case 24: formatWord = 0x20105; break;
        case 32: formatWord = 0x40105; break;
        case -64: formatWord = 0x80111; break;
        case -32: formatWord = 0x40111; break;
        default: formatWord = 0x8105; break;
        }
    }
    if (p.sampleRate == 0 || p.sampleRateAsSource)
        p.sampleRate = sampleRate;
    if (p.channelMode == 0 || p.channelsAsSource) {
        if (channels == 1) {
            if (p.channelMode != kChannelsMultiChannel)
                p.channelMode = kChannelsMonoMix;
        } else if (channels == 2) {
            if (p.channelMode != kChannelsDualMono)
                p.channelMode = kChannelsStereo;
        } else if (p.channelMode == 0) {
            p.channelMode = kChannelsMultiChannel;
        }
    }
    std::optional<TSamplePattern> source;
    try {
        if (layout.channelCount == 0)
            source.emplace(formatWord, std::max(channels, 1), sampleRate);
        else
            source.emplace(formatWord, layout, sampleRate);
    } catch (...) {
        source.emplace(kFormatInt16, std::max(channels, 1), sampleRate);
    }
    TFormatChoiceRequest request;
    request.fileType = p.fileType;
    request.audioFormat = p.audioFormat;
    request.source = source;
    UpdateChoices(p, request);
}

void UpdateFromContext(TAudioFileFormatConfig& p, const TSamplePattern& pattern)
{
    const TChannelLayout layout =
        pattern.channelLayout.channelCount > 2 ? pattern.channelLayout : TChannelLayout::unspecified(0);
    UpdateFromContext2(p, nullptr, pattern.channelLayout.channelCount, pattern.sampleRate, pattern.sampleFormat,
                       layout);
}
