#include "lib.qtx/source/mainwindow/main_workspace_transport.h"

#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/application/delayed_call.h"
#include "lib.qtx/source/docking/dock_model.h"
#include "lib.qtx/source/mainwindow/main_workspace.h"
#include "lib.qtx/source/mainwindow/main_workspace_transport_hooks.h"
#include "lib.qtx/source/mainwindow/main_workspace_transport_settings.h"
#include "lib.qtx/source/mainwindow/transport_bar.h"

#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QWidget>

namespace {

QString gTransportLastPlayHint;

// After a stop the deferred change notification waits this long.
constexpr int kTransportNotifyDelayMs = 250;

// A window or a panel ends the search for a _Play slot.
bool TransportEndsPlaySearch(const QWidget* widget)
{
    return widget->isWindow() || qobject_cast<const QDockWidget*>(widget)
           || dynamic_cast<const APanel*>(widget) != nullptr;
}

uint8_t TransportChecked(bool on)
{
    return on ? 1 : 0;
}

// The anchor and range-kind commands: checked for their own value only;
// choosing one switches the automatic choice off.
void TransportAnchorCommand(TMainWorkspace* window, int anchor)
{
    TTransportBar* bar = window->transportBar;
    if (!window->reportCommandState(bar != nullptr, TransportChecked(bar && bar->anchor() == anchor)))
        return;
    bar->setAnchor(anchor, true);
    bar->setAutoSelectAnchor(false);
}

void TransportRangeCommand(TMainWorkspace* window, int rangeKind)
{
    TTransportBar* bar = window->transportBar;
    if (!window->reportCommandState(bar != nullptr, TransportChecked(bar && bar->rangeKind() == rangeKind)))
        return;
    bar->setRange(rangeKind, true);
    bar->setAutoSelectRange(false);
}

// The commands without state of their own act on a trigger only: an update
// pass runs every handler and must not play, loop or apply anything.
template <typename TAct>
void TransportBarCommand(TMainWorkspace* window, TAct act)
{
    TTransportBar* bar = window->transportBar;
    if (window->reportCommandState(bar != nullptr))
        act(*bar);
}

void TransportDisplaySwitch(TMainWorkspace* window, bool TTransportSettings::*setting, const char* key)
{
    bool& value = TransportSettings().*setting;
    if (!window->reportCommandState(true, TransportChecked(value)))
        return;
    value = !value;
    TransportSettingsChanged();
    if (TActionRegistry* registry = window->actionRegistry())
        registry->updateAction(key);
    MainWorkspaceAudio().repaintActiveAudioView();
}

// The lead sequence of the object plays when the device plays the object
// in the session that the map gives to the object's document.
bool TransportLeadSequencePlaying(const TMainWorkspace* window, const QObject* object)
{
    const IMainWorkspaceAudio& audio = MainWorkspaceAudio();
    if (!object || !audio.isPlayingObject(object) || !window->leadSequenceState)
        return false;
    const auto entry = window->leadSequenceState->constFind(audio.currentPlaySessionNumber());
    return entry != window->leadSequenceState->constEnd() && *entry == audio.documentIdentity(object);
}

void TransportStartLeadSequence(TMainWorkspace* window, QObject* object, qint64 position)
{
    IMainWorkspaceAudio& audio = MainWorkspaceAudio();
    if (!window->leadSequenceState)
        window->leadSequenceState = std::make_shared<QMap<int, qint64>>();
    window->leadSequenceState->insert(audio.currentPlaySessionNumber() + 1, audio.documentIdentity(object));
    audio.playLeadSequence(object, position);
}

void TransportRecordDialog()
{
    IMainWorkspaceAudio& audio = MainWorkspaceAudio();
    if (audio.isRecordDialogActive())
        audio.toggleRecordingInDialog();
    else
        audio.openRecordDialog();
}

void TransportStartRender(TMainWorkspace* window, bool realTime)
{
    IMainWorkspaceAudio& audio = MainWorkspaceAudio();
    if (!window->reportCommandState(audio.activeAudioObject() != nullptr))
        return;
    if (!audio.startRenderCallback(realTime))
        audio.openRenderPage(window, audio.activeOrLastAudioObject());
}

// The preset path a triggering action carries as its data.
QString TransportActionParameter(const TMainWorkspace* window, const QObject* sender)
{
    if (qobject_cast<const QAction*>(sender))
        return ActionDataOf(sender).toString();
    TActionRegistry* registry = window->actionRegistry();
    return registry ? ActionDataOf(registry->currentExecutingAction()).toString() : QString();
}

struct TTransportPresetAction
{
    const char* key;
    const char* path;
};

constexpr TTransportPresetAction kTransportPresetActions[] = {
    {"ActApplyTransportPreset>0", "%factory%/Standard.dat"},
    {"ActApplyTransportPreset>1", "%factory%/Skip Selection.dat"},
    {"ActApplyTransportPreset>2", "%factory%/Loop Selection.dat"},
    {"ActApplyTransportPreset>4", "%factory%/Play Selection.dat"},
};

constexpr const char* kTransportExplicitProcessKeys[] = {
    "ActExplicitGain",
    "ActExplicitNormalize",
    "ActExplicitTimeStretch",
    "ActExplicitPitchCorrection",
    "ActExplicitPitchBend",
    "ActExplicitSilence",
    "ActExplicitBleepCensor",
    "ActExplicitLoudnessNormalizing",
    "ActExplicitLevelEnvelope",
    "ActExplicitFadeIn",
    "ActExplicitFadeOut",
};

void TransportAddActionsOfContext(TMainWindow& window, uint32_t context)
{
    for (TAction* action : window.actionRegistry()->actions()) {
        const TCommandDescriptor* descriptor = action ? action->descriptor() : nullptr;
        if (descriptor && descriptor->context == context && !action->isTemplate())
            window.addAction(action);
    }
}

void TransportCreateAndAdd(TMainWindow& window, const char* key)
{
    if (TAction* action = window.actionRegistry()->createAction(key))
        window.addAction(action);
}

} // namespace

