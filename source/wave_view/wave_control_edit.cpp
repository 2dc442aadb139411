// The edit commands of the editing control: the clipboard and range edits,
// inserting audio files, copies into new windows, the process windows and
// analyses, undo and the version history, the sequencer link, playback
// routing and the audio selection's menu. The audio work is done by the
// process library through WaveProcessHooks(); the control only decides
// when a command is available and what it hands over.

#include "source/wave_view/wave_control.h"
#include "source/wave_view/wave_control_command_state.h"

#include "source/audio_objects/selection_ranges.h"
#include "source/wave/wave.h"
#include "source/wave/wave_document_info.h"
#include "source/wave/wave_history_model.h"
#include "source/wave/wave_meta_document.h"
#include "source/wave/wave_options.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave/wave_version_manager.h"
#include "source/wave_view/display_types.h"
#include "source/wave_view/history_control.h"
#include "source/wave_view/wave_notification_center.h"
#include "source/wave_view/wave_process_hooks.h"
#include "source/wave_view/wave_scene.h"
#include "source/wave_view/wave_view.h"

#include "foundation/system/exception.h"
#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/application/application.h"
#include "lib.qtx/source/application/temp_messages.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/doc_view_placement.h"
#include "lib.qtx/source/documents/project/project.h"
#include "lib.qtx/source/mainwindow/edit_area_hooks.h"
#include "lib.qtx/source/style/icons/named_icon.h"
#include "lib.qtx/source/style/menus/menu.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMetaObject>

#include <algorithm>
#include <utility>

