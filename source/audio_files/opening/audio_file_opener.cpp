#include "source/audio_files/opening/audio_file_opener.h"

#include "audio_types/sample_format_text.h"
#include "source/audio_files/audio_file.h"
#include "source/audio_files/audio_file_hooks.h"
#include "source/audio_files/formats/file_format_entry.h"
#include "source/audio_files/formats/file_format_registry.h"
#include "source/audio_files/formats/file_type_ids.h"
#include "source/audio_files/open_file_registry.h"
#include "source/audio_files/opening/raw_audio_file_config.h"
#include "source/audio_files/opening/wave_header_reader.h"
#include "foundation/events/event_type_id.h"
#include "foundation/files/file.h"
#include "foundation/folders/file_operations.h"
#include "foundation/folders/file_stamp.h"
#include "foundation/folders/file_times.h"
#include "foundation/logging/log_categories.h"
#include "foundation/paths/cache_file_naming.h"
#include "foundation/paths/file_name_generation.h"
#include "foundation/paths/path.h"
#include "foundation/paths/path_suffix.h"
#include "foundation/system/exception.h"
#include "foundation/system/run_mode.h"
#include "foundation/tasks/task_scope.h"
#include "foundation/threads/single_shot_thread_executor.h"
#include "foundation/threads/thread_context.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QtEndian>

#include <cstring>

