#include "source/wave/wave_document_info.h"

#include "foundation/logging/log_categories.h"
#include "foundation/numbers/frequency_text.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/application/temp_messages.h"
#include "source/audio_files/audio_file.h"
#include "source/audio_files/formats/file_format_entry.h"
#include "source/audio_files/formats/file_format_registry.h"
#include "source/audio_files/formats/file_type_ids.h"
#include "source/audio_files/output_formats/audio_file_format_config.h"
#include "source/audio_objects/audio_range.h"
#include "source/wave/wave.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

std::function<double()>& TuningReferenceSource()
{
    static std::function<double()> source;
    return source;
}

std::function<void(const QString&)>& SequencerRenderHandler()
{
    static std::function<void(const QString&)> handler;
    return handler;
}

// The average over the audio data, in bits per second.
int64_t DocumentInfoBitRate(TAudioFile& file)
{
    const int64_t frames = file.frameCount();
    const int64_t dataBytes = file.fileSize() - file.dataOffset;
    if (frames <= 0 || dataBytes <= 0 || file.samplePattern.sampleRate <= 0)
        return 0;
    return int64_t(double(dataBytes) * 8.0 * file.samplePattern.sampleRate / double(frames) + 0.5);
}

bool DocumentInfoIsCompressed(const TAudioFile& file)
{
    const TFileFormatSpec& spec = file.formatSpec;
    return IsCompressedType(spec.encodingType) || IsCompressedType(spec.fileType)
        || (spec.entry && (spec.entry->info.flags & kFioCompressed));
}

QByteArray DocumentInfoIXml(const TWaveModel& version)
{
    if (version.metadata.kind != kFileTypeWave && version.metadata.kind != kFileTypeWave64)
        return {};
    for (const QByteArray& chunks : version.metadata.chunks.chunks) {
        const QByteArray found = FindMetadataChunk(chunks, "iXML");
        if (!found.isEmpty())
            return found;
    }
    if (!version.rootFiles.isEmpty() && version.rootFiles.front())
        return version.rootFiles.front()->formatSpec.iXmlChunk();
    return {};
}

} // namespace

void ShowMidSideModeMessage()
{
    ShowTempInfoMessage(QCoreApplication::translate("UI", "This tool can't be used in Mid/Side edit mode"), 2000);
}

void ShowMidSideSingleChannelMessage()
{
    ShowTempInfoMessage(
        QCoreApplication::translate("UI", "This tool can't be used in Mid/Side edit mode, on a single channel"), 2000);
}

void SetTuningReferencePitchSource(std::function<double()> source)
{
    TuningReferenceSource() = std::move(source);
}

double TuningReferencePitch()
{
    const auto& source = TuningReferenceSource();
    return source ? source() : 440.0;
}

void SetSequencerRenderCompletionHandler(std::function<void(const QString& path)> handler)
{
    SequencerRenderHandler() = std::move(handler);
}

void AppendSpectralMaskFrames(const TSpectralMaskTable& mask, int64_t blockStart, int64_t blockLength,
                              TSpectralFrameCollector& collector)
{
    const int32_t size = collector.frameSize;
    if (size <= 0)
        return;
    const int64_t hop = std::max<int64_t>(1, collector.hop);
    const float fill = collector.zeroFill ? 0.0f : 1.0f;
    const int64_t rows = mask.frameSize == size ? mask.rowCount() : 0;
    for (int64_t position = blockStart; position < blockStart + blockLength; position += hop) {
        const size_t at = collector.frames.size();
        collector.frames.resize(at + size_t(size), fill);
        if (rows > 0 && position >= mask.start && position <= mask.end) {
            const int64_t row = std::min(rows - 1, (position - mask.start) / hop);
            std::memcpy(collector.frames.data() + at, mask.rows.data() + row * size, size_t(size) * sizeof(float));
        }
    }
    if (collector.frameCount() == 0)
        collector.frames.assign(size_t(size), fill);
}

