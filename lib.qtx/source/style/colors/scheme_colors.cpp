#include "lib.qtx/source/style/colors/scheme_colors.h"

#include "foundation/paths/path.h"
#include "lib.qtx/source/dialogs/app_paths.h"
#include "lib.qtx/source/style/colors/color_role.h"
#include "lib.qtx/source/style/schemes/color_scheme.h"
#include "lib.qtx/source/style/schemes/style_colors.h"

#include <QtCore/QFileInfo>

namespace {

QString& SettingsFolderOverride()
{
    static QString folder;
    return folder;
}

struct TLightPaletteRow
{
    QPalette::ColorRole role;
    QRgb active;
    QRgb inactive;
    QRgb disabled;
};

constexpr TLightPaletteRow kLightPalette[] = {
    {QPalette::WindowText, qRgb(16, 31, 71), qRgb(16, 31, 71), qRgb(107, 119, 132)},
    {QPalette::Button, qRgb(228, 234, 241), qRgb(228, 234, 241), qRgb(228, 234, 241)},
    {QPalette::Light, qRgb(255, 255, 255), qRgb(255, 255, 255), qRgb(255, 255, 255)},
    {QPalette::Midlight, qRgb(193, 212, 236), qRgb(193, 212, 236), qRgb(193, 212, 236)},
    {QPalette::Dark, qRgb(155, 171, 190), qRgb(155, 171, 190), qRgb(155, 171, 190)},
    {QPalette::Mid, qRgb(167, 184, 205), qRgb(167, 184, 205), qRgb(167, 184, 205)},
    {QPalette::Text, qRgb(13, 25, 58), qRgb(13, 25, 58), qRgb(107, 119, 132)},
    {QPalette::BrightText, qRgb(255, 255, 255), qRgb(255, 255, 255), qRgb(255, 255, 255)},
    {QPalette::ButtonText, qRgb(13, 25, 58), qRgb(13, 25, 58), qRgb(107, 119, 132)},
    {QPalette::Base, qRgb(247, 247, 249), qRgb(248, 248, 255), qRgb(200, 210, 224)},
    {QPalette::Window, qRgb(194, 207, 224), qRgb(194, 207, 224), qRgb(194, 207, 224)},
    {QPalette::Shadow, qRgb(115, 137, 164), qRgb(115, 137, 164), qRgb(53, 63, 76)},
    {QPalette::Highlight, qRgb(250, 163, 56), qRgb(255, 246, 235), qRgb(250, 163, 56)},
    {QPalette::HighlightedText, qRgb(13, 25, 58), qRgb(20, 38, 90), qRgb(13, 25, 58)},
    {QPalette::Link, qRgb(0, 0, 255), qRgb(0, 0, 255), qRgb(0, 0, 255)},
    {QPalette::LinkVisited, qRgb(255, 0, 255), qRgb(255, 0, 255), qRgb(255, 0, 255)},
    {QPalette::AlternateBase, qRgb(255, 255, 255), qRgb(255, 255, 255), qRgb(255, 255, 255)},
    {QPalette::ToolTipBase, qRgb(255, 255, 220), qRgb(255, 255, 220), qRgb(255, 255, 220)},
    {QPalette::ToolTipText, qRgb(13, 25, 58), qRgb(13, 25, 58), qRgb(13, 25, 58)},
};

// Our palette groups in file order: 0 Active, 1 Disabled, 2 Inactive.
QPalette::ColorGroup ToQtGroup(int group)
{
    return group == 0 ? QPalette::Active : group == 1 ? QPalette::Disabled : QPalette::Inactive;
}

// Roles past the palette's own (Accent before Qt 6.6) are kept by the
// registry alone.
QColor PaletteColorAt(const QPalette& palette, QPalette::ColorGroup group, int role)
{
    return role < QPalette::NColorRoles ? palette.color(group, QPalette::ColorRole(role)) : QColor(Qt::black);
}

void SetPaletteColorAt(QPalette& palette, QPalette::ColorGroup group, int role, const QColor& color)
{
    if (role < QPalette::NColorRoles)
        palette.setColor(group, QPalette::ColorRole(role), color);
}

} // namespace

