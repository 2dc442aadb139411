// The main workspace's general commands on documents and files, the
// backstage pages, the preferences and tools, the audio-file processes with
// a preset, the help links and the developer commands. Each handler first
// passes the action registry's update gate; the two that report no state
// still do nothing while the registry only updates them.

#include "lib.qtx/source/mainwindow/main_workspace.h"

#include "foundation/logging/log_categories.h"
#include "foundation/paths/path.h"
#include "foundation/settings/settings_folder.h"
#include "foundation/tasks/task_scope.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/application/clipboard_files.h"
#include "lib.qtx/source/application/delayed_call.h"
#include "lib.qtx/source/application/input_events.h"
#include "lib.qtx/source/application/integration_test_runner.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/application/preferred_answers.h"
#include "lib.qtx/source/docking/main_window_hooks.h"
#include "lib.qtx/source/docking/workspace.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/documents/project/file_group.h"
#include "lib.qtx/source/documents/project/project.h"
#include "lib.qtx/source/documents/templates.h"
#include "lib.qtx/source/mainwindow/doc_view.h"
#include "lib.qtx/source/mainwindow/edit_area.h"
#include "lib.qtx/source/mainwindow/file_item_tabbed_area.h"
#include "lib.qtx/source/mainwindow/main_workspace_command_services.h"
#include "lib.qtx/source/mainwindow/main_workspace_hooks.h"
#include "lib.qtx/source/mainwindow/main_workspace_transport_hooks.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtGui/QAction>
#include <QtGui/QDesktopServices>

namespace {

constexpr int kCommandsWaveKind = 1;
constexpr int kCommandsMontageKind = 2;

IMainWorkspaceCommandServices& CommandServices()
{
    return MainWorkspaceCommandServices();
}

bool CommandsIsOfKind(const TDocument* document, int kind)
{
    return document && document->type() && document->type()->id() == kind;
}

TDocument* CommandsActiveOfKind(int kind)
{
    return CommandServices().activeDocumentOfKind(kind);
}

TDocument* CommandsActiveWave()
{
    return CommandsActiveOfKind(kCommandsWaveKind);
}

TDocument* CommandsActiveMontage()
{
    return CommandsActiveOfKind(kCommandsMontageKind);
}

// A new document of the kind from its type's default template (creation
// mode 2); null when the type has no default template or nothing was made.
TRetainPtr<TDocument> CommandsNewFromDefaultTemplate(QWidget* window, int kind)
{
    TDocManager* manager = GetDocManager();
    TMetaDocument* type = manager ? manager->metaDocumentById(kind) : nullptr;
    if (!type)
        return {};
    const QString path = type->defaultTemplatePath();
    if (path.isEmpty())
        return {};
    return manager->openAsNewDocument(window, type, 2, path, true, TDocManager::kInsertAndActivate,
                                      TDocViewPlacement::makeDefault());
}

bool CommandsControlHeld()
{
    return GetAsyncKeyboardModifiers().testFlag(Qt::ControlModifier);
}

// The template's path below "Presets/Templates/" of the settings folder;
// empty for a parameter that would leave that folder (a ".." component or
// an absolute path).
QString CommandsTemplatePath(const QString& parameter)
{
    QString relative = parameter.trimmed();
    relative.replace(u'\\', u'/');
    if (relative.isEmpty() || QDir::isAbsolutePath(relative) || relative.startsWith(u'/')
        || (relative.size() >= 2 && relative.at(1) == u':'))
        return {};
    const QStringList parts = relative.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.contains(QStringLiteral("..")))
        return {};
    const TPath folder(SettingsFolder().text(), QStringLiteral("Presets"), QStringLiteral("Templates"));
    return TPath(folder.text(), parts.join(u'/')).text();
}

// The document type whose template files carry the suffix.
TMetaDocument* CommandsTypeOfSuffix(TDocManager* manager, const QString& suffix)
{
    if (!manager || suffix.isEmpty())
        return nullptr;
    for (TMetaDocument* type : manager->metaDocuments()) {
        const QString own = type->tag() ? QString::fromLatin1(type->tag()) : type->defaultExtension();
        if (!own.isEmpty() && own.compare(suffix, Qt::CaseInsensitive) == 0)
            return type;
    }
    return nullptr;
}

