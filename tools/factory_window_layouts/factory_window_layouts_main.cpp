// Writes the factory window layouts of this edition below the folder given
// as the only argument ("Presets/WindowLayout/Zentho/<name>.dat") and the
// resource list "factory_window_layouts.qrc" beside them. Each layout is
// described below and written by the window-layout preset itself, so the
// files are exactly what a user's saved layout would be. The output depends
// on nothing but this program: ids are derived from names, not drawn.

#include "lib.qtx/source/docking/dock_site_layout.h"
#include "lib.qtx/source/docking/window_layout.h"
#include "lib.qtx/source/docking/workspace_layout.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHashSeed>
#include <QtCore/QUuid>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace {

constexpr char kEditionFolder[] = "Presets/WindowLayout/Zentho";

// Nominal size of the main window's dock space; the tree's proportions are
// what a restore on another size keeps.
constexpr int kSpaceWidth = 1600;
constexpr int kSpaceHeight = 900;

QUuid LayoutId(const char* name)
{
    static const QUuid space = QUuid::fromString(QLatin1String("{5f0d3c7e-2a61-4b8e-9d42-0c6a1e7b9f15}"));
    return QUuid::createUuidV5(space, QByteArray(name));
}

QByteArray AreaKey(const char* name)
{
    return LayoutId(name).toByteArray();
}

// The tags each tool window is registered with; a panel's content in a
// layout carries them as the registry does.
TContent ToolContent(const char* key)
{
    static const struct
    {
        const char* key;
        QList<QByteArray> tags;
    } rows[] = {
        {"MasterSectionWindow", {"Common"}},
        {"FileBrowserWindow", {"Common"}},
        {"TimeCodeWindow", {"Common", "Meter"}},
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
        {"NotesWindow", {"AudioMontage"}},
        {"InspectorWindow", {"AudioMontage"}},
    };
    for (const auto& row : rows) {
        if (qstrcmp(row.key, key) == 0)
            return TContent(row.tags, QByteArray(key));
    }
    std::fprintf(stderr, "factory_window_layouts: no tags for %s\n", key);
    std::exit(1);
}

TDockLayoutNode TabGroup(const char* name, double share, std::initializer_list<const char*> keys)
{
    TDockLayoutNode node;
    node.type = TDockLayoutNode::kTabGroupLeaf;
    node.key = AreaKey(name);
    for (const char* key : keys)
        node.contents.append(ToolContent(key));
    node.currentIndex = 0;
    node.relativeSize = share;
    return node;
}

TDockLayoutNode EditAreaCenter(double share)
{
    TDockLayoutNode node;
    node.type = TDockLayoutNode::kCenterLeaf;
    node.key = QByteArrayLiteral("EditArea");
    node.contents = {TContent(TContentId(QByteArrayLiteral("Center"), QByteArrayLiteral("EditArea")), QByteArray())};
    node.relativeSize = share;
    return node;
}

// orientation 1 side by side, 2 one above the other.
TDockLayoutNode Splitter(const char* name, int orientation, double share, QList<TDockLayoutNode> children)
{
    TDockLayoutNode node;
    node.type = orientation;
    node.key = AreaKey(name);
    node.relativeSize = share;
    node.children = std::move(children);
    return node;
}

// Where a panel goes back to when it is shown again after being closed.
TPanelPlacementMemento PlaceInGroup(const char* group, int tabIndex)
{
    TPanelPlacementMemento place;
    place.dockSpaceKey = QByteArrayLiteral("DockSpace:AppMainWindow");
    place.tabGroupKey = AreaKey(group);
    place.tabIndex = tabIndex;
    return place;
}

