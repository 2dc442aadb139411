#include "source/wave/wave_rendering.h"

#include "source/audio_engine/read_map/read_map.h"
#include "source/audio_files/formats/file_type_ids.h"
#include "source/audio_files/output_formats/audio_file_creation.h"
#include "source/markers/marker_sequence.h"
#include "source/wave/wave.h"
#include "source/wave/wave_meta_document.h"
#include "source/wave/wave_options.h"
#include "source/wave/wave_saving.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/folders/temp_folders.h"
#include "foundation/paths/path.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/application/temp_messages.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <vector>

#include <unistd.h>

namespace {


QString RenderText(const char* text)
{
    return QCoreApplication::translate("TWave", text);
}

QString RenderDisplayName(TWave& wave)
{
    return wave.doc_displayName(TDocument::kNameWithExtension);
}

void RenderShowCritical(const TWaveRenderRequest& request, const QString& text)
{
    if (!request.silent())
        ShowCriticalMessage(text);
}

QString RenderCanonical(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// A name is a file inside the folder: no separators, no "." or "..", and
// the joined path stays below the folder.
bool RenderNameStaysInFolder(const QString& folder, const QString& name)
{
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/') || name.contains(QChar(0)))
        return false;
    const QString base = QDir::cleanPath(QDir(folder).absolutePath());
    const QString joined = QDir::cleanPath(QDir(base).absoluteFilePath(name));
    return joined.startsWith(base + u'/') && joined.size() > base.size() + 1;
}

bool RenderCheckName(const TWaveRenderRequest& request, const TWaveRenderNaming& naming, const QString& name)
{
    if (const auto& check = WaveRenderingHooks().checkOutputFileName)
        return check(request, naming, name);
    if (RenderNameStaysInFolder(naming.folder, name))
        return true;
    RenderShowCritical(request, RenderText("The output file name is not valid."));
    return false;
}

// The preset's format made to fit the document: what the source decides is
// filled in from it.
TAudioFileFormatConfig RenderAdaptedFormat(const TAudioFileFormatConfig& format, const TWave& wave)
{
    TAudioFileFormatConfig adapted(format);
    const TSamplePattern pattern = wave.audioFormat();
    if (adapted.sampleRateAsSource || adapted.sampleRate == 0)
        adapted.sampleRate = pattern.sampleRate;
    if (adapted.bitDepthAsSource || adapted.bitDepth == 0)
        adapted.bitDepth = pattern.signedBitDepth();
    if (adapted.fileExt.isEmpty())
        adapted.fileExt = "wav";
    return adapted;
}

QString RenderRegionName(const QString& baseName, const QString& markerName, int index)
{
    const QString cleaned = QString(markerName).replace(u'/', u'_').trimmed();
    if (!cleaned.isEmpty() && cleaned != u"." && cleaned != u"..")
        return cleaned;
    return baseName + QStringLiteral("_%1").arg(index + 1, 2, 10, QChar(u'0'));
}

// The job's time format: the defaults, then what the document knows.
void RenderFillTimeFormat(TWaveRenderJob& job, const TWave& wave)
{
    job.timeFormatFlags = 961;
    job.timeFormat = TTimeFormatContext(44100.0);
    if (const int32_t rate = wave.audioFormat().sampleRate; rate > 0)
        job.timeFormat.setSampleRate(double(rate));
    TMusicalTimeFormat musical;
    if (wave.viewTimeFormat(musical)) {
        job.timeFormat.musical().tempo = musical.tempo;
        job.timeFormat.musical().ticksPerQuarter = musical.ticksPerQuarter;
        job.timeFormat.musical().beatsPerMeasure = musical.numerator;
        job.timeFormat.musical().beatUnit = musical.denominator;
        if (musical.frameRate > 0)
            job.timeFormat.setFrameRate(double(musical.frameRate));
    }
}

// A finished temporary render opens in a window of its own; the document
// is temporary, so it asks nothing when it closes.
void RenderOpenTemporaryFile(const QString& path)
{
    if (const auto& open = WaveRenderingHooks().openRenderedFile) {
        open(path);
        return;
    }
    TDocManager* manager = GetDocManager();
    TWaveMetaDocument* type = WaveMetaDocument();
    if (!manager || !type)
        return;
    const TRetainPtr<TDocument> document = manager->openFile(nullptr, type, path, TDocManager::kInsertAndActivate, true,
                                                             false, TDocManager::kOpenPlain, TOpenContext(),
                                                             TDocViewPlacement::makeDefault());
    if (document)
        document->markTemporary();
}

// The master section at its least: the audio passes through unchanged and
// goes into each output file on the calling thread. In place, passing
// through leaves the document as it is.
bool RenderPassThrough(TWaveRenderJob& job)
{
    if (!job.toFile)
        return true;
    try {
        if (!job.regions.isEmpty()) {
            for (qsizetype i = 0; i < job.regions.size() && i < job.outputPaths.size(); ++i)
                WriteWaveRange(*job.source, job.regions[i].first, job.channelMask, job.outputFormat,
                               job.outputPaths[i], nullptr);
        } else {
            for (const QString& path : std::as_const(job.outputPaths))
                WriteWaveRange(*job.source, job.range, job.channelMask, job.outputFormat, path, nullptr);
        }
    } catch (const TException& error) {
        RaiseException(TErrorPolicy{true}, error.message, error.code);
        return false;
    }
    if (job.temporaryFile && job.openAfterwards) {
        for (const QString& path : std::as_const(job.outputPaths))
            RenderOpenTemporaryFile(path);
    }
    return true;
}

} // namespace

void TWaveRenderingConfig::writeTo(TArchiveSerializer& writer, TArchiveKey key) const
{
    TArchiveWriteSection section(writer, key);
    writer.writeInt(int32_t(range), "Range3");
    writer.writeInt(regionKind, "Region");
    writer.writeInt8(int8_t(outcome), "Outcome");
    writer.writeBool(ignoreEcho, "IgnoreEcho");
    writer.writeBool(crossfade, "XFade");
    writer.writeBool(mutes, "Mutes");
    writer.writeBool(copyMarkers, "CopyMrk");
    writer.writeBool(copyPluginEffects, "cpf");
    writer.writeBool(masterMode4, "skm");
    writer.writeBool(bypassPass, "bpr");
    writer.writeBool(keepClosed, "ofa");
    writer.writeBool(rex, "rex");
    writer.writeBool(regionPreRoll, "rpb");
    writer.writeBool(regionPostRoll, "rpa");
    writer.writeBool(reopenQSheet, "ReopenQSheet");
    format.writeTo(writer, "Format");
}

bool TWaveRenderingConfig::readFrom(TArchiveDeserializer& reader, TArchiveKey key)
{
    TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    TWaveRenderingConfig read;
    const int32_t rangeValue = reader.readInt(reader.readInt(0, "Range2"), "Range3");
    const int32_t outcomeValue = reader.readInt8(reader.readInt8(4, "Result"), "Outcome");
    read.regionKind = reader.readInt(read.regionKind, "Region");
    const bool rangeKnown = rangeValue == 0 || rangeValue == 1 || rangeValue == 4 || rangeValue == 100;
    if (!rangeKnown || outcomeValue < 1 || outcomeValue > 4 || read.regionKind < 0
        || read.regionKind >= kMarkerTypeCount || !(MarkerTypeBit(read.regionKind) & kStartMarkerTypes))
        return false;
    read.range = EWaveRenderRange(rangeValue);
    read.outcome = EWaveRenderOutcome(outcomeValue);
    read.ignoreEcho = reader.readBool(false, "IgnoreEcho");
    read.crossfade = reader.readBool(false, "XFade");
    read.mutes = reader.readBool(false, "Mutes");
    read.copyMarkers = reader.readBool(false, "CopyMrk");
    read.copyPluginEffects = reader.readBool(false, "cpf");
    read.masterMode4 = reader.readBool(false, "skm");
    read.bypassPass = reader.readBool(false, "bpr");
    read.keepClosed = reader.readBool(false, "ofa");
    read.rex = reader.readBool(false, "rex");
    read.regionPreRoll = reader.readBool(false, "rpb");
    read.regionPostRoll = reader.readBool(false, "rpa");
    read.reopenQSheet = reader.readBool(false, "ReopenQSheet");
    (void)read.format.readFrom(reader, "Format");
    *this = read;
    return true;
}

TWaveRenderingHooks& WaveRenderingHooks()
{
    static TWaveRenderingHooks hooks;
    return hooks;
}

QList<std::pair<std::pair<int64_t, int64_t>, QString>> MarkedRegions(const TWave& wave, int32_t startType)
{
    QList<std::pair<std::pair<int64_t, int64_t>, QString>> regions;
    const TRetainPtr<TMarkerSequence> markers = wave.rawMarkers();
    const int32_t endType = PartnerMarkerType(startType);
    if (!markers || endType < 0)
        return regions;
    std::vector<const TMarker*> sorted;
    for (const TRetainPtr<TMarker>& marker : markers->markers())
        sorted.push_back(marker.get());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TMarker* a, const TMarker* b) { return a->position() < b->position(); });
    const TMarker* open = nullptr;
    for (const TMarker* marker : sorted) {
        if (marker->type() == startType && !open) {
            open = marker;
        } else if (marker->type() == endType && open) {
            // The end marker stands just after the region's last frame.
            if (marker->position() > open->position())
                regions.append({{open->position(), marker->position() - 1}, open->name()});
            open = nullptr;
        }
    }
    return regions;
}