// Paths of the open documents, one a line in native form.
void CommandsCopyOpenFilePaths()
{
    const TDocManager* manager = GetDocManager();
    if (!manager)
        return;
    QStringList lines;
    for (const QString& path : TDocManager::allFilePaths(manager->documents()))
        lines.append(QDir::toNativeSeparators(path));
    if (!lines.isEmpty())
        CopyTextToClipboard(lines.join(u'\n'));
}

void CommandsActivateDocument(TDocument* document)
{
    if (TProject* project = GetProject(); project && document)
        project->activateItemOfDocument(document, false);
}

// Activates the most recent document of the type unless the active one is
// of that type already.
void CommandsActivateDocumentOfType(TMainWorkspace* window, const QByteArray& typeKey)
{
    const TDocument* active = CommandServices().activeDocument();
    if (active && active->type() && active->type()->key() == typeKey)
        return;
    if (TDocument* previous = window->wk_previousDocumentOfType(typeKey)) {
        CommandsActivateDocument(previous);
        return;
    }
    if (TProject* project = GetProject())
        project->activateItemOfType(typeKey, false);
}

void CommandsInsertIntoProject(const TRetainPtr<TDocument>& document)
{
    if (TProject* project = GetProject(); project && document)
        project->insertDoc(document, EVisibility::Persistent, TDocViewPlacement::makeDefault(),
                           EExecution::Asynchronous);
}

bool CommandsToggleSpectrumSetting(const TMainWorkspace* window, bool& value)
{
    if (!window->reportCommandState(true, value ? 1 : 0))
        return false;
    value = !value;
    SpectrumEditSettingsChanged();
    return true;
}

// The preset path of the triggering action, in the tree's path form.
QString CommandsPresetPath(const QObject* sender)
{
    const QString parameter = ActionDataOf(sender).toString();
    return parameter.isEmpty() ? QString() : TPath(QDir::toNativeSeparators(parameter)).text();
}

} // namespace

// ------------------------------------------------------------ documents

void TMainWorkspace::wk_quickNewDocument(TDocument* document)
{
    IMainWorkspaceCommandServices& services = CommandServices();
    if (!document) {
        services.openBackstagePage(this, 0, services.backstageActionKind(sender()));
        return;
    }
    if (CommandsIsOfKind(document, kCommandsWaveKind))
        CommandsInsertIntoProject(services.newWaveLike(document));
    else if (CommandsIsOfKind(document, kCommandsMontageKind))
        services.newMontageLike(document);
}

void TMainWorkspace::_ActNew()
{
    if (reportCommandState(true))
        CommandServices().openBackstagePage(this, 0, 0);
}

void TMainWorkspace::_ActNewWave()
{
    if (!reportCommandState(true))
        return;
    const bool control = CommandsControlHeld();
    if (control || !CommandsNewFromDefaultTemplate(this, kCommandsWaveKind))
        CommandServices().openBackstagePage(this, 0, kCommandsWaveKind);
}

void TMainWorkspace::_ActNewMontage()
{
    if (!reportCommandState(true))
        return;
    const bool control = CommandsControlHeld();
    if (control || !CommandsNewFromDefaultTemplate(this, kCommandsMontageKind))
        CommandServices().openBackstagePage(this, 0, kCommandsMontageKind);
}

void TMainWorkspace::_ActOpen()
{
    if (!reportCommandState(true))
        return;
    int kind = CommandServices().backstageActionKind(sender());
    if (kind == 0)
        kind = CommandServices().lastUsedDocumentKind();
    CommandServices().openBackstagePage(this, 1, kind);
}

void TMainWorkspace::_ActOpenWave()
{
    if (reportCommandState(true))
        CommandServices().openBackstagePage(this, 1, kCommandsWaveKind);
}

void TMainWorkspace::_ActOpenMontage()
{
    if (reportCommandState(true))
        CommandServices().openBackstagePage(this, 1, kCommandsMontageKind);
}