// ---------------------------------------------------------------- the play request

bool PlayRequestOfFocusWidget(const QString& hint, FPlayRangeOptions options)
{
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (widget->metaObject()->indexOfMethod("_Play(QString)") >= 0) {
            QString played;
            // The options parameter is defaulted: a list may declare only the hint.
            if (!QMetaObject::invokeMethod(widget, "_Play", Qt::DirectConnection, Q_RETURN_ARG(QString, played),
                                           Q_ARG(QString, hint), Q_ARG(FPlayRangeOptions, options)))
                QMetaObject::invokeMethod(widget, "_Play", Qt::DirectConnection, Q_RETURN_ARG(QString, played),
                                          Q_ARG(QString, hint));
            gTransportLastPlayHint = played;
            return !played.isEmpty();
        }
        if (TransportEndsPlaySearch(widget))
            break;
    }
    return false;
}

void SetLastPlayHint(const QString& hint)
{
    gTransportLastPlayHint = hint;
}

const QString& LastPlayHint()
{
    return gTransportLastPlayHint;
}

// ---------------------------------------------------------------- construction

void AddTransportPresetAndExplicitActions(TMainWindow& window)
{
    TActionRegistry* registry = window.actionRegistry();
    if (!registry)
        return;
    for (const TTransportPresetAction& preset : kTransportPresetActions) {
        const QVariant path = QString::fromUtf8(preset.path);
        registry->createAction(preset.key, preset.key, &path, true, nullptr);
    }
    TransportCreateAndAdd(window, "ActApplyTransportPreset");
    TransportAddActionsOfContext(window, 0x400);
    TransportCreateAndAdd(window, "ActExplicitOpenTemplate");
    TransportAddActionsOfContext(window, 0x10300);
    TransportAddActionsOfContext(window, 0x10100);
    for (const char* key : kTransportExplicitProcessKeys)
        TransportCreateAndAdd(window, key);
}