namespace {

// The descriptor of type 35: the UUID {146B968E-45FF-46B3-995F-780183DF0E49}
// in RFC 4122 byte order.
constexpr uint8_t kDescriptorId[16] = {0x14, 0x6B, 0x96, 0x8E, 0x45, 0xFF, 0x46, 0xB3,
                                       0x99, 0x5F, 0x78, 0x01, 0x83, 0xDF, 0x0E, 0x49};
constexpr int kMaxOpenChannels = 64;

int64_t g_missingFilesTypeId = -1;
const int64_t missingFilesTypeId = GetEventTypeId(&g_missingFilesTypeId, typeid(kEditMissingMontageFiles_tag));

// Readers of in-place samples: read access, shared for reading, thread-safe
// with a read cache; modes 1 and 3 delete the file when it closes.
TFileOpenMode ReaderOpenMode(int32_t openMode)
{
    TFileOpenMode mode(EOpenFlag::Read | EOpenFlag::ShareRead | EOpenFlag::ThreadSafe | EOpenFlag::ReadAhead);
    if (openMode == kOpenDeleteOnClose || openMode == kOpenShadowCopyDeleteOnClose)
        mode.set(EOpenFlag::DeleteOnClose);
    return mode;
}

QString UnknownFormatText(const QString& path)
{
    return QCoreApplication::translate("Audio",
                                       "The file cannot be opened. The format is unknown or $APP_NAME$ could not "
                                       "find a suitable decoder on your system.\n(%1)")
        .arg(TPath(path).toNativeText());
}

QString UnrecognisedFormatText(const QString& path)
{
    return QCoreApplication::translate("Audio",
                                       "This audio format is not recognized by $APP_NAME$. The file can not be "
                                       "opened.\n\n(%1)")
        .arg(TPath(path).toNativeText());
}

[[noreturn]] void RaiseText(const QString& text)
{
    throw TException(text, 0);
}

[[noreturn]] void RaiseQuiet()
{
    throw TException();
}

int64_t FileSizeOf(const QString& path)
{
    return GetFileSizeWithMessage(TPath(path), false);
}

void SetTypes(TAudioFile& file, int32_t fileType, int32_t encodingType)
{
    file.formatSpec.fileType = fileType;
    file.formatSpec.encodingType = encodingType;
}

void ReadWaveHeader(TAudioFile& file, const QString& path, uint8_t option)
{
    const auto reader = AudioFileHooks().readWaveInfo;
    if (reader)
        reader(file, path, file.waveHeader, option);
    else
        ReadPlainWaveInfo(file, path, file.waveHeader, option);
}

// What a plug-in's properties say, once they passed the checks.
bool TakeEntryProperties(TAudioFile& file, const TFileFormatEntry& entry)
{
    const TFIO_FileProperties& properties = file.formatSpec.properties;
    // A plug-in is outside data too: a format without channels or rate
    // cannot be read, and its frame size must never be 0.
    if (properties.channels < 1 || properties.channels > kMaxOpenChannels || properties.sampleRate <= 0)
        return false;
    try {
        properties.toSamplePattern(file.samplePattern);
        if (entry.isReadInPlace(properties.bitsPerSample)) {
            file.samplePattern.sampleFormat = GetSampleFormatFromDescription(
                properties.bitsPerSample, properties.flags & kFioBigEndian, properties.flags & kFioUnsigned8);
            file.samplePattern.setSizeFromFormat();
        }
    } catch (const TException&) {
        return false;
    }
    const int64_t frames = properties.frameCount != 0 ? properties.frameCount : properties.alternativeFrameCount;
    file.setReadFrameCount(std::max<int64_t>(frames, 0));
    file.dataOffset = std::max<int64_t>(properties.dataOffset, 0);
    return true;
}

// The registered entry that decodes compressed WAV data of one kind.
struct TWaveDecoding
{
    int32_t typeId;
    bool failOnPropertyError; // a read-properties result other than 0 fails
    bool takesMetadata; // the result also gets the metadata chunks and sampler data
};

std::shared_ptr<TAudioFile> DecodeWaveData(const TAudioFileOpenOptions& options, TAudioFile& source,
                                           const TWaveDecoding& decoding)
{
    const TAudioFileHooks& hooks = AudioFileHooks();
    const TFileFormatEntry* entry = FindFileFormatEntry(decoding.typeId);
    if (!entry || !hooks.decodeThroughPlugin)
        return {};
    TFileFormatSpec spec(entry);
    if (entry->info.readProperties) {
        FIO_TReadOptions readOptions;
        readOptions.dataOffset = source.dataOffset;
        readOptions.frameCount = source.frameCount();
        readOptions.declaredFrameCount = source.declaredFrameCount();
        readOptions.waveHeader = source.waveHeader.get();
        int32_t result = 0;
        try {
            TFile host(options.path, TFileOpenMode(EOpenFlag::Read));
            IFile* hostFile = &host;
            result = entry->info.readProperties(reinterpret_cast<FIO_HostFile*>(hostFile), &spec.properties,
                                                &readOptions);
        } catch (...) {
            if (decoding.failOnPropertyError)
                throw;
        }
        if (result != 0 && decoding.failOnPropertyError)
            RaiseQuiet();
    }
    std::shared_ptr<TAudioFile> result =
        hooks.decodeThroughPlugin(options.parent, options.path, spec, options.decodeOption, nullptr);
    if (!result)
        return {};
    result->formatSpec.properties.attributeBytes = source.formatSpec.properties.attributeBytes;
    SetTypes(*result, kFileTypeWave, decoding.typeId);
    result->formatSpec.entry = entry;
    result->formatSpec.properties.entry = entry;
    result->waveHeader = std::move(source.waveHeader);
    if (decoding.takesMetadata) {
        result->metadata = source.metadata;
        result->samplerData = source.samplerData;
    }
    return result;
}

// Compressed or foreign data in a WAV or AVI file, decoded into a copy.
std::shared_ptr<TAudioFile> DecodeForeignData(const TAudioFileOpenOptions& options, TAudioFile& file)
{
    const TAudioFileHooks& hooks = AudioFileHooks();
    if (file.frameCount() <= 0)
        RaiseText(QCoreApplication::translate("Audio", "Unknown error. The decoding could not be performed."));
    std::shared_ptr<TAudioFile> result;
    if (file.formatSpec.fileType == kFileTypeAvi) {
        if (hooks.decodeAviAudio)
            result = hooks.decodeAviAudio(options.parent, options.path, file.samplePattern, file.waveHeader.get(),
                                          file.frameCount());
        if (result)
            result->waveHeader = std::move(file.waveHeader);
    } else {
        const TWaveFormatHeader& header = *file.waveHeader;
        const uint16_t tag = header.formatTag;
        const uint16_t layer = WaveHeaderLayerField(header);
        if (tag == kWaveFormatMpegLayer3 || (tag == kWaveFormatMpeg && layer == 4)) {
            if (hooks.decodeMp3File) {
                const TSamplePattern pattern(kFormatInt16, header.channels, int32_t(header.samplesPerSecond));
                result = hooks.decodeMp3File(options.parent, options.path, pattern, &header, options.decodeOption);
            }
            if (result) {
                result->metadata = file.metadata;
                result->formatSpec.properties.attributeBytes = file.formatSpec.properties.attributeBytes;
                result->waveHeader = std::move(file.waveHeader);
                SetTypes(*result, kFileTypeWave, kFileTypeMpegLayer3);
                result->formatSpec.entry = FindFileFormatEntry(kFileTypeMpegLayer3);
                result->formatSpec.properties.entry = result->formatSpec.entry;
            }
        } else if (tag == kWaveFormatMpeg && (layer == 1 || layer == 2)) {
            result = DecodeWaveData(options, file, {kFileTypeMpegLayer2, false, false});
        } else if (tag == kWaveFormatAac && hooks.aacDecodingAvailable) {
            result = DecodeWaveData(options, file, {kFileTypeAac, true, false});
        } else if (tag == kWaveFormatMsAdpcm) {
            result = DecodeWaveData(options, file, {kFileTypeMsAdpcm, false, true});
        } else if (tag == kWaveFormatOkiAdpcm) {
            result = DecodeWaveData(options, file, {kFileTypeDialogicVox, false, true});
        } else if (hooks.systemCodecHasDriver && hooks.systemCodecHasDriver(tag) && hooks.convertWithSystemCodec) {
            result = hooks.convertWithSystemCodec(options.parent, options.path, file.dataOffset, file.frameCount(),
                                                  &header);
            if (result)
                result->waveHeader = std::move(file.waveHeader);
        } else if (!options.reportErrors) {
            RaiseQuiet();
        } else if (tag == kWaveFormatMpeg) {
            RaiseText(QCoreApplication::translate(
                "Audio", "You have tried to open a MPEG Layer-2 Audio File. However, $APP_NAME$ could not find a "
                         "compatible driver on your system.\nEither there is no MPEG driver installed at all, or "
                         "the driver is not capable of decoding this particular format."));
        } else {
            RaiseText(UnrecognisedFormatText(options.path));
        }
    }
    // No decoder for the data: with a report the user learns which file.
    if (!result) {
        if (options.reportErrors)
            RaiseText(UnrecognisedFormatText(options.path));
        RaiseQuiet();
    }
    return result;
}

void ReportOpenFailure(const TException& failure)
{
    if (failure.message.isEmpty())
        return;
    if (const TErrorHook hook = ErrorHook())
        hook(failure, true);
    else
        qCWarning(LogAudioFileFormat).noquote() << failure.message;
}

} // namespace

