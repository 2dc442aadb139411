// In the checks program: when KZ_WAVE_MILESTONE names a folder, the run
// follows the audio file of its command line through the program and
// writes what it saw there, one file per step, then exits through the
// window's own command:
// - "shown.txt": the window's title, its file tabs, the class of the
//   current view and its document's path, once an audio-file window shows;
// - "peaks.txt": the peak file's path once it exists (empty when it never
//   came);
// - "play.txt": what the play command did ("started" or "not started"),
//   the audio object it found, whether the playback then ended by itself
//   ("ended" or "still playing") and the furthest playback position seen;
// - "edits.txt": the edits after the playback, a line each as far as they
//   got: the range dragged with the pointer ("selection first last mask"),
//   the cut ("cut length"), the cursor clicked ("cursor position"), the
//   paste ("pasted length"), Gain applied from its window at half the level
//   without crossfades ("gain" and its undo text), its undo and redo ("undone",
//   "redone", each with the length), and the save key ("saved path");
// - "saved.txt": the path Save As wrote, after its dialog was driven with
//   xdotool (the name typed into its name box, then Return).
// Edits splice without crossfades here, so that the test can compute them.
// Without the variable nothing happens.

#include "foundation/paths/path.h"
#include "lib.qtx/source/application/delayed_call.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/docking/dock_site.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/document_ui/save_file_as_dialog.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/mainwindow/doc_view.h"
#include "lib.qtx/source/mainwindow/edit_area.h"
#include "lib.qtx/source/mainwindow/file_item_tabbed_area.h"
#include "lib.qtx/source/mainwindow/main_workspace_transport_hooks.h"
#include "source/audio_engine/playback/global_playback.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/mainwindow/main_workspace.h"
#include "lib.qtx/source/widgets/audio_controls/level_frequency_spin_box.h"
#include "source/audio_io/audio_device_mediator.h"
#include "source/wave/wave.h"
#include "source/wave/wave_companion_files.h"
#include "source/wave/wave_options.h"
#include "source/wave/wave_version_manager.h"
#include "source/wave_view/wave_control.h"
#include "source/wave_view/wave_notification_center.h"
#include "source/wave_view/wave_scene.h"
#include "source/wave_view/wave_view.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <functional>