// ---------------------------------------------------------------- playback state

void TMainWorkspace::_PlayStopChange()
{
    if (TActionRegistry* registry = actionRegistry())
        registry->updateAction("ActStop");
}

void TMainWorkspace::_OnPlaybackStop(int playSessionId, frame_t lastPlayPos)
{
    IMainWorkspaceAudio& audio = MainWorkspaceAudio();
    audio.refreshMasterSection();

    const QPointer<TMainWorkspace> self(this);
    QTimer::singleShot(kTransportNotifyDelayMs, [self] {
        if (self)
            self->NotifyRegisteredObjects();
    });

    if (!leadSequenceState)
        return;
    const auto entry = leadSequenceState->constFind(playSessionId);
    if (entry == leadSequenceState->constEnd() || *entry == 0)
        return;
    const qint64 identity = *entry;
    // Others who hold the map keep their copy.
    if (leadSequenceState.use_count() > 1)
        leadSequenceState = std::make_shared<QMap<int, qint64>>(*leadSequenceState);
    for (int session = playSessionId - 3; session <= playSessionId; ++session)
        leadSequenceState->remove(session);
    if (QObject* object = audio.audioObjectOfDocument(identity))
        audio.setResumePosition(object, lastPlayPos);
}

// ---------------------------------------------------------------- global playback

void TMainWorkspace::_ActGlobalPlayStart()
{
    if (PlayRequestOfFocusWidget(QString(), 0))
        return;
    IMainWorkspaceAudio& audio = MainWorkspaceAudio();
    if (QObject* object = audio.activeOrLastAudioObject())
        audio.startPlayback(object, 0);
}

void TMainWorkspace::_ActGlobalPlay(int playRangeOptions)
{
    if (PlayRequestOfFocusWidget(LastPlayHint(), playRangeOptions))
        return;
    IMainWorkspaceAudio& audio = MainWorkspaceAudio();
    if (playRangeOptions == 0 && audio.isPlaying()) {
        audio.stopPlayback(false);
        return;
    }
    if (QObject* object = audio.activeOrLastAudioObject())
        audio.startPlayback(object, playRangeOptions);
}

void TMainWorkspace::_ActGlobalPlayStop()
{
    IMainWorkspaceAudio& audio = MainWorkspaceAudio();
    audio.playStop(audio.activeAudioObject());
}

void TMainWorkspace::_ActStartPlayback()
{
    if (reportCommandState(true))
        DelayedCall(this, "_ActGlobalPlayStart", 0);
}

void TMainWorkspace::_ActTogglePlayback()
{
    if (reportCommandState(true))
        QMetaObject::invokeMethod(this, "_ActGlobalPlay", Qt::QueuedConnection, Q_ARG(int, 0));
}

void TMainWorkspace::_ActStopPlayback()
{
    if (reportCommandState(true))
        DelayedCall(this, "_ActGlobalPlayStop", 0);
}

void TMainWorkspace::_ActStop()
{
    IMainWorkspaceAudio& audio = MainWorkspaceAudio();
    if (reportCommandState(audio.isPlaying()))
        audio.playStop(audio.activeOrLastAudioObject());
}

void TMainWorkspace::_ActPlayRange()
{
    TransportBarCommand(this, [](TTransportBar& bar) { bar.playRange(0); });
}

void TMainWorkspace::_ActPlayRange2()
{
    TransportBarCommand(this, [](TTransportBar& bar) { bar.playRange(0); });
}

void TMainWorkspace::_ActPlayFrom()
{
    TransportBarCommand(this, [](TTransportBar& bar) { bar.playFromAnchor(0); });
}

void TMainWorkspace::_ActPlayFromAnchor()
{
    TransportBarCommand(this, [](TTransportBar& bar) { bar.playFromAnchor(0); });
}

void TMainWorkspace::_ActPlayTo()
{
    TransportBarCommand(this, [](TTransportBar& bar) { bar.playToAnchor(0); });
}

