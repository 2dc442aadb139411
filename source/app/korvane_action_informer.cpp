#include "source/app/korvane_action_informer.h"

#include "lib.qtx/source/actions/action_key.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/action_ui_hooks.h"
#include "source/app/app_services.h"

#include <QtCore/QCoreApplication>

namespace {

constexpr uint32_t kScriptContext = 0x10000;
constexpr uint32_t kWaveContext = 0x10100;
constexpr uint32_t kWaveContext2 = 0x10101;
constexpr uint32_t kSpectrumContext = 0x10102;
constexpr uint32_t kMontageContext = 0x10200;
constexpr uint32_t kSharedContext = 0x10300;
constexpr uint32_t kMasterSectionContext = 0x10500;

struct TCommandBarType
{
    uint32_t type;
    const char* key;
    const char* title;
};

constexpr TCommandBarType kCommandBarTypes[] = {
    {1000, "Meters", QT_TRANSLATE_NOOP("Audio", "Audio Meters")},
    {1001, "Transport", QT_TRANSLATE_NOOP("Audio", "Transport")},
    {1002, "WaveEditTools", QT_TRANSLATE_NOOP("Audio", "Edit Tools Commands")},
    {1003, "WaveProcess", QT_TRANSLATE_NOOP("Audio", "Audio File Processing")},
    {1004, "WaveHistory", QT_TRANSLATE_NOOP("Audio", "Audio File History")},
    {1005, "Markers", QT_TRANSLATE_NOOP("Audio", "Audio Markers")},
    {1006, "LevelMeter", QT_TRANSLATE_NOOP("Audio", "Level Meter Window")},
    {1007, "Spectrometer", QT_TRANSLATE_NOOP("Audio", "Spectrometer Window")},
    {1008, "BitMeter", QT_TRANSLATE_NOOP("Audio", "Bit Meter Window")},
    {1009, "Spectroscope", QT_TRANSLATE_NOOP("Audio", "Spectroscope Window")},
    {1010, "LiveSpectrogram", QT_TRANSLATE_NOOP("Audio", "Spectrogram Window")},
    {1011, "Phasescope", QT_TRANSLATE_NOOP("Audio", "Phasescope Window")},
    {1012, "Oscilloscope", QT_TRANSLATE_NOOP("Audio", "Oscilloscope Window")},
    {1013, "Wavescope", QT_TRANSLATE_NOOP("Audio", "Wavescope Window")},
    {1015, "MontageEdit", QT_TRANSLATE_NOOP("Audio", "Edit Commands")},
    {1016, "ClipList", QT_TRANSLATE_NOOP("Audio", "Clip List Window")},
    {1017, "ClipEdit", QT_TRANSLATE_NOOP("Audio", "Clip Editing Window")},
    {1018, "MontageAudioQueue", QT_TRANSLATE_NOOP("Audio", "Audio Montage Effects Window")},
    {1019, "Inspector", QT_TRANSLATE_NOOP("Audio", "Audio Montage Inspector Window")},
    {1020, "MontageTrack", QT_TRANSLATE_NOOP("Audio", "Audio Montage Track")},
    {1021, "AudioModes", QT_TRANSLATE_NOOP("Audio", "Modes")},
    {1022, "MontageCD", QT_TRANSLATE_NOOP("Audio", "Audio Montage Album Window")},
    {1023, "MontageHistory", QT_TRANSLATE_NOOP("Audio", "Audio Montage History")},
    {1024, "MontageGroups", QT_TRANSLATE_NOOP("Audio", "Audio Montage Groups Window")},
    {1025, "MontageFiles", QT_TRANSLATE_NOOP("Audio", "Audio Montage Files")},
    {1026, "MontageZoom", QT_TRANSLATE_NOOP("Audio", "Wave Matching Window")},
    {1027, "MontageVideo", QT_TRANSLATE_NOOP("Audio", "Video")},
    {1028, "MontageSnapshots", QT_TRANSLATE_NOOP("Audio", "Audio Montage Snapshots")},
    {1029, "BatchProcess", QT_TRANSLATE_NOOP("Audio", "Batch Process")},
    {1030, "LoudnessMeter", QT_TRANSLATE_NOOP("Audio", "Loudness Meter Window")},
    {1031, "TimeCode", QT_TRANSLATE_NOOP("Audio", "Timecode Window")},
    {1032, "WatchFolder", QT_TRANSLATE_NOOP("UI", "Watch Folder Window")},
};

struct TActionGroup
{
    const char* key;
    const char* title;
    const char* disambiguation;
    const char* icon;
};

constexpr TActionGroup kActionGroups[] = {
    {"GroupActSpmPlayback", QT_TRANSLATE_NOOP("Audio", "Spectrum Playback"), nullptr, "speaker"},
    {"GroupActPlaybackScroll", QT_TRANSLATE_NOOP("Audio", "Playback Scrolling"), nullptr, "speaker"},
    {"GroupActMonitoring", QT_TRANSLATE_NOOP("Audio", "Meter Monitoring"), nullptr, "monitor"},
    {"GroupActRipple", QT_TRANSLATE_NOOP("Audio", "Ripple"), nullptr, "ripple_global"},
    {"GroupActAutoGrouping", QT_TRANSLATE_NOOP("Audio", "Auto Grouping"), nullptr, "auto_grouping_all"},
    {"GroupActSpmSelectionMode", QT_TRANSLATE_NOOP("Audio", "Selection Mode"), nullptr, "selection_mode_new"},
    {"GroupCursorTool", QT_TRANSLATE_NOOP("Audio", "Tools"), "Group of Commands", "time_selection_tool"},
};

const TCommandBarType* FindCommandBarType(uint32_t type)
{
    for (const TCommandBarType& entry : kCommandBarTypes) {
        if (entry.type == type)
            return &entry;
    }
    return nullptr;
}

bool WaveViewActive()
{
    const auto& view = AppServices().activeWaveView;
    return view && view();
}

bool MontageViewActive()
{
    const auto& view = AppServices().activeMontageView;
    return view && view();
}

QString DocumentTypeTitle(const char* typeKey, QIcon* icon)
{
    const auto& title = ActionUiHooks().documentTypeTitle;
    return title ? title(QByteArray(typeKey), icon) : QString();
}

#define KZ_KEY(text) {text, int(sizeof(text) - 1)}

} // namespace