namespace {

bool EditCommandsXFadeOption()
{
    return Wave::Preferences().canXFadePasteOperations;
}

bool EditCommandsIsClipboard(const TWave* document)
{
    const auto& query = WaveProcessHooks().isClipboardDocument;
    return document && query && query(*document);
}

bool EditCommandsClipboardHasAudio(bool ensure)
{
    const auto& query = WaveProcessHooks().clipboardHasAudio;
    return query && query(ensure);
}

bool EditCommandsHasSelection(const TWave* document)
{
    return document && document->hasSelection();
}

bool EditCommandsWholeFileSelected(const TWave& document)
{
    const TFrameRange selection = document.selectionRange();
    return selection.first <= 0 && selection.second >= document.length() - 1;
}

bool EditCommandsProcessable(const TWave* document)
{
    return document && !document->isLocked() && CanApplyProcess(*document);
}

bool EditCommandsStereoMixdownPossible(const TWave* document)
{
    return document && !document->isLocked() && CanProcessStereoPair(*document);
}

// An error of an edit reaches the log; a cancel (no message) is silent.
void EditCommandsLogError(const TException& error)
{
    if (error.message.isEmpty())
        return;
    if (TApplication* application = TheApplication())
        application->logErrorRecord(error, false);
}

// Runs an edit so that nothing it throws leaves the slot.
template <typename TBody>
void EditCommandsGuarded(TBody&& body)
{
    try {
        std::forward<TBody>(body)();
    } catch (const TException& error) {
        EditCommandsLogError(error);
    } catch (const std::exception& error) {
        EditCommandsLogError(TException(QString::fromUtf8(error.what()), 0));
    }
}

// Clears a flag of the audio-file type while an insertion runs, so that the
// picked file does not join the project as a tracked document.
class TEditCommandsTypeFlagPause
{
public:
    TEditCommandsTypeFlagPause(TMetaDocument* type, TMetaDocument::EFlag flag)
        : m_type(type)
        , m_flag(flag)
        , m_wasSet(type && type->testFlag(flag))
    {
        if (m_type)
            m_type->setFlag(m_flag, false);
    }
    ~TEditCommandsTypeFlagPause()
    {
        if (m_type)
            m_type->setFlag(m_flag, m_wasSet);
    }
    TEditCommandsTypeFlagPause(const TEditCommandsTypeFlagPause&) = delete;
    TEditCommandsTypeFlagPause& operator=(const TEditCommandsTypeFlagPause&) = delete;

private:
    TMetaDocument* m_type;
    TMetaDocument::EFlag m_flag;
    bool m_wasSet;
};

QList<TRetainPtr<TWave>> EditCommandsWavesOf(const QList<TRetainPtr<TDocument>>& documents)
{
    QList<TRetainPtr<TWave>> waves;
    for (const TRetainPtr<TDocument>& document : documents) {
        if (auto* wave = qobject_cast<TWave*>(document.get()))
            waves.append(TRetainPtr<TWave>(wave));
    }
    return waves;
}

QList<TRetainPtr<TWave>> EditCommandsChooseFiles(QWidget* parent)
{
    if (const auto& choose = WaveProcessHooks().chooseAudioFiles)
        return choose(parent);
    TDocManager* manager = GetDocManager();
    TWaveMetaDocument* type = WaveMetaDocument();
    if (!manager || !type)
        return {};
    return EditCommandsWavesOf(manager->browseAndOpen(parent, type, QString(), true, false, 0, nullptr,
                                                      TOpenContext(), nullptr));
}

QList<TRetainPtr<TWave>> EditCommandsOpenPaths(const QStringList& paths)
{
    if (const auto& open = WaveProcessHooks().openRecentAudioFiles)
        return open(paths);
    TDocManager* manager = GetDocManager();
    TWaveMetaDocument* type = WaveMetaDocument();
    QList<TRetainPtr<TWave>> waves;
    if (!manager || !type)
        return waves;
    for (const QString& path : paths) {
        const TRetainPtr<TDocument> document =
            manager->openFile(nullptr, type, path, TDocManager::kNoInsertion, false, false, TDocManager::kOpenPlain,
                              TOpenContext(), TDocViewPlacement::makeDefault());
        if (auto* wave = qobject_cast<TWave*>(document.get()))
            waves.append(TRetainPtr<TWave>(wave));
    }
    return waves;
}

// The source's whole range spliced in at the position as one step of the
// kind; a marker marks the seam unless it is the start. False when nothing
// changed.
bool EditCommandsInsertSource(TWave& document, TWave& source, int64_t position, const TTransactionInfo& kind)
{
    if (!TWave::confirmPasteSampleRate(document, source))
        return false;
    const auto& splice = WaveProcessHooks().insertAudio;
    if (!splice)
        return false;
    bool inserted = false;
    try {
        TScopedWaveTransaction transaction(document, kind);
        try {
            if (document.doc_isBusy(true, 0)) {
                transaction.disable();
                return false;
            }
            const TAudioRange whole({0, source.length() - 1}, source.channelMask());
            inserted = splice(document, 0x10, source, whole, position, document.channelMask(),
                              EditCommandsXFadeOption(), true);
            if (!inserted)
                transaction.disable();
        } catch (...) {
            transaction.disable();
            throw;
        }
    } catch (const TException& error) {
        EditCommandsLogError(error);
        return false;
    } catch (const std::exception& error) {
        EditCommandsLogError(TException(QString::fromUtf8(error.what()), 0));
        return false;
    }
    return inserted;
}

TWaveView* EditCommandsActiveView()
{
    if (const auto& active = WaveViewHooks().activeWaveView)
        return active();
    TWaveNotificationCenter* centre = GetWaveNotificationCenter();
    return centre ? centre->activeView() : nullptr;
}

// A command of the selection menu: the main window's action of the key,
// where the editor's commands are registered.
TAction* EditCommandsMenuAction(const char* key)
{
    TActionRegistry* registry = MainWindowRegistry();
    if (!registry)
        return nullptr;
    TAction* action = registry->action(TActionKey(key));
    if (!action)
        action = registry->createAction(TActionKey(key));
    return action;
}

} // namespace

// ------------------------------------------------------ inserting audio files

int64_t TWaveControl::insertPosition(int32_t place) const
{
    if (!m_document)
        return 0;
    switch (place) {
    case kInsertAtEnd: return m_document->length();
    case kInsertAtCursor: return std::clamp<int64_t>(m_document->cursorPosition(), 0, m_document->length());
    default: return 0;
    }
}

