#include "lib.qtx/source/mainwindow/dock_factories.h"

#include "lib.qtx/source/docking/content_registry.h"
#include "lib.qtx/source/docking/dock_site.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/dock_space_hooks.h"
#include "lib.qtx/source/docking/dock_splitter.h"
#include "lib.qtx/source/docking/panel_frame.h"
#include "lib.qtx/source/docking/tab_group_factory.h"
#include "lib.qtx/source/docking/window_manager.h"
#include "lib.qtx/source/mainwindow/dock_factories_tool_windows.h"
#include "lib.qtx/source/mainwindow/edit_area.h"
#include "lib.qtx/source/mainwindow/file_item_tabbed_area.h"
#include "lib.qtx/source/style/menus/menu.h"
#include "lib.qtx/source/style/modern_style.h"
#include "lib.qtx/source/style/style_enums.h"
#include "lib.qtx/source/style/widgets/tool_menu_button.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolButton>

namespace {

// Document views carry this dock class; the edit area owns their panels.
constexpr char kDockFactoriesFileClass[] = "File";
constexpr char kDockFactoriesMasterSectionKey[] = "MasterSectionWindow";

// Trivially destructible, so it still answers while the holder below dies.
bool g_dockFactoriesStyleGone = false;

struct TDockFactoriesStyleHolder
{
    std::unique_ptr<TFileItemTabbedAreaStyle> style;
    ~TDockFactoriesStyleHolder() { g_dockFactoriesStyleGone = true; }
};

template <typename TWidgetClass>
TWidgetClass* DockFactoriesNearest(QWidget* widget)
{
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (auto* found = qobject_cast<TWidgetClass*>(widget))
            return found;
    }
    return nullptr;
}

// The document view of the key in the active file group's dock site.
APanel* DockFactoriesDocumentView(const QByteArray& key)
{
    TDockSite* site = TEditArea::instance()->ea_dockSite();
    TDockSpace* space = site ? site->dockSpace() : nullptr;
    return space ? space->findPanel(key) : nullptr;
}

// The window manager's copy of the record lives in the engine's hooks; it
// goes when the manager does.
QMetaObject::Connection g_dockFactoriesManagerConnection;

void DockFactoriesDropEngineHooks()
{
    TDockSpaceHooks& hooks = DockSpaceHooks();
    hooks.createPanel = nullptr;
    hooks.createTabGroup = nullptr;
    hooks.createCenter = nullptr;
    hooks.splitterFactory.reset();
}

} // namespace

ICenterFactory::~ICenterFactory() = default;
IPanelFactory::~IPanelFactory() = default;
ITabGroupFactory::~ITabGroupFactory() = default;

// ---------------------------------------------------------------- factories

ACenter* TEditAreaFactory::create()
{
    return TEditArea::instance();
}

APanel* TPanelFactory::create(const TContentId& id, bool* notFound)
{
    if (notFound)
        *notFound = false;
    if (id.hasTag(kDockFactoriesFileClass)) {
        APanel* view = DockFactoriesDocumentView(id.key);
        if (view == nullptr && notFound)
            *notFound = true;
        return view;
    }

    TWindowManager* manager = GetWindowManager();
    if (manager != nullptr) {
        if (APanel* live = manager->FindToolPanel(id.key))
            return live;
    }
    const TToolWindowRecipe* recipe = FindToolWindowRecipe(id.key);
    if (recipe == nullptr)
        return nullptr;

    const bool masterSection = id.key == kDockFactoriesMasterSectionKey;
    const TToolWindowHooks& hooks = ToolWindowHooks();
    if (masterSection && hooks.ensureMasterSection)
        hooks.ensureMasterSection();
    TToolWindow* window = CreateToolWindow(*recipe);
    if (manager != nullptr)
        manager->RegisterToolPanel(id.key, window);
    if (masterSection && hooks.masterSectionCreated)
        hooks.masterSectionCreated();
    return window;
}

ATabGroup* TFileItemTabbedAreaFactory::create(QWidget* parent, const QByteArray& areaKey, const QByteArray& custom)
{
    TEditArea* editArea = DockFactoriesNearest<TEditArea>(parent);
    if (editArea == nullptr)
        return TTabGroupFactory().create(parent, areaKey, custom);

    auto* area = new TFileItemTabbedArea(parent, areaKey, custom);
    if (QStyle* style = TFileItemTabbedAreaStyle::shared())
        area->setStyle(style);
    QObject::connect(area, &TTabGroup::currentChanged, editArea, &TEditArea::_SelectedFileTab);

    if (QToolButton* precedence = area->placeholderCenterButton()) {
        precedence->setMenu(editArea->createPrecedenceMenu(area));
        editArea->refreshPrecedenceButton(area);
    }

    auto* corner = new QWidget(area);
    corner->setObjectName(QStringLiteral("FileTabLayout"));
    auto* layout = new QHBoxLayout(corner);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* options = new TToolMenuButton(corner);
    options->setMenu(editArea->createTabGroupMenu(area));
    options->setToolTip(QCoreApplication::translate("UI", "File Tab Group Options"));
    layout->addWidget(options);
    area->setCornerWidget(corner);

    if (TDockSpace* space = DockFactoriesNearest<TDockSpace>(parent))
        QObject::connect(space, &TDockSpace::signalNewNumberOfTabGroups, area,
                         &TFileItemTabbedArea::_NewNumberOfTabGroups);
    return area;
}

