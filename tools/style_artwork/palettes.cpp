#include "tools/style_artwork/artwork.h"

#include "lib.qtx/source/style/colors/color_catalogue_table.h"
#include "lib.qtx/source/style/colors/color_role.h"

#include <QtCore/QDir>
#include <QtGui/QPalette>

#include <cstring>

namespace {

enum ESchemes : int { Light = 1, Dark = 2, Both = 3 };

// The base palettes of the shipped Default files (red, green, blue per group).
struct TBaseRow
{
    int role;
    QRgb active;
    QRgb inactive;
    QRgb disabled;
};

constexpr QRgb Rgb(int r, int g, int b)
{
    return qRgb(r, g, b);
}

constexpr TBaseRow kLightBase[] = {
    {QPalette::WindowText, Rgb(16, 31, 71), Rgb(16, 31, 71), Rgb(166, 169, 172)},
    {QPalette::Button, Rgb(229, 233, 241), Rgb(229, 233, 241), Rgb(229, 233, 241)},
    {QPalette::Light, Rgb(211, 211, 211), Rgb(211, 211, 211), Rgb(211, 211, 211)},
    {QPalette::Midlight, Rgb(185, 188, 194), Rgb(185, 188, 194), Rgb(185, 188, 194)},
    {QPalette::Dark, Rgb(115, 122, 132), Rgb(115, 122, 132), Rgb(115, 122, 132)},
    {QPalette::Mid, Rgb(155, 158, 163), Rgb(155, 158, 163), Rgb(155, 158, 163)},
    {QPalette::Text, Rgb(13, 25, 58), Rgb(13, 25, 58), Rgb(166, 169, 172)},
    {QPalette::BrightText, Rgb(232, 232, 232), Rgb(232, 232, 232), Rgb(172, 172, 172)},
    {QPalette::ButtonText, Rgb(13, 25, 58), Rgb(13, 25, 58), Rgb(107, 115, 132)},
    {QPalette::Base, Rgb(226, 228, 229), Rgb(226, 228, 229), Rgb(214, 219, 222)},
    {QPalette::Window, Rgb(214, 219, 222), Rgb(214, 219, 222), Rgb(214, 219, 222)},
    {QPalette::Shadow, Rgb(65, 74, 93), Rgb(65, 74, 93), Rgb(65, 74, 93)},
    {QPalette::Highlight, Rgb(113, 187, 255), Rgb(190, 205, 218), Rgb(168, 169, 170)},
    {QPalette::HighlightedText, Rgb(13, 25, 58), Rgb(20, 38, 90), Rgb(13, 25, 58)},
    {QPalette::Link, Rgb(0, 0, 255), Rgb(0, 0, 255), Rgb(0, 0, 255)},
    {QPalette::LinkVisited, Rgb(120, 0, 120), Rgb(120, 0, 120), Rgb(120, 0, 120)},
    {QPalette::AlternateBase, Rgb(226, 228, 229), Rgb(226, 228, 229), Rgb(226, 228, 229)},
    {QPalette::NoRole, Rgb(0, 0, 0), Rgb(0, 0, 0), Rgb(0, 0, 0)},
    {QPalette::ToolTipBase, Rgb(245, 245, 245), Rgb(245, 245, 245), Rgb(245, 245, 245)},
    {QPalette::ToolTipText, Rgb(51, 51, 51), Rgb(51, 51, 51), Rgb(51, 51, 51)},
    {QPalette::PlaceholderText, Rgb(164, 164, 183), Rgb(164, 164, 183), Rgb(164, 164, 164)},
    {21, Rgb(0, 0, 0), Rgb(0, 0, 0), Rgb(0, 0, 0)},
};

constexpr TBaseRow kDarkBase[] = {
    {QPalette::WindowText, Rgb(210, 210, 211), Rgb(210, 210, 211), Rgb(100, 100, 100)},
    {QPalette::Button, Rgb(229, 233, 241), Rgb(229, 233, 241), Rgb(229, 233, 241)},
    {QPalette::Light, Rgb(211, 211, 211), Rgb(211, 211, 211), Rgb(211, 211, 211)},
    {QPalette::Midlight, Rgb(185, 188, 194), Rgb(185, 188, 194), Rgb(185, 188, 194)},
    {QPalette::Dark, Rgb(47, 47, 47), Rgb(47, 47, 47), Rgb(47, 47, 47)},
    {QPalette::Mid, Rgb(155, 158, 163), Rgb(155, 158, 163), Rgb(155, 158, 163)},
    {QPalette::Text, Rgb(236, 236, 236), Rgb(236, 236, 236), Rgb(100, 100, 100)},
    {QPalette::BrightText, Rgb(235, 235, 235), Rgb(210, 210, 211), Rgb(131, 132, 132)},
    {QPalette::ButtonText, Rgb(210, 210, 211), Rgb(210, 210, 211), Rgb(131, 132, 132)},
    {QPalette::Base, Rgb(59, 59, 59), Rgb(59, 59, 59), Rgb(70, 70, 70)},
    {QPalette::Window, Rgb(68, 68, 68), Rgb(68, 68, 68), Rgb(68, 68, 68)},
    {QPalette::Shadow, Rgb(28, 41, 44), Rgb(28, 41, 44), Rgb(28, 41, 44)},
    {QPalette::Highlight, Rgb(9, 122, 187), Rgb(9, 133, 200), Rgb(168, 169, 170)},
    {QPalette::HighlightedText, Rgb(236, 236, 236), Rgb(236, 236, 236), Rgb(150, 150, 150)},
    {QPalette::Link, Rgb(0, 133, 204), Rgb(0, 133, 204), Rgb(168, 169, 170)},
    {QPalette::LinkVisited, Rgb(203, 59, 203), Rgb(203, 59, 203), Rgb(203, 59, 203)},
    {QPalette::AlternateBase, Rgb(40, 40, 40), Rgb(40, 40, 40), Rgb(40, 40, 40)},
    {QPalette::NoRole, Rgb(0, 0, 0), Rgb(0, 0, 0), Rgb(0, 0, 0)},
    {QPalette::ToolTipBase, Rgb(51, 51, 51), Rgb(51, 51, 51), Rgb(51, 51, 51)},
    {QPalette::ToolTipText, Rgb(245, 245, 245), Rgb(245, 245, 245), Rgb(245, 245, 245)},
    {QPalette::PlaceholderText, Rgb(68, 68, 68), Rgb(68, 68, 68), Rgb(68, 68, 68)},
    {21, Rgb(0, 0, 0), Rgb(0, 0, 0), Rgb(0, 0, 0)},
};

// How a shipped file keeps a role: a palette reference, a role reference or
// an own colour different from the built-in default.
struct TRelation
{
    int schemes;
    const char* category;
    const char* name;
    int kind; // 0 custom, 1 palette, 2 relative
    int group;
    int role;
    const char* referenceCategory;
    const char* referenceName;
    int nuance;
    QRgb color;
};

constexpr int A = 0;
constexpr int D = 1;

constexpr TRelation kRelations[] = {
    {Both, "Command Bar", "Background Top", 1, A, QPalette::Window, "", "", 12, 0},
    {Both, "Command Bar", "Background Bottom", 1, A, QPalette::Window, "", "", 0, 0},
    {Both, "Command Bar", "Button Separator", 1, A, QPalette::Window, "", "", -34, 0},
    {Both, "Command Bar", "Border", 1, A, QPalette::Dark, "", "", 0, 0},
    {Both, "Command Bar (plug-ins)", "Bottom", 1, A, QPalette::Dark, "", "", 0, 0},
    {Both, "Command Bar (plug-ins)", "Top", 1, A, QPalette::Midlight, "", "", 0, 0},
    {Both, "Status Bar", "Gradient Top", 1, A, QPalette::Dark, "", "", 14, 0},
    {Both, "Status Bar", "Gradient Mid", 1, A, QPalette::Dark, "", "", -2, 0},
    {Both, "Status Bar", "Gradient Bottom", 1, A, QPalette::Dark, "", "", -10, 0},
    {Both, "Status Bar", "Border", 1, D, QPalette::WindowText, "", "", 0, 0},
    {Both, "Status Bar", "Label Item background", 1, A, QPalette::Midlight, "", "", 12, 0},
    {Both, "Status Bar", "Text", 1, A, QPalette::ButtonText, "", "", 0, 0},
    {Both, "Window Elements", "Dialog Background", 1, A, QPalette::Window, "", "", 0, 0},
    {Both, "Window Elements", "Dock Splitter (hilited)", 1, A, QPalette::Highlight, "", "", -40, 0},
    {Light, "Window Elements", "Main Window Background", 1, A, QPalette::Shadow, "", "", 0, 0},
    {Dark, "Window Elements", "Main Window Background", 1, A, QPalette::Dark, "", "", 20, 0},
    {Both, "Tabs", "Document: Background", 1, A, QPalette::Window, "", "", -40, 0},
    {Light, "Text Color", "Blue", 0, 0, 0, "", "", 0, Rgb(4, 76, 210)},
    {Light, "Text Color", "Green", 0, 0, 0, "", "", 0, Rgb(32, 120, 25)},
    {Light, "Text Color", "Red", 0, 0, 0, "", "", 0, Rgb(255, 0, 0)},
    {Light, "Text Color", "Orange", 0, 0, 0, "", "", 0, Rgb(190, 95, 0)},
    {Light, "Text Color", "Yellow", 0, 0, 0, "", "", 0, Rgb(255, 255, 0)},
    {Light, "Text Color", "Pink", 0, 0, 0, "", "", 0, Rgb(255, 128, 192)},
    {Light, "Text Color", "Purple", 0, 0, 0, "", "", 0, Rgb(125, 30, 220)},
    {Light, "Text Color", "Gray", 0, 0, 0, "", "", 0, Rgb(128, 128, 128)},
    {Light, "Text Color", "ForLightBackground", 0, 0, 0, "", "", 0, Rgb(20, 20, 20)},
    {Light, "Text Color", "ForDarkBackground", 0, 0, 0, "", "", 0, Rgb(240, 240, 240)},
    {Dark, "Text Color", "Blue", 0, 0, 0, "", "", 0, Rgb(64, 196, 255)},
    {Dark, "Text Color", "Green", 0, 0, 0, "", "", 0, Rgb(147, 212, 99)},
    {Dark, "Text Color", "Red", 0, 0, 0, "", "", 0, Rgb(255, 73, 73)},
    {Dark, "Text Color", "Orange", 0, 0, 0, "", "", 0, Rgb(255, 128, 0)},
    {Dark, "Text Color", "Yellow", 0, 0, 0, "", "", 0, Rgb(240, 240, 97)},
    {Dark, "Text Color", "Pink", 0, 0, 0, "", "", 0, Rgb(255, 128, 192)},
    {Dark, "Text Color", "Purple", 0, 0, 0, "", "", 0, Rgb(193, 146, 240)},
    {Dark, "Text Color", "Gray", 0, 0, 0, "", "", 0, Rgb(128, 128, 128)},
    {Dark, "Text Color", "ForLightBackground", 0, 0, 0, "", "", 0, Rgb(20, 20, 20)},
    {Dark, "Text Color", "ForDarkBackground", 0, 0, 0, "", "", 0, Rgb(240, 240, 240)},
    {Light, "Text Color", "Batch Specific Plugin", 2, 0, 0, "Text Color", "Blue", 0, 0},
    {Light, "Text Color", "Montage Cd Pause", 2, 0, 0, "Text Color", "Orange", 0, 0},
    {Light, "Text Color", "Log Window Warning", 2, 0, 0, "Text Color", "Brown", 0, 0},
    {Light, "Text Color", "Selected File Group", 2, 0, 0, "Text Color", "Brown", 0, 0},
    {Dark, "Text Color", "Batch Specific Plugin", 2, 0, 0, "Text Color", "Yellow", 0, 0},
    {Dark, "Text Color", "Montage Cd Pause", 2, 0, 0, "Text Color", "Yellow", 0, 0},
    {Dark, "Text Color", "Log Window Warning", 2, 0, 0, "Text Color", "Yellow", 0, 0},
    {Dark, "Text Color", "Selected File Group", 2, 0, 0, "Text Color", "Yellow", 0, 0},
    {Light, "Icon Colors", "Disabled Icons Dark", 0, 0, 0, "", "", 0, Rgb(150, 150, 150)},
    {Light, "Icon Colors", "Disabled Icons Light", 0, 0, 0, "", "", 0, Rgb(180, 180, 180)},
    {Dark, "Icon Colors", "Disabled Icons Dark", 2, 0, 0, "Ribbon", "Panel Client Gray Text", -40, 0},
    {Dark, "Icon Colors", "Disabled Icons Light", 2, 0, 0, "Icon Colors", "Disabled Icons Dark", 38, 0},
    {Both, "Icon Colors", "Menu Icon Dark Part", 2, 0, 0, "Menu", "Text", 0, 0},
    {Both, "Icon Colors", "Item View Icon Dark Part", 2, 0, 0, "Item View", "Text", 0, 0},
    {Light, "Plugin GUI", "Window Background", 1, A, QPalette::Window, "", "", 0, 0},
    {Dark, "Plugin GUI", "Window Background", 1, A, QPalette::Window, "", "", -14, 0},
    {Light, "Plugin GUI", "Window Background Inactive", 2, 0, 0, "Plugin GUI", "Window Background", -30, 0},
    {Dark, "Plugin GUI", "Window Background Inactive", 2, 0, 0, "Plugin GUI", "Window Background", 40, 0},
    {Both, "Ribbon", "Background", 1, A, QPalette::Shadow, "", "", 0, 0},
    {Light, "Ribbon", "Tab Bar Background", 0, 0, 0, "", "", 0, Rgb(42, 78, 113)},
    {Dark, "Ribbon", "Tab Bar Background", 1, A, QPalette::Dark, "", "", 0, 0},
    {Dark, "Master Section", "Contents Background", 0, 0, 0, "", "", 0, Rgb(43, 43, 43)},
    {Both, "Master Section", "Slider Groove Rect", 0, 0, 0, "", "", 0, Rgb(69, 70, 71)},
    {Both, "Master Section", "Slider Ticks", 1, A, QPalette::BrightText, "", "", -40, 0},
    // The dark scheme's own surfaces and texts.
    {Dark, "Window Elements", "Dialog Startup Background", 1, A, QPalette::Window, "", "", -10, 0},
    {Dark, "Menu", "Background", 1, A, QPalette::Base, "", "", -20, 0},
    {Dark, "Menu", "Text", 1, A, QPalette::Text, "", "", 0, 0},
    {Dark, "Menu", "Text Inline", 1, A, QPalette::Text, "", "", 0, 0},
    {Dark, "Menu", "Left vertical Lane", 1, A, QPalette::Base, "", "", -10, 0},
    {Dark, "Menu", "Selected Item Background", 1, A, QPalette::Highlight, "", "", 0, 0},
    {Dark, "Menu", "Selected Item Background Inline", 1, A, QPalette::Highlight, "", "", 0, 0},
    {Dark, "Item View", "Background", 1, A, QPalette::Base, "", "", -10, 0},
    {Dark, "Item View", "Text", 1, A, QPalette::Text, "", "", 0, 0},
    {Dark, "Item View", "Text Highlighted", 1, A, QPalette::HighlightedText, "", "", 0, 0},
    {Dark, "Item View", "Text Disabled", 1, D, QPalette::Text, "", "", 0, 0},
    {Dark, "Item View", "Header Text", 1, A, QPalette::Text, "", "", 0, 0},
    {Dark, "Item View", "Header Top", 1, A, QPalette::Window, "", "", 10, 0},
    {Dark, "Item View", "Header Bottom", 1, A, QPalette::Window, "", "", 0, 0},
    {Dark, "Item View", "Grid Line", 1, A, QPalette::Window, "", "", 0, 0},
    {Dark, "Item View", "Highlight active", 1, A, QPalette::Highlight, "", "", 0, 0},
    {Dark, "Item View", "Highlight inactive", 1, A, QPalette::Highlight, "", "", -40, 0},
    {Dark, "Tabs", "Document: Text", 1, A, QPalette::WindowText, "", "", 0, 0},
    {Dark, "Tabs", "Document: Text Selected", 1, A, QPalette::Text, "", "", 0, 0},
    {Dark, "Tabs", "Dock: Text", 1, A, QPalette::WindowText, "", "", 0, 0},
    {Dark, "Tabs", "Dock: Text Selected", 1, A, QPalette::Text, "", "", 0, 0},
    {Dark, "Tabs", "Dialog: Text", 1, A, QPalette::WindowText, "", "", 0, 0},
    {Dark, "Tabs", "Dialog: Text Selected", 1, A, QPalette::Text, "", "", 0, 0},
    {Dark, "Menu Bar Item (main window)", "Text", 1, A, QPalette::ButtonText, "", "", 0, 0},
    {Dark, "Menu Bar Item (main window)", "Text (selected)", 1, A, QPalette::Text, "", "", 0, 0},
    {Dark, "Menu Bar Item (tool window)", "Text", 1, A, QPalette::ButtonText, "", "", 0, 0},
    {Dark, "Menu Bar Item (tool window)", "Text (selected)", 1, A, QPalette::Text, "", "", 0, 0},
    {Dark, "Ribbon", "Panel Client Text", 1, A, QPalette::Text, "", "", 0, 0},
    {Dark, "Ribbon", "Panel Caption Text", 1, A, QPalette::WindowText, "", "", 0, 0},
    {Dark, "Caption Bar", "Text (left part)", 1, A, QPalette::Text, "", "", 0, 0},
    {Dark, "Edit Area", "Ruler Background", 1, A, QPalette::Window, "", "", -10, 0},
};

QColor BaseColor(const TBaseRow* rows, int role, int group)
{
    const TBaseRow& row = rows[role];
    return QColor(group == 0 ? row.active : group == 1 ? row.disabled : row.inactive);
}

// The built-in default of a role, as the build computes it on the file's own
// base palette.
QColor DefaultOf(int index, const TBaseRow* base, const QList<QColor>& earlier)
{
    const TCatalogueRole& role = kCatalogueRoles[index];
    switch (role.defaultKind) {
    case EDefaultKind::Rgb:
        return QColor(role.red, role.green, role.blue);
    case EDefaultKind::RgbDarker:
        return QColor(role.red, role.green, role.blue).darker(role.factor);
    case EDefaultKind::PaletteActive:
        return BaseColor(base, role.red, 0);
    case EDefaultKind::PaletteActiveDarker:
        return BaseColor(base, role.red, 0).darker(role.factor);
    case EDefaultKind::Member:
    case EDefaultKind::MemberAlpha:
        for (int i = 0; i < index; ++i) {
            if (std::strcmp(kCatalogueRoles[i].category, role.referenceCategory) == 0
                && std::strcmp(kCatalogueRoles[i].name, role.referenceName) == 0) {
                QColor color = earlier[i];
                if (role.defaultKind == EDefaultKind::MemberAlpha)
                    color.setAlpha(role.factor);
                return color;
            }
        }
        return QColor(Qt::white);
    case EDefaultKind::SliderGroove:
    case EDefaultKind::SliderTicks: {
        int h = 0;
        int s = 0;
        int v = 0;
        BaseColor(base, QPalette::Button, 0).getHsv(&h, &s, &v);
        const bool groove = role.defaultKind == EDefaultKind::SliderGroove;
        return QColor::fromHsv(h, std::min(255, int(s * (groove ? 2.6 : 3.0))),
                               std::min(255, int(v * (groove ? 0.9 : 0.4))));
    }
    }
    return QColor(Qt::white);
}

TColorRoleList SchemeRecords(int scheme)
{
    const TBaseRow* base = scheme == Light ? kLightBase : kDarkBase;
    TColorRoleList records;
    for (int role = 0; role < kPaletteRoleCount; ++role) {
        for (int group = 0; group < kPaletteGroupCount; ++group) {
            TColorRole record = MakeBasePaletteRole(role, group, BaseColor(base, role, group));
            record.description.clear();
            records.append(record);
        }
    }
    QList<QColor> defaults;
    for (int i = 0; i < kCatalogueRoleCount; ++i) {
        const TCatalogueRole& row = kCatalogueRoles[i];
        defaults.append(DefaultOf(i, base, defaults));
        TColorRole record;
        record.category = row.category;
        record.name = row.name;
        record.color = defaults.last();
        for (const TRelation& relation : kRelations) {
            if (!(relation.schemes & scheme) || std::strcmp(relation.category, row.category) != 0
                || std::strcmp(relation.name, row.name) != 0)
                continue;
            record.kind = relation.kind;
            record.nuance = relation.nuance;
            if (relation.kind == TColorRole::Custom) {
                record.color = QColor(relation.color);
            } else if (relation.kind == TColorRole::Palette) {
                record.paletteGroup = relation.group;
                record.paletteRole = relation.role;
            } else {
                record.referenceCategory = relation.referenceCategory;
                record.referenceName = relation.referenceName;
            }
        }
        records.append(record);
    }
    return records;
}

} // namespace

bool WriteShippedPalettes(const QString& root, QStringList& files)
{
    for (int scheme : {Light, Dark}) {
        const QString relative =
            QStringLiteral("Preferences/Style/%1/Palette.xml").arg(scheme == Light ? "Light" : "Dark");
        const QString path = root + u'/' + relative;
        QDir().mkpath(QFileInfo(path).path());
        if (!WriteColorRoleList(path, SchemeRecords(scheme)))
            return false;
        files.append(relative);
    }
    return true;
}