const TActionKeyText kMainWorkspaceActionKeys[] = {
    KZ_KEY("ActCopyFullFilePath"), KZ_KEY("ActCopyFolderName"), KZ_KEY("ActCopyFolderPath"),
    KZ_KEY("ActCopyFileName"), KZ_KEY("ActCopyFileNameNoExt"), KZ_KEY("ActImportFromAudioCd"),
    KZ_KEY("ActEditMetaData"), KZ_KEY("ActEditGlobalPreferences"), KZ_KEY("ActAddFavouriteFile"),
    KZ_KEY("ActToggleFloatingMeters"), KZ_KEY("ActToggleBackstageView"), KZ_KEY("ActBatchFileConversion"),
    KZ_KEY("ActOpenDocFolder"), KZ_KEY("ActNewFileGroupAsActiveFileGroup"), KZ_KEY("ActNewFileGroupSingleTabGroup"),
    KZ_KEY("ActNewFileGroupTwoTabGroupsHorz"), KZ_KEY("ActNewFileGroupTwoTabGroupsVert"),
    KZ_KEY("ActNewFileGroupThreeTabGroupsHorz"), KZ_KEY("ActNewFileGroupThreeTabGroupsVert"),
    KZ_KEY("ActNewFileGroupThreeTabGroupsExt"), KZ_KEY("ActEditRainbowSettings"), KZ_KEY("ActRevertToSavedDoc"),
    KZ_KEY("ActRenameDoc"), KZ_KEY("ActDeleteDoc"), KZ_KEY("ActUndo"), KZ_KEY("ActUndo2"), KZ_KEY("ActRedo"),
    KZ_KEY("ActRedo2"), KZ_KEY("ActNavigateBackwards"), KZ_KEY("ActNavigateForwards"), KZ_KEY("ActNextTabWin"),
    KZ_KEY("ActPrevTabWin"), KZ_KEY("ActNextTab"), KZ_KEY("ActPrevTab"), KZ_KEY("ActToggleEditedFile"),
    KZ_KEY("ActLastEditedFile"), KZ_KEY("ActZoomInAudio"), KZ_KEY("ActZoomInAudio2"), KZ_KEY("ActZoomInAudio10"),
    KZ_KEY("ActZoomOutAudio"), KZ_KEY("ActZoomOutAudio2"), KZ_KEY("ActZoomOutAudio10"), KZ_KEY("ActZoomForOverview"),
    KZ_KEY("ActZoom1_1"), KZ_KEY("ActZoom_20MS"), KZ_KEY("ActZoom_100MS"), KZ_KEY("ActZoom_500MS"),
    KZ_KEY("ActZoom_2SEC"), KZ_KEY("ActZoom_10SEC"), KZ_KEY("ActZoom_30SEC"), KZ_KEY("ActZoom_20MIN"),
    KZ_KEY("ActZoom_4MIN"), KZ_KEY("ActZoom_1MIN"), KZ_KEY("ActZoomMicroscope"), KZ_KEY("ActZoomSelection"),
    KZ_KEY("ActZoomCustom"), KZ_KEY("ActZoomResetVertical"), KZ_KEY("ActZoomInVertical"),
    KZ_KEY("ActZoomOutVertical"), KZ_KEY("ActZoom_6dB"), KZ_KEY("ActZoom_12dB"), KZ_KEY("ActZoom_24dB"),
    KZ_KEY("ActZoom_48dB"), KZ_KEY("ActZoom_96dB"), KZ_KEY("ActCutClipsOrSelectedRange"),
    KZ_KEY("ActCopyClipsOrSelectedRange0"), KZ_KEY("ActCopyClipsOrSelectedRange"), KZ_KEY("ActPasteInMontage"),
    KZ_KEY("ActDeleteInMontage"), KZ_KEY("ActEraseSelection"), KZ_KEY("ActKeepUndoneVersions"),
    KZ_KEY("ActActivateRibbonView"), KZ_KEY("ActActivateRibbonEdit"), KZ_KEY("ActActivateRibbonInsert"),
    KZ_KEY("ActActivateRibbonProcess"), KZ_KEY("ActActivateRibbonFade"), KZ_KEY("ActActivateRibbonEnvelope"),
    KZ_KEY("ActActivateRibbonRender"), KZ_KEY("ActAddToMontage"), KZ_KEY("ActEditGlobalPreferences"),
    KZ_KEY("ActEditAudioConnectionsConfig"), KZ_KEY("ActEditAudioDeviceInputConfig"), KZ_KEY("ActEditShortcuts"),
    KZ_KEY("ActAudioPluginSettings"), KZ_KEY("ActRemoteControlDevices"), KZ_KEY("ActFolderPref"),
    KZ_KEY("ActEditWavePreferences"), KZ_KEY("ActMontagePrefs"), KZ_KEY("ActNewWave"), KZ_KEY("ActNewMontage"),
    KZ_KEY("ActOpenWave"), KZ_KEY("ActOpenMontage"), KZ_KEY("ActCloseWindow"), KZ_KEY("ActCloseWindow2"),
    {nullptr, 0},
};

