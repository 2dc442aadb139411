#include "source/audio_process/bleep_censor.h"

#include "source/audio_process/bleep_censor_dialog.h"
#include "source/audio_process/crossfade_zones.h"
#include "source/audio_process/process_errors.h"
#include "source/audio_process/process_presets.h"
#include "source/audio_process/range_read_write.h"
#include "source/audio_process/range_readers.h"
#include "source/audio_process/tone_generator.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/segments/audio_segment_list.h"
#include "source/audio_objects/selection_ranges.h"
#include "source/wave/wave.h"
#include "source/wave/wave_document_info.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave/wave_version_manager.h"

#include "audio_types/sample_buffer.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/files/file.h"
#include "foundation/files/memory_file.h"
#include "foundation/numbers/time_conversion.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/dialogs/progress/scoped_progress_bar.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/mainwindow/main_workspace.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutexLocker>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kBleepWindowCommand = "ActBleepCensor";
constexpr const char* kBleepPresetCommand = "ActExplicitBleepCensor";
// The purpose under which a busy document refuses a change.
constexpr int kBleepBusyPurposeModify = 1;
// The tone is generated once, at most this long, and looped.
constexpr double kBleepMaxToneSeconds = 10.0;
// Frames stored between two writes to the output file and two progress updates.
constexpr int64_t kBleepBlockFrames = 4096;
// The display-name kind of the no-selection message: name with extension.
constexpr unsigned kBleepDisplayNameKind = 3;

QString BleepAudioText(const char* text)
{
    return QCoreApplication::translate("Audio", text);
}

// The temporary files' sample format: 64-bit float when the preference asks
// for it, else 32-bit float.
int32_t BleepTemporarySignedBits()
{
    return DefaultFloatFormat() == kFormatFloat64 ? -64 : -32;
}

// Writes blocks of interleaved frames into the raw data of a temporary
// document's only file, in memory or on disk.
class TBleepOutputWriter
{
public:
    explicit TBleepOutputWriter(TAudioFile& file)
        : m_file(file)
    {
    }

    void write(int64_t byteOffset, const std::vector<char>& bytes, int64_t count)
    {
        if (count <= 0)
            return;
        if (TMemoryFile* memory = m_file.memoryFile()) {
            if (byteOffset + count > memory->bytes.size())
                throw TException(BleepAudioText("The bleep tone could not be written."), 0);
            std::memcpy(memory->bytes.data() + byteOffset, bytes.data(), size_t(count));
        } else if (TFile* disk = m_file.diskFile()) {
            disk->writeAt(m_file.dataOffset + byteOffset, bytes.data(), 0, int(count), true);
        } else {
            throw TException(BleepAudioText("The bleep tone could not be written."), 0);
        }
    }

private:
    TAudioFile& m_file;
};

} // namespace

// ---- TBleepCensorConfig

TBleepCensorConfig::TBleepCensorConfig()
    : APreset("BleepCensor", "Presets/Bleep Censor")
{
}

TBleepCensorConfig::TBleepCensorConfig(const TBleepCensorConfig& other) = default;
TBleepCensorConfig& TBleepCensorConfig::operator=(const TBleepCensorConfig& other) = default;
TBleepCensorConfig::~TBleepCensorConfig() = default;

int TBleepCensorConfig::ap_compare(const APreset& other, int) const
{
    const auto* preset = dynamic_cast<const TBleepCensorConfig*>(&other);
    if (!preset)
        return 1;
    const bool same = crossfade == preset->crossfade && crossfadeTimeMs == preset->crossfadeTimeMs
                      && level == preset->level && frequency == preset->frequency;
    return same ? 0 : 1;
}

std::unique_ptr<APreset> TBleepCensorConfig::ap_clone() const
{
    return std::make_unique<TBleepCensorConfig>(*this);
}

std::unique_ptr<APreset> TBleepCensorConfig::ap_createDefault(int* kind) const
{
    if (kind)
        *kind = 0;
    return std::make_unique<TBleepCensorConfig>();
}

