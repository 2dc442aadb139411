#include "source/app/application_menus.h"

#include "foundation/logging/log_categories.h"
#include "foundation/system/run_mode.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/mainwindow/app_main_window.h"
#include "source/app/app_services.h"
#include "source/app/audio_clipboard.h"
#include "source/app/korvane_action_informer.h"
#include "source/app/korvane_application.h"

#include <QtCore/QSet>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <atomic>

namespace {

constexpr int kMostFilesListed = 20;

// The dock windows in the program's order; an empty name ends the table.
constexpr const char* kDockWindowOrder[] = {
    "LevelMeterWindow", "LoudnessMeterWindow", "PhasescopeWindow", "SpectroscopeWindow", "SpectrometerWindow",
    "LiveSpectrogram", "BitMeterWindow", "OscilloscopeWindow", "WavescopeWindow", "MasterSectionWindow",
    "BackgroundTaskWindow", "TimeCodeWindow", "TimeCodeWindow2", "LogWindow", "",
};

QIcon NamedIcon(const char* name)
{
    const auto& icon = AppServices().namedIcon;
    return icon ? icon(QLatin1String(name)) : QIcon();
}

QString DocumentTitle(const QObject* document)
{
    const auto& title = AppServices().documentTitle;
    return title ? title(document) : document->objectName();
}

QString Ui(const char* text)
{
    return QCoreApplication::translate("Audio", text);
}

QAction* UpdatedMainAction(const char* key)
{
    const QByteArray actionKey(key);
    if (TActionRegistry* registry = MainWindowRegistry())
        registry->updateAction(actionKey);
    return FindMainWorkspaceAction(actionKey);
}

using TDocumentsCallable = std::function<void(const QList<QObject*>&)>;

// The entries of one montage's audio files.
void AddMontageEntries(QMenu* menu, QWidget* parent, const QList<QObject*>& files, int mode,
                       const std::shared_ptr<TDocumentsCallable>& callable)
{
    const qsizetype listed = std::min<qsizetype>(files.size(), kMostFilesListed);
    for (qsizetype i = 0; i < listed; ++i) {
        QObject* file = files[i];
        QAction* action = menu->addAction(DocumentTitle(file));
        QObject::connect(action, &QAction::triggered, menu, [callable, file] { (*callable)({file}); });
    }
    const auto chooseAmong = [parent, files, callable](int selectionMode) {
        const auto& select = AppServices().selectDocuments;
        const QList<QObject*> chosen = select ? select(parent, files, selectionMode) : QList<QObject*>();
        if (!chosen.isEmpty())
            (*callable)(chosen);
    };
    const bool more = files.size() > listed;
    if (more) {
        QAction* action = menu->addAction(NamedIcon("list 16"), Ui("More..."));
        QObject::connect(action, &QAction::triggered, menu, [chooseAmong, mode] { chooseAmong(mode); });
    }
    if (mode == 1 && files.size() > 1) {
        QAction* all = menu->addAction(NamedIcon("all 16"), Ui("Select All"));
        QObject::connect(all, &QAction::triggered, menu, [callable, files] { (*callable)(files); });
        if (!more) {
            QAction* list = menu->addAction(NamedIcon("list 16"), Ui("Select from List..."));
            QObject::connect(list, &QAction::triggered, menu, [chooseAmong] { chooseAmong(1); });
        }
    }
}

} // namespace

int DockWindowSortIndex(const QByteArray& name)
{
    for (int i = 0; kDockWindowOrder[i][0] != '\0'; ++i) {
        if (name == kDockWindowOrder[i])
            return i;
    }
    static std::atomic_flag warned = ATOMIC_FLAG_INIT;
    if (!warned.test_and_set())
        qCWarning(LogNoGoZone).noquote() << MakeFunctionLineText("FindDockWindowSortIndex", __LINE__);
    return 0;
}

bool IsPresetPathOffered(const QString& path, int kind, bool filter)
{
    if (!filter)
        return true;
    static const QSet<QString> folders{QStringLiteral("Encoded/Aac")};
    static const QSet<QString> files{QStringLiteral("Encoded/Aac/iTunes HQ (VBR).dat")};
    if (kind == 0)
        return !folders.contains(path);
    if (kind == 1)
        return !files.contains(path);
    return true;
}