#undef KZ_KEY

void CreateMainWorkspaceActions(TActionRegistry* registry)
{
    if (!registry)
        return;
    for (const TActionKeyText* entry = kMainWorkspaceActionKeys; entry->text; ++entry)
        registry->createAction(QByteArray(entry->text, entry->length));
}

QAction* FindMainWorkspaceAction(const QByteArray& key)
{
    const TActionRegistry* registry = MainWindowRegistry();
    return registry ? registry->action(key) : nullptr;
}

TKorvaneActionInformer::~TKorvaneActionInformer() = default;

bool TKorvaneActionInformer::isContextAvailable(uint32_t context) const
{
    const uint32_t group = context & ~0xFFu;
    if (group >= 0x100 && group <= 0x400)
        return true;
    switch (group) {
    case kWaveContext:
        return WaveViewActive();
    case kMontageContext:
        return MontageViewActive();
    case kSharedContext:
        return WaveViewActive() || MontageViewActive();
    default:
        return false;
    }
}

QString TKorvaneActionInformer::contextTitle(uint32_t context, QIcon* icon) const
{
    switch (context) {
    case kWaveContext:
    case kWaveContext2:
        return DocumentTypeTitle("Wave", icon);
    case kSpectrumContext:
        return QCoreApplication::translate("Audio", "Spectrum Editing");
    case kMontageContext:
        return DocumentTypeTitle("AudioMontage", icon);
    case kSharedContext:
        return QCoreApplication::translate("Audio", "Shared Audio File and Montage");
    case kMasterSectionContext:
        return QCoreApplication::translate("Audio", "Master Section");
    default:
        return TActionInformer::contextTitle(context, icon);
    }
}