const void* EditMissingMontageFilesScopeKey()
{
    return TaskScopeKey(missingFilesTypeId);
}

int32_t DetectAudioFileType(const QString& path, TFileFormatEntry** entry, const TSamplePattern* pattern)
{
    if (entry)
        *entry = nullptr;
    const QString suffix = ExtractFileSuffix(path, AllSuffixes);
    try {
        TFile file(path, TFileOpenMode(EOpenFlag::Read));
        const int64_t size = file.size();
        if (size > 27) {
            const int64_t wanted = suffix.compare(u"mp3", Qt::CaseInsensitive) == 0 ? 65536 : 32768;
            const int count = int(std::min(wanted, size));
            QByteArray header(count, Qt::Uninitialized);
            if (!file.readAt(0, header.data(), count, true))
                return 0;
            const char* bytes = header.constData();
            const auto at = [&](int offset, const char* id) { return std::memcmp(bytes + offset, id, 4) == 0; };
            bool askEntries = true;
            if (at(0, ".snd")) {
                const uint32_t encoding = qFromBigEndian<quint32>(bytes + 12);
                if (encoding == 1 || encoding == 3 || encoding == 4)
                    return kFileTypeAu;
                // Other AU encodings: nothing here reads them, and no plug-in is asked.
                askEntries = false;
            } else if (at(0, "RIFF")) {
                return at(8, "AVI ") ? kFileTypeAvi : kFileTypeWave;
            } else if (std::memcmp(bytes, kDescriptorId, sizeof(kDescriptorId)) == 0) {
                return kFileTypeDescriptor;
            } else if (at(0, "RF64")) {
                return kFileTypeWave;
            } else if (at(0, "FORM") && (at(8, "AIFF") || at(8, "AIFC"))) {
                return kFileTypeAiff;
            } else if (suffix.compare(u"ulaw", Qt::CaseInsensitive) == 0) {
                return kFileTypeMuLaw;
            } else if (suffix.compare(u"alaw", Qt::CaseInsensitive) == 0) {
                return kFileTypeALaw;
            }
            if (askEntries) {
                const QByteArray suffixBytes = suffix.toUtf8();
                for (TFileFormatEntry* candidate : FileFormatEntries()) {
                    if (!candidate->canRead() || !candidate->info.probe)
                        continue;
                    IFile* host = &file;
                    if (candidate->info.probe(reinterpret_cast<FIO_HostFile*>(host),
                                              reinterpret_cast<const uint8_t*>(bytes), count,
                                              suffixBytes.constData())
                        != 0) {
                        if (entry)
                            *entry = candidate;
                        return candidate->info.typeId;
                    }
                }
            }
        }
    } catch (...) {
        return 0;
    }
    if (pattern)
        return (pattern->sampleFormat & kLittleEndian) ? kFileTypeRawLittleEndian : kFileTypeRawBigEndian;
    return IsRawSuffix(suffix) ? kFileTypeRawLittleEndian : kFileTypeUnknown;
}