void TMainWorkspace::_ActOpenSpecifiedWave()
{
    if (!reportCommandState(true))
        return;
    auto* action = qobject_cast<QAction*>(sender());
    TDocManager* manager = GetDocManager();
    if (!action || !manager)
        return;
    TTaskScope scope(TaskScopeKey(gUserExplicitlyOpensDocTag));
    manager->openRecentFromAction(action, kCommandsWaveKind);
}

void TMainWorkspace::_ActOpenSpecifiedMontage()
{
    if (!reportCommandState(true))
        return;
    auto* action = qobject_cast<QAction*>(sender());
    TDocManager* manager = GetDocManager();
    if (!action || !manager)
        return;
    TTaskScope scope(TaskScopeKey(gUserExplicitlyOpensDocTag));
    manager->openRecentFromAction(action, kCommandsMontageKind);
}

void TMainWorkspace::_ActImportBk()
{
    if (reportCommandState(true))
        CommandServices().openBackstagePage(this, 2, 0);
}

void TMainWorkspace::_ActSaveAsBk()
{
    TDocument* active = CommandServices().activeDocument();
    if (!reportCommandState(active != nullptr) || !active)
        return;
    if (CommandsIsOfKind(active, kCommandsMontageKind) && CommandServices().saveMontageAs(this, active))
        return;
    CommandServices().openBackstagePage(this, 3, 0);
}

void TMainWorkspace::_ActExportBk()
{
    const TDocument* active = CommandServices().activeDocument();
    if (reportCommandState(active != nullptr))
        CommandServices().openBackstagePage(this, 5, 0);
}

void TMainWorkspace::_ActExplicitOpenTemplate()
{
    if (!reportCommandState(true))
        return;
    const QString parameter = ActionDataOf(sender()).toString();
    const QString path = CommandsTemplatePath(parameter);
    if (path.isEmpty()) {
        qCWarning(LogNoGoZone).noquote() << "ActExplicitOpenTemplate: refused template" << parameter;
        return;
    }
    TDocManager* manager = GetDocManager();
    TMetaDocument* type = CommandsTypeOfSuffix(manager, QFileInfo(path).suffix());
    if (!type)
        return;
    const int mode = type->key() == "Project" ? 2 : (UseTemplateName() ? 3 : 2);
    const TRetainPtr<TDocument> created = manager->openAsNewDocument(
        this, type, mode, path, true, TDocManager::kInsertAndActivate, TDocViewPlacement::makeDefault());
    if (created)
        HideBackstage(this, 1);
}

void TMainWorkspace::_ActCreateAudioMontageFromOpenWaves()
{
    if (reportCommandState(true))
        CommandServices().createMontageFromOpenWaves(this);
}

void TMainWorkspace::_ActAddToMontage()
{
    TDocument* montage = CommandServices().lastMontage();
    if (!reportCommandState(montage != nullptr) || !montage)
        return;
    TDocument* current = CommandServices().activeDocument();
    QList<TDocument*> documents;
    if (const TProject* project = GetProject()) {
        if (const TFileGroup* group = project->activeFileGroup()) {
            for (const TFileItem* item : group->items()) {
                TDocument* document = item->document();
                if (document && document != montage && !documents.contains(document))
                    documents.append(document);
            }
        }
    }
    if (current && current != montage && !documents.contains(current))
        documents = {current};
    QStringList paths;
    for (TDocument* document : std::as_const(documents)) {
        // A document that has no file yet cannot be inserted: it is shown
        // so that the user saves it first.
        if (!document->hasFilePath()) {
            CommandsActivateDocument(document);
            return;
        }
        paths.append(document->filePaths());
    }
    if (paths.isEmpty())
        return;
    if (const auto& insert = MainWorkspaceHooks().insertFilesIntoMontage)
        insert(montage, this, paths);
    QMetaObject::invokeMethod(montage, "_ActivateAnyView", Qt::QueuedConnection);
}

void TMainWorkspace::_ActCopyOpenFilePathsToClipboard()
{
    // Nothing to report, but an update pass must not touch the clipboard.
    if (TActionRegistry::isExecuting(actionRegistry()))
        CommandsCopyOpenFilePaths();
}