// "def": the edit area with the document's panels below it, and one
// column of browser, meters, scopes and master section on the right. One
// side column and short tab groups keep the smallest window within a
// screen of 1280 pixels beside the edit area's own minimum.
TWindowLayoutConfig DefaultLayout()
{
    TDockLayoutNode root = Splitter(
        "def/root", 1, 1.0,
        {Splitter("def/middle", 2, 0.76,
                  {EditAreaCenter(0.68),
                   Splitter("def/below", 1, 0.32,
                            {TabGroup("def/document", 0.5,
                                      {"MetaDataWindow", "MarkersWindow", "SampleAttributesWindow"}),
                             TabGroup("def/montage", 0.5, {"ClipListWindow", "NotesWindow", "InspectorWindow"})})}),
         Splitter("def/right", 2, 0.24,
                  {TabGroup("def/files", 0.25, {"FileBrowserWindow", "MasterSectionWindow"}),
                   TabGroup("def/meters", 0.25, {"LevelMeterWindow", "BitMeterWindow", "TimeCodeWindow"}),
                   TabGroup("def/spectra", 0.25, {"SpectrometerWindow", "SpectroscopeWindow", "WavescopeWindow"}),
                   TabGroup("def/scopes", 0.25, {"OscilloscopeWindow", "PhasescopeWindow"})})});
    root.relativeSize = kSpaceWidth;
    root.absoluteSize = kSpaceHeight;

    TWorkspaceLayout main;
    main.key = QByteArrayLiteral("AppMainWindow");
    // No inner state: the window keeps its own geometry and is maximised.
    main.mainWindowState = TWindowInnerState();
    main.dockSiteLayout.dockSpace = root;
    main.dockSiteLayout.id = LayoutId("def/site");

    TWindowLayoutConfig layout;
    layout.screenSizes = {QSize(1920, 1080)};
    layout.layouts = {main};
    layout.panelPlaces.insert(QByteArrayLiteral("OscilloscopeWindow"), PlaceInGroup("def/scopes", 0));
    layout.panelPlaces.insert(QByteArrayLiteral("LevelMeterWindow"), PlaceInGroup("def/meters", 0));
    layout.controlWindowNames = {QStringLiteral("Control Window #1"), QStringLiteral("Control Window #2"),
                                 QStringLiteral("Control Window #3"), QStringLiteral("Control Window #4")};
    return layout;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "factory_window_layouts: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The place table is a hash: its entries are written in a fixed order.
    QHashSeed::setDeterministicGlobalSeed();
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: factory_window_layouts <output folder>\n");
        return 2;
    }
    const QDir output(QString::fromLocal8Bit(argv[1]));
    if (!output.mkpath(QLatin1String(kEditionFolder))) {
        std::fprintf(stderr, "factory_window_layouts: cannot make %s\n", argv[1]);
        return 1;
    }

    const struct
    {
        const char* name;
        TWindowLayoutConfig layout;
    } layouts[] = {{"def", DefaultLayout()}};

    QByteArray list = "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n    <qresource prefix=\"/\">\n";
    for (const auto& entry : layouts) {
        TWindowLayoutConfig layout = entry.layout;
        // Written without a file: the preset's own path stays out of it.
        QByteArray bytes;
        layout.setSaveInTestRuns(true);
        if (!layout.ap_save(nullptr, QString(), kLoadFactoryDefault, false, &bytes) || bytes.isEmpty()) {
            std::fprintf(stderr, "factory_window_layouts: %s was not written\n", entry.name);
            return 1;
        }
        const QString relative =
            QStringLiteral("%1/%2.dat").arg(QLatin1String(kEditionFolder), QLatin1String(entry.name));
        if (!WriteFile(output.filePath(relative), bytes))
            return 1;
        // A file that does not read back as the same layout fails the build,
        // not every start of the program.
        TWindowLayoutConfig check;
        if (!check.ap_load(output.filePath(relative), false, kLoadFactoryDefault, false)
            || check.ap_compare(layout, 0) != 0) {
            std::fprintf(stderr, "factory_window_layouts: %s does not read back\n", entry.name);
            return 1;
        }
        list += "        <file>" + relative.toUtf8() + "</file>\n";
    }
    list += "    </qresource>\n</RCC>\n";
    return WriteFile(output.filePath(QStringLiteral("factory_window_layouts.qrc")), list) ? 0 : 1;
}
