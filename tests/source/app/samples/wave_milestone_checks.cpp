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
// - "saved.txt": the path Save As wrote, after its dialog was driven with
//   xdotool (the name typed into its name box, then Return).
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
#include "source/audio_io/audio_device_mediator.h"
#include "source/wave/wave_companion_files.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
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
    enum class EStep { Shown, Peaks, Play, PlayEnd, SaveAs, SaveAsTyped, Saved, Done };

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