void TMainWorkspace::_ActEditMetaData()
{
    TDocument* wave = CommandsActiveWave();
    TDocument* montage = CommandsActiveMontage();
    if (reportCommandState(wave || montage))
        CommandServices().editDocumentMetadata(this, wave ? wave : montage);
}

void TMainWorkspace::_ActMarkerNaming()
{
    QObject* object = MainWorkspaceAudio().activeOrLastAudioObject();
    if (reportCommandState(object != nullptr) && object)
        CommandServices().editMarkerNaming(this, object);
}

void TMainWorkspace::_ActEditWaveSamplePattern()
{
    TDocument* wave = CommandsActiveWave();
    if (reportCommandState(wave && !MainWindowHooks().noLayoutAtExit) && wave)
        CommandServices().editSamplePattern(this, wave);
}

void TMainWorkspace::_ActMontageMetaNormalizer()
{
    TDocument* montage = CommandsActiveMontage();
    if (reportCommandState(montage != nullptr) && montage)
        CommandServices().editMontageMetaNormalizer(this, montage);
}

void TMainWorkspace::_ActEditColors()
{
    if (reportCommandState(true))
        CommandServices().editColors(this);
}

void TMainWorkspace::_ActSwitchToWaveWorkspace()
{
    if (reportCommandState(true))
        CommandsActivateDocumentOfType(this, QByteArrayLiteral("Wave"));
}

void TMainWorkspace::_ActSwitchToMontageWorkspace()
{
    if (reportCommandState(true))
        CommandsActivateDocumentOfType(this, QByteArrayLiteral("AudioMontage"));
}

void TMainWorkspace::_ActLastEditedFile()
{
    // Nothing to report, but an update pass must not switch files.
    if (!TActionRegistry::isExecuting(actionRegistry()))
        return;
    TEditArea* area = editArea;
    if (editedFileHistory.isEmpty() && area) {
        for (QWidget* view : area->liveVisitedViews()) {
            if (auto* docView = qobject_cast<TDocView*>(view))
                editedFileHistory.append(docView);
        }
    }
    const QWidget* active = CommandServices().activeDocView();
    while (!editedFileHistory.isEmpty()) {
        const QPointer<TDocView> view = editedFileHistory.takeLast();
        if (!view || view == active)
            continue;
        CommandsActivateDocument(view->viewDocument());
        return;
    }
}

void TMainWorkspace::_ActToggleEditedFile()
{
    if (!reportCommandState(true))
        return;
    TEditArea* area = editArea;
    QWidget* active = CommandServices().activeDocView();
    if (area) {
        auto* previous = qobject_cast<TDocView*>(area->previousVisitedView(active));
        if (previous && previous != active) {
            CommandsActivateDocument(previous->viewDocument());
            return;
        }
    }
    TFileItemTabbedArea* own = nullptr;
    for (QWidget* widget = active ? active->parentWidget() : nullptr; widget && !own; widget = widget->parentWidget())
        own = qobject_cast<TFileItemTabbedArea*>(widget);
    TTabGroup* group = own;
    if (!group && area)
        group = qobject_cast<TTabGroup*>(area->ea_activeTabGroup());
    if (group) {
        const int previous = group->previousTabIndex();
        if (previous >= 0 && previous < group->count()) {
            group->setCurrentIndex(previous);
            return;
        }
        if (group == own && group->count() > 1) {
            const int index = group->tg_indexOfPanel(qobject_cast<TDocView*>(active));
            if (index >= 0) {
                group->setCurrentIndex(index + 1 < group->count() ? index + 1 : index - 1);
                return;
            }
        }
    }
    // Another document of the active document's file group.
    TProject* project = GetProject();
    TDocument* document = CommandServices().activeDocument();
    if (!project || !document)
        return;
    const TFileGroup* fileGroup = project->fileGroupOfItem(project->fileItemOfDocument(document));
    if (!fileGroup)
        return;
    for (const TFileItem* item : fileGroup->items()) {
        TDocument* other = item->document();
        if (other && other != document) {
            CommandsActivateDocument(other);
            return;
        }
    }
}

// ------------------------------------------------- backstage, preferences and tools

