// The slots through which the companion sequencer hands files to the
// program and learns of their end, and the deferred slots other parts queue
// on the application: restart of playback, a montage's effects and the
// warning about invalid audio connections.

#include "source/app/sequencer_link.h"

#include "foundation/events/event_loop.h"
#include "foundation/logging/log_categories.h"
#include "foundation/tasks/task_scope.h"
#include "lib.qtx/source/application/delayed_call.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/mainwindow/app_main_window.h"
#include "source/app/app_services.h"
#include "source/app/korvane_action_informer.h"
#include "source/app/korvane_application.h"

#include <QtGui/QAction>
#include <QtWidgets/QApplication>

const char kOpenProjectMessage[] = "openProject";
const char kRequestAsioDriverMessage[] = "requestAsioDriver";
const char kSuspendAsioDriverMessage[] = "suspendAsioDriver";
const char kCancelFileEditMessage[] = "cancelFileEdit";
const char kFinishedFileEditMessage[] = "finishedFileEdit";
const char kRenderedFileMessage[] = "renderedFile";
const char kSendConnectionInfoMessage[] = "sendConnectionInfo";
const char kSequencerChannelName[] = "xjexcon_nanomsg";

bool IsSequencerEditedFile(const void* documentIdentity)
{
    const TKorvaneApplication* application = TheKorvaneApplication();
    return application && documentIdentity && application->sequencerEditedFile() == documentIdentity;
}

void TKorvaneApplication::setSequencerEditedFile(const void* identity)
{
    if (m_sequencerEditedFile == identity)
        return;
    m_sequencerEditedFile = identity;
    emit signalChangeAboutDrovarnAudioEventFile();
}

void TKorvaneApplication::_OpenFromSequencer(QString fn)
{
    qCInfo(LogExchange).noquote() << "File opened from Sequencer" << fn;
    const TAppServices& services = AppServices();
    const TDocumentRef document = services.openFile ? services.openFile(fn, QVariant()) : nullptr;
    QObject* object = document && services.documentObject ? services.documentObject(document.get()) : nullptr;
    if (object)
        setSequencerEditedFile(object);
}

void TKorvaneApplication::_CancelFromSequencer()
{
    qCInfo(LogExchange) << "Editing canceled from Sequencer";
    m_sequencerEditedFile = nullptr;
    emit signalChangeAboutDrovarnAudioEventFile();
}

void TKorvaneApplication::_OnRenderedSequencerProject(QString renderedFilePath)
{
    qCInfo(LogExchange).noquote() << "Sequencer Project rendered to" << renderedFilePath;
    if (const auto& reload = AppServices().reloadRenderedFile)
        reload(renderedFilePath);
}

void TKorvaneApplication::_PostAudioConnectionConfigWarning()
{
    ShowWarningMessage(QCoreApplication::translate(
        "Audio", "The audio connections are not valid. Check the <b>Audio Connections</b> dialog."));
    if (QApplication::activeModalWidget())
        return;
    if (QAction* action = FindMainWorkspaceAction(QByteArrayLiteral("ActEditAudioConnectionsConfig")))
        action->trigger();
}

void TKorvaneApplication::_StopThenPlayAgain()
{
    TTaskScope scope(this);
    const TAppServices& services = AppServices();
    if (QObject* playing = services.playingDocument ? services.playingDocument() : nullptr) {
        if (services.storeRestartPosition)
            services.storeRestartPosition(playing);
    }
    if (services.stopPlayback)
        services.stopPlayback(0);
    PumpEventLoop("_StopThenPlayAgain", 1, QEventLoop::ExcludeUserInputEvents);
    DelayedCall(gAppMainWindow, "_ActGlobalPlayStart", 0);
}

void TKorvaneApplication::_InstantiateMontageEffects(QVariant docId)
{
    const TAppServices& services = AppServices();
    bool ok = false;
    const int64_t id = docId.toLongLong(&ok);
    const TDocumentRef document = ok && services.documentById ? services.documentById(id) : nullptr;
    if (!document)
        return;
    QObject* object = services.documentObject ? services.documentObject(document.get()) : nullptr;
    if (!object || !services.isMontage || !services.isMontage(object))
        return;
    if (services.montageEffectsCreated && services.montageEffectsCreated(object))
        return;
    if (services.createMontageEffects)
        services.createMontageEffects(object);
}

void TKorvaneApplication::_CleanupOnDocDestruction(QObject* document)
{
    if (document && m_sequencerEditedFile == static_cast<const void*>(document))
        setSequencerEditedFile(nullptr);
}