void ReadAudioHeader(TAudioFile& file, QWidget* parent, const QString& path, bool mayAsk, bool reportErrors,
                     const TSamplePattern* pattern, int64_t wavOption, const TSpecialAudioFileConfig* rawSettings,
                     bool* failed, bool forceVideoAudio)
{
    if (failed)
        *failed = false;
    if (!IsRegularRun())
        mayAsk = false;
    const TAudioFileHooks& hooks = AudioFileHooks();
    bool recognised = false;
    TFileFormatEntry* entry = nullptr;
    bool tryEntry = false;

    if (rawSettings && rawSettings->origin == TSpecialAudioFileConfig::kFromUser) {
        recognised = file.setRawFormat(path, *rawSettings);
        if (!recognised)
            rawSettings = nullptr;
    } else if (forceVideoAudio) {
        entry = FindFileFormatEntry(kFileTypeAudioInVideo);
        tryEntry = true;
    } else {
        const int32_t type = DetectAudioFileType(path, &entry, pattern);
        switch (type) {
        case kFileTypeRawLittleEndian:
        case kFileTypeRawBigEndian:
            if (pattern) {
                file.samplePattern = *pattern;
                SetTypes(file, 0, 0);
                file.dataOffset = 0;
                const int32_t size = file.frameSize();
                file.setReadFrameCount(size > 0 ? std::max<int64_t>(FileSizeOf(path), 0) / size : 0);
                recognised = true;
            }
            break;
        case kFileTypeWave:
            ReadWaveHeader(file, path, uint8_t(wavOption));
            SetTypes(file, kFileTypeWave, kFileTypeWave);
            if (file.samplePattern.sampleFormat == kFormatMuLaw)
                file.formatSpec.encodingType = kFileTypeMuLaw;
            else if (file.samplePattern.sampleFormat == kFormatALaw)
                file.formatSpec.encodingType = kFileTypeALaw;
            file.formatSpec.setPropertiesFromPattern(file.samplePattern, false);
            recognised = true;
            break;
        case kFileTypeAiff:
            if (hooks.readAiffHeader) {
                hooks.readAiffHeader(file, path);
                file.formatSpec.setPropertiesFromPattern(file.samplePattern, true);
                SetTypes(file, kFileTypeAiff, kFileTypeAiff);
                recognised = true;
            }
            break;
        case kFileTypeAu:
            if (hooks.readAuHeader) {
                hooks.readAuHeader(file, path);
                file.formatSpec.setPropertiesFromPattern(file.samplePattern, true);
                SetTypes(file, kFileTypeAu, kFileTypeAu);
                recognised = true;
            }
            break;
        case kFileTypeAvi:
            if (hooks.readAviAudio) {
                hooks.readAviAudio(file, path, file.waveHeader);
                file.formatSpec.setPropertiesFromPattern(file.samplePattern, false);
                SetTypes(file, kFileTypeAvi, kFileTypeAvi);
                recognised = true;
            }
            break;
        case kFileTypeMuLaw:
        case kFileTypeALaw: {
            const bool muLaw = type == kFileTypeMuLaw;
            file.samplePattern = TSamplePattern(muLaw ? kFormatMuLaw : kFormatALaw, 1, hooks.defaultSampleRate.load());
            SetTypes(file, type, type);
            file.formatSpec.setPropertiesFromPattern(file.samplePattern, false);
            file.dataOffset = 0;
            file.setReadFrameCount(std::max<int64_t>(FileSizeOf(path), 0));
            recognised = true;
            break;
        }
        case kFileTypeDescriptor:
            if (hooks.readDescriptor) {
                int64_t frames = 0;
                recognised = hooks.readDescriptor(path, file.samplePattern, file.formatSpec, frames);
                if (recognised)
                    file.setReadFrameCount(frames);
            }
            break;
        default:
            tryEntry = true;
            break;
        }
    }

    if (tryEntry && entry) {
        file.formatSpec.entry = entry;
        file.formatSpec.properties.entry = entry;
        SetTypes(file, entry->info.typeId, entry->info.typeId);
        int32_t result = -1;
        try {
            TFile host(path, TFileOpenMode(EOpenFlag::Read));
            IFile* hostFile = &host;
            const FIO_TReadOptions readOptions;
            if (entry->info.readProperties)
                result = entry->info.readProperties(reinterpret_cast<FIO_HostFile*>(hostFile),
                                                    &file.formatSpec.properties, &readOptions);
        } catch (...) {
            result = -1;
        }
        recognised = result == 0 && TakeEntryProperties(file, *entry);
        if (!recognised)
            mayAsk = false;
    }

    if (!recognised) {
        bool quiet = false;
        TTaskScope* missingFiles = FindTaskScope(CurrentThreadContext().taskScopes, EditMissingMontageFilesScopeKey());
        if (missingFiles) {
            if (TPath::fileName(TPath(path)).toLower() == u"image.dat") {
                file.samplePattern = kDefaultSamplePattern;
                file.dataOffset = 0;
                file.setReadFrameCount(std::max<int64_t>(FileSizeOf(path), 0) / file.frameSize());
                SetTypes(file, kFileTypeRawLittleEndian, kFileTypeRawLittleEndian);
                file.formatSpec.setPropertiesFromPattern(file.samplePattern, false);
                recognised = true;
            }
        } else if (rawSettings && rawSettings->origin == TSpecialAudioFileConfig::kFromPattern
                   && file.setRawFormat(path, *rawSettings)) {
            recognised = true;
        } else if (mayAsk) {
            TSpecialAudioFileConfig result = rawSettings ? *rawSettings : TSpecialAudioFileConfig();
            if (hooks.runRawSettingsDialog && hooks.runRawSettingsDialog(parent, rawSettings, result))
                recognised = file.setRawFormat(path, result);
            else
                quiet = true;
        }
        if (!recognised) {
            if (failed)
                *failed = true;
            if (reportErrors && !quiet)
                RaiseText(UnknownFormatText(path));
            RaiseQuiet();
        }
    }
    file.formatSpec.updateKey();
}

