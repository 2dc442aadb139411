#pragma once

// The controller of a rendering queue as the application's main-thread
// messages see it: a background task with the settings of its rendering.
// The rendering layer derives its queue controller from it and fills the
// settings before the queue starts; the messages only read them.

#include "lib.qtx/source/application/background_tasks.h"
#include "source/app/app_services.h"
#include "source/shared/retain_ptr.h"
#include "source/shared/shared_record.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <cstdint>
#include <functional>

struct TRenderingTaskSettings
{
    int64_t documentId = 0;          // the document rendered
    int32_t processingValue = 0;     // registered with the document while the queue runs
    bool stopPlaybackFirst = false;
    bool showCompletionMessage = false;
    QString title;                   // "Processing is complete for %1."
    bool revealOutput = false;       // select the output in the file manager

    QString outputPath;
    QString temporaryPath;           // the file that replaces outputPath
    QVariant dockLocation;           // where a new window docks (the document layer's value)
    bool dockLocationValid = true;
    // The result is shown elsewhere when the first is set and the second clear.
    bool presentedElsewhere = false;
    bool presentedElsewhereSuppressed = false;

    // A montage or a disc image of the rendering; excluded overrides both.
    bool renderToMontage = false;
    bool renderToDiscImage = false;
    bool montageExcluded = false;
    bool hasMontageTemplate = false; // a further montage setting: no montage then
    QString montageName;             // the open montage that takes a cue sheet
    int32_t montageSampleRate = 0;   // of that montage; 0 when none is open

    // After the queue: a new montage of the written files.
    bool createMontageOfFiles = false;
    bool montageOfFilesSuppressed = false;
    QStringList filesToInsert;
    QList<QPair<int64_t, int64_t>> renderedRegions;
    QVariant outputFormat;
    int32_t outputSampleRate = 0;

    // The step that replaces outputPath with temporaryPath.
    bool replaceStepDisabled = false;
    TDocumentRef currentDocument;    // locked by the rendering; released before the replacement
    std::function<void()> unlockCurrentDocument;

    // Called when the queue ends: context, written files, the queue's shared
    // record, success.
    std::function<void(int64_t context, const QStringList& files, const TRetainPtr<SharedRecord>& result,
                       bool success)>
        completionListener;
    int64_t completionContext = 0;
    std::function<void(bool success)> finishObserver;
};

class ARenderingQueueController : public ABackgroundTaskController
{
    Q_OBJECT

public:
    using ABackgroundTaskController::ABackgroundTaskController;

    virtual int64_t queueKey() const = 0;
    TRenderingTaskSettings settings;
};