bool TBleepCensorConfig::ap_setDefaultValues(EDefaultValues, int)
{
    crossfade = true;
    crossfadeTimeMs = kDefaultCrossfadeMs;
    level = kDefaultLevel;
    frequency = kDefaultFrequency;
    return true;
}

void TBleepCensorConfig::ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const
{
    const TArchiveWriteSection section(writer, key);
    writeCommon(writer, TArchiveKey("bas", key.extra));
    writer.writeBool(crossfade ? 1 : 0, TArchiveKey("cfa"));
    writer.writeInt(crossfadeTimeMs, TArchiveKey("fad"));
    writer.writeDouble(level, TArchiveKey("Beg"));
    writer.writeDouble(frequency, TArchiveKey("Bef"));
}

bool TBleepCensorConfig::ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key)
{
    const TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    readCommon(reader, TArchiveKey("bas", key.extra));
    crossfade = reader.readBool(crossfade, TArchiveKey("cfa"));
    crossfadeTimeMs = reader.readInt(crossfadeTimeMs, TArchiveKey("fad"));
    level = reader.readDouble(level, TArchiveKey("Beg"));
    frequency = reader.readDouble(frequency, TArchiveKey("Bef"));
    return true;
}

APreset* NewBleepCensorConfig()
{
    return new TBleepCensorConfig();
}

const TProcessPresetRegistration& BleepCensorPresetRegistration()
{
    static const TProcessPresetRegistration registration(kBleepWindowCommand, kBleepPresetCommand,
                                                         "TBleepCensorConfig", [] { return NewBleepCensorConfig(); });
    return registration;
}

// ---- The censor

TBleepCrossfades BleepCrossfadeLengths(const TBleepCensorConfig& config, int32_t sampleRate, int64_t first,
                                       int64_t last, int64_t fileLength)
{
    TBleepCrossfades fades;
    if (config.crossfade)
        fades.base = MillisecondsToSamples(config.crossfadeTimeMs, sampleRate);
    if (fades.base < 2)
        fades.base = 0;
    fades.head = first == 0 ? 0 : fades.base;
    fades.tail = last >= fileLength - 1 ? 0 : fades.base;
    FitFadesToRange(last - first + 1, fades.base, fades.head, fades.tail);
    return fades;
}

double BleepToneSeconds(const TBleepCensorConfig& config, int64_t rangeLength, int32_t sampleRate)
{
    double seconds = sampleRate > 0 ? double(rangeLength) / double(sampleRate) : 0.0;
    if (config.crossfade)
        seconds = std::max(seconds, std::ceil(double(config.crossfadeTimeMs) * 2.0 * 0.001));
    seconds = std::min(seconds, kBleepMaxToneSeconds);
    if (!(seconds > 0.0))
        return seconds;
    const double scale = std::pow(10.0, std::floor(std::log10(seconds)));
    return std::ceil(seconds / scale) * scale;
}

