#include "lib.qtx/source/style/colors/color_role.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/folders/file_operations.h"
#include "foundation/logging/log_categories.h"
#include "foundation/paths/path.h"
#include "lib.qtx/source/application/gui_utilities.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>

#include <algorithm>
#include <cstring>

namespace {

TColorRoleList& Registry()
{
    static TColorRoleList roles;
    return roles;
}

QHash<QByteArray, QString>& CategoryHelp()
{
    static QHash<QByteArray, QString> help;
    return help;
}

struct TPaletteRoleText
{
    const char* name;
    const char* help;
};

constexpr TPaletteRoleText kPaletteRoles[kPaletteRoleCount] = {
    {"Window Foreground",
     "<b>QPalette:WindowText</b> aka <b>QPalette:Foreground</b>: general foreground color, usually for <b>text</b>."},
    {"Button Background",
     "<b>QPalette:Button</b>: general button background color. This background can be different from <b>Window "
     "Background</b> as some styles require a different background color for buttons."},
    {"Light", "<b>QPalette:Light</b>: lighter than <b>Button Background</b> color."},
    {"Mid-Light", "<b>QPalette:Midlight</b>: between <b>Button Background</b> and <b>Light</b>."},
    {"Dark", "<b>QPalette:Dark</b>: darker than <b>Button Background</b>."},
    {"Mid", "<b>QPalette:Mid</b>: between <b>Button Background</b> and <b>Dark</b>."},
    {"Text Edit",
     "<b>QPalette:Text</b>: foreground color used with <b>Text Edit Background</b>. This is usually the same as the "
     "<b>Window Text</b>, in which case it must provide good contrast with <b>Window Background</b> and <b>Text Edit "
     "Background</b>."},
    {"Bright Text",
     "<b>QPalette:BrightText</b>: text color that is very different from <b>Window Text</b>, and contrasts well with "
     "e.g. <b>Dark</b>. Typically used for text that needs to be drawn where <b>Text Edit</b> or <b>Window Text</b> "
     "would give poor contrast, such as on pressed push buttons."},
    {"Button Text", "<b>QPalette:ButtonText</b>: foreground color used with the <b>Button</b> color."},
    {"Text Edit Background",
     "<b>QPalette:Base</b>: used mostly as the background color for text edit widgets, but can also be used for "
     "other painting - such as the background of combobox drop down lists. It is usually white or another light "
     "color."},
    {"Window Background",
     "<b>QPalette:Window</b> aka <b>QPalette:Background</b>: general background color."},
    {"Shadow", "<b>QPalette:Shadow</b>: very dark color."},
    {"Highlight", "<b>QPalette:Highlight</b>: color to indicate a selected item or the current item."},
    {"Highlighted Text",
     "<b>QPalette:HighlightedText</b>: text color that contrasts with <b>Highlight</b>. Typically white."},
    {"Link", "<b>QPalette:Link</b>: text color used for unvisited hyper links."},
    {"Link Visited", "<b>QPalette:LinkVisited</b>: text color used for already visited hyper links."},
    {"Alternate List Background",
     "<b>QPalette:AlternateBase</b>: used as the alternate background color in views with alternating row colors."},
    {"Reserved", "<b>QPalette:NoRole</b>: reserved"},
    {"ToolTip Background",
     "<b>QPalette:ToolTipBase</b>: used as the background color for Tool Tips and Whats-This. Tool tips use the "
     "<b>Inactive</b> color group of the palette, because tool tips are not active windows."},
    {"ToolTip Text",
     "<b>QPalette::ToolTipText</b>: used as the foreground color for Tool Tips and Whats-This. Tool tips use the "
     "<b>Inactive</b> color group of the palette, because tool tips are not active windows."},
    {"Placeholder Text", "<b>QPalette::PlaceholderText</b>: place holder text in edit/combo controls"},
    {"", ""},
};

bool gNamedColorWarned = false;
bool gPaletteColorWarned = false;
bool gLoopWarned = false;

// The records whose effective colour is being computed: a reference back to
// one of them is a loop.
QList<const TColorRole*>& ResolvingRoles()
{
    static QList<const TColorRole*> roles;
    return roles;
}

int CompareBytes(const QByteArray& a, const QByteArray& b)
{
    return std::strcmp(a.constData(), b.constData());
}

bool RoleLess(const TColorRole& a, const TColorRole& b)
{
    if (const int c = CompareBytes(a.category, b.category))
        return c < 0;
    if (const int c = CompareBytes(a.name, b.name))
        return c < 0;
    if (a.paletteGroup != b.paletteGroup)
        return a.paletteGroup < b.paletteGroup;
    if (a.paletteRole != b.paletteRole)
        return a.paletteRole < b.paletteRole;
    if (a.kind != b.kind)
        return a.kind < b.kind;
    if (const int c = CompareBytes(a.referenceCategory, b.referenceCategory))
        return c < 0;
    return CompareBytes(a.referenceName, b.referenceName) < 0;
}

// Palette files are small; anything larger is not one.
constexpr qint64 kMaxPaletteFileSize = 16 * 1024 * 1024;

} // namespace