std::shared_ptr<TAudioFile> OpenAudioFile(const TAudioFileOpenOptions& options)
{
    try {
        auto file = std::make_shared<TAudioFile>();
        const bool shadow =
            options.openMode == kOpenShadowCopy || options.openMode == kOpenShadowCopyDeleteOnClose;
        file->shadowCopy = shadow ? 1 : 0;
        if (shadow)
            qCInfo(LogAudioFileFormat).noquote() << "Cached file:" << options.path;

        if (options.rawWithPattern) {
            if (!options.pattern)
                RaiseQuiet();
            file->samplePattern = *options.pattern;
            SetTypes(*file, 0, 0);
            file->dataOffset = 0;
            file->setReadFrameCount(options.frameCountOrWavOption);
        } else {
            ReadAudioHeader(*file, options.parent, options.path, options.mayAsk, options.reportErrors,
                            options.pattern, options.frameCountOrWavOption, options.rawSettings, nullptr,
                            options.forceVideoAudio);
        }

        const TFileFormatEntry* entry = file->formatSpec.entry;
        const bool mustDecode = entry && !entry->isReadInPlace(file->formatSpec.properties.bitsPerSample);
        const bool useShadow = options.checkProjectReference && !mustDecode && file->hasProjectReference();
        if (useShadow) {
            file->waveHeader.reset();
            return ReopenOrCreateShadowCopy(options);
        }
        if (mustDecode) {
            if (options.noDecoding || file->formatSpec.properties.channels > 6)
                return {};
            std::shared_ptr<TAudioFile> decoded;
            if (const auto decode = AudioFileHooks().decodeThroughPlugin)
                decoded = decode(options.parent, options.path, file->formatSpec, true, options.executor);
            if (!decoded)
                RaiseQuiet();
            return decoded;
        }
        if ((file->waveHeader && !IsNativeWaveFormat(*file->waveHeader))
            || file->formatSpec.fileType == kFileTypeAvi) {
            if (options.noDecoding)
                return {};
            return DecodeForeignData(options, *file);
        }

        // The samples are read in place.
        QString path = options.path;
        if (file->formatSpec.encodingType == kFileTypeDescriptor)
            ChangeFileSuffix(path, TAnyStringView("$$$"), AllSuffixes);
        file->openDiskFile(options.storageMode, path, ReaderOpenMode(options.openMode), true);
        OpenFileRegistry::registerFile(*file);
        return file;
    } catch (const TException& failure) {
        if (options.reportErrors)
            ReportOpenFailure(failure);
    } catch (...) {
    }
    return {};
}