void TMainWorkspace::_ActOpenStartupWindow()
{
    if (!reportCommandState(true))
        return;
    if (AudioConnectionsAttention().needsAttention) {
        CommandServices().openBackstagePage(this, 8, 10);
        DelayedCall(this, "_ActOpenStartupWindow", 1000 + 50);
        return;
    }
    const TStartupDialogResult result = execStartupDialog(this, 0, gLastStartupSetup);
    if (result.dontShowAgain != 255) {
        if (result.dontShowAgain != 0)
            SetPreferredAnswer(QByteArrayLiteral("StartupDialog"), 1, 0);
        else
            RemovePreferredAnswer(QByteArrayLiteral("StartupDialog"));
    }
    if (result.cancelled)
        return;
    ApplyStartupSetup(result.setup, false);
}

void TMainWorkspace::_ActToggleBackstageView()
{
    if (!reportCommandState(true))
        return;
    if (QWidget* view = wk_backstageView())
        QMetaObject::invokeMethod(view, "_Toggle", Qt::DirectConnection);
}

void TMainWorkspace::_ActSwitchToControlWindow()
{
    if (!reportCommandState(true))
        return;
    if (QWidget* view = wk_backstageView())
        QMetaObject::invokeMethod(view, "_show", Qt::DirectConnection);
}

void TMainWorkspace::_ActEditPreferences()
{
    if (reportCommandState(true))
        CommandServices().openBackstagePage(this, 8, 0);
}

void TMainWorkspace::_ActEditGlobalPreferences()
{
    if (reportCommandState(true))
        CommandServices().openBackstagePage(this, 8, 0);
}

void TMainWorkspace::_ActVariablesAndSnippets()
{
    if (reportCommandState(true))
        CommandServices().openBackstagePage(this, 8, 16);
}

void TMainWorkspace::_ActFolderPref(int)
{
    if (reportCommandState(true))
        CommandServices().openBackstagePage(this, 8, 15);
}

void TMainWorkspace::_ActEditWavePreferences()
{
    if (reportCommandState(true))
        CommandServices().openBackstagePage(this, 8, 18);
}

void TMainWorkspace::_ActMontagePrefs()
{
    if (reportCommandState(true))
        CommandServices().openBackstagePage(this, 8, 19);
}

void TMainWorkspace::_ActRemoteControlDevices()
{
    if (reportCommandState(true))
        CommandServices().openBackstagePage(this, 8, 14);
}

void TMainWorkspace::_ActEditAudioConnectionsConfig()
{
    if (reportCommandState(true))
        CommandServices().openBackstagePage(this, 8, 11);
}

void TMainWorkspace::_ActEditAudioDeviceInputConfig(const TActionRegistry* registry)
{
    if (!TActionRegistry::reportActionState(registry ? registry : actionRegistry(), true))
        return;
    AudioConnectionsAttention().pendingTab = 1;
    CommandServices().openBackstagePage(this, 8, 11);
}

void TMainWorkspace::_ActEditShortcuts()
{
    if (reportCommandState(true))
        CommandServices().openBackstagePage(this, 8, 12);
}

void TMainWorkspace::_ActTools()
{
    if (reportCommandState(true))
        CommandServices().openBackstagePage(this, 6, 0);
}

void TMainWorkspace::_ActAudioPluginSettings()
{
    if (reportCommandState(true))
        CommandServices().editPluginSettings(this);
}

void TMainWorkspace::_ActImportFromAudioCd()
{
    if (reportCommandState(true))
        DelayedCall(this, "_ActImportFromAudioCdEx", 4);
}

void TMainWorkspace::_ActImportFromAudioCdEx()
{
    if (reportCommandState(true))
        CommandServices().importFromAudioCd(this);
}

void TMainWorkspace::_ActBatchFileConversion()
{
    if (!reportCommandState(true))
        return;
    HideBackstage(this, 0);
    CommandServices().openBatchFileConversion(this);
}

void TMainWorkspace::_ActEditSpectrumDisplaySettings()
{
    if (reportCommandState(true))
        CommandServices().editSpectrumDisplaySettings(this);
}

void TMainWorkspace::_ActEditRainbowSettings()
{
    if (reportCommandState(true))
        CommandServices().editRainbowSettings(this);
}