void RegisterInvisibleAppMenu(const std::function<void(const char* menu, int flags)>& addMenu)
{
    if (addMenu)
        addMenu("InvisibleMenuAppMisc", 16);
}

QList<QAction*> AddToActions(int contextKind)
{
    QList<QAction*> actions;
    if (contextKind == 1) {
        if (QAction* action = UpdatedMainAction("ActAddToMontage"))
            actions.append(action);
    }
    if (contextKind == 1 || contextKind == 2) {
        if (QAction* action = UpdatedMainAction("ActAddToBatch"))
            actions.append(action);
    }
    return actions;
}

void SetCurrentViewEverywhere(QObject* view)
{
    const TAppServices& services = AppServices();
    if (!view)
        return;
    if (services.isWaveView && services.isWaveView(view) && services.setWaveCurrentView)
        services.setWaveCurrentView(view);
    if (services.isMontageView && services.isMontageView(view) && services.setMontageCurrentView)
        services.setMontageCurrentView(view);
}

void NotifyNewActiveView(QObject* view)
{
    const TAppServices& services = AppServices();
    if (services.setActiveView)
        services.setActiveView(view);
    if (services.announceNewActiveView)
        services.announceNewActiveView(view);
}

bool HasDocumentOfType(const QString& typeName)
{
    const TAppServices& services = AppServices();
    if (services.editAreaCurrentType && services.editAreaCurrentType() == typeName)
        return true;
    if (typeName == QLatin1String("Wave") || typeName == QLatin1String("AudioMontage"))
        return services.projectHasActiveDocumentOfType && services.projectHasActiveDocumentOfType(typeName);
    return services.fileGroupsHoldDocumentOfType && services.fileGroupsHoldDocumentOfType(typeName);
}

// --- the application's overrides ---

void TKorvaneApplication::onLongTaskFinished(int seconds, int blocking)
{
    if (!isRunning() || isQuitting())
        return;
    const TAppServices& services = AppServices();
    const TAlarmPreferences alarm = services.alarmPreferences ? services.alarmPreferences() : TAlarmPreferences();
    if (!alarm.afterLongTask || (!blocking && alarm.blockingOnly) || seconds < alarm.minimumSeconds)
        return;
    if (services.playAlarmSound)
        services.playAlarmSound();
}

bool TKorvaneApplication::isPresetPathOffered(const QString& path, int kind) const
{
    // The runs without user interface offer every preset.
    return IsPresetPathOffered(path, kind, IsRegularRun());
}

QPair<QStringList, QStringList> TKorvaneApplication::categoryLists(int number) const
{
    return m_categoryLists.value(number);
}

bool TKorvaneApplication::showsFileExtension(const QString& typeName) const
{
    const auto& displays = AppServices().waveDisplaysFileExtensions;
    return typeName == QLatin1String("Wave") && displays && displays();
}

QObject* TKorvaneApplication::wheelFallbackTarget()
{
    const TAppServices& services = AppServices();
    if (QWidget* view = services.activeWaveView ? services.activeWaveView() : nullptr)
        return view;
    return services.activeMontageView ? services.activeMontageView() : nullptr;
}

bool TKorvaneApplication::isActionShownInMenu(const QByteArray& key, const QByteArray& menuPath) const
{
    if (key != "ActViewSaveAsDefaultLayout" && key != "ActViewRestoreDefaultLayout")
        return true;
    return !menuPath.startsWith("MenuBarMain/MenuWorkspace/SubMenuWorkspaceLayout");
}