void TWaveControl::insertAudioFileAt(int32_t place)
{
    const TRetainPtr<TWave> document = m_document;
    if (!document || document->isLocked())
        return;
    const TEditCommandsTypeFlagPause pause(WaveMetaDocument(), TMetaDocument::EFlag::ProjectTracked);
    const QList<TRetainPtr<TWave>> sources =
        EditCommandsChooseFiles(m_window ? static_cast<QWidget*>(m_window) : window());
    if (sources.isEmpty() || !sources.first())
        return;
    const int64_t position = insertPosition(place);
    if (EditCommandsInsertSource(*document, *sources.first(), position, WaveKinds::kAudioFileInserted))
        ensurePositionVisible(position);
    // Dropping the list releases the sources.
}

void TWaveControl::InsertRecentAudioFile(const QStringList& entries, int32_t place, const QVariant& payload)
{
    QString path;
    bool isIndex = false;
    const int index = payload.toInt(&isIndex);
    if (isIndex && payload.typeId() != QMetaType::QString) {
        if (index < 0 || index >= entries.size())
            return;
        path = entries.at(index);
    } else {
        path = payload.toString();
    }
    if (path.isEmpty())
        return;
    TWaveView* view = EditCommandsActiveView();
    TWaveControl* control = view ? view->mainControl() : nullptr;
    const TRetainPtr<TWave> document = control ? TRetainPtr<TWave>(control->document()) : TRetainPtr<TWave>();
    if (!document || document->isLocked())
        return;
    const QList<TRetainPtr<TWave>> sources = EditCommandsOpenPaths({path});
    if (sources.isEmpty() || !sources.first())
        return;
    const int64_t position = control->insertPosition(place);
    if (EditCommandsInsertSource(*document, *sources.first(), position, WaveKinds::kAudioPasted))
        control->ensurePositionVisible(position);
}

void TWaveControl::insertCommand(const TActionRegistry* registry, const char* key, int32_t place)
{
    if (WaveCommandReport(registry, key, true))
        insertAudioFileAt(place);
}

void TWaveControl::_ActInsertWaveAtStart(const TActionRegistry* registry)
{
    insertCommand(registry, "ActInsertWaveAtStart", kInsertAtStart);
}

void TWaveControl::_ActInsertWaveAtEnd(const TActionRegistry* registry)
{
    insertCommand(registry, "ActInsertWaveAtEnd", kInsertAtEnd);
}

void TWaveControl::_ActInsertWaveAtCursor(const TActionRegistry* registry)
{
    insertCommand(registry, "ActInsertWaveAtCursor", kInsertAtCursor);
}

// ------------------------------------------------- clipboard and range edits

void TWaveControl::_ActCutWave(const TActionRegistry* registry)
{
    TWave* document = m_document.get();
    const bool enabled = document && !EditCommandsIsClipboard(document) && EditCommandsHasSelection(document);
    if (!WaveCommandReport(registry, "ActCutWave", enabled) || !enabled)
        return;
    if (const auto& cut = WaveProcessHooks().cutSelection)
        EditCommandsGuarded([&] { cut(*document, EditCommandsXFadeOption()); });
}

void TWaveControl::_ActCopyWave(const TActionRegistry* registry)
{
    TWave* document = m_document.get();
    const bool enabled = document && !EditCommandsIsClipboard(document);
    if (!WaveCommandReport(registry, "ActCopyWave", enabled) || !enabled)
        return;
    if (const auto& copy = WaveProcessHooks().copySelection)
        EditCommandsGuarded([&] { copy(*document); });
}

void TWaveControl::pasteCommand(const TActionRegistry* registry, const char* key, int32_t mode)
{
    TWave* document = m_document.get();
    const bool enabled = document && !EditCommandsIsClipboard(document) && EditCommandsClipboardHasAudio(true);
    if (!WaveCommandReport(registry, key, enabled) || !enabled)
        return;
    if (const auto& paste = WaveProcessHooks().pasteFromClipboard)
        EditCommandsGuarded([&] { paste(*document, mode, 1); });
}

