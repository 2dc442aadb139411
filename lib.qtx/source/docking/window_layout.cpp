#include "lib.qtx/source/docking/window_layout.h"

#include "lib.qtx/source/actions/ribbon/ribbon.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/application/window_layout.h"
#include "lib.qtx/source/dialogs/commands/backstage_view.h"
#include "lib.qtx/source/docking/content_registry.h"
#include "lib.qtx/source/docking/dock_space_hooks.h"
#include "lib.qtx/source/docking/global_layout_dialog.h"
#include "lib.qtx/source/docking/main_window_hooks.h"
#include "lib.qtx/source/docking/panel_frame.h"
#include "lib.qtx/source/docking/window_manager.h"
#include "lib.qtx/source/docking/window_manager_control_window.h"
#include "lib.qtx/source/docking/workspace.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_qt_values.h"
#include "foundation/archives/archive_serializer.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <algorithm>
#include <functional>

namespace {

constexpr char kWindowLayoutClassKey[] = "WindowLayout4";
constexpr char kWindowLayoutFolder[] = "Presets/WindowLayout4";
constexpr char kWindowLayoutMainKey[] = "AppMainWindow";
constexpr int kWindowLayoutNameCount = 4;

TWorkspace* WindowLayoutMainWorkspace()
{
    const TWindowManager* manager = GetWindowManager();
    return manager ? qobject_cast<TWorkspace*>(manager->mainWindow()) : nullptr;
}

// The main window's own ribbon (control windows are its children too).
TRibbon* WindowLayoutRibbon(QWidget* mainWindow)
{
    if (mainWindow == nullptr)
        return nullptr;
    for (TRibbon* ribbon : mainWindow->findChildren<TRibbon*>()) {
        if (ribbon->window() == mainWindow)
            return ribbon;
    }
    return nullptr;
}

// The main window's backstage view, when it has one.
TBackstageView* WindowLayoutBackstage(QWidget* mainWindow)
{
    const auto* workspace = qobject_cast<const TWorkspace*>(mainWindow);
    return workspace ? qobject_cast<TBackstageView*>(workspace->wk_backstageView()) : nullptr;
}

// A list section: "cnt" and "itm" i, or in older files "Siz" and "E" i.
// Items are numbered from 0 without gaps, so the first missing one ends the
// list whatever the count claims; read returns false for an item that is
// present but cannot be read, which is skipped.
void WindowLayoutReadList(TArchiveDeserializer& reader, const char* key,
                          const std::function<bool(const TArchiveKey& item)>& read)
{
    const TArchiveReadSection section(reader, TArchiveKey(key));
    if (!section.exists())
        return;
    qint32 count = reader.readInt(0, TArchiveKey("cnt"));
    const char* itemKey = "itm";
    if (count <= 0) {
        count = reader.readInt(0, TArchiveKey("Siz"));
        itemKey = "E";
    }
    for (qint32 i = 0; i < count; ++i) {
        const TArchiveKey item(itemKey, i);
        if (!reader.hasKey(item))
            break;
        (void)read(item);
    }
}

template <typename T>
void WindowLayoutWriteList(TArchiveSerializer& writer, const char* key, const QList<T>& list,
                           const std::function<void(const T& value, const TArchiveKey& item)>& write)
{
    if (list.isEmpty())
        return;
    const TArchiveWriteSection section(writer, TArchiveKey(key));
    writer.writeInt(qint32(list.size()), TArchiveKey("cnt"));
    for (qint32 i = 0; i < qint32(list.size()); ++i)
        write(list[i], TArchiveKey("itm", i));
}

// The general layout the start-up procedure keeps between runs, in the
// preset's last-state file.
class TGeneralWindowLayout final : public IWindowLayout
{
public:
    bool loadNamed(const QString& name) override { return m_preset.loadByName(name, kLoadByName, false); }
    bool loadOwnFile() override { return m_preset.ap_load(ownFile(), false, kLoadLastState, false); }
    bool saveOwnFile() override { return m_preset.ap_save(nullptr, ownFile(), kLoadLastState, false, nullptr); }
    int entryCount() const override { return int(m_preset.layouts.size()); }
    void record(QWidget*) override { m_preset.captureCurrentLayout(); }
    void apply(bool maximize) override { (void)m_preset.applyLayout(maximize); }

private:
    QString ownFile() const { return m_preset.lastStatePath(QString()); }

    TWindowLayoutConfig m_preset;
};

} // namespace