QMenu* TKorvaneApplication::audioFilesInMontagesMenu(QWidget* parent, const QString& typeName, int mode,
                                                     std::function<void(const QList<QObject*>&)> callable)
{
    if (typeName != QLatin1String("Wave"))
        return nullptr;
    const TAppServices& services = AppServices();
    const QList<QObject*> montages = services.openMontages ? services.openMontages() : QList<QObject*>();
    // Shared by the entries of the menu; ends with the menu.
    const auto shared = std::make_shared<TDocumentsCallable>(std::move(callable));
    QMenu* menu = nullptr;
    for (QObject* montage : montages) {
        const QList<QObject*> files = services.montageAudioFiles ? services.montageAudioFiles(montage)
                                                                 : QList<QObject*>();
        if (files.isEmpty())
            continue;
        if (!menu)
            menu = new QMenu(Ui("Audio Files inside Audio Montages"), parent);
        QMenu* target = menu;
        if (montages.size() > 1)
            target = menu->addMenu(NamedIcon("montage 16"), DocumentTitle(montage));
        else
            menu->addSection(DocumentTitle(montage));
        AddMontageEntries(target, parent, files, mode, shared);
    }
    if (!menu) {
        menu = new QMenu(Ui("Audio Files inside Audio Montages"), parent);
        menu->setEnabled(false);
    }
    return menu;
}

void TKorvaneApplication::showBackstageDefaultPage()
{
    if (const auto& open = AppServices().openBackstagePage)
        open(7);
}

bool TKorvaneApplication::addContextMenuItems(QMenu* menu, int context, QObject* object, int)
{
    if (!menu)
        return false;
    bool added = false;
    if (const auto& isWave = AppServices().isWaveDocument; object && isWave && isWave(object)) {
        QMenu* create = menu->addMenu(NamedIcon("montage 16"), Ui("Create Audio Montage"));
        if (QAction* action = FindMainWorkspaceAction(QByteArrayLiteral("ActCreateAudioMontageFromWave")))
            create->addAction(action);
        added = true;
    }
    const QList<QAction*> actions = AddToActions(context);
    if (actions.size() == 1) {
        menu->addAction(actions.first());
        added = true;
    } else if (actions.size() > 1) {
        QMenu* addTo = menu->addMenu(NamedIcon("plus 16"), Ui("Add to"));
        addTo->addActions(actions);
        added = true;
    }
    return added;
}

QWidget* TKorvaneApplication::focusFrameWindow() const
{
    if (QWidget* window = TGuiApplication::focusFrameWindow())
        return window;
    const auto& pressed = AppServices().pressedPluginWindow;
    return pressed ? pressed() : nullptr;
}

QString TKorvaneApplication::colorSchemeFolderName(int schemeId) const
{
    return schemeId == 1000 ? QStringLiteral("Korvane8") : QString();
}

int TKorvaneApplication::screenClass() const
{
    return std::min(TGuiApplication::screenClass(), 2);
}

int TKorvaneApplication::FindDockWindowSortIndex(const QByteArray& name) const
{
    return DockWindowSortIndex(name);
}

void TKorvaneApplication::onSystemClipboardChanged()
{
    AudioClipboard().refreshExternalState();
    if (gAppMainWindow)
        QMetaObject::invokeMethod(gAppMainWindow, "_SystemClipboardUpdated", Qt::DirectConnection);
}

void TKorvaneApplication::CreateMenuSeedActions()
{
    if (!m_ownActions.isEmpty())
        return;
    for (const char* key : {"ActEditCustomVariables", "ActEditAutoVariables", "ActEditTextSnippets"}) {
        auto* action = new QAction(NamedIcon("pen 16"), tr("Edit..."), this);
        const QByteArray page(key);
        connect(action, &QAction::triggered, this, [page] {
            if (const auto& show = AppServices().showVariablesDialog)
                show(QApplication::activeWindow(), page);
        });
        m_ownActions.insert(page, action);
    }
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    m_ownActions.insert(QByteArrayLiteral("ActSeparator"), separator);
}

void TKorvaneApplication::TrackFocusedToolWindow()
{
    QWidget* found = nullptr;
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (widget->inherits("TToolWindow")) {
            found = widget;
            break;
        }
    }
    if (found == m_focusedToolWindow.data())
        return;
    if (QWidget* previous = m_focusedToolWindow.data())
        previous->update();
    if (found)
        found->update();
    m_focusedToolWindow = found;
}