void TWaveControl::_ActPasteWave(const TActionRegistry* registry)
{
    pasteCommand(registry, "ActPasteWave", 0);
}

void TWaveControl::_ActPasteOverwrite(const TActionRegistry* registry)
{
    pasteCommand(registry, "ActPasteOverwrite", 2);
}

void TWaveControl::_ActPasteAppend(const TActionRegistry* registry)
{
    pasteCommand(registry, "ActPasteAppend", 4);
}

void TWaveControl::_ActPastePrepend(const TActionRegistry* registry)
{
    pasteCommand(registry, "ActPastePrepend", 8);
}

void TWaveControl::_ActTrimWave(const TActionRegistry* registry)
{
    TWave* document = m_document.get();
    const bool enabled = EditCommandsHasSelection(document) && !EditCommandsWholeFileSelected(*document);
    if (!WaveCommandReport(registry, "ActTrimWave", enabled) || !enabled)
        return;
    if (const auto& crop = WaveProcessHooks().cropToSelection)
        EditCommandsGuarded([&] { crop(*document, m_stereoDisplayMode); });
}

void TWaveControl::_ActRemoveWaveRange(const TActionRegistry* registry)
{
    TWave* document = m_document.get();
    const bool enabled = EditCommandsHasSelection(document);
    if (!WaveCommandReport(registry, "ActRemoveWaveRange", enabled) || !enabled)
        return;
    if (const auto& remove = WaveProcessHooks().removeSelectedAudio)
        EditCommandsGuarded([&] { remove(*document, EditCommandsXFadeOption(), m_stereoDisplayMode); });
}

void TWaveControl::_ActMuteAudioRange(const TActionRegistry* registry)
{
    TWave* document = m_document.get();
    const bool enabled = EditCommandsHasSelection(document);
    if (!WaveCommandReport(registry, "ActMuteAudioRange", enabled) || !enabled)
        return;
    if (const auto& mute = WaveProcessHooks().muteRange)
        EditCommandsGuarded([&] { mute(this, *document, m_stereoDisplayMode, EditCommandsXFadeOption()); });
}

void TWaveControl::_ActWaveNudgeLeft(const TActionRegistry* registry)
{
    const bool enabled = EditCommandsHasSelection(m_document.get());
    if (WaveCommandReport(registry, "ActWaveNudgeLeft", enabled) && enabled)
        m_scene->nudgeSelection(-1);
}

void TWaveControl::_ActWaveNudgeRight(const TActionRegistry* registry)
{
    const bool enabled = EditCommandsHasSelection(m_document.get());
    if (WaveCommandReport(registry, "ActWaveNudgeRight", enabled) && enabled)
        m_scene->nudgeSelection(1);
}

// ------------------------------------------- copies into new windows and files

void TWaveControl::rangeCopyCommand(const TActionRegistry* registry, const char* key, bool enabled, int32_t copyMode,
                                    uint64_t channelMask, bool subtract)
{
    enabled = enabled && m_window;
    if (!WaveCommandReport(registry, key, enabled) || !enabled)
        return;
    TAudioRange range = GetProcessRange(*m_document);
    if (channelMask)
        range.channelMask = channelMask;
    m_window->copyRangeToNewDocument(range, copyMode, subtract);
}

void TWaveControl::_ActWaveCopyAsIs(const TActionRegistry* registry)
{
    rangeCopyCommand(registry, "ActWaveCopyAsIs", EditCommandsProcessable(m_document.get()), kWaveCopyAsIs, 0, false);
}

void TWaveControl::_ActWaveCopyToStereo(const TActionRegistry* registry)
{
    const TWave* document = m_document.get();
    const bool enabled = document && !document->isLocked() && CanProcessMonoSource(*document);
    rangeCopyCommand(registry, "ActWaveCopyToStereo", enabled, kWaveCopyToStereo, 0, false);
}

void TWaveControl::_ActWaveCopyToMono(const TActionRegistry* registry)
{
    rangeCopyCommand(registry, "ActWaveCopyToMono", EditCommandsStereoMixdownPossible(m_document.get()),
                     kWaveCopyMixdown, 0, false);
}

