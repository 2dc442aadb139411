#include "source/app/rendering_finish.h"

#include "foundation/folders/file_operations.h"
#include "foundation/folders/temp_folders.h"
#include "foundation/paths/path.h"
#include "foundation/paths/path_suffix.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/application/application.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "source/app/rendering_task.h"

#include <QtCore/QDateTime>

#include <utility>

namespace {

constexpr int kHistoryKindWritten = 2;
const QString kAudioFileType = QStringLiteral("Wave");

bool HasFile(const TPath& path)
{
    return !path.isEmpty() && PathExists(path, kPathFile);
}

QString AudioFilePath(const TAudioFileRef& file)
{
    const auto& path = AppServices().audioFilePath;
    return file && path ? path(file) : QString();
}

} // namespace

TMessTerminateWaveRendering::TMessTerminateWaveRendering()
    : AMainThreadTaskMessage(0)
{
}

QString TMessTerminateWaveRendering::markerFileOf(const QString& path)
{
    QString marker = path;
    ChangeFileSuffix(marker, u"mrk", AllSuffixes);
    return marker;
}

void TMessTerminateWaveRendering::execute()
{
    if (!completionEvent) {
        run();
        return;
    }
    try {
        run();
    } catch (...) {
        m_failure = std::current_exception();
    }
}

bool TMessTerminateWaveRendering::finishOnMainThread()
{
    m_failure = nullptr;
    PostMainThreadTaskMessageAndWait(*this);
    if (m_failure)
        std::rethrow_exception(std::exchange(m_failure, nullptr));
    return isDone();
}

void TMessTerminateWaveRendering::run()
{
    const TAppServices& services = AppServices();
    if (controller && controller->settings.revealOutput) {
        if (const auto& reveal = GuiHooks().revealInFileManager)
            reveal(TPath(controller->settings.outputPath).toNativeText());
    }

    const bool writesBack = (sourceDocument && !(services.writeBackSuppressed
                                                 && services.writeBackSuppressed(sourceDocument.get())))
                            || !target.isNull();
    bool done = false;
    if (writesBack) {
        done = writeBack();
    } else if (options[OptionA]) {
        done = finishFileOutput();
    } else {
        replaceTarget();
        done = true;
    }
    reserved = done ? 1 : 0;

    if (TApplication* application = TheApplication())
        application->notifyFilesSaved(files);
    if (const QString path = AudioFilePath(audioFile); !path.isEmpty() && services.replaceVideoAudio)
        services.replaceVideoAudio(TPath(path).text(), controller);
}

bool TMessTerminateWaveRendering::writeBack()
{
    const TAppServices& services = AppServices();
    int64_t id = targetId;
    if (id == 0 && sourceDocument && services.documentId)
        id = services.documentId(sourceDocument.get());
    if (id == 0 && controller && services.documentById && services.documentById(controller->settings.documentId))
        id = controller->settings.documentId;

    TWriteBackRequest request;
    request.location = location;
    request.sourceDocument = sourceDocument;
    request.targetId = id;
    request.controller = controller;
    request.first = first;
    request.last = last;
    request.audioFile = audioFile;
    request.markers = markers;
    std::copy(std::begin(options), std::end(options), std::begin(request.options));
    request.routing = routing;
    request.mode = mode;
    request.taskText = taskText;
    request.target = target.data();
    request.passThrough = passThrough;
    resultDocument = services.writeBackRendering ? services.writeBackRendering(request) : nullptr;

    // A new document that nothing shows and that holds no audio goes again.
    if (controller && options[OptionA] && options[OptionB] && resultDocument
        && !(services.projectContains ? services.projectContains(resultDocument.get()) : true)
        && services.hasNullFirstItem && services.hasNullFirstItem(resultDocument.get()))
        resultDocument.reset();
    markers.reset();
    return resultDocument != nullptr;
}