bool ApplyBleepCensor(QWidget* parent, TWave* document, const TAudioRange& range, const TBleepCensorConfig& config,
                      int32_t midSideMode)
{
    if (!document || document->doc_isBusy(true, kBleepBusyPurposeModify))
        return false;
    if (midSideMode == 1) {
        ShowMidSideModeMessage();
        return false;
    }
    TWave& wave = *document;
    const TDocumentLocker locker(&wave);
    TScopedWaveTransaction transaction(wave, WaveKinds::kBleepCensor);

    const int64_t fileLength = wave.length();
    const uint64_t all = wave.channelMask();
    const uint64_t mask = range.channelMask == 0 ? all : range.channelMask & all;
    const int32_t channels = std::popcount(mask);
    const int64_t first = range.first;
    const int64_t last = std::min(range.last, fileLength - 1);
    if (channels == 0 || first < 0 || last < first) {
        transaction.disable();
        return false;
    }
    const int64_t length = last - first + 1;
    const int32_t sampleRate = wave.audioFormat().sampleRate;

    const TRetainPtr<TWaveModel> before = wave.currentModel();
    bool changed = false;
    try {
        const TBleepCrossfades fades = BleepCrossfadeLengths(config, sampleRate, first, last, fileLength);
        const int64_t head = fades.head;

        // The audio fades out under the tone's start and in under its end.
        TSampleBuffer<double> headAudio;
        if (head > 0) {
            if (!ReadWaveRangeDouble(wave, TAudioRange({first, first + head - 1}, mask), headAudio, midSideMode)) {
                transaction.disable();
                return false;
            }
            for (int32_t c = 0; c < headAudio.channelCount(); ++c) {
                for (int64_t k = 0; k < head; ++k)
                    headAudio.channel(c)[k] *= double(head - 1 - k) / double(head);
            }
        }
        TSampleBuffer<double> tailAudio;
        int64_t tail = fades.tail;
        if (tail > 0) {
            // The window never reaches beyond the file's last frame.
            const int64_t from = last - tail + 1;
            const int64_t to = std::min(last, fileLength - 1);
            tail = std::max<int64_t>(to - from + 1, 0);
        }
        if (tail > 0) {
            if (!ReadWaveRangeDouble(wave, TAudioRange({last - tail + 1, last}, mask), tailAudio, midSideMode)) {
                transaction.disable();
                return false;
            }
            for (int32_t c = 0; c < tailAudio.channelCount(); ++c) {
                for (int64_t k = 0; k < tail; ++k)
                    tailAudio.channel(c)[k] *= double(k + 1) / double(tail);
            }
        }

        const double toneSeconds = BleepToneSeconds(config, length, sampleRate);
        const TRetainPtr<TWave> tone =
            CreateToneWave(channels, sampleRate, float(config.level), toneSeconds, float(config.frequency));
        if (!tone) {
            transaction.disable();
            return false;
        }
        const int64_t toneFrames = std::min<int64_t>(tone->length(), int64_t(kBleepMaxToneSeconds) * sampleRate);
        const int64_t wrap = std::min(toneFrames, length);
        if (wrap <= 0) {
            transaction.disable();
            return false;
        }
        TSampleBuffer<double> toneSamples;
        if (!ReadWaveRangeDouble(*tone, TAudioRange({0, wrap - 1}), toneSamples, 0)) {
            transaction.disable();
            return false;
        }
        const int64_t loopStart = toneFrames - tail;

        const TRetainPtr<TWave> output = TWave::createTemporary(nullptr, wave.filePaths().value(0), length, channels,
                                                                sampleRate, BleepTemporarySignedBits());
        const TRetainPtr<TWaveModel> outputVersion = output ? output->currentModel() : TRetainPtr<TWaveModel>();
        if (!outputVersion || outputVersion->rootFiles.isEmpty() || !outputVersion->rootFiles.front())
            throw TException(BleepAudioText("The bleep tone could not be written."), 0);
        TAudioFile& outputFile = *outputVersion->rootFiles.front();
        const int32_t word = outputFile.samplePattern.sampleFormat;
        const int32_t sampleBytes = StoredSampleBytes(word);
        if (sampleBytes <= 0)
            throw TException(BleepAudioText("The bleep tone could not be written."), 0);
        TBleepOutputWriter writer(outputFile);
        std::vector<char> block(size_t(kBleepBlockFrames * channels * sampleBytes));

        // The crossfade weights use single-precision reciprocals.
        const double loopScale = fades.base > 0 ? double(1.0f / float(fades.base)) : 0.0;
        const double headScale = head > 0 ? double(1.0f / float(head)) : 0.0;
        const double tailScale = tail > 0 ? double(1.0f / float(tail)) : 0.0;
        const int64_t tailStart = length - tail;

        TScopedProgressBar progress(parent, length, BleepAudioText("Generating Bleep Tone"), 1, 500, false);
        int64_t blockStart = 0;
        int64_t j = 0;
        for (int64_t i = 0; i < length; ++i, ++j) {
            if (j >= wrap)
                j = head < wrap ? head : 0;
            const int64_t inBlock = i - blockStart;
            for (int32_t k = 0; k < channels; ++k) {
                const double* toneChannel = toneSamples.channel(k);
                double w = toneChannel[j];
                // The tone's end crossfades into its start so that it can loop.
                if (j >= loopStart && j - loopStart < wrap) {
                    const int64_t back = j - loopStart;
                    w = w * double(wrap - j) * loopScale + double(back) * toneChannel[back] * loopScale;
                }
                double value;
                if (i < head)
                    value = headAudio.channel(k)[i] + w * double(i) * headScale;
                else if (i < tailStart)
                    value = w;
                else
                    value = tailAudio.channel(k)[i - tailStart] + w * double(length - i) * tailScale;
                const int32_t index = int32_t(inBlock * channels + k);
                if (word == kFormatFloat64)
                    std::memcpy(block.data() + size_t(index) * sizeof(double), &value, sizeof(double));
                else
                    StoreSampleInFormat(block.data(), index, 1, word, value);
            }
            if (inBlock + 1 == kBleepBlockFrames || i + 1 == length) {
                const int64_t frames = inBlock + 1;
                writer.write(blockStart * channels * sampleBytes, block, frames * channels * sampleBytes);
                blockStart = i + 1;
                if (!progress.setProgress(blockStart, false)) {
                    transaction.disable();
                    return false;
                }
            }
        }

        // The censored frames take the place of the range on its channels.
        const QMutexLocker lock(&wave.mutex());
        std::vector<TAudioSegmentList::Ptr> replacements;
        for (int32_t index = 0; index < channels; ++index) {
            const TAudioSegmentList::Ptr list = ChannelList(outputVersion->channelLists, index);
            if (!list || list->length() < length)
                throw TException(BleepAudioText("The bleep tone could not be written."), 0);
            replacements.push_back(list->copyRange(0, length - 1));
        }
        changed = true;
        int32_t index = 0;
        for (int32_t c = 0; c < 64 && index < channels; ++c) {
            if (!((mask >> c) & 1))
                continue;
            TAudioSegmentList* list = wave.writableChannelSegments(c);
            const TAudioSegmentList::Ptr& replacement = replacements[size_t(index++)];
            if (!list)
                continue;
            list->removeRange(first, last);
            list->insertList(first, replacement);
        }
        TWave::equalizeChannelLengths(wave.writableModel(), false);
        return true;
    } catch (const TException& error) {
        LogProcessError(error);
    } catch (const std::exception& error) {
        qWarning("bleep censor failed: %s", error.what());
    }
    // Nothing half-done stays behind.
    if (changed)
        CopyWaveVersionData(wave.writableModel(), *before);
    TWave::equalizeChannelLengths(wave.writableModel(), false);
    transaction.disable();
    return false;
}