void WriteWaveRange(const TWave& wave, std::pair<int64_t, int64_t> range, uint64_t channels,
                    const TAudioFileFormatConfig& format, const QString& path, int64_t* frameCounter,
                    const TMetadataChunkList& metadata)
{
    const QString failure = RenderText("An error has occurred. The file could not be written successfully.")
                            + QStringLiteral("\n\n\"") + TPath::nativeText(path) + u'"';
    const TRetainPtr<TWaveModel> model = wave.currentModel();
    const uint64_t written = channels & model->channelMask();
    if (!written || path.isEmpty())
        throw TException(failure, 0);
    if (format.fileType != kFileTypeWave || format.audioFormat != kFileTypeWave)
        throw TException(RenderText("This file type cannot be written here. Please render as WAV."), 0);
    if (!format.sampleRateAsSource && format.sampleRate != 0 && format.sampleRate != model->audioFormat.sampleRate)
        throw TException(RenderText("The sample rate cannot be changed while rendering."), 0);
    const int64_t first = std::max<int64_t>(range.first, 0);
    const int64_t last = std::min(range.second, model->length() - 1);
    const int64_t length = std::max<int64_t>(last - first + 1, 0);

    const int32_t outputChannels = std::popcount(written);
    TSamplePattern pattern = model->audioFormat;
    pattern.channelLayout = TChannelLayout(outputChannels);
    if (!format.bitDepthAsSource && format.bitDepth != 0)
        pattern.setFormatFromBits(format.bitDepth, kLittleEndian);
    pattern.setLittleEndian();
    // 8-bit WAV data is unsigned.
    if (pattern.signedBitDepth() == 8) {
        pattern.sampleFormat = kFormatUInt8;
        pattern.setSizeFromFormat();
    }

    const QFileInfo targetInfo(TPath(path).toSystemPath());
    const QString folder = targetInfo.absolutePath();
    if (!QFileInfo(folder).isDir())
        throw TException(failure, 0);
    // A new file beside the target: a failed render leaves nothing behind.
    const QString output =
        GetTempFilePath(TPath(folder), targetInfo.fileName() + QStringLiteral(".kzrender")).toSystemPath();
    bool ok = false;
    try {
        int64_t size = length;
        WritePlainWaveHeader(output, pattern, metadata, size, nullptr);
        QFile out(output);
        ok = out.open(QIODevice::Append);
        if (ok && length > 0) {
            const int64_t counted = frameCounter ? *frameCounter : 0;
            const int64_t done = WriteModelFrames(model, written, pattern, first, length, out, [&](int64_t framesDone) {
                if (frameCounter)
                    *frameCounter = counted + framesDone;
                return true;
            });
            ok = done == length;
            if (frameCounter && done > 0)
                *frameCounter = counted + done;
        }
        ok = out.flush() && ok && ::fsync(out.handle()) == 0;
        out.close();
    } catch (const TException&) {
        ok = false;
    }
    // rename() replaces an existing target in one step.
    if (!ok
        || std::rename(QFile::encodeName(output).constData(), QFile::encodeName(targetInfo.filePath()).constData())
               != 0) {
        QFile::remove(output);
        throw TException(failure, 0);
    }
}