const TColorRoleList& ColorRoles()
{
    return Registry();
}

void ClearColorRoles()
{
    Registry().clear();
}

void SortColorRoles()
{
    std::stable_sort(Registry().begin(), Registry().end(), RoleLess);
}

int FindColorRoleIndex(const QByteArray& category, const QByteArray& name, int paletteGroup)
{
    const TColorRoleList& roles = Registry();
    const bool basePalette = category == kBasePaletteCategory;
    for (qsizetype i = 0; i < roles.size(); ++i) {
        const TColorRole& role = roles[i];
        if (role.category == category && role.name == name && (!basePalette || role.paletteGroup == paletteGroup))
            return int(i);
    }
    return -1;
}

int FindPaletteRoleIndex(int paletteRole, int paletteGroup)
{
    const TColorRoleList& roles = Registry();
    for (qsizetype i = 0; i < roles.size(); ++i) {
        const TColorRole& role = roles[i];
        if (role.kind == TColorRole::Custom && role.paletteRole == paletteRole && role.paletteGroup == paletteGroup)
            return int(i);
    }
    return -1;
}

TColorRole& ColorRoleAt(int index)
{
    return Registry()[index];
}

QColor EffectiveColor(const TColorRole& role)
{
    if (role.kind == TColorRole::Custom)
        return role.color;
    QList<const TColorRole*>& resolving = ResolvingRoles();
    if (resolving.contains(&role)) {
        if (!gLoopWarned) {
            gLoopWarned = true;
            qCWarning(LogNoGoZone).noquote() << MakeFunctionLineText("EffectiveColor", 1) << "reference loop at"
                                             << role.category << role.name;
        }
        return QColor(Qt::white);
    }
    resolving.append(&role);
    QColor color;
    if (role.kind == TColorRole::Palette) {
        color = FindPaletteColor(role.paletteRole, role.paletteGroup, QColor());
    } else {
        // The reference is looked up by key, so a copy of the record (the
        // editor's) resolves through the registry's own record.
        const int index = FindColorRoleIndex(role.referenceCategory, role.referenceName, kNoPaletteGroup);
        const TColorRole* target = index >= 0 ? &Registry()[index] : nullptr;
        if (target && resolving.contains(target)) {
            if (!gLoopWarned) {
                gLoopWarned = true;
                qCWarning(LogNoGoZone).noquote() << MakeFunctionLineText("EffectiveColor", 1) << "reference loop at"
                                                 << role.category << role.name;
            }
            color = QColor(Qt::white);
        } else {
            color = FindNamedColor(role.referenceCategory.constData(), role.referenceName.constData(), QColor());
        }
    }
    resolving.removeLast();
    if (role.nuance > 0)
        return color.lighter(100 + role.nuance);
    if (role.nuance < 0)
        return color.darker(100 - role.nuance);
    return color;
}

QString NuanceText(const TColorRole& role)
{
    if (role.kind == TColorRole::Custom)
        return {};
    if (role.nuance >= 1)
        return QStringLiteral("Lighter +%1").arg(role.nuance / 2);
    if (role.nuance < 0)
        return QStringLiteral("Darker +%1").arg(-role.nuance / 2);
    return QStringLiteral("Same");
}

QColor FindNamedColor(const char* category, const char* name, const QColor& defaultColor, const char* description)
{
    const QByteArray categoryBytes(category);
    const QByteArray nameBytes(name);
    const int index = FindColorRoleIndex(categoryBytes, nameBytes, kNoPaletteGroup);
    if (index >= 0)
        return EffectiveColor(Registry()[index]);
    if (!defaultColor.isValid()) {
        if (!gNamedColorWarned) {
            gNamedColorWarned = true;
            qCWarning(LogNoGoZone).noquote() << MakeFunctionLineText("FindNamedColor", 1776);
        }
        return QColor(Qt::white);
    }
    TColorRole role;
    role.category = categoryBytes;
    role.name = nameBytes;
    role.color = defaultColor;
    if (description)
        role.description = QString::fromUtf8(description);
    Registry().append(role);
    return defaultColor;
}

QColor FindPaletteColor(int paletteRole, int paletteGroup, const QColor& defaultColor)
{
    const int index = FindPaletteRoleIndex(paletteRole, paletteGroup);
    if (index >= 0) {
        const QColor own = Registry()[index].color;
        return own.isValid() ? own : defaultColor;
    }
    if (!defaultColor.isValid()) {
        if (!gPaletteColorWarned) {
            gPaletteColorWarned = true;
            qCWarning(LogNoGoZone).noquote() << MakeFunctionLineText("FindPaletteColor", 1747);
        }
        return QColor(Qt::white);
    }
    Registry().append(MakeBasePaletteRole(paletteRole, paletteGroup, defaultColor));
    return defaultColor;
}

void SetColorRoleColor(const QByteArray& category, const QByteArray& name, int paletteGroup, const QColor& color)
{
    const int index = FindColorRoleIndex(category, name, paletteGroup);
    if (index >= 0)
        Registry()[index].color = color;
}

QString CategoryHelpText(const QByteArray& category)
{
    return CategoryHelp().value(category);
}