bool RunBleepCensor(QWidget* parent, TWave* document, const TBleepCensorConfig& config, bool quiet,
                    int32_t midSideMode)
{
    if (!document || document->doc_isBusy(true, kBleepBusyPurposeModify))
        return false;
    const TAudioRange selection = SelectedRange(*document);
    if (selection.isEmpty()) {
        if (!quiet) {
            ShowCriticalMessage(BleepAudioText("Make an audio selection in \"%1\".")
                                    .arg(document->doc_displayName(kBleepDisplayNameKind)));
        }
        return false;
    }
    return ApplyBleepCensor(parent, document, selection, config, midSideMode);
}

bool RunBleepCensorPreset(QWidget* parent, TWave* document, const QString& presetPath, bool quiet,
                          int32_t midSideMode)
{
    TBleepCensorConfig configuration;
    bool ran = false;
    try {
        (void)RunExplicitPreset(document, midSideMode, presetPath, configuration, [&](TWave& wave, int32_t mode) {
            ran = RunBleepCensor(parent, &wave, configuration, quiet, mode);
        });
    } catch (const TException& error) {
        LogProcessError(error);
    }
    return ran;
}

void OpenBleepCensorDialog()
{
    ShowProcessWindow<TBleepCensorDialog>(QStringLiteral("BleepCensor"));
}

bool RunExplicitBleepCensorPreset(const QString& path)
{
    TBleepCensorConfig configuration;
    try {
        bool ran = false;
        (void)RunExplicitPresetOnActiveFile(path, configuration, [&](TWave& document, int32_t mode) {
            ran = RunBleepCensor(TMainWorkspace::instance(), &document, configuration, false, mode);
        });
        return ran;
    } catch (const TException& error) {
        LogProcessError(error);
    }
    return false;
}