void TWaveControl::_ActWaveCopyToMonoAlt(const TActionRegistry* registry)
{
    rangeCopyCommand(registry, "ActWaveCopyToMonoAlt", EditCommandsStereoMixdownPossible(m_document.get()),
                     kWaveCopyMixdown, 0, true);
}

void TWaveControl::_ActWaveLeftChannelCopy(const TActionRegistry* registry)
{
    const TWave* document = m_document.get();
    const bool enabled = document && document->audioFormat().channelLayout.channelCount == 2
                      && EditCommandsProcessable(document)
                      && !(document->hasSelection() && document->editChannelMask() == 2);
    rangeCopyCommand(registry, "ActWaveLeftChannelCopy", enabled, kWaveCopyAsIs, 1, false);
}

void TWaveControl::_ActWaveRightChannelCopy(const TActionRegistry* registry)
{
    const TWave* document = m_document.get();
    const bool enabled = document && document->audioFormat().channelLayout.channelCount == 2
                      && EditCommandsProcessable(document)
                      && !(document->hasSelection() && document->editChannelMask() == 1);
    rangeCopyCommand(registry, "ActWaveRightChannelCopy", enabled, kWaveCopyAsIs, 2, false);
}

void TWaveControl::_ActWaveEmptyCopy(const TActionRegistry* registry)
{
    if (!WaveCommandReport(registry, "ActWaveEmptyCopy", true) || !m_document)
        return;
    const TRetainPtr<TWave> copy = TWave::createEmpty(m_document->type(), m_document->audioFormat());
    if (!copy)
        return;
    if (TProject* project = GetProject())
        project->insertDoc(TRetainPtr<TDocument>(copy.get()), EVisibility::TemporaryMoved,
                           TDocViewPlacement::makeDefault(), EExecution::Asynchronous);
}

void TWaveControl::_ActCreateAudioMontageFromWave(const TActionRegistry* registry)
{
    if (!WaveCommandReport(registry, "ActCreateAudioMontageFromWave", true) || !m_document)
        return;
    if (const auto& create = WaveProcessHooks().createMontageFromWave)
        EditCommandsGuarded([&] { create(*m_document); });
}

void TWaveControl::renderingCopyCommand(const TActionRegistry* registry, const char* key, bool withEffects)
{
    TWave* document = m_document.get();
    const bool enabled = EditCommandsHasSelection(document);
    if (!WaveCommandReport(registry, key, enabled) || !enabled)
        return;
    if (const auto& render = WaveProcessHooks().copyRenderingToSystemClipboard)
        EditCommandsGuarded([&] { render(*document, SelectedRange(*document), withEffects); });
}

void TWaveControl::_ActCopyRenderingToSystemClipboard(const TActionRegistry* registry)
{
    renderingCopyCommand(registry, "ActCopyRenderingToSystemClipboard", true);
}

void TWaveControl::_ActCopyRenderingNoFxToSystemClipboard(const TActionRegistry* registry)
{
    renderingCopyCommand(registry, "ActCopyRenderingNoFxToSystemClipboard", false);
}

// ------------------------------------------------------ processes and analyses

void TWaveControl::processWindowCommand(const TActionRegistry* registry, const char* key,
                                        const std::function<void()>& show)
{
    if (WaveCommandReport(registry, key, true) && show)
        EditCommandsGuarded(show);
}

void TWaveControl::_ActSilence(const TActionRegistry* registry)
{
    processWindowCommand(registry, "ActSilence", WaveProcessHooks().showSilenceWindow);
}

void TWaveControl::_ActBleepCensor(const TActionRegistry* registry)
{
    processWindowCommand(registry, "ActBleepCensor", WaveProcessHooks().showBleepCensorWindow);
}

void TWaveControl::_ActWaveLevelEnvelope(const TActionRegistry* registry)
{
    processWindowCommand(registry, "ActWaveLevelEnvelope", WaveProcessHooks().showLevelEnvelopeWindow);
}

void TWaveControl::_ActPitchBend(const TActionRegistry* registry)
{
    processWindowCommand(registry, "ActPitchBend", WaveProcessHooks().showPitchBendWindow);
}