QString TKorvaneActionInformer::exclusiveGroupTitle(const QByteArray& group, const char** iconName) const
{
    for (const TActionGroup& entry : kActionGroups) {
        if (group != entry.key)
            continue;
        if (iconName)
            *iconName = entry.icon;
        return QCoreApplication::translate("Audio", entry.title, entry.disambiguation);
    }
    return {};
}

QList<TActionKey> TKorvaneActionInformer::contextDocumentTypes(uint32_t context) const
{
    switch (context) {
    case 0x200: {
        QList<TActionKey> types = TActionInformer::contextDocumentTypes(context);
        types << QByteArrayLiteral("Wave") << QByteArrayLiteral("AudioMontage") << QByteArrayLiteral("Script");
        return types;
    }
    case kWaveContext:
    case kWaveContext2:
    case kSpectrumContext:
        return {QByteArrayLiteral("Wave")};
    case kMontageContext:
        return {QByteArrayLiteral("AudioMontage")};
    case kSharedContext:
    case kMasterSectionContext:
        return {QByteArrayLiteral("Wave"), QByteArrayLiteral("AudioMontage")};
    default:
        return TActionInformer::contextDocumentTypes(context);
    }
}

bool TKorvaneActionInformer::categoryName(uint32_t category, int number, QByteArray& name) const
{
    if (const TCommandBarType* type = FindCommandBarType(category)) {
        name = type->key;
        return true;
    }
    return BaseCategoryName(category, number, name);
}

QString TKorvaneActionInformer::categoryTitle(uint32_t category, int number) const
{
    const TCommandBarType* type = FindCommandBarType(category);
    if (!type)
        return BaseCategoryTitle(category, number);
    if (category == 1032)
        return QCoreApplication::translate("UI", type->title, "Group of Commands");
    const char* disambiguation = category == 1020 ? "Audio montage track command bar" : "Group of Commands";
    return QCoreApplication::translate("Audio", type->title, disambiguation);
}

Qt::ShortcutContext TKorvaneActionInformer::shortcutContext(uint32_t context) const
{
    return context == 0x100 ? Qt::ApplicationShortcut : Qt::WindowShortcut;
}

int TKorvaneActionInformer::commandBarStyle(uint32_t category, int, const QByteArray&, bool* flag) const
{
    switch (category) {
    case 1006:
    case 1007:
    case 1008:
    case 1009:
    case 1011:
    case 1012:
    case 1013:
    case 1030:
        return 1;
    case 1001:
        if (flag)
            *flag = true;
        return 4;
    default:
        return BaseCommandBarStyle(category);
    }
}

QString TKorvaneActionInformer::customActionText(const TActionKey& key, const TAction::TGerm* germ, bool longText,
                                                 const TActionRegistry* registry) const
{
    const TCommandDescriptor* descriptor = germ ? germ->descriptor : nullptr;
    if (descriptor && ActionKeyHasParameter(key)) {
        const QString parameter = ActionKeyParameterText(key);
        if (descriptor->options & ActionOption::NumericPadFamily)
            return QString(germ->text).arg(parameter);
        if (qstrcmp(descriptor->key, "ActMsInsertPlugin") == 0) {
            const auto& find = AppServices().pluginName;
            const QString plugin = find ? find(parameter) : QString();
            return QStringLiteral("%1 (%2)").arg(germ->text, plugin.isEmpty() ? QStringLiteral("?") : plugin);
        }
    }
    return TActionInformer::customActionText(key, germ, longText, registry);
}
