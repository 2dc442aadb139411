#include "source/wave_view/wave_notification_center.h"

#include "source/wave/wave.h"
#include "source/wave_view/wave_editor_actions.h"
#include "source/wave_view/wave_scene.h"
#include "source/wave_view/wave_view.h"

#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/doc_type.h"
#include "lib.qtx/source/documents/doc_view.h"
#include "lib.qtx/source/mainwindow/main_workspace_hooks.h"

#include <QtCore/QPointer>

#include <memory>

TWaveNotificationCenter::TWaveNotificationCenter()
    : TDocNotificationCenter<TWave, TWaveView>(this)
{
    // The header only declares TWave: queued connections and spies find
    // the argument type by its name.
    qRegisterMetaType<TWave*>("TWave*");
}

TWaveNotificationCenter::~TWaveNotificationCenter() = default;

bool TWaveNotificationCenter::setActiveView(TWaveView* view)
{
    if (!TDocNotificationCenter::setActiveView(view))
        return false;
    TWave* wave = view ? view->wave() : nullptr;
    if (!wave) {
        emit signalNoActiveWave();
        return true;
    }

    const auto relay = [this, wave](auto signal, auto ownSignal) {
        addDocumentConnection(connect(wave, signal, this, ownSignal));
    };
    relay(&TWave::signalNewAnalysis, &TWaveNotificationCenter::signalNewAnalysis);
    relay(&TDocument::signalDataChanged, &TWaveNotificationCenter::signalUpdatedWave);
    relay(&TAudioObject::signalNewSize, &TWaveNotificationCenter::signalUpdatedWave);
    relay(&TAudioObject::signalUpdatedChannels, &TWaveNotificationCenter::signalUpdatedWave);
    relay(&TAudioObject::signalUpdatedBitFormat, &TWaveNotificationCenter::signalUpdatedWave);
    relay(&TAudioObject::signalUpdatedSampleRate, &TWaveNotificationCenter::signalUpdatedWave);
    relay(&TAudioObject::signalNewMasterSectionRouting, &TWaveNotificationCenter::signalNewMasterSectionRouting);
    relay(&TAudioObject::signalPossibleStyleSwitch, &TWaveNotificationCenter::signalPossibleStyleSwitch);

    // Clients of the navigation position hear of every selection and cursor
    // change after the centre's own clients.
    const QPointer<TWaveView> guardedView(view);
    const auto broadcast = [guardedView] {
        if (guardedView)
            guardedView->broadcastNavigationPosition();
    };
    addDocumentConnection(connect(wave, &TAudioObject::signalUpdatedSelectedRange, this,
                                  [this, wave, broadcast](TAudioObject*, BUserAction userAction) {
                                      emit signalWaveSelectionChanged(wave, userAction);
                                      broadcast();
                                  }));
    addDocumentConnection(connect(wave, &TAudioObject::signalNewCursorPosition, this,
                                  [this, wave, broadcast](TAudioObject*, BUserAction userAction) {
                                      emit signalNewWaveCursorPosition(wave, userAction);
                                      broadcast();
                                  }));
    addDocumentConnection(connect(wave, &TWave::signalNewEditCursorChannel, this, [this, wave, broadcast] {
        emit signalNewWaveCursorChannel(wave);
        broadcast();
    }));

    if (TWaveScene* scene = view->mainScene()) {
        addViewConnection(connect(scene, &TWaveScene::signalNewVisibleRange, this,
                                  &TWaveNotificationCenter::signalNewVisibleRange));
    }
    addViewConnection(connect(this, &TWaveNotificationCenter::signalNewVisibleRange, this, &RefreshScrollActions));
    addViewConnection(
        connect(view, &TWaveView::signalSpectrumEditing, this, &TWaveNotificationCenter::signalSpectrumEditing));
    addViewConnection(connect(view, &TWaveView::signalWaveRepresentationChange, this,
                              &TWaveNotificationCenter::signalWaveRepresentationChange));

    emit signalNewActiveWave();
    return true;
}

TWave* TWaveNotificationCenter::activeDocument() const
{
    const TWaveView* view = activeView();
    return view ? view->wave() : nullptr;
}

TWave* TWaveNotificationCenter::previousDocument() const
{
    const TWaveView* view = previousView();
    return view ? view->wave() : nullptr;
}

TWaveNotificationCenter* GetWaveNotificationCenter()
{
    static TWaveNotificationCenter centre;
    return &centre;
}

bool ConnectToWaveNotifications(QObject* receiver, const char* slot)
{
    if (!receiver || !slot)
        return false;
    TWaveNotificationCenter* centre = GetWaveNotificationCenter();
    const bool updated = QObject::connect(centre, SIGNAL(signalUpdatedWave()), receiver, slot);
    const bool selection =
        QObject::connect(centre, SIGNAL(signalWaveSelectionChanged(TWave*, BUserAction)), receiver, slot);
    return updated && selection;
}

namespace {

void WaveNotificationFollowActiveView(TDocManager* manager)
{
    TWaveNotificationCenter* centre = GetWaveNotificationCenter();
    QObject::connect(manager, &TDocManager::signalNewActiveView, centre, [centre](IDocView* view) {
        centre->setActiveView(view ? qobject_cast<TWaveView*>(view->viewWidget()) : nullptr);
    });
}

} // namespace

void InstallWaveNotificationHooks()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;

    TMainWorkspaceHooks& workspace = MainWorkspaceHooks();
    if (!workspace.addWaveEditorActions)
        workspace.addWaveEditorActions = &RegisterWaveEditorActions;
    if (!workspace.activeWaveView)
        workspace.activeWaveView = []() -> QObject* { return GetWaveNotificationCenter()->activeView(); };
    // The window's editing controls carry out its commands.
    if (!workspace.waveViewControl)
        workspace.waveViewControl = [](QObject* view, bool overview) -> QObject* {
            const auto* window = qobject_cast<TWaveView*>(view);
            if (!window)
                return view;
            return overview ? window->overviewControl() : window->mainControl();
        };
    // The montage's centre answers its own kind through the entry found here.
    workspace.notificationCentreDocument = [other = workspace.notificationCentreDocument](int kind,
                                                                                         bool previous) -> TDocument* {
        if (kind == kWaveTypeId) {
            const TWaveNotificationCenter* centre = GetWaveNotificationCenter();
            return previous ? centre->previousDocument() : centre->activeDocument();
        }
        return other ? other(kind, previous) : nullptr;
    };
    if (!WaveViewHooks().activeWaveView)
        WaveViewHooks().activeWaveView = [] { return GetWaveNotificationCenter()->activeView(); };

    // The main workspace announces its active view through the document
    // manager, which the application creates after start-up hooks are in.
    if (TDocManager* manager = GetDocManager()) {
        WaveNotificationFollowActiveView(manager);
    } else if (const auto create = GuiHooks().createDocumentManager) {
        GuiHooks().createDocumentManager = [create](TProject* project, bool keepHistory) {
            std::unique_ptr<QObject> manager = create(project, keepHistory);
            if (auto* documents = qobject_cast<TDocManager*>(manager.get()))
                WaveNotificationFollowActiveView(documents);
            return manager;
        };
    }
}