namespace {

constexpr int kWaveMilestoneShowMs = 30000;
// A peak file of a few seconds of audio is built in well under this.
constexpr int kWaveMilestonePeaksMs = 5000;
constexpr int kWaveMilestonePlayMs = 5000;
// The file plays for three seconds, then stops by itself well within this.
constexpr int kWaveMilestonePlayEndMs = 15000;
constexpr int kWaveMilestoneSaveMs = 20000;
// The name typed into the save-as dialog's name box.
constexpr char kWaveMilestoneSavedName[] = "saved_copy";
// Each edit shows in the document well within this.
constexpr int kWaveMilestoneEditMs = 10000;

QString WaveMilestoneFolder()
{
    return qEnvironmentVariable("KZ_WAVE_MILESTONE");
}

void WaveMilestoneWrite(const QString& file, const QStringList& lines)
{
    QFile out(QDir(WaveMilestoneFolder()).filePath(file));
    if (out.open(QIODevice::WriteOnly | QIODevice::Text))
        out.write((lines.join(u'\n') + u'\n').toUtf8());
}

QWidget* WaveMilestoneWindow()
{
    const TGuiApplication* application = TheGuiApplication();
    return application ? application->mainWindow() : nullptr;
}

// The file tab groups of the edit area's active dock site.
QList<TFileItemTabbedArea*> WaveMilestoneTabGroups()
{
    QList<TFileItemTabbedArea*> groups;
    const TEditArea* area = TEditArea::existingInstance();
    const TDockSite* site = area ? area->ea_dockSite() : nullptr;
    if (!site || !site->dockSpace())
        return groups;
    for (auto* tabGroup : site->dockSpace()->tabGroups()) {
        if (auto* group = dynamic_cast<TFileItemTabbedArea*>(tabGroup))
            groups.append(group);
    }
    return groups;
}

TDocView* WaveMilestoneAudioView()
{
    for (TFileItemTabbedArea* group : WaveMilestoneTabGroups()) {
        TDocView* view = group->currentDocView();
        if (view && view->inherits("TWaveView"))
            return view;
    }
    return nullptr;
}

void WaveMilestoneXdotool(const QStringList& arguments)
{
    QProcess::execute(QStringLiteral("xdotool"), arguments);
}

TWave* WaveMilestoneDocument()
{
    TDocView* view = WaveMilestoneAudioView();
    return view ? dynamic_cast<TWave*>(view->document()) : nullptr;
}

TWaveControl* WaveMilestoneControl()
{
    auto* view = qobject_cast<TWaveView*>(WaveMilestoneAudioView());
    return view ? view->mainControl() : nullptr;
}

TActionRegistry* WaveMilestoneRegistry()
{
    if (const TMainWorkspace* workspace = TMainWorkspace::instance()) {
        if (TActionRegistry* registry = workspace->actionRegistry())
            return registry;
    }
    return MainWindowRegistry();
}

// A command as its key runs it: through the main window's registry, which
// hands document commands to the active audio-file window. False when the
// registry has no enabled action for it.
bool WaveMilestoneCommand(const char* key)
{
    TActionRegistry* registry = WaveMilestoneRegistry();
    const QAction* action = registry ? registry->action(TActionKey(key)) : nullptr;
    if (!action)
        return false;
    // The state a key sees is the one its last update left.
    registry->updateActions({TActionKey(key)});
    if (!action->isEnabled())
        return false;
    registry->triggerAction(TActionKey(key), 0);
    return true;
}

// The command's own handler, where the registry did not run it.
void WaveMilestoneHandler(const QByteArray& key)
{
    TWaveControl* control = WaveMilestoneControl();
    if (key == "ActSave") {
        if (QWidget* window = WaveMilestoneWindow())
            DelayedCall(window, "_ActSave", 0);
    } else if (!control) {
        return;
    } else if (key == "ActCutWave") {
        control->_ActCutWave(nullptr);
    } else if (key == "ActPasteWave") {
        control->_ActPasteWave(nullptr);
    } else if (key == "ActGain") {
        control->_ActGain(nullptr);
    } else if (key == "ActUndo") {
        control->_ActUndo(nullptr);
    } else if (key == "ActRedo") {
        control->_ActRedo(nullptr);
    }
}

// Why a command may have done nothing: no action, or a disabled one.
QString WaveMilestoneCommandState(const char* key)
{
    TActionRegistry* registry = WaveMilestoneRegistry();
    const QAction* action = registry ? registry->action(TActionKey(key)) : nullptr;
    if (!action)
        return QStringLiteral("%1 (no action)").arg(QLatin1String(key));
    const bool active = GetWaveNotificationCenter()->activeDocument() != nullptr;
    return QStringLiteral("%1 (%2, %3)")
        .arg(QLatin1String(key), action->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"),
             active ? QStringLiteral("active audio file") : QStringLiteral("no active audio file"));
}

// The point of the frame at a fraction of the file's length, on the
// screen: between the two channels' lanes, where a drag takes both.
QPoint WaveMilestoneControlPoint(double fraction)
{
    TWaveControl* control = WaveMilestoneControl();
    const TWave* document = WaveMilestoneDocument();
    TWaveScene* scene = control ? control->scene() : nullptr;
    if (!scene || !document)
        return {};
    const int64_t x = scene->frameToX(int64_t(double(document->length()) * fraction));
    const QRect firstLane = scene->zoning().laneRect(0, false);
    const QRect secondLane = scene->zoning().laneRect(1, false);
    const int y = firstLane.isEmpty() || secondLane.isEmpty() ? scene->height() / 2
                                                               : (firstLane.bottom() + secondLane.top()) / 2;
    return scene->mapToGlobal(QPoint(int(x), y));
}

// Whether the pointer put at a screen point lands on the editing scene;
// until the window manager has placed and sized the window it may not.
bool WaveMilestonePointOnScene(const QPoint& point)
{
    const TWaveControl* control = WaveMilestoneControl();
    const QWidget* scene = control ? control->scene() : nullptr;
    const QWidget* under = QApplication::widgetAt(point);
    return scene && under && (under == scene || scene->isAncestorOf(under));
}

QStringList WaveMilestonePointArguments(const QPoint& point)
{
    return {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x()),
            QString::number(point.y())};
}