QPalette BuiltInLightPalette(const QPalette& start)
{
    QPalette palette = start;
    for (const TLightPaletteRow& row : kLightPalette) {
        palette.setBrush(QPalette::Active, row.role, QBrush(QColor(row.active)));
        palette.setBrush(QPalette::Inactive, row.role, QBrush(QColor(row.inactive)));
        palette.setBrush(QPalette::Disabled, row.role, QBrush(QColor(row.disabled)));
    }
    return palette;
}

void BuildSchemeColors(TStyleColors& colors, bool secondPass)
{
    QPalette& palette = colors.basePalette;
    if (!secondPass) {
        palette = BuiltInLightPalette(palette);
        for (int role = 0; role < kPaletteRoleCount; ++role) {
            for (int group = 0; group < kPaletteGroupCount; ++group)
                (void)FindPaletteColor(role, group, PaletteColorAt(palette, ToQtGroup(group), role));
        }
    } else {
        for (int role = 0; role < kPaletteRoleCount; ++role) {
            for (int group = 0; group < kPaletteGroupCount; ++group) {
                const QPalette::ColorGroup qtGroup = ToQtGroup(group);
                const QColor current = PaletteColorAt(palette, qtGroup, role);
                SetPaletteColorAt(palette, qtGroup, role, FindPaletteColor(role, group, current));
            }
        }
        palette.setColor(QPalette::Active, QPalette::PlaceholderText,
                         palette.color(QPalette::Disabled, QPalette::Text));
    }
    SetCategoryHelpText(kBasePaletteCategory, QStringLiteral("The main reference colors"));
    BuildCatalogueColors(colors);
    SortColorRoles();
}

void ApplySchemeColors(TStyleColors& colors)
{
    BuildSchemeColors(colors, false);
    if (LoadPaletteFile(colors, -1))
        BuildSchemeColors(colors, true);
}

void SetPaletteSettingsFolder(const QString& folder)
{
    SettingsFolderOverride() = folder;
}

QString PaletteSettingsFolder()
{
    if (!SettingsFolderOverride().isEmpty())
        return SettingsFolderOverride();
    const TPath folder = GetAppFolder(1001);
    return folder.isEmpty() ? QString() : folder.toSystemPath();
}

QString PaletteFilePath(int slot, bool fallBack)
{
    const QString fileName =
        slot < 0 ? QStringLiteral("Palette.xml") : QStringLiteral("Palette-%1.xml").arg(slot + 1);
    const QString folder = PaletteSettingsFolder();
    if (folder.isEmpty())
        return {};
    const QString relative = StyleSettingsPath(fileName, GetColorScheme());
    QString path = folder;
    if (!path.endsWith(u'/'))
        path += u'/';
    path += relative;
    if (fallBack && !QFileInfo(path).isFile())
        return QStringLiteral(":/") + relative;
    return path;
}

bool LoadPaletteFile(TStyleColors& colors, int slot)
{
    const QString path = PaletteFilePath(slot, true);
    if (path.isEmpty())
        return false;
    TColorRoleList read;
    if (!ReadColorRoleList(path, read)) {
        if (slot >= 0)
            return false;
        ClearColorRoles();
        BuildSchemeColors(colors, false);
        return true;
    }
    const int count = int(ColorRoles().size());
    for (int i = 0; i < count; ++i) {
        TColorRole& role = ColorRoleAt(i);
        const bool basePalette = role.isBasePalette();
        for (qsizetype j = 0; j < read.size(); ++j) {
            const TColorRole& candidate = read[j];
            if (candidate.category != role.category || candidate.name != role.name)
                continue;
            if (basePalette
                && (candidate.paletteGroup != role.paletteGroup || candidate.paletteRole != role.paletteRole))
                continue;
            const QString description = role.description;
            role = candidate;
            role.description = description;
            read.removeAt(j);
            break;
        }
    }
    return true;
}

bool SavePaletteFile(int slot)
{
    const QString path = PaletteFilePath(slot, false);
    if (path.isEmpty())
        return false;
    return WriteColorRoleList(path);
}