void TWave::exportToFile(const TAudioFileFormatConfig& format, const QString& path, int32_t /*option*/,
                         int64_t* frameCounter) const
{
    // The whole document: the file takes its first file's metadata and its
    // sampler attributes.
    const TRetainPtr<TWaveModel> model = currentModel();
    const TMetadataChunkList chunks =
        WaveModelFileChunks(*model, model->audioFormat.sampleRate, model->metadata.kind == kFileTypeWave);
    WriteWaveRange(*this, {0, length() - 1}, channelMask(), format, path, frameCounter, chunks);
}

int32_t RenderAudioFile(const TWaveRenderRequest& request, TWave& wave, const TWaveRenderingConfig& config,
                        const TWaveRenderTarget& target, bool holdQueue, uint64_t options, int64_t callerValue,
                        void* callerData, bool progressDialog)
{
    const bool rangeFixed = ((options >> 40) & 0xFF) != 0;
    auto job = std::make_shared<TWaveRenderJob>();
    if (request.job)
        *request.job = job;
    RenderFillTimeFormat(*job, wave);

    if (!rangeFixed && wave.length() <= 0) {
        RenderShowCritical(request, RenderText("Audio File is empty."));
        return 2;
    }
    if (request.refuseLocked && wave.doc_isBusy(!request.silent(), 1))
        return 2;
    if (!rangeFixed && config.range == EWaveRenderRange::Selection && !wave.hasSelection()) {
        RenderShowCritical(request, RenderText("\"%1\" has no audio selection.").arg(RenderDisplayName(wave)));
        return 1;
    }

    job->source = TRetainPtr<TWave>(&wave);
    job->documentId = wave.sessionId();
    job->callerValue = callerValue;
    job->callerData = callerData;
    job->processingFlag = callerValue != 0 ? 2 : 0;
    job->nameText = wave.TDocument::filePath();
    job->titleText = target.text;
    job->channelMask = wave.channelMask();
    job->channelCount = std::popcount(job->channelMask);
    if (const auto& selector = WaveRenderingHooks().channelSelection) {
        uint64_t selection = 0;
        if (selector(wave, selection))
            job->channelSelection = selection;
    }

    if (!rangeFixed) {
        if (config.range == EWaveRenderRange::MarkedRegion) {
            if (target.region.second < target.region.first) {
                if (!request.silent())
                    RaiseException(TErrorPolicy{true}, RenderText("No range delimited with markers could be found."),
                                   0);
                return 1;
            }
            job->range = {std::max<int64_t>(target.region.first, 0),
                          std::min(target.region.second, wave.length() - 1)};
        } else if (config.range == EWaveRenderRange::Selection && wave.hasSelection()) {
            job->range = wave.selectionRange();
            job->channelMask = wave.editChannelMask();
            job->channelCount = std::popcount(job->channelMask);
        } else {
            job->range = {0, wave.length() - 1};
        }
    }
    if (job->titleText.isEmpty())
        job->titleText = RenderDisplayName(wave);

    const EWaveRenderOutcome outcome = config.outcome;
    job->toFile = outcome == EWaveRenderOutcome::TemporaryFile || outcome == EWaveRenderOutcome::NamedFile;
    job->processingPass = config.bypassPass ? 0 : 2;
    job->copyMetadata = target.copyMetadata;
    job->outputOptions = target.outputOptions;
    job->openAfterwards = !config.keepClosed;
    job->rex = config.rex;
    job->inPlace = outcome == EWaveRenderOutcome::InPlaceAudioFile;
    job->ignoreEcho = config.ignoreEcho;
    job->mutes = config.mutes;
    job->copyMarkers = config.copyMarkers;
    job->nameIsFinal = target.nameIsFinal;
    if (config.crossfade) {
        if (outcome == EWaveRenderOutcome::InPlaceAudioFile && config.range != EWaveRenderRange::EveryRegion) {
            // In place only edges inside the file are faded.
            job->fadeIn = job->range.first != 0;
            job->fadeOut = job->range.second != wave.length() - 1;
        } else {
            job->fadeIn = job->fadeOut = true;
        }
    }
    {
        const TRetainPtr<TWaveModel> model = wave.currentModel();
        job->hasFileInfo = model->metadata.kind != 0;
        if (job->hasFileInfo)
            job->fileInfo = std::make_shared<const TWaveMetadata>(model->metadata);
    }

    job->naming.folder = target.folder;
    job->naming.documentPath = TPath(wave.TDocument::filePath()).toSystemPath();
    job->naming.documentTitle = RenderDisplayName(wave);
    if (config.range == EWaveRenderRange::EveryRegion) {
        job->regions = MarkedRegions(wave, config.regionKind);
        if (job->regions.isEmpty()) {
            if (!request.silent())
                RaiseException(TErrorPolicy{true}, RenderText("No range delimited with markers could be found."), 0);
            return 2;
        }
    }

    if (outcome == EWaveRenderOutcome::NamedFile) {
        job->outputFormat = RenderAdaptedFormat(config.format, wave);
        const QString name = target.name.isEmpty() ? job->naming.defaultName : target.name;
        if (!target.nameIsFinal && !RenderCheckName(request, job->naming, name))
            return 1;
        const QString joined = QDir(target.folder).filePath(name);
        // A path that is not valid is dropped; no output names follow from it.
        const QString outputPath = !target.folder.isEmpty() && RenderNameStaysInFolder(target.folder, name)
                                       ? job->outputFormat.pathWithExtension(joined)
                                       : QString();
        job->outputPath = outputPath;
        if (!outputPath.isEmpty()) {
            if (!job->regions.isEmpty()) {
                const QFileInfo info(outputPath);
                for (int i = 0; i < job->regions.size(); ++i) {
                    const QString regionName = RenderRegionName(info.completeBaseName(), job->regions[i].second, i);
                    job->outputPaths.append(
                        job->outputFormat.pathWithExtension(QDir(info.absolutePath()).filePath(regionName)));
                }
            } else {
                job->outputPaths = OutputFilePathsForMode(outputPath, job->outputFormat.channelMode,
                                                          TChannelLayout(job->channelCount))
                                       .paths;
            }
        }
        if (job->outputPaths.isEmpty()) {
            RenderShowCritical(request, RenderText("The output file name is not valid."));
            return 1;
        }
        const QString ownPath = wave.TDocument::filePath();
        const QString own = ownPath.isEmpty() ? QString() : RenderCanonical(TPath(ownPath).toSystemPath());
        QStringList existing;
        for (const QString& path : std::as_const(job->outputPaths)) {
            if (!own.isEmpty() && RenderCanonical(path) == own) {
                RenderShowCritical(
                    request,
                    RenderText("The audio file to render cannot have the same file name and location as the original "
                               "audio file. Use the Render option to specify another file name or location for the "
                               "following audio file:")
                        + QStringLiteral("\n\n") + TPath::nativeText(wave.TDocument::filePath()));
                return 1;
            }
            if (QFileInfo::exists(path))
                existing.append(path);
        }
        if (!existing.isEmpty() && request.mode != EWaveRenderMode::PrepareOnly)
            if (const auto& confirm = WaveRenderingHooks().confirmOverwrite; confirm && !confirm(existing))
                return 2;
    } else {
        // The document's own sample format, channels and rate kept.
        job->outputFormat = TAudioFileFormatConfig(wave.audioFormat(), 0);
        job->outputFormat.channelMode = kChannelsMatchInput;
        job->outputFormat.sampleRate = 0;
        job->temporaryFile = outcome == EWaveRenderOutcome::TemporaryFile;
        if (job->temporaryFile)
            job->outputPaths = {GetTempFilePath(TPath(), QFileInfo(RenderDisplayName(wave)).completeBaseName(), u"wav").toSystemPath()};
    }

    if (request.mode == EWaveRenderMode::PrepareOnly)
        return 0;

    job->lastByte = target.lastByte;
    job->locker.reset(&wave);
    job->queueOptions = options;
    job->masterMode = config.masterMode4 && outcome != EWaveRenderOutcome::InPlaceAudioFile
                              && outcome != EWaveRenderOutcome::TemporaryFile
                          ? 4
                          : 0;
    job->progressDialog = progressDialog;
    job->startQueueNow = !holdQueue || callerValue != 0;
    if (const auto& render = WaveRenderingHooks().render)
        return render(job, request.controller) ? 0 : 2;
    return RenderPassThrough(*job) ? 0 : 2;
}