// ---------------------------------------------------------------- file tab style

TFileItemTabbedAreaStyle::TFileItemTabbedAreaStyle()
    : QProxyStyle(new TModernStyle)
{
}

TFileItemTabbedAreaStyle::~TFileItemTabbedAreaStyle() = default;

int TFileItemTabbedAreaStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    // The application style adds these to a tab group's tab bar and pane.
    if (metric == PM_TabWidgetPaneTopOffset)
        return 5;
    if (metric == PM_TabWidgetTabBarLeftOffset)
        return 3;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QStyle* TFileItemTabbedAreaStyle::shared()
{
    if (g_dockFactoriesStyleGone)
        return nullptr;
    static TDockFactoriesStyleHolder holder;
    if (!holder.style)
        holder.style = std::make_unique<TFileItemTabbedAreaStyle>();
    return holder.style.get();
}

// ---------------------------------------------------------------- installation

void AssignWindowManagerDockFactories(const TDockFactories& factories)
{
    TDockSpaceHooks& hooks = DockSpaceHooks();
    hooks.splitterFactory = factories.splitterFactory;
    hooks.createPanel = nullptr;
    if (std::shared_ptr<IPanelFactory> panels = factories.panelFactory) {
        hooks.createPanel = [panels](const TContent& content, bool& pending) {
            return panels->create(content.id, &pending);
        };
    }
    hooks.createTabGroup = nullptr;
    if (std::shared_ptr<ITabGroupFactory> groups = factories.tabGroupFactory) {
        hooks.createTabGroup = [groups](const QByteArray& key, const QByteArray& custom, QWidget* parent) {
            return groups->create(parent, key, custom);
        };
    }
    hooks.createCenter = nullptr;
    if (std::shared_ptr<ICenterFactory> centers = factories.centerFactory) {
        hooks.createCenter = [centers](TDockSpace*, const QByteArray&, const QList<TContent>&) {
            return centers->create();
        };
    }

    QObject::disconnect(g_dockFactoriesManagerConnection);
    if (TWindowManager* manager = GetWindowManager()) {
        manager->setPanelFrameFactory(factories.panelFrameFactory);
        g_dockFactoriesManagerConnection =
            QObject::connect(manager, &QObject::destroyed, [] { DockFactoriesDropEngineHooks(); });
    }
}

void InstallMainDockFactories(TDockFactories& factories)
{
    factories.panelFactory = std::make_shared<TPanelFactory>();
    factories.tabGroupFactory = std::make_shared<TFileItemTabbedAreaFactory>();
    factories.splitterFactory = std::make_shared<TDockSplitterFactory>();
    factories.panelFrameFactory = std::make_shared<TPanelFrameFactory>();
    factories.centerFactory = std::make_shared<TEditAreaFactory>();
    AssignWindowManagerDockFactories(factories);
}

void RegisterMainDockClasses(TDockSite* site)
{
    if (site == nullptr)
        return;
    site->acceptTag("Common", true);
    site->acceptTag("Center", false);
    site->acceptTag("Meter", true);
    site->acceptTag("Wave", true);
    site->acceptTag("AudioMontage", true);
    site->acceptTag("Batch", true);
}

namespace {

struct TDockFactoriesContentRow
{
    const char* key;
    QList<QByteArray> tags;
};

struct TDockFactoriesOrderRow
{
    QList<QByteArray> tags;
    int order;
};

} // namespace

void RegisterToolWindowContents()
{
    static const TDockFactoriesContentRow contents[] = {
        {"MasterSectionWindow", {"Common"}},
        {"FileBrowserWindow", {"Common"}},
        {"TimeCodeWindow", {"Common", "Meter"}},
        {"TimeCodeWindow2", {"Common", "Meter"}},
        {"LevelMeterWindow", {"Common", "Meter"}},
        {"BitMeterWindow", {"Common", "Meter"}},
        {"SpectrometerWindow", {"Common", "Meter"}},
        {"SpectroscopeWindow", {"Common", "Meter"}},
        {"PhasescopeWindow", {"Common", "Meter"}},
        {"OscilloscopeWindow", {"Common", "Meter"}},
        {"WavescopeWindow", {"Common", "Meter"}},
        {"MetaDataWindow", {"AudioMontage", "Batch", "Wave"}},
        {"MarkersWindow", {"AudioMontage", "Wave"}},
        {"SampleAttributesWindow", {"Wave"}},
        {"ClipListWindow", {"AudioMontage"}},
        {"HistoryWindow", {"AudioMontage", "Wave"}},
        {"MontageVideoWindow", {"AudioMontage"}},
        {"NotesWindow", {"AudioMontage"}},
        {"InspectorWindow", {"AudioMontage"}},
    };
    for (const TDockFactoriesContentRow& row : contents)
        RegisterContent(TContent(row.tags, row.key));

    // Higher numbers stand further left in a tab group.
    static const TDockFactoriesOrderRow orders[] = {
        {{"Common", "Meter"}, 900},
        {{"Wave", "AudioMontage", "Batch"}, 800},
        {{"Wave", "AudioMontage"}, 700},
        {{"Wave"}, 100},
        {{"AudioMontage"}, 90},
        {{"Batch"}, 80},
    };
    QHash<QByteArray, int> table = ContentOrderTable();
    for (const TDockFactoriesOrderRow& row : orders)
        table.insert(ContentOrderKey(TContentId(row.tags, QByteArray())), row.order);
    SetContentOrderTable(table);
}