TWindowLayoutConfig::TWindowLayoutConfig()
    : APreset(kWindowLayoutClassKey, kWindowLayoutFolder)
{
}

TWindowLayoutConfig::~TWindowLayoutConfig() = default;

void TWindowLayoutConfig::captureScreenSizes()
{
    screenSizes.clear();
    const QList<QScreen*> screens = QGuiApplication::screens();
    const qsizetype count = std::max<qsizetype>(1, screens.size());
    for (qsizetype i = 0; i < count; ++i)
        screenSizes.append(i < screens.size() && screens[i] ? screens[i]->geometry().size() : QSize(0, 0));
}

void TWindowLayoutConfig::captureCurrentLayout()
{
    captureScreenSizes();
    TWindowManager* manager = GetWindowManager();
    panelPlaces = manager ? manager->panelPlaces() : TPanelPlaceTable();
    controlWindowNames = manager ? QList<QString>(manager->controlWindowNames()) : QList<QString>();

    layouts.clear();
    QList<const TWorkspace*> captured;
    const auto capture = [&](const TWorkspace* workspace) {
        if (workspace && !captured.contains(workspace)) {
            captured.append(workspace);
            layouts.append(workspace->wk_captureLayout());
        }
    };
    TWorkspace* main = WindowLayoutMainWorkspace();
    capture(main);
    if (manager) {
        for (int i = 0; i < TWindowManager::kControlWindowCount; ++i)
            capture(manager->existingControlWindow(i));
    }
    // Workspaces of their own (other document kinds) follow under their names.
    for (const TWorkspace* workspace : Workspaces())
        capture(workspace);

    floatingFrames.clear();
    QWidget* mainWindow = manager ? manager->mainWindow() : nullptr;
    if (mainWindow) {
        for (const TPanelFrame* frame : mainWindow->findChildren<TPanelFrame*>()) {
            if (frame->isWindow() && frame->panel())
                floatingFrames.append(frame->captureLayoutMemento());
        }
    }
    backstageState = TWindowInnerState();
    if (const TBackstageView* backstage = WindowLayoutBackstage(mainWindow)) {
        const TBackstageInnerState state = backstage->saveInnerState();
        backstageState.version = state.kind;
        backstageState.ownVersion = state.flags;
        backstageState.bytes = state.bytes;
        backstageState.id = state.id;
    }
    if (const TRibbon* ribbon = WindowLayoutRibbon(mainWindow))
        ribbonFolded = ribbon->isFolded();
}

TWorkspace* TWindowLayoutConfig::workspaceOfKey(const QByteArray& key)
{
    if (key.isEmpty())
        return nullptr;
    if (key == kWindowLayoutMainKey) {
        if (TWorkspace* main = WindowLayoutMainWorkspace())
            return main;
    }
    if (TControlWindow* control = ControlWindowById(key))
        return control;
    for (TWorkspace* workspace : Workspaces()) {
        if (workspace->windowName() == key)
            return workspace;
    }
    return nullptr;
}