void TMainWorkspace::_ActShowSpectrumEditTip()
{
    CommandsToggleSpectrumSetting(this, SpectrumEditSettings().tip);
}

void TMainWorkspace::_ActAutoPlaySpectralEdits()
{
    CommandsToggleSpectrumSetting(this, SpectrumEditSettings().autoPlay);
}

void TMainWorkspace::_ActCancelDefaultInsertAction()
{
    // No default-insert action is ever pending.
    reportCommandState(false);
}

void TMainWorkspace::_ActKeepUndoneVersions()
{
    const bool wave = CommandsActiveWave() != nullptr;
    const bool montage = CommandsActiveMontage() != nullptr;
    const QByteArray key = wave ? QByteArrayLiteral("keepUndoneInVersionHistory")
                                : QByteArrayLiteral("keepUndoneInMontageHistory");
    const QByteArray group = QByteArrayLiteral("GeneralPref");
    const bool kept = CommandServices().preference(group, key).toBool();
    if (!reportCommandState(wave || montage, kept ? 1 : 0) || !(wave || montage))
        return;
    CommandServices().setPreference(group, key, !kept);
}

void TMainWorkspace::_ActAcceptanceTesting()
{
    if (reportCommandState(true))
        CommandServices().openAcceptanceTesting(this);
}

// ------------------------------------------------- processes with a preset

namespace {

// Whether the process runs without an active audio file (with no document).
bool CommandsProcessRunsWithoutDocument(EExplicitProcess process)
{
    switch (process) {
    case EExplicitProcess::Gain:
    case EExplicitProcess::Normalize:
    case EExplicitProcess::LevelEnvelope:
    case EExplicitProcess::PitchCorrection:
        return false;
    default:
        return true;
    }
}

// The first three take the channel choice of the audio file's view, the
// others the global one.
bool CommandsProcessUsesViewChannels(EExplicitProcess process)
{
    return process == EExplicitProcess::Gain || process == EExplicitProcess::Normalize
           || process == EExplicitProcess::LevelEnvelope;
}

void CommandsRunExplicitProcess(TMainWorkspace* window, const QObject* sender, EExplicitProcess process)
{
    if (!window->reportCommandState(true))
        return;
    const QString preset = CommandsPresetPath(sender);
    IMainWorkspaceCommandServices& services = CommandServices();
    TDocument* wave = CommandsActiveWave();
    if (!wave) {
        if (process == EExplicitProcess::PitchCorrection) {
            if (TDocument* montage = CommandsActiveMontage())
                services.montagePitchCorrectionWithPreset(montage, preset);
            return;
        }
        if (!CommandsProcessRunsWithoutDocument(process))
            return;
    }
    const int channels = CommandsProcessUsesViewChannels(process) ? services.viewChannelChoice(wave)
                                                                  : services.globalChannelChoice();
    services.runProcessWithPreset(process, window, wave, preset, channels);
}

} // namespace

void TMainWorkspace::_ActExplicitGain()
{
    CommandsRunExplicitProcess(this, sender(), EExplicitProcess::Gain);
}

void TMainWorkspace::_ActExplicitNormalize()
{
    CommandsRunExplicitProcess(this, sender(), EExplicitProcess::Normalize);
}

void TMainWorkspace::_ActExplicitLevelEnvelope()
{
    CommandsRunExplicitProcess(this, sender(), EExplicitProcess::LevelEnvelope);
}

void TMainWorkspace::_ActExplicitLoudnessNormalizing()
{
    CommandsRunExplicitProcess(this, sender(), EExplicitProcess::LoudnessNormalizing);
}

void TMainWorkspace::_ActExplicitPitchBend()
{
    CommandsRunExplicitProcess(this, sender(), EExplicitProcess::PitchBend);
}

void TMainWorkspace::_ActExplicitTimeStretch()
{
    CommandsRunExplicitProcess(this, sender(), EExplicitProcess::TimeStretch);
}

void TMainWorkspace::_ActExplicitSilence()
{
    CommandsRunExplicitProcess(this, sender(), EExplicitProcess::Silence);
}