void TWaveControl::_ActGain(const TActionRegistry* registry)
{
    processWindowCommand(registry, "ActGain", WaveProcessHooks().showGainWindow);
}

void TWaveControl::_ActNormalizer(const TActionRegistry* registry)
{
    processWindowCommand(registry, "ActNormalizer", WaveProcessHooks().showNormalizerWindow);
}

void TWaveControl::_ActLoudnessNormalizer(const TActionRegistry* registry)
{
    processWindowCommand(registry, "ActLoudnessNormalizer", WaveProcessHooks().showLoudnessNormalizerWindow);
}

void TWaveControl::_ActTimeStretching(const TActionRegistry* registry)
{
    processWindowCommand(registry, "ActTimeStretching", WaveProcessHooks().showTimeStretchingWindow);
}

void TWaveControl::_ActPitchCorrection(const TActionRegistry* registry)
{
    processWindowCommand(registry, "ActPitchCorrection", WaveProcessHooks().showPitchCorrectionWindow);
}

void TWaveControl::_ActSwapChannels(const TActionRegistry* registry)
{
    TWave* document = m_document.get();
    const bool enabled = EditCommandsStereoMixdownPossible(document);
    if (!WaveCommandReport(registry, "ActSwapChannels", enabled) || !enabled)
        return;
    if (m_stereoDisplayMode == 1) {
        ShowMidSideModeMessage();
        return;
    }
    if (const auto& swap = WaveProcessHooks().swapChannels)
        EditCommandsGuarded([&] { swap(*document); });
}

void TWaveControl::_ActInvertPhase(const TActionRegistry* registry)
{
    TWave* document = m_document.get();
    const bool enabled = EditCommandsProcessable(document);
    if (!WaveCommandReport(registry, "ActInvertPhase", enabled) || !enabled)
        return;
    if (const auto& invert = WaveProcessHooks().invertPhase)
        EditCommandsGuarded([&] { invert(this, *document, GetProcessRange(*document), m_stereoDisplayMode); });
}

void TWaveControl::_ActReverseWave(const TActionRegistry* registry)
{
    TWave* document = m_document.get();
    const bool enabled = EditCommandsProcessable(document);
    if (!WaveCommandReport(registry, "ActReverseWave", enabled) || !enabled)
        return;
    if (m_stereoDisplayMode == 1) {
        ShowMidSideModeMessage();
        return;
    }
    if (const auto& reverse = WaveProcessHooks().reverse)
        EditCommandsGuarded([&] { reverse(this, *document, GetProcessRange(*document)); });
}

void TWaveControl::_ActEliminateDcOffset(const TActionRegistry* registry)
{
    TWave* document = m_document.get();
    const bool enabled = EditCommandsProcessable(document);
    if (!WaveCommandReport(registry, "ActEliminateDcOffset", enabled) || !enabled)
        return;
    if (const auto& remove = WaveProcessHooks().removeDcOffset)
        EditCommandsGuarded([&] { remove(this, *document, m_stereoDisplayMode); });
}

void TWaveControl::_ActConvertSampleRate(const TActionRegistry* registry)
{
    if (!WaveCommandReport(registry, "ActConvertSampleRate", true) || !m_document)
        return;
    if (const auto& convert = WaveProcessHooks().convertSampleRate)
        EditCommandsGuarded([&] { convert(window(), *m_document); });
}

void TWaveControl::_ActGlobalAnalysis(const TActionRegistry* registry)
{
    if (!WaveCommandReport(registry, "ActGlobalAnalysis", true) || !m_document)
        return;
    if (const auto& analyse = WaveProcessHooks().globalAnalysis)
        EditCommandsGuarded([&] { analyse(window(), *m_document); });
}

void TWaveControl::_ActSpectrum3D(const TActionRegistry* registry)
{
    TWave* document = m_document.get();
    const bool enabled = EditCommandsProcessable(document);
    if (!WaveCommandReport(registry, "ActSpectrum3D", enabled) || !enabled)
        return;
    QWidget* parent = m_window ? m_window->parentWidget() : parentWidget();
    if (const auto& show = WaveProcessHooks().showFrequencyAnalysis3D)
        EditCommandsGuarded([&] { show(parent, *document); });
}