bool TWindowLayoutConfig::applyLayout(bool maximize)
{
    TWindowManager* manager = GetWindowManager();
    // Asked without making anything: a control window counts, as applying makes it.
    const auto applicable = [manager](const QByteArray& key) {
        if (key.isEmpty())
            return false;
        if (key == kWindowLayoutMainKey && WindowLayoutMainWorkspace())
            return true;
        for (int i = 0; manager && i < TWindowManager::kControlWindowCount; ++i) {
            if (key == ControlWindowLayoutId(i))
                return true;
        }
        return std::any_of(Workspaces().cbegin(), Workspaces().cend(),
                           [&key](const TWorkspace* workspace) { return workspace->windowName() == key; });
    };
    // A preset without a record for any window must not clear them all.
    if (std::none_of(layouts.cbegin(), layouts.cend(),
                     [&](const TWorkspaceLayout& layout) { return applicable(layout.key); }))
        return false;

    const auto& keepHidden = WindowManagerHooks().keepMainWindowHidden;
    const bool showWindows = !(keepHidden && keepHidden());
    // The bracket and the windows process events on the way: a quit handled
    // in there ends the main window, and the rest of the layout with it.
    const QPointer<QWidget> mainWindow = manager ? manager->mainWindow() : nullptr;
    const bool hadMainWindow = !mainWindow.isNull();
    const auto mainWindowGone = [&] { return hadMainWindow && mainWindow.isNull(); };
    // The bracket maximises the main window at once: not one kept hidden.
    const TScopedInitEnd_RestoreWindowLayout bracket(maximize && showWindows);
    if (mainWindowGone())
        return true;
    if (TRibbon* ribbon = WindowLayoutRibbon(mainWindow); ribbon && ribbon->isFolded() != ribbonFolded)
        ribbon->setFolded(ribbonFolded);

    for (const TWorkspaceLayout& layout : std::as_const(layouts)) {
        if (TWorkspace* workspace = workspaceOfKey(layout.key)) {
            workspace->wk_clearDockLayout();
            workspace->wk_applyLayout(layout);
            if (mainWindowGone())
                return true;
        }
    }

    if (mainWindow) {
        if (showWindows) {
            if (maximize && !mainWindow->isMaximized())
                mainWindow->showMaximized();
            mainWindow->setVisible(true);
        }
        mainWindow->update();

        const auto& createPanel = DockSpaceHooks().createPanel;
        for (const TPanelFrameLayoutMemento& memento : std::as_const(floatingFrames)) {
            TContent content = FindRegisteredContentKey(memento.key);
            if (content.isEmpty())
                content = TContent(TContentId(QList<QByteArray>(), memento.key), QByteArray());
            bool pending = false;
            APanel* panel = createPanel ? createPanel(content, pending) : nullptr;
            if (panel == nullptr || panel->dockWidget() == nullptr)
                continue;
            if (TPanelFrame* frame = manager->createPanelFrame(mainWindow, panel))
                frame->applyLayoutMemento(memento);
        }
    }
    if (manager) {
        manager->setPanelPlaces(panelPlaces);
        manager->SetControlWindowNames(controlWindowNames);
    }
    if (TBackstageView* backstage = WindowLayoutBackstage(mainWindow)) {
        TBackstageInnerState state;
        state.kind = backstageState.version;
        state.flags = backstageState.ownVersion;
        state.bytes = backstageState.bytes;
        state.id = backstageState.id;
        backstage->restoreInnerState(state);
    }
    return true;
}

void TWindowLayoutConfig::ap_clearContents()
{
    layouts.clear();
    floatingFrames.clear();
    screenSizes.clear();
}

bool EqualDockPlaceTables(const TPanelPlaceTable& a, const TPanelPlaceTable& b)
{
    if (a.isSharedWith(b))
        return true;
    if (a.size() != b.size())
        return false;
    for (auto it = b.cbegin(); it != b.cend(); ++it) {
        const auto found = a.constFind(it.key());
        if (found == a.cend() || !(*found == it.value()))
            return false;
    }
    return true;
}

int TWindowLayoutConfig::ap_compare(const APreset& other, int) const
{
    const auto* config = dynamic_cast<const TWindowLayoutConfig*>(&other);
    if (config == nullptr)
        return 1;
    const bool equal = config->layouts == layouts && config->floatingFrames == floatingFrames
                       && config->screenSizes == screenSizes && EqualDockPlaceTables(panelPlaces, config->panelPlaces)
                       && config->controlWindowNames == controlWindowNames && config->ribbonFolded == ribbonFolded;
    return equal ? 0 : 1;
}

std::unique_ptr<APreset> TWindowLayoutConfig::ap_clone() const
{
    return std::make_unique<TWindowLayoutConfig>(*this);
}

std::unique_ptr<APreset> TWindowLayoutConfig::ap_createDefault(int* kind) const
{
    if (kind)
        *kind = 0;
    return std::make_unique<TWindowLayoutConfig>();
}

bool TWindowLayoutConfig::ap_setDefaultValues(EDefaultValues, int)
{
    if (!loadFactoryDefault()) {
        forgetFile();
        setTitle(QString());
    }
    return true;
}

void TWindowLayoutConfig::ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const
{
    const TArchiveWriteSection section(writer, key);
    writeCommon(writer, TArchiveKey("bas"));
    WindowLayoutWriteList<TWorkspaceLayout>(
        writer, "mwm", layouts,
        [&writer](const TWorkspaceLayout& layout, const TArchiveKey& item) { layout.write(writer, item); });
    WindowLayoutWriteList<TPanelFrameLayoutMemento>(
        writer, "fpm", floatingFrames, [&writer](const TPanelFrameLayoutMemento& memento, const TArchiveKey& item) {
            const TArchiveWriteSection record(writer, item);
            memento.write(writer);
        });
    WindowLayoutWriteList<QSize>(writer, "scr", screenSizes, [&writer](const QSize& size, const TArchiveKey& item) {
        ArchiveWriteSize(size, writer, item);
    });
    if (!panelPlaces.isEmpty()) {
        const TArchiveWriteSection places(writer, TArchiveKey("pda"));
        writer.writeInt(qint32(panelPlaces.size()), TArchiveKey("cnt"));
        qint32 i = 0;
        for (auto it = panelPlaces.cbegin(); it != panelPlaces.cend(); ++it, ++i) {
            writer.writeCString(it.key(), TArchiveKey("key", i));
            it.value().write(writer, TArchiveKey("val", i));
        }
    }
    ArchiveWriteStringList(QStringList(controlWindowNames), writer, TArchiveKey("cwn"));
    backstageState.write(writer, "bkv");
    writer.writeBool(ribbonFolded, TArchiveKey("frb"));
}