void SetCategoryHelpText(const QByteArray& category, const QString& text)
{
    CategoryHelp().insert(category, text);
}

QByteArray PaletteRoleName(int role, QString* helpText)
{
    if (role < 0 || role >= kPaletteRoleCount) {
        if (helpText)
            helpText->clear();
        return {};
    }
    if (helpText)
        *helpText = QString::fromLatin1(kPaletteRoles[role].help);
    return QByteArray(kPaletteRoles[role].name);
}

int PaletteRoleFromName(const QByteArray& name)
{
    for (int role = 0; role < kPaletteRoleCount; ++role) {
        if (name == kPaletteRoles[role].name)
            return role;
    }
    return 0;
}

QByteArray PaletteGroupName(int group)
{
    switch (group) {
    case 0:
        return QByteArrayLiteral("Active");
    case 1:
        return QByteArrayLiteral("Disabled");
    case 2:
        return QByteArrayLiteral("Inactive");
    default:
        return {};
    }
}

TColorRole MakeBasePaletteRole(int paletteRole, int paletteGroup, const QColor& color)
{
    TColorRole role;
    role.category = kBasePaletteCategory;
    role.name = PaletteRoleName(paletteRole, &role.description);
    role.paletteGroup = paletteGroup;
    role.paletteRole = paletteRole;
    role.color = color;
    return role;
}

// --- palette files ---

bool TColorRole::read(TArchiveDeserializer& reader)
{
    category = reader.readCString(QByteArray(), "Category");
    name = reader.readCString(QByteArray(), "Name");
    const QByteArray type = reader.readCString(QByteArray(), "Type");
    kind = type == "PaletteRelative" ? Palette : type == "OtherColorRelative" ? Relative : Custom;
    const QByteArray group = reader.readCString(QByteArray(), "Group");
    paletteGroup = group == "Active" ? 0 : group == "Disabled" ? 1 : group == "Inactive" ? 2 : kNoPaletteGroup;
    paletteRole = PaletteRoleFromName(reader.readCString(QByteArrayLiteral("Reserved"), "Role"));
    // The archive drops empty texts, so the Accent record (empty name and
    // role) is known by its empty name in the base palette.
    if (category == kBasePaletteCategory && name.isEmpty())
        paletteRole = kPaletteRoleCount - 1;
    referenceCategory = reader.readCString(QByteArray(), "OtherColorCategory");
    referenceName = reader.readCString(QByteArray(), "OtherColorName");
    nuance = reader.readInt(0, "Nuance");
    color = QColor(Qt::white);
    (void)ReadColorSetting(color, reader, "Color");
    return true;
}

void TColorRole::write(TArchiveSerializer& writer) const
{
    writer.writeCString(category, "Category");
    writer.writeCString(name, "Name");
    const bool related = kind == Palette || kind == Relative;
    if (related)
        writer.writeCString(kind == Palette ? "PaletteRelative" : "OtherColorRelative", "Type");
    if (related || isBasePalette()) {
        writer.writeCString(PaletteGroupName(paletteGroup), "Group");
        writer.writeCString(PaletteRoleName(paletteRole), "Role");
    }
    writer.writeCString(referenceCategory, "OtherColorCategory");
    writer.writeCString(referenceName, "OtherColorName");
    if (related)
        writer.writeInt(nuance, "Nuance");
    if (kind == Custom)
        WriteColorSetting(color, writer, "Color");
}

bool ReadColorRoleList(const QString& path, TColorRoleList& list)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPaletteFileSize)
        return false;
    const QByteArray bytes = file.readAll();
    try {
        TArchiveDeserializer reader(1, bytes, true, false);
        if (!reader.hasData() || reader.archiveName() != "ModernStyle")
            return false;
        const TArchiveReadSection section(reader, reader.hasKey("sta") ? "sta" : "cfg");
        if (!section.exists())
            return false;
        int count = reader.readInt(0, "cnt");
        const char* itemKey = "itm";
        if (count == 0) {
            count = reader.readInt(0, "Siz");
            itemKey = "E";
        }
        // A count larger than the records present stops at the first
        // missing one, so a damaged count costs nothing.
        count = std::min(count, kMaxPaletteFileRecords);
        for (int i = 0; i < count; ++i) {
            const TArchiveReadSection item(reader, TArchiveKey(itemKey, i));
            if (!item.exists())
                break;
            TColorRole role;
            if (role.read(reader))
                list.append(role);
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool WriteColorRoleList(const QString& path)
{
    return WriteColorRoleList(path, Registry());
}

bool WriteColorRoleList(const QString& path, const TColorRoleList& list)
{
    (void)CreateDirectoryWithMessage(TPath::parentPath(TPath(path)), true);
    TArchiveSerializer writer(1, QByteArrayLiteral("ModernStyle"), path);
    if (!list.isEmpty()) {
        const TArchiveWriteSection section(writer, "sta");
        writer.writeInt(int(list.size()), "cnt");
        for (qsizetype i = 0; i < list.size(); ++i) {
            const TArchiveWriteSection item(writer, TArchiveKey("itm", int(i)));
            list[i].write(writer);
        }
    }
    return writer.saveAs(path);
}