void TWaveControl::_ActRebuildPeakDisplay(const TActionRegistry* registry)
{
    const int32_t type = m_scene->displayType();
    const bool enabled =
        m_document && (type == kWaveformDisplay || type == kRainbowDisplay);
    if (!WaveCommandReport(registry, "ActRebuildPeakDisplay", enabled) || !enabled)
        return;
    if (const auto& rebuild = WaveProcessHooks().rebuildPeakFile)
        EditCommandsGuarded([&] { rebuild(*m_document, m_stereoDisplayMode == 1); });
}

// ------------------------------------------------------ undo and the history

void TWaveControl::undoCommand(const TActionRegistry* registry, const char* key, bool redo)
{
    TWave* document = m_document.get();
    const bool enabled =
        document && (redo ? document->versionManager().canRedo() : document->versionManager().canUndo());
    if (!WaveCommandReport(registry, key, enabled) || !enabled)
        return;
    EditCommandsGuarded([&] {
        if (redo)
            document->versionManager().redo();
        else
            document->versionManager().undo();
    });
}

void TWaveControl::_ActUndo(const TActionRegistry* registry)
{
    undoCommand(registry, "ActUndo", false);
}

void TWaveControl::_ActUndo2(const TActionRegistry* registry)
{
    undoCommand(registry, "ActUndo2", false);
}

void TWaveControl::_ActRedo(const TActionRegistry* registry)
{
    undoCommand(registry, "ActRedo", true);
}

void TWaveControl::_ActRedo2(const TActionRegistry* registry)
{
    undoCommand(registry, "ActRedo2", true);
}

void TWaveControl::_ActOpenSelectedVersion(const TActionRegistry* registry)
{
    if (!WaveCommandReport(registry, "ActOpenSelectedVersion", true) || !m_document)
        return;
    WaveHistoryModelOf(*m_document)->openSelected();
}

void TWaveControl::_ActRestoreSelectedVersion(const TActionRegistry* registry)
{
    TWaveHistoryModel* history = m_document ? WaveHistoryModelOf(*m_document) : nullptr;
    const bool enabled = history && history->selectedRow() >= 0;
    if (!WaveCommandReport(registry, "ActRestoreSelectedVersion", enabled) || !enabled)
        return;
    if (history->canActivateSelected())
        history->activateSelected();
}

void TWaveControl::_ActDeleteSelectedVersion(const TActionRegistry* registry)
{
    TWaveHistoryModel* history = m_document ? WaveHistoryModelOf(*m_document) : nullptr;
    const bool enabled = history && history->selectedRow() >= 0;
    if (WaveCommandReport(registry, "ActDeleteSelectedVersion", enabled) && enabled)
        history->deleteSelected();
}

void TWaveControl::_ActClearHistory(const TActionRegistry* registry)
{
    TWaveHistoryModel* history = m_document ? WaveHistoryModelOf(*m_document) : nullptr;
    const bool enabled = history && history->rowCount() > 1;
    if (WaveCommandReport(registry, "ActClearHistory", enabled) && enabled)
        history->clearHistory();
}

// --------------------------------------- playback, rendering and the sequencer

void TWaveControl::_ActPlayThoughMasterSection(const TActionRegistry* registry)
{
    const bool routed = m_document && m_document->masterSectionRouting() == TAudioObject::kMasterSectionRouting;
    if (!WaveCommandReport(registry, "ActPlayThoughMasterSection", true, routed ? 1 : 0) || !m_document)
        return;
    // The document keeps its toggle private: only the slot reaches it.
    QMetaObject::invokeMethod(m_document.get(), "_toggleMasterSectionRouting", Qt::DirectConnection);
}

void TWaveControl::_ActCancelRendering(const TActionRegistry* registry)
{
    if (WaveCommandReport(registry, "ActCancelRendering", true) && m_window)
        m_window->progressControl()._CancelTask(BAskConfirmation(true));
}