void TMainWorkspace::_ActPlayTillAnchor()
{
    TransportBarCommand(this, [](TTransportBar& bar) { bar.playToAnchor(0); });
}

void TMainWorkspace::_ActLoopPlayback()
{
    TransportBarCommand(this, [](TTransportBar& bar) { bar.toggleLoop(); });
}

void TMainWorkspace::_ActLoop()
{
    TransportBarCommand(this, [](TTransportBar& bar) { bar.toggleLoop(); });
}

// ---------------------------------------------------------------- transport configuration

void TMainWorkspace::_ActTranspAnchCursor()
{
    TransportAnchorCommand(this, 0);
}

void TMainWorkspace::_ActTranspAnchStartOfFile()
{
    TransportAnchorCommand(this, 1);
}

void TMainWorkspace::_ActTranspAnchEnvPoint()
{
    TransportAnchorCommand(this, 2);
}

void TMainWorkspace::_ActTranspAnchSelStart()
{
    TransportAnchorCommand(this, 4);
}

void TMainWorkspace::_ActTranspAnchSelEnd()
{
    TransportAnchorCommand(this, 8);
}

void TMainWorkspace::_ActTranspAnchAnyMarker()
{
    TransportAnchorCommand(this, 16);
}

void TMainWorkspace::_ActTranspAnchRegionStart()
{
    TransportAnchorCommand(this, 32);
}

void TMainWorkspace::_ActTranspAnchRegionEnd()
{
    TransportAnchorCommand(this, 64);
}

void TMainWorkspace::_ActTranspAnchClipStart()
{
    TransportAnchorCommand(this, 128);
}

void TMainWorkspace::_ActTranspAnchClipEnd()
{
    TransportAnchorCommand(this, 256);
}

void TMainWorkspace::_ActTranspRangeSel()
{
    TransportRangeCommand(this, 2);
}

void TMainWorkspace::_ActTranspRangeMarkers()
{
    TransportRangeCommand(this, 4);
}

void TMainWorkspace::_ActTranspRangeClip()
{
    TransportRangeCommand(this, 8);
}

void TMainWorkspace::_ActTranspRangeXFade()
{
    TransportRangeCommand(this, 16);
}

void TMainWorkspace::_ActTranspRangeFadeIn()
{
    TransportRangeCommand(this, 32);
}

void TMainWorkspace::_ActTranspRangeFadeOut()
{
    TransportRangeCommand(this, 64);
}

void TMainWorkspace::_ActAutoSelectRange()
{
    TTransportBar* bar = transportBar;
    if (reportCommandState(bar != nullptr, TransportChecked(bar && bar->autoSelectRange())))
        bar->setAutoSelectRange(!bar->autoSelectRange());
}

void TMainWorkspace::_ActAutoSelectAnchor()
{
    TTransportBar* bar = transportBar;
    if (reportCommandState(bar != nullptr, TransportChecked(bar && bar->autoSelectAnchor())))
        bar->setAutoSelectAnchor(!bar->autoSelectAnchor());
}

void TMainWorkspace::_ActMoveCursorBack()
{
    TTransportBar* bar = transportBar;
    if (reportCommandState(bar != nullptr, TransportChecked(bar && bar->moveCursorBack())))
        bar->toggleMoveCursorBack();
}

void TMainWorkspace::_ActSkipMode()
{
    TTransportBar* bar = transportBar;
    if (reportCommandState(bar != nullptr, TransportChecked(bar && bar->skipMode())))
        bar->setSkipMode(!bar->skipMode());
}

void TMainWorkspace::_ActTogglePreRoll()
{
    TransportBarCommand(this, [](TTransportBar& bar) { bar.togglePreRoll(); });
}

void TMainWorkspace::_ActTogglePostRoll()
{
    TransportBarCommand(this, [](TTransportBar& bar) { bar.togglePostRoll(); });
}