std::shared_ptr<TAudioFile> ReopenOrCreateShadowCopy(const TAudioFileOpenOptions& options)
{
    qCInfo(LogExchange).noquote() << "ReopenOrCreateShadowCopy" << options.path;
    const TFileStamp identity(options.path, true);
    QString folder = AudioFileHooks().cacheFolder ? AudioFileHooks().cacheFolder() : QString();
    if (folder.isEmpty() || !PathExists(TPath(folder), kPathFolder))
        folder = UsableTempFolder().text();
    TCacheFileNaming naming(folder);
    QString copyPath = naming.cachePath(identity, false);
    if (copyPath.isEmpty())
        RaiseQuiet();
    qCInfo(LogExchange).noquote() << "Cached File:" << copyPath;

    bool fresh = true;
    int32_t mode = kOpenShadowCopy;
    if (PathExists(TPath(copyPath), kPathFile)) {
        const QDateTime copyTime = LastModified(TPath(copyPath));
        const QDateTime sourceTime = LastModified(TPath(options.path));
        if (copyTime.isValid() && sourceTime.isValid())
            fresh = copyTime < sourceTime;
    }
    if (fresh) {
        if (OpenFileRegistry::findOpenFile(copyPath)) {
            copyPath = naming.cachePath(identity, true);
            mode = kOpenShadowCopyDeleteOnClose;
        }
        if (!CopyFileWithMessage(TPath(options.path), TPath(copyPath), false, 0, true))
            RaiseQuiet();
    }

    TAudioFileOpenOptions copy = options;
    copy.path = copyPath;
    copy.openMode = mode;
    copy.executor = nullptr;
    copy.checkProjectReference = false;
    copy.forceVideoAudio = false;
    std::shared_ptr<TAudioFile> result = OpenAudioFile(copy);
    if (result && fresh)
        result->freshShadowCopy = 1;
    return result;
}

