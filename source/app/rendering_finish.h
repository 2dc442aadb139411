#pragma once

// The end of a file rendering on the main thread: the result goes back into
// a document, opens as a new document, becomes a montage or a disc image,
// or replaces its target file together with the target's marker and peak
// files; the written files are announced.
//
// The file output task builds the message in its own frame (the poster owns
// it), runs it at once on the main thread or posts it and waits on its
// completion event, then reads the outcome. The poster blocks meanwhile, so
// the fields are never touched by two threads at once.

#include "foundation/tasks/main_thread_message.h"
#include "source/app/app_services.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <cstdint>
#include <exception>
#include <memory>

class ARenderingQueueController;

class TMessTerminateWaveRendering : public AMainThreadTaskMessage
{
    Q_DECLARE_TR_FUNCTIONS(File)

public:
    // Rendering options.
    enum EOption : int { OptionA = 0, OptionB = 1, OptionC = 2, OptionD = 3 };

    TMessTerminateWaveRendering();
    // Throws TException when the rendered file cannot replace its target.
    // Run from a posted event (a poster waits on the completion event), the
    // exception is kept for the poster instead: none may cross the event loop.
    void execute() override;
    // The outcome, once executed.
    bool isDone() const { return reserved != 0; }
    // The poster's call, on any thread: runs the message at once on the main
    // thread, else posts it and waits; raises a kept exception on the
    // calling thread; returns the outcome.
    bool finishOnMainThread();

    // The marker file beside a path: its suffix becomes "mrk".
    static QString markerFileOf(const QString& path);

    TDocumentRef sourceDocument;
    int64_t first = 0;
    int64_t last = -1;
    TAudioFileRef audioFile;
    // Set: the output went to a file; clear: a temporary file replaces the target.
    uint8_t options[4] = {0, 0, 0, 0};
    int32_t routing = 2; // 0: the result gets the master-section routing 1
    QString taskText;
    QString targetPath;
    TMarkersRef markers; // released as soon as they were handed on
    QVariant region;
    ARenderingQueueController* controller = nullptr;
    int32_t mode = 2;
    uint8_t quiet = 0;   // no marker file on replacement
    QVariant location;
    QPointer<QObject> target; // receives the write-back
    uint8_t addToRecentFiles = 0;
    int64_t targetId = 0;
    TDocumentRef resultDocument;
    QStringList files;
    int32_t count = -1;
    bool makeMontage = false;
    // The values of the file output task that only the write-back reads.
    std::shared_ptr<const void> passThrough;

private:
    std::exception_ptr m_failure;

    void run();
    bool writeBack();
    bool finishFileOutput();
    void replaceTarget();
    void addWrittenFileToHistory();
};