void TMainWorkspace::_ActExplicitBleepCensor()
{
    CommandsRunExplicitProcess(this, sender(), EExplicitProcess::BleepCensor);
}

void TMainWorkspace::_ActExplicitPitchCorrection()
{
    CommandsRunExplicitProcess(this, sender(), EExplicitProcess::PitchCorrection);
}

// ------------------------------------------------- help and web links

namespace {

void CommandsOpenLink(const TMainWorkspace* window, int linkId)
{
    if (window->reportCommandState(true))
        OpenHelpLink(linkId);
}

} // namespace

void TMainWorkspace::_ActFacebook()
{
    CommandsOpenLink(this, 59);
}

void TMainWorkspace::_ActTwitter()
{
    CommandsOpenLink(this, 60);
}

void TMainWorkspace::_ActYouTube()
{
    CommandsOpenLink(this, 61);
}

void TMainWorkspace::_ActSoundcloud()
{
    CommandsOpenLink(this, 62);
}

void TMainWorkspace::_ActInstagram()
{
    CommandsOpenLink(this, 1137);
}

void TMainWorkspace::_ActGoogle()
{
    CommandsOpenLink(this, 1138);
}

void TMainWorkspace::_ActForum()
{
    CommandsOpenLink(this, 1382);
}

void TMainWorkspace::_ActUrlSupport()
{
    CommandsOpenLink(this, 1384);
}

void TMainWorkspace::_ActUrlUpdate()
{
    CommandsOpenLink(this, 1755);
}

void TMainWorkspace::_ActUrlKorvaneProductPage()
{
    CommandsOpenLink(this, 1757);
}

void TMainWorkspace::_ActUrlHalvornHome()
{
    CommandsOpenLink(this, 1758);
}

void TMainWorkspace::_ActCopyrights()
{
    if (reportCommandState(true))
        QDesktopServices::openUrl(QUrl(HelpLinkSettings().legalNoticesAddress));
}

// ------------------------------------------------- developer and test commands

void TMainWorkspace::_ActShowWaveClipboard()
{
    if (!reportCommandState(true))
        return;
    if (const TRetainPtr<TDocument> document = CommandServices().audioClipboardDocument())
        CommandsInsertIntoProject(document);
    else
        ShowCriticalMessage(tr("No Wave Clipboard"));
}

void TMainWorkspace::_ActShowMontageClipboard()
{
    if (!reportCommandState(true))
        return;
    if (const TRetainPtr<TDocument> document = CommandServices().montageClipboardDocument())
        CommandsInsertIntoProject(document);
    else
        ShowCriticalMessage(tr("No Montage Clipboard"));
}

void TMainWorkspace::_ActRunAllTests()
{
    if (reportCommandState(true))
        RunNoUiTests(false, QByteArray(), true);
}

void TMainWorkspace::_ActRunAllUiTests()
{
    if (reportCommandState(true))
        RunAllUiTests();
}

void TMainWorkspace::_ActRunAllBenchmarks()
{
    if (reportCommandState(true))
        RunAllBenchmarks();
}

void TMainWorkspace::_ActRunSpecificTest()
{
    if (reportCommandState(true))
        RunSpecificTest(this);
}

void TMainWorkspace::_ActDefineSpecificTest()
{
    if (reportCommandState(true))
        AskSpecificTest(this);
}

void TMainWorkspace::_ActGenerateScriptDoc()
{
    if (reportCommandState(true))
        CommandServices().generateScriptDocumentation();
}

void TMainWorkspace::_ActOpenMidiProtocolTester()
{
    if (reportCommandState(true))
        CommandServices().openMidiProtocolTester();
}

void TMainWorkspace::_ActValueMonitoring()
{
    if (reportCommandState(true))
        CommandServices().openValueMonitoring();
}

void TMainWorkspace::_ActAudioQueueMonitoring()
{
    if (reportCommandState(true))
        CommandServices().openAudioQueueMonitoring();
}

void TMainWorkspace::_ActDumpWaveInternals()
{
}

void TMainWorkspace::_ActDumpMontageTree()
{
}

void TMainWorkspace::_ActGenerateNextObjectIds()
{
}

void TMainWorkspace::_ActDumpActiveEnvelopeInfo()
{
}