void TWaveControl::_ActTriggerDrovarnEventUpdate(const TActionRegistry* registry)
{
    const auto& isSequencerEdit = WaveViewHooks().isSequencerEdit;
    TWave* document = m_document.get();
    const bool enabled = document && isSequencerEdit && isSequencerEdit(*document);
    if (!WaveCommandReport(registry, "ActTriggerDrovarnEventUpdate", enabled) || !enabled)
        return;
    const TRetainPtr<TWave> held(document);
    if (document->doc_isModified() && !document->doc_save(window(), QString(), true))
        return;
    if (const auto& finished = WaveProcessHooks().sequencerFinishedFileEdit)
        finished(QDir::toNativeSeparators(document->TDocument::filePath()));
}

void TWaveControl::_ActEditDrovarnProjectFromRenderedWave(const TActionRegistry* registry)
{
    TWave* document = m_document.get();
    const auto& connected = WaveProcessHooks().sequencerConnected;
    // Only a project file that still exists is offered.
    const bool enabled = document && document->hasSequencerProject() && connected && connected()
                      && QFileInfo(document->sequencerProjectInfo().projectPath).isFile();
    if (!WaveCommandReport(registry, "ActEditDrovarnProjectFromRenderedWave", enabled) || !enabled)
        return;
    const TSequencerProjectInfo project = document->sequencerProjectInfo();
    const QString nativePath = QDir::toNativeSeparators(project.projectPath);
    // The user sees which project is about to open.
    ShowTempInfoMessage(nativePath, 2000);
    if (const auto& open = WaveProcessHooks().sequencerOpenProject)
        open(nativePath, project.assetLength, project.assetStartTime);
}

void TWaveControl::_ActSimulateDrovikRender(const TActionRegistry* registry)
{
    const auto& exchangeDisabled = EditAreaHooks().exchangeDisabled;
    TWave* document = m_document.get();
    const bool enabled =
        document && !(exchangeDisabled && exchangeDisabled()) && document->hasSequencerProject();
    if (WaveCommandReport(registry, "ActSimulateDrovikRender", enabled) && enabled)
        document->reloadRenderedSequencerProject();
}

// ------------------------------------------------------------ selection menu

TMenu* TWaveControl::buildAudioSelectionMenu(QWidget* parent) const
{
    auto* menu = new TMenu(TMenu::PopupMenu, parent);
    menu->setTitle(QCoreApplication::translate("Montage", "Audio Selection"));
    menu->caption.set(TMenuCaption::Horizontal, menu->title(), 0);
    const auto add = [](QMenu* target, const char* key) {
        if (TAction* action = EditCommandsMenuAction(key))
            target->addAction(action);
    };
    for (const char* key : {"ActCutWave", "ActCopyWave", "ActCopyRenderingToSystemClipboard",
                            "ActCopyRenderingNoFxToSystemClipboard", "ActPasteWave"})
        add(menu, key);
    menu->addSeparator();
    add(menu, "ActRemoveWaveRange");
    add(menu, "ActMuteAudioRange");
    menu->addSeparator();
    add(menu, "ActZoomSelection");
    auto* copies = new TMenu(TMenu::PopupMenu, menu);
    copies->setTitle(QCoreApplication::translate("Montage", "Copy Selection to New Window"));
    copies->setIcon(GetNamedIcon("window 16"));
    for (const char* key : {"ActWaveCopyAsIs", "ActWaveCopyToStereo", "ActWaveCopyToMono", "ActWaveCopyToMonoAlt"})
        add(copies, key);
    menu->addMenu(copies);
    menu->addSeparator();
    add(menu, "ActCreateGenericRegionFromSelection");
    add(menu, "ActCreateLoopFromSelection");
    return menu;
}

void TWaveControl::ShowAudioSelectionMenu(QPoint globalPosition)
{
    TMenu* menu = buildAudioSelectionMenu(this);
    if (TActionRegistry* registry = MainWindowRegistry())
        registry->UpdateMenuActions(menu);
    menu->exec(globalPosition);
    delete menu;
}