int32_t ReadRangeWithLeadingSilence(const TRangeBlockReader& reader, const TAudioRange& range,
                                    TSampleBuffer<double>& buffer)
{
    const int64_t wanted = range.last - range.first + 1;
    TAudioRange read = range;
    int64_t silent = 0;
    if (read.first < 0) {
        silent = -read.first;
        read.first = 0;
    }
    const int32_t channels = std::popcount(range.channelMask);
    buffer.setSize(channels, int32_t(std::max<int64_t>(0, wanted)));
    const int32_t result = reader(read, buffer);
    if (silent > 0) {
        buffer.setSize(channels, int32_t(wanted));
        const int64_t audio = std::max<int64_t>(0, wanted - silent);
        for (int32_t c = 0; c < buffer.channelCount(); ++c) {
            double* samples = buffer.channel(c);
            std::memmove(samples + silent, samples, size_t(audio) * sizeof(double));
            std::fill(samples, samples + std::min(silent, wanted), 0.0);
        }
    }
    return result;
}

bool TWave::confirmPasteSampleRate(const TWave& destination, const TWave& source)
{
    if (destination.audioFormat().sampleRate == source.audioFormat().sampleRate)
        return true;
    return AskYesNo(QCoreApplication::translate(
                        "Audio", "The audio data you are about to paste has a different sample rate than the "
                                 "destination file. If you continue, the section will play back at the wrong "
                                 "pitch.\nDo you want to paste anyway?"),
                    1);
}

bool TWave::isSaveKindCompatible(int32_t saveKind, const TAudioFileFormatConfig& config) const
{
    if (saveKind != 1 && saveKind != 2 && saveKind != 3 && saveKind != 9 && saveKind != 6)
        return false;
    // The format's own test: its samples lie in the file as they are.
    const TFileFormatEntry* entry = config.audioFormatEntry ? config.audioFormatEntry : FindFileFormatEntry(config.audioFormat);
    const int32_t bits = config.bitDepthAsSource || config.bitDepth == 0 ? currentModel()->audioFormat.signedBitDepth()
                                                                         : config.bitDepth;
    if (entry && !entry->isReadInPlace(bits))
        return false;
    if (config.channelMode == kChannelsDualMono)
        return currentModel()->rootFiles.size() == 2 && saveKind == 1;
    return true;
}

QString TWave::formatDescription() const
{
    const std::shared_ptr<TAudioFile> file = rootAudioFile(0);
    if (!file)
        return {};
    const TFileFormatSpec& spec = file->formatSpec;
    QString text = TypeName(spec.encodingType ? spec.encodingType : spec.fileType, spec.entry, file->waveHeader.get());
    const int64_t bitRate = DocumentInfoIsCompressed(*file) ? DocumentInfoBitRate(*file) : 0;
    if (bitRate > 0 && !text.contains(QLatin1String("kbps")))
        text += QStringLiteral(", %1 kbps").arg(bitRate / 1000);
    return text;
}

QString TWave::rootKeyText() const
{
    // The attributes of the current version: the user may have edited them.
    const std::shared_ptr<const TSamplerMetaData> sampler = currentModel()->samplerData;
    if (!sampler)
        return {};
    int32_t note = sampler->unityNote;
    if (note < 0 || note > 127)
        note = 127;
    const double reference = TuningReferencePitch();
    const double cents = sampler->fineTuneCents;
    const double hertz = reference * std::pow(2.0, (note - 69 + cents / 100.0) / 12.0);
    return FrequencyToString(hertz, kFrequencyNote, nullptr, 0, reference);
}

const TSequencerProjectInfo& TWave::sequencerProjectInfo()
{
    if (m_sequencerProject)
        return *m_sequencerProject;
    m_sequencerProject.emplace();
    const QByteArray iXml = DocumentInfoIXml(*currentModel());
    if (iXml.isEmpty())
        return *m_sequencerProject;
    TSequencerProjectInfo& info = *m_sequencerProject;
    info.projectPath = ReadIXmlValue(iXml, QStringLiteral("VemProjectPath"));
    info.assetLength = ReadIXmlValue(iXml, QStringLiteral("VemAssetLength")).toDouble();
    info.assetStartTime = ReadIXmlValue(iXml, QStringLiteral("VemAssetStartTime")).toDouble();
    qCInfo(LogExchange) << "Sequencer Project for" << TDocument::filePath() << "is" << QDir::toNativeSeparators(info.projectPath)
                        << "Length:" << info.assetLength << "Cursor" << info.assetStartTime;
    return info;
}

void TWave::reloadRenderedSequencerProject()
{
    const QString path = TDocument::filePath();
    QFile file(path);
    if (file.open(QIODevice::ReadWrite))
        (void)file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime); // best effort
    if (const auto& handler = SequencerRenderHandler())
        handler(path);
}