void RenderAudioFileCommand(TWave& wave, int32_t kind)
{
    const bool processAll = Wave::Preferences().processAllIfNoSelection;
    const bool selection = wave.hasSelection();
    TWaveRenderingConfig config;
    const TWaveRenderTarget target;
    if (kind == 3) {
        if (!selection && !processAll) {
            ShowTempInfoMessage(RenderText("There is no audio selection to process."), 2000);
            return;
        }
        config.range = selection ? EWaveRenderRange::Selection : EWaveRenderRange::WholeFile;
        config.crossfade = selection;
        config.bypassPass = false;
        config.keepClosed = false;
        config.rex = false;
        config.outcome = EWaveRenderOutcome::InPlaceAudioFile;
    } else if (kind == 2) {
        if (!selection && !processAll)
            return;
        if (const auto& last = WaveRenderingHooks().lastSettings)
            config = last();
        config.range = selection ? EWaveRenderRange::Selection : EWaveRenderRange::WholeFile;
        config.reopenQSheet = false;
        config.outcome = EWaveRenderOutcome::TemporaryFile;
    } else {
        return;
    }
    TWaveRenderRequest request;
    request.mode = EWaveRenderMode::Silent;
    request.refuseLocked = true;
    (void)RenderAudioFile(request, wave, config, target, false, 0, 0, nullptr, false);
}

bool RenderAudioFileTo(TWave& wave, const QString& path, const TAudioFileFormatConfig& format)
{
    TWaveRenderingConfig config;
    config.format = format;
    config.ignoreEcho = true;
    const QFileInfo info(path);
    TWaveRenderTarget target;
    target.folder = info.absolutePath();
    target.name = info.fileName();
    TWaveRenderRequest request;
    request.mode = EWaveRenderMode::Interactive;
    request.refuseLocked = true;
    const bool started = RenderAudioFile(request, wave, config, target, false, 0, 0, nullptr, true) == 0;
    if (started) {
        if (TDocManager* manager = GetDocManager(); manager && wave.type())
            manager->history().addRecentFile(TPath(path).text(), wave.type()->key(), QDateTime(),
                                             QDateTime::currentDateTime(), TFilePathHistory::EContext::ClosingFile);
    }
    return started;
}