QWidget* WaveMilestoneGainWindow()
{
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->objectName() == QLatin1String("Gain") && widget->inherits("TGainDialog") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

// The steps run one after the other, each polled until it is done or its
// time is up; a step that gives up still writes what it saw.
class TWaveMilestoneRun : public QObject
{
public:
    explicit TWaveMilestoneRun(QObject* parent)
        : QObject(parent)
    {
        connect(&m_poll, &QTimer::timeout, this, [this] { step(); });
        m_poll.start(100);
        m_clock.start();
    }

private:
    enum class EStep {
        Shown,
        Peaks,
        Play,
        PlayEnd,
        Dragged,
        Cut,
        Clicked,
        Pasted,
        GainWindow,
        GainApply,
        Gained,
        Undone,
        Redone,
        SavedByKey,
        SaveAs,
        SaveAsTyped,
        Saved,
        Done
    };

    void next(EStep step)
    {
        m_step = step;
        m_clock.restart();
    }

    bool timeUp(int limitMs) const { return m_clock.elapsed() >= limitMs; }

    void step()
    {
        switch (m_step) {
        case EStep::Shown:
            return stepShown();
        case EStep::Peaks:
            return stepPeaks();
        case EStep::Play:
            return stepPlay();
        case EStep::PlayEnd:
            return stepPlayEnd();
        case EStep::Dragged:
            return stepDragged();
        case EStep::Cut:
            return stepCut();
        case EStep::Clicked:
            return stepClicked();
        case EStep::Pasted:
            return stepPasted();
        case EStep::GainWindow:
            return stepGainWindow();
        case EStep::GainApply:
            return stepGainApply();
        case EStep::Gained:
            return stepGained();
        case EStep::Undone:
            return stepUndone();
        case EStep::Redone:
            return stepRedone();
        case EStep::SavedByKey:
            return stepSavedByKey();
        case EStep::SaveAs:
            return stepSaveAs();
        case EStep::SaveAsTyped:
            return stepSaveAsTyped();
        case EStep::Saved:
            return stepSaved();
        case EStep::Done:
            return;
        }
    }

    void stepShown()
    {
        QWidget* window = WaveMilestoneWindow();
        TDocView* view = WaveMilestoneAudioView();
        if (!(window && window->isVisible() && view) && !timeUp(kWaveMilestoneShowMs))
            return;
        QStringList lines;
        lines << QStringLiteral("title %1").arg(window ? window->windowTitle() : QString());
        for (TFileItemTabbedArea* group : WaveMilestoneTabGroups()) {
            const TDocView* current = group->currentDocView();
            lines << QStringLiteral("tabs %1 %2").arg(group->count()).arg(current ? current->metaObject()->className()
                                                                                  : "none");
        }
        if (view && view->document()) {
            m_audioPath = TPath::nativeText(view->document()->filePath());
            lines << QStringLiteral("document %1").arg(m_audioPath);
        }
        WaveMilestoneWrite(QStringLiteral("shown.txt"), lines);
        if (view == nullptr)
            return finish();
        next(EStep::Peaks);
    }

    void stepPeaks()
    {
        const QString peaks = CompanionDisplayFile(0, m_audioPath, 2);
        const bool found = !peaks.isEmpty() && QFileInfo(peaks).size() > 0;
        if (!found && !timeUp(kWaveMilestonePeaksMs))
            return;
        WaveMilestoneWrite(QStringLiteral("peaks.txt"), {found ? peaks : QString()});
        // The play command of the main window, as its menu or key runs it.
        if (QWidget* window = WaveMilestoneWindow())
            DelayedCall(window, "_ActTogglePlayback", 0);
        next(EStep::Play);
    }

    void stepPlay()
    {
        TAudioDeviceMediator& mediator = GlobalAudioDeviceMediator();
        const bool playing = mediator.isPlaying();
        m_sawPlaying = m_sawPlaying || playing;
        if (!m_sawPlaying && !timeUp(kWaveMilestonePlayMs))
            return;
        if (!m_sawPlaying)
            return finishPlay(false);
        notePlaybackPosition();
        next(EStep::PlayEnd);
    }

    // Playing goes on until the end of the file, and stops there by itself.
    void stepPlayEnd()
    {
        const bool playing = GlobalAudioDeviceMediator().isPlaying();
        if (playing)
            notePlaybackPosition();
        if (playing && !timeUp(kWaveMilestonePlayEndMs))
            return;
        finishPlay(!playing);
    }

    void notePlaybackPosition()
    {
        if (TGlobalPlayback* playback = GlobalPlayback())
            m_furthestPosition = std::max(m_furthestPosition, playback->playbackPosition(nullptr, 0, nullptr));
    }

    void finishPlay(bool ended)
    {
        // What the play command found to play, for the report.
        const QObject* object = MainWorkspaceAudio().activeOrLastAudioObject();
        QStringList lines{m_sawPlaying ? QStringLiteral("started") : QStringLiteral("not started"),
                          QStringLiteral("object %1").arg(object ? object->metaObject()->className() : "none")};
        if (m_sawPlaying) {
            lines << (ended ? QStringLiteral("ended") : QStringLiteral("still playing"))
                  << QStringLiteral("furthest %1").arg(m_furthestPosition);
        }
        WaveMilestoneWrite(QStringLiteral("play.txt"), lines);
        if (!ended && GlobalAudioDeviceMediator().isPlaying())
            DelayedCall(WaveMilestoneWindow(), "_ActStopPlayback", 0);
        startEdits();
    }

    // --- the edits: each step writes what it saw, then starts the next ---

    void editLine(const QString& line)
    {
        m_edits << line;
        WaveMilestoneWrite(QStringLiteral("edits.txt"), m_edits);
    }

    // A command the registry did not run is noted and run by its handler,
    // so that the edits after it still happen.
    void command(const char* key)
    {
        if (WaveMilestoneCommand(key))
            return;
        editLine(WaveMilestoneCommandState(key) + QStringLiteral(" not run by the registry"));
        WaveMilestoneHandler(QByteArray(key));
    }

    // A step whose edit never showed ends the edits; Save As still runs.
    void editsStuck(const QString& what)
    {
        editLine(QStringLiteral("stuck ") + what);
        startSaveAs();
    }

    // A range dragged with the pointer from a fifth to two fifths of the width.
    void startEdits()
    {
        TWave* document = WaveMilestoneDocument();
        TWaveControl* control = WaveMilestoneControl();
        if (!document || !control)
            return editsStuck(QStringLiteral("no audio-file window"));
        Wave::Preferences().canXFadePasteOperations = false;
        if (QWidget* window = control->window()) {
            WaveMilestoneXdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                  QString::number(window->winId())});
        }
        m_dragPhase = 0;
        next(EStep::Dragged);
    }

    // One part of the gesture a tick, so that the program sees each one.
    void stepDragged()
    {
        switch (m_dragPhase++) {
        case 0: {
            const QPoint start = WaveMilestoneControlPoint(0.2);
            if (!WaveMilestonePointOnScene(start) && !timeUp(kWaveMilestoneEditMs)) {
                // On a slow start the window can end up partly off the
                // screen; move it back as a user would.
                if (!m_windowPlaced) {
                    m_windowPlaced = true;
                    if (const TWaveControl* control = WaveMilestoneControl()) {
                        const QString window = QString::number(control->window()->winId());
                        WaveMilestoneXdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), window,
                                              QStringLiteral("0"), QStringLiteral("0")});
                        WaveMilestoneXdotool({QStringLiteral("windowsize"), QStringLiteral("--sync"), window,
                                              QStringLiteral("100%"), QStringLiteral("100%")});
                    }
                }
                m_dragPhase = 0;
                return;
            }
            return WaveMilestoneXdotool(WaveMilestonePointArguments(start));
        }
        case 1:
            return WaveMilestoneXdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        case 2:
        case 3:
        case 4:
            return WaveMilestoneXdotool(
                WaveMilestonePointArguments(WaveMilestoneControlPoint(0.2 + 0.05 * (m_dragPhase - 2))));
        case 5:
            return WaveMilestoneXdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        default:
            break;
        }
        TWave* document = WaveMilestoneDocument();
        const bool selected = document && document->hasSelection();
        if (!selected && !timeUp(kWaveMilestoneEditMs))
            return;
        if (!document)
            return editsStuck(QStringLiteral("no document"));
        if (!selected) {
            // Where the pointer went, to tell a missed widget from a missed
            // gesture; the same range is then selected directly, so that the
            // commands after it still run.
            const QPoint point = WaveMilestoneControlPoint(0.2);
            const QWidget* under = QApplication::widgetAt(point);
            const TWaveControl* control = WaveMilestoneControl();
            const QWidget* scene = control ? control->scene() : nullptr;
            editLine(QStringLiteral("drag missed at %1,%2 over %3 (scene %4x%5)")
                         .arg(point.x())
                         .arg(point.y())
                         .arg(under ? under->metaObject()->className() : "nothing")
                         .arg(scene ? scene->width() : 0)
                         .arg(scene ? scene->height() : 0));
            const int64_t length = document->length();
            document->setSelectedRange({length / 5, length * 2 / 5}, 0b11, BUserAction(true));
        }
        const auto [first, last] = document->selectionRange();
        const QPoint from = WaveMilestoneControlPoint(0.2);
        editLine(QStringLiteral("selection %1 %2 mask %3 (dragged from %4,%5)")
                     .arg(first)
                     .arg(last)
                     .arg(document->editChannelMask())
                     .arg(from.x())
                     .arg(from.y()));
        m_length = document->length();
        command("ActCutWave");
        next(EStep::Cut);
    }

    // Then a click at seven tenths of the width places the cursor.
    void stepCut()
    {
        TWave* document = WaveMilestoneDocument();
        const bool cut = document && document->length() < m_length;
        if (!cut && !timeUp(kWaveMilestoneEditMs))
            return;
        if (!cut)
            return editsStuck(WaveMilestoneCommandState("ActCutWave"));
        editLine(QStringLiteral("cut %1").arg(document->length()));
        m_length = document->length();
        m_cursor = document->cursorPosition();
        WaveMilestoneXdotool(WaveMilestonePointArguments(WaveMilestoneControlPoint(0.7)));
        WaveMilestoneXdotool({QStringLiteral("click"), QStringLiteral("1")});
        next(EStep::Clicked);
    }

    void stepClicked()
    {
        TWave* document = WaveMilestoneDocument();
        const bool moved = document && document->cursorPosition() != m_cursor && !document->hasSelection();
        if (!moved && !timeUp(kWaveMilestoneEditMs))
            return;
        if (!document)
            return editsStuck(QStringLiteral("no document"));
        if (!moved) {
            editLine(QStringLiteral("click missed"));
            document->clearSelection();
            document->setCursorPosition(document->length() * 7 / 10);
        }
        editLine(QStringLiteral("cursor %1").arg(document->cursorPosition()));
        command("ActPasteWave");
        next(EStep::Pasted);
    }

    // Gain goes over the whole file: nothing is selected.
    void stepPasted()
    {
        TWave* document = WaveMilestoneDocument();
        const bool pasted = document && document->length() > m_length;
        if (!pasted && !timeUp(kWaveMilestoneEditMs))
            return;
        if (!document)
            return editsStuck(QStringLiteral("no document"));
        // Without the paste the later edits still run, on the shorter file.
        if (pasted)
            editLine(QStringLiteral("pasted %1").arg(document->length()));
        else
            editLine(QStringLiteral("not pasted: ") + WaveMilestoneCommandState("ActPasteWave"));
        document->clearSelection();
        command("ActGain");
        next(EStep::GainWindow);
    }

    // Half the level, no crossfades, then Apply, as the user would set them.
    void stepGainWindow()
    {
        QWidget* window = WaveMilestoneGainWindow();
        if (!window && !timeUp(kWaveMilestoneEditMs))
            return;
        auto* gain = window ? window->findChild<TAudioLevelSpinBox*>(QStringLiteral("m_gain")) : nullptr;
        auto* crossfade = window ? window->findChild<QComboBox*>(QStringLiteral("m_xfadeType")) : nullptr;
        auto* buttons = window ? window->findChild<QDialogButtonBox*>(QStringLiteral("m_buttonBox")) : nullptr;
        QPushButton* apply = buttons ? buttons->button(QDialogButtonBox::Apply) : nullptr;
        if (!gain || !crossfade || !apply)
            return editsStuck(WaveMilestoneCommandState("ActGain"));
        SetAudioLevelSpinBoxValue(gain, 0.5);
        crossfade->setCurrentIndex(crossfade->findData(0));
        m_apply = apply;
        next(EStep::GainApply);
    }

    // Apply is enabled once the window has seen the new level.
    void stepGainApply()
    {
        const bool enabled = m_apply && m_apply->isEnabled();
        if (!enabled && !timeUp(kWaveMilestoneEditMs))
            return;
        if (!enabled)
            return editsStuck(QStringLiteral("Apply (disabled)"));
        TWave* document = WaveMilestoneDocument();
        m_version = document ? document->currentModel().get() : nullptr;
        m_apply->click();
        next(EStep::Gained);
    }

    bool versionChanged(TWave* document) const { return document && document->currentModel().get() != m_version; }

    void stepGained()
    {
        TWave* document = WaveMilestoneDocument();
        const bool gained = versionChanged(document);
        if (!gained && !timeUp(kWaveMilestoneEditMs))
            return;
        if (!gained)
            return editsStuck(QStringLiteral("Apply"));
        editLine(QStringLiteral("gain %1").arg(document->versionManager().history().last().undoText));
        m_version = document->currentModel().get();
        command("ActUndo");
        next(EStep::Undone);
    }

    void stepUndone()
    {
        TWave* document = WaveMilestoneDocument();
        if (!versionChanged(document) && !timeUp(kWaveMilestoneEditMs))
            return;
        if (!versionChanged(document))
            return editsStuck(WaveMilestoneCommandState("ActUndo"));
        editLine(QStringLiteral("undone %1").arg(document->length()));
        m_version = document->currentModel().get();
        command("ActRedo");
        next(EStep::Redone);
    }

    void stepRedone()
    {
        TWave* document = WaveMilestoneDocument();
        if (!versionChanged(document) && !timeUp(kWaveMilestoneEditMs))
            return;
        if (!versionChanged(document))
            return editsStuck(WaveMilestoneCommandState("ActRedo"));
        editLine(QStringLiteral("redone %1").arg(document->length()));
        m_savedBefore = QFileInfo(m_audioPath).lastModified();
        m_lastSize = -1;
        m_stablePolls = 0;
        command("ActSave");
        next(EStep::SavedByKey);
    }

    // The file is written again (perhaps in the background): done once its
    // time changed and its size holds.
    void stepSavedByKey()
    {
        const QFileInfo file(m_audioPath);
        const bool written = file.lastModified() != m_savedBefore;
        const qint64 size = written ? file.size() : -1;
        m_stablePolls = size > 0 && size == m_lastSize ? m_stablePolls + 1 : 0;
        m_lastSize = size;
        if (m_stablePolls < 5 && !timeUp(kWaveMilestoneSaveMs))
            return;
        if (m_stablePolls < 5)
            return editsStuck(WaveMilestoneCommandState("ActSave"));
        editLine(QStringLiteral("saved %1").arg(m_audioPath));
        startSaveAs();
    }

    void startSaveAs()
    {
        m_lastSize = -1;
        m_stablePolls = 0;
        if (QWidget* window = WaveMilestoneWindow())
            DelayedCall(window, "_ActSaveAs", 0);
        next(EStep::SaveAs);
    }

    // The dialog runs its own event loop; this timer keeps ticking inside it.
    void stepSaveAs()
    {
        auto* dialog = qobject_cast<TSaveFileAsDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible() || !dialog->m_fileName) {
            if (timeUp(kWaveMilestoneSaveMs)) {
                WaveMilestoneWrite(QStringLiteral("saved.txt"), {QStringLiteral("no save-as dialog")});
                finish();
            }
            return;
        }
        dialog->activateWindow();
        dialog->m_fileName->setFocus();
        m_dialogWindow = QString::number(dialog->winId());
        WaveMilestoneXdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_dialogWindow});
        WaveMilestoneXdotool({QStringLiteral("key"), QStringLiteral("--window"), m_dialogWindow, QStringLiteral("ctrl+a")});
        WaveMilestoneXdotool({QStringLiteral("type"), QStringLiteral("--window"), m_dialogWindow,
                              QString::fromLatin1(kWaveMilestoneSavedName)});
        next(EStep::SaveAsTyped);
    }

    // Confirmed once the typed name has reached the box.
    void stepSaveAsTyped()
    {
        auto* dialog = qobject_cast<TSaveFileAsDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            WaveMilestoneWrite(QStringLiteral("saved.txt"), {QStringLiteral("the save-as dialog closed early")});
            return finish();
        }
        const QString chosen = TPath::nativeText(dialog->chosenPath());
        if (!QFileInfo(chosen).completeBaseName().startsWith(QLatin1String(kWaveMilestoneSavedName))) {
            if (timeUp(kWaveMilestoneSaveMs)) {
                WaveMilestoneWrite(QStringLiteral("saved.txt"), {QStringLiteral("typed name not seen: ") + chosen});
                dialog->reject();
                finish();
            }
            return;
        }
        m_savedPath = chosen;
        WaveMilestoneXdotool({QStringLiteral("key"), QStringLiteral("--window"), m_dialogWindow, QStringLiteral("Return")});
        next(EStep::Saved);
    }

    // Saving may run in the background: done once the file's size holds.
    void stepSaved()
    {
        const qint64 size = QFileInfo(m_savedPath).size();
        m_stablePolls = size > 0 && size == m_lastSize ? m_stablePolls + 1 : 0;
        m_lastSize = size;
        if (m_stablePolls < 5 && !timeUp(kWaveMilestoneSaveMs))
            return;
        WaveMilestoneWrite(QStringLiteral("saved.txt"), {m_stablePolls >= 5 ? m_savedPath : QString()});
        finish();
    }

    void finish()
    {
        m_step = EStep::Done;
        m_poll.stop();
        if (QWidget* window = WaveMilestoneWindow())
            DelayedCall(window, "_ActExitApp", 0);
        else
            QCoreApplication::exit(3);
    }

    QTimer m_poll;
    QElapsedTimer m_clock;
    EStep m_step = EStep::Shown;
    QString m_audioPath;
    QString m_savedPath;
    QString m_dialogWindow;
    bool m_sawPlaying = false;
    int64_t m_furthestPosition = -1;
    qint64 m_lastSize = -1;
    int m_stablePolls = 0;
    QStringList m_edits;
    int m_dragPhase = 0;
    bool m_windowPlaced = false;
    int64_t m_length = 0;
    int64_t m_cursor = 0;
    QPointer<QPushButton> m_apply;
    const void* m_version = nullptr; // the document's version before the last command
    QDateTime m_savedBefore;
};

void InstallWaveMilestone()
{
    if (WaveMilestoneFolder().isEmpty())
        return;
    // Once the event loop runs.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [] { new TWaveMilestoneRun(QCoreApplication::instance()); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallWaveMilestone)