bool TWindowLayoutConfig::ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key)
{
    const TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    // Read into a copy: a file that breaks off half-way changes nothing.
    TWindowLayoutConfig result(*this);
    (void)result.readCommon(reader, TArchiveKey("bas"));

    result.layouts.clear();
    QSet<QByteArray> keys;
    WindowLayoutReadList(reader, "mwm", [&](const TArchiveKey& item) {
        TWorkspaceLayout layout;
        // A damaged record, or a second one for the same window, is skipped.
        if (result.layouts.size() >= kMaxWorkspaces || !layout.read(reader, item) || layout.key.isEmpty()
            || keys.contains(layout.key))
            return false;
        keys.insert(layout.key);
        result.layouts.append(std::move(layout));
        return true;
    });

    result.floatingFrames.clear();
    WindowLayoutReadList(reader, "fpm", [&](const TArchiveKey& item) {
        const TArchiveReadSection record(reader, item);
        TPanelFrameLayoutMemento memento;
        memento.read(reader);
        if (memento.key.isEmpty())
            return false;
        result.floatingFrames.append(memento);
        return true;
    });

    result.screenSizes.clear();
    WindowLayoutReadList(reader, "scr", [&](const TArchiveKey& item) {
        QSize size;
        if (!ArchiveReadSize(size, reader, item) || size.width() < 0 || size.height() < 0)
            return false;
        result.screenSizes.append(size);
        return true;
    });

    result.panelPlaces.clear();
    {
        const TArchiveReadSection places(reader, TArchiveKey("pda"));
        const qint32 count = places.exists() ? reader.readInt(0, TArchiveKey("cnt")) : 0;
        for (qint32 i = 0; i < count; ++i) {
            if (!reader.hasKey(TArchiveKey("key", i)))
                break;
            const QByteArray panelKey = reader.readCString(QByteArray(), TArchiveKey("key", i));
            TPanelPlacementMemento place;
            if (!panelKey.isEmpty() && place.read(reader, TArchiveKey("val", i)))
                result.panelPlaces.insert(panelKey, place);
        }
    }

    QStringList names;
    if (ArchiveReadStringList(names, reader, TArchiveKey("cwn")))
        result.controlWindowNames = names;
    while (result.controlWindowNames.size() < kWindowLayoutNameCount)
        result.controlWindowNames.append(QString());
    (void)result.backstageState.read(reader, "bkv");
    result.ribbonFolded = reader.readBool(result.ribbonFolded, TArchiveKey("frb"));

    if (result.screenSizes.isEmpty()) {
        // Not a layout: the preset becomes a new, empty one.
        TWindowLayoutConfig empty;
        empty.setIdentity(classKey(), classFolder(0), classFolder(1), extension());
        empty.setCustomRoot(customRoot());
        *this = empty;
        return false;
    }
    *this = std::move(result);
    return true;
}

bool SaveCurrentLayoutAsDefault(QWidget* parent)
{
    TWindowLayoutConfig config;
    config.captureCurrentLayout();
    return config.saveAsDefault(parent);
}

void InstallWindowLayoutHooks()
{
    GuiHooks().createWindowLayout = []() -> std::unique_ptr<IWindowLayout> {
        return std::make_unique<TGeneralWindowLayout>();
    };
    MainWindowHooks().saveGlobalDefaultLayout = [] {
        const TWindowManager* manager = GetWindowManager();
        (void)SaveCurrentLayoutAsDefault(manager ? manager->mainWindow() : nullptr);
    };
    WorkspaceHooks().openGlobalLayoutDialog = [](QWidget* window, const QByteArray& itemKey,
                                                 TActionRegistry* registry, const QByteArray& menuKey, int) {
        TPresetCommandBinding action;
        action.commandKey = itemKey;
        action.registry = registry;
        action.menuKey = menuKey;
        LetUserSaveWindowLayout(window, nullptr, action);
    };
}