void TMainWorkspace::_ActToggleTransportExtension()
{
    TransportBarCommand(this, [](TTransportBar& bar) {
        bool& shown = TransportSettings().showTransportExtension;
        shown = !shown;
        TransportSettingsChanged();
        bar.showExtension(shown);
    });
}

void TMainWorkspace::_ActPrevAnchor()
{
    TransportBarCommand(this, [](TTransportBar& bar) { bar.previousAnchor(); });
}

void TMainWorkspace::_ActNextAnchor()
{
    TransportBarCommand(this, [](TTransportBar& bar) { bar.nextAnchor(); });
}

void TMainWorkspace::_ActShowPlaybackRange()
{
    TransportDisplaySwitch(this, &TTransportSettings::showPlaybackRange, "ActShowPlaybackRange");
}

void TMainWorkspace::_ActShowPlaybackAnchor()
{
    TransportDisplaySwitch(this, &TTransportSettings::showPlaybackAnchor, "ActShowPlaybackAnchor");
}

void TMainWorkspace::_ActShowPlaybackRollTimes()
{
    TransportDisplaySwitch(this, &TTransportSettings::showPlaybackRollTimes, "ActShowPlaybackRollTimes");
}

void TMainWorkspace::_ActApplyTransportPreset()
{
    const QString path = TransportActionParameter(this, sender());
    TransportBarCommand(this, [&path](TTransportBar& bar) { bar.applyPreset(path); });
}

// ---------------------------------------------------------------- lead sequence

void TMainWorkspace::_ActStartLeadSequence()
{
    IMainWorkspaceAudio& audio = MainWorkspaceAudio();
    QObject* object = audio.activeAudioObject();
    if (!reportCommandState(object != nullptr))
        return;
    audio.setResumePosition(object, -1);
    if (!audio.isPlaying() && leadSequenceState) {
        if (leadSequenceState.use_count() == 1)
            leadSequenceState->clear();
        else
            leadSequenceState.reset();
    }
    TransportStartLeadSequence(this, object, audio.cursorPosition(object));
}

void TMainWorkspace::_ActResumeLeadSequence()
{
    IMainWorkspaceAudio& audio = MainWorkspaceAudio();
    QObject* object = audio.activeAudioObject();
    const qint64 resume = object ? audio.resumePosition(object) : -1;
    if (reportCommandState(resume >= 0 && !TransportLeadSequencePlaying(this, object)))
        TransportStartLeadSequence(this, object, resume);
}

// ---------------------------------------------------------------- remote-device modifiers

void TMainWorkspace::_ActSimulShift(bool pressed)
{
    MainWorkspaceAudio().simulateModifier(0, pressed);
}

void TMainWorkspace::_ActSimulAlt(bool pressed)
{
    MainWorkspaceAudio().simulateModifier(1, pressed);
}

void TMainWorkspace::_ActSimulControl(bool pressed)
{
    MainWorkspaceAudio().simulateModifier(2, pressed);
}

void TMainWorkspace::_ActSimulMeta(bool pressed)
{
    MainWorkspaceAudio().simulateModifier(3, pressed);
}

void TMainWorkspace::_ActLockParamAtMouse(bool lock)
{
    MainWorkspaceAudio().lockParameterAtMouse(lock, this);
}

// ---------------------------------------------------------------- recording and rendering

void TMainWorkspace::_ActStartRender()
{
    TransportStartRender(this, false);
}

void TMainWorkspace::_ActStartRenderRealTime()
{
    TransportStartRender(this, true);
}

void TMainWorkspace::_ActRecordButton()
{
    if (!reportCommandState(true) || MainWorkspaceAudio().montageRecordButton())
        return;
    TransportRecordDialog();
}

void TMainWorkspace::_ActStandardRecordBox()
{
    if (reportCommandState(true))
        TransportRecordDialog();
}

void TMainWorkspace::_ActRecord()
{
    if (!reportCommandState(true) || MainWorkspaceAudio().montageRecordButton())
        return;
    MainWorkspaceAudio().openRecordDialog();
}