bool TMessTerminateWaveRendering::finishFileOutput()
{
    const TAppServices& services = AppServices();
    if (!audioFile && !makeMontage)
        return true;
    const TRenderingTaskSettings* settings = controller ? &controller->settings : nullptr;
    const bool presentedElsewhere =
        settings && (!settings->dockLocationValid
                     || (settings->presentedElsewhere && !settings->presentedElsewhereSuppressed));

    if (settings && settings->renderToMontage && settings->renderToDiscImage && !settings->montageExcluded) {
        QString cuePath = settings->outputPath;
        ChangeFileSuffix(cuePath, u"cue", AllSuffixes);
        if (services.importCueSheet)
            services.importCueSheet(settings->montageName, cuePath);
    } else if (settings && settings->renderToMontage && !settings->renderToDiscImage && !settings->montageExcluded
               && !settings->hasMontageTemplate) {
        TDocumentRef montage;
        if (makeMontage && services.createNewMontage) {
            TNewMontageRequest request;
            if (files.size() == 1 && audioFile) {
                TRenderedFileRequest file;
                file.audioFile = audioFile;
                file.path = files.first();
                file.markers = markers;
                file.title = targetPath;
                file.region = region;
                request.document =
                    services.createWaveFromRenderedFile ? services.createWaveFromRenderedFile(file) : nullptr;
                if (request.document) {
                    request.channelCount =
                        services.channelCount ? services.channelCount(request.document.get()) : 0;
                    if (settings->montageSampleRate > 0 && settings->outputSampleRate > 0
                        && settings->montageSampleRate != settings->outputSampleRate) {
                        request.rateNumerator = settings->montageSampleRate;
                        request.rateDenominator = settings->outputSampleRate;
                    }
                    montage = services.createNewMontage(request);
                }
            } else {
                request.files = files;
                montage = services.createNewMontage(request);
            }
        }
        if (montage && routing == 0 && services.setMasterSectionRouting)
            services.setMasterSectionRouting(montage.get(), 1);
        markers.reset();
    } else {
        if (presentedElsewhere) {
            addWrittenFileToHistory();
            return true;
        }
        if (!audioFile)
            return false;
        TRenderedFileRequest file;
        file.audioFile = audioFile;
        file.openFlag = options[OptionB] != 0;
        file.option = options[OptionD] != 0;
        file.markers = markers;
        file.region = region;
        file.targetId = targetId;
        file.location = location;
        file.title = targetPath;
        resultDocument = services.openRenderedAudioFile ? services.openRenderedAudioFile(file) : nullptr;
        markers.reset();
        if (!resultDocument) {
            audioFile.reset();
            return false;
        }
        if (settings && services.isUntitled && services.isUntitled(resultDocument.get()) && services.linkToSource)
            services.linkToSource(resultDocument.get(), settings->documentId);
        if (routing == 0 && services.setMasterSectionRouting)
            services.setMasterSectionRouting(resultDocument.get(), 1);
        return true;
    }
    addWrittenFileToHistory();
    return true;
}

void TMessTerminateWaveRendering::addWrittenFileToHistory()
{
    if (!addToRecentFiles)
        return;
    const QString path = AudioFilePath(audioFile);
    if (path.isEmpty())
        return;
    if (const auto& add = AppServices().addToFileHistory)
        add(TPath(path).text(), kAudioFileType, QDateTime::currentMSecsSinceEpoch(), kHistoryKindWritten);
}

void TMessTerminateWaveRendering::replaceTarget()
{
    const TAppServices& services = AppServices();
    TRenderingTaskSettings* settings =
        controller && !controller->settings.replaceStepDisabled ? &controller->settings : nullptr;
    const TPath temporary(settings ? settings->temporaryPath : QString());
    const TPath targetFile(settings ? settings->outputPath : QString());

    if (settings && settings->currentDocument && quiet == 0 && services.markerExportEnabled
        && services.markerExportEnabled() && services.documentFilePath && services.writeMarkerFile) {
        const TPath documentPath(services.documentFilePath(settings->currentDocument.get()));
        if (!documentPath.isEmpty() && documentPath != temporary && documentPath != targetFile && services.currentMarkers)
            services.writeMarkerFile(services.currentMarkers(settings->currentDocument.get()), temporary.text());
    }
    audioFile.reset();

    if (!settings || temporary == targetFile)
        return;
    const TPath temporaryMarkers(markerFileOf(temporary.text()));
    const TPath targetMarkers(markerFileOf(targetFile.text()));
    const auto& peakOf = services.peakFilePath;
    const TPath temporaryPeaks(peakOf ? peakOf(temporary.text(), 2) : QString());
    const TPath targetPeaks(peakOf ? peakOf(targetFile.text(), 0) : QString());
    if (settings->unlockCurrentDocument)
        settings->unlockCurrentDocument();
    settings->currentDocument.reset();
    // The target is moved aside rather than deleted, so that a rename that
    // fails can give it back: the user's file is never lost with the result.
    TPath aside;
    try {
        if (HasFile(targetFile)) {
            aside = GetTempFilePath(TPath::parentPath(targetFile.text()), TPath::baseName(targetFile.text()));
            RenameWithMessage(targetFile, aside, true, true);
        }
        RenameWithMessage(temporary, targetFile, false, true);
        if (!aside.isEmpty())
            DeleteFileWithMessage(aside, false, 0);
        if (temporaryMarkers != targetMarkers && HasFile(temporaryMarkers)) {
            DeleteFileWithMessage(targetMarkers, true, 0);
            RenameWithMessage(temporaryMarkers, targetMarkers, false, true);
        }
        if (!targetPeaks.isEmpty()) {
            DeleteFileWithMessage(targetPeaks, true, 0);
            if (HasFile(temporaryPeaks))
                RenameWithMessage(temporaryPeaks, targetPeaks, false, true);
        }
    } catch (...) {
        if (!aside.isEmpty() && !HasFile(targetFile))
            RenameWithMessage(aside, targetFile, false, false);
        DeleteFileWithMessage(temporary, false, 0);
        if (!temporaryPeaks.isEmpty())
            DeleteFileWithMessage(temporaryPeaks, false, 0);
        if (!targetPeaks.isEmpty())
            DeleteFileWithMessage(targetPeaks, false, 0);
        RaiseException(TErrorPolicy{},
                       tr("The file could not be renamed. Make sure that the disk is not write-protected and that "
                          "the file is not already opened."),
                       0);
    }
}