std::shared_ptr<TAudioFile> OpenOrReuseAudioFile(QWidget* parent, const QString& path, bool* opened,
                                                 const TReuseOptions& options)
{
    if (opened)
        *opened = false;
    if (!options.forceNew) {
        if (std::shared_ptr<TAudioFile> open = OpenFileRegistry::findOpenFile(path))
            return open;
    }
    TAudioFileOpenOptions open;
    open.parent = parent;
    open.storageMode = -1;
    open.path = path;
    open.mayAsk = options.mayAsk;
    open.reportErrors = options.reportErrors;
    open.pattern = options.pattern;
    open.decodeOption = options.decodeOption;
    open.rawSettings = options.rawSettings;
    open.executor = options.executor;
    open.noDecoding = options.noDecoding;
    open.checkProjectReference = true;
    open.forceVideoAudio = options.forceVideoAudio;
    std::shared_ptr<TAudioFile> file = OpenAudioFile(open);
    if (opened)
        *opened = file != nullptr;
    return file;
}

std::shared_ptr<TAudioFile> OpenAudioFileWithPattern(const QString& path, const TSamplePattern* pattern,
                                                     int64_t wavOption, int32_t openMode,
                                                     std::shared_ptr<TSamplerMetaData> samplerData)
{
    if (path.isEmpty())
        return {};
    try {
        TAudioFileOpenOptions open;
        open.path = path;
        open.pattern = pattern;
        open.frameCountOrWavOption = wavOption;
        open.openMode = openMode;
        open.decodeOption = true;
        open.checkProjectReference = true;
        open.executor = IsMainThread() ? nullptr : DefaultNewThreadExecutor();
        std::shared_ptr<TAudioFile> file = OpenAudioFile(open);
        if (file)
            file->setSamplerMetaData(std::move(samplerData));
        return file;
    } catch (...) {
        return {};
    }
}

TProbedFormat ProbeAudioFormat(const QString& path, bool rawPcm)
{
    TProbedFormat probed;
    try {
        if (rawPcm) {
            probed.pattern = TSamplePattern(kFormatInt16, 2, 44100); // stereo by its channel count
            const int64_t size = FileSizeOf(path);
            if (size > 0 && size % 4 == 0)
                probed.frameCount = size / 4;
            return probed;
        }
        auto file = std::make_shared<TAudioFile>();
        ReadAudioHeader(*file, nullptr, path, false, false, nullptr, 1, nullptr, nullptr, false);
        probed.pattern = file->samplePattern;
        probed.frameCount = file->frameCount();
    } catch (...) {
        probed = TProbedFormat();
    }
    return probed;
}
