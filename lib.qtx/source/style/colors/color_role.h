#pragma once

// The colour-role registry: every colour of the application style is a named
// role (the 66 base-palette colours and the catalogue's roles), kept in one
// ordered, process-wide list, with the lookups the whole program uses and the
// palette files in which a scheme keeps its roles. Main thread only.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QPalette>

class TArchiveDeserializer;
class TArchiveSerializer;

inline constexpr char kBasePaletteCategory[] = "@ Base Palette";
inline constexpr int kPaletteRoleCount = 22;  // QPalette::ColorRole 0 to 21
inline constexpr int kPaletteGroupCount = 3;  // Active, Disabled, Inactive
inline constexpr int kNoPaletteGroup = 5;     // QPalette::All
inline constexpr int kNoPaletteRole = 17;     // QPalette::NoRole

struct TColorRole
{
    enum EKind : int {
        Custom = 0,   // the own colour
        Palette = 1,  // a base-palette colour (palette group and role)
        Relative = 2, // another role (reference category and name)
    };

    QByteArray category;
    QByteArray name;
    int paletteGroup = kNoPaletteGroup;
    int paletteRole = kNoPaletteRole;
    int kind = Custom;
    QByteArray referenceCategory;
    QByteArray referenceName;
    int nuance = 0; // positive lightens, negative darkens; kinds 1 and 2
    QColor color;   // kept while the role is of another kind
    QString description;

    // One record section of a palette file; false when the section is missing.
    bool read(TArchiveDeserializer& reader);
    void write(TArchiveSerializer& writer) const;
    bool isBasePalette() const { return category == kBasePaletteCategory; }
};

using TColorRoleList = QList<TColorRole>;

// The registry as it stands (read-only) and its size.
const TColorRoleList& ColorRoles();
// Empties the registry (and nothing else).
void ClearColorRoles();
void SortColorRoles();

// The effective colour of a role; registers it with the default when it is
// missing. A missing role without a valid default answers white.
QColor FindNamedColor(const char* category, const char* name, const QColor& defaultColor,
                      const char* description = nullptr);
// The own colour of a base-palette record; registers it when missing.
QColor FindPaletteColor(int paletteRole, int paletteGroup, const QColor& defaultColor);
// -1 when none. The palette group counts only in the base palette.
int FindColorRoleIndex(const QByteArray& category, const QByteArray& name, int paletteGroup);
int FindPaletteRoleIndex(int paletteRole, int paletteGroup);
// The record, writable; the index must be valid.
TColorRole& ColorRoleAt(int index);
QColor EffectiveColor(const TColorRole& role);
QString NuanceText(const TColorRole& role);
void SetColorRoleColor(const QByteArray& category, const QByteArray& name, int paletteGroup, const QColor& color);

// The description of a category of the colour editor; empty when none.
QString CategoryHelpText(const QByteArray& category);
void SetCategoryHelpText(const QByteArray& category, const QString& text);

QByteArray PaletteRoleName(int role, QString* helpText = nullptr);
int PaletteRoleFromName(const QByteArray& name);
QByteArray PaletteGroupName(int group);
// The base-palette record of a role and group, with its help text.
TColorRole MakeBasePaletteRole(int paletteRole, int paletteGroup, const QColor& color);

// Palette files ("ModernStyle" archives in XML form). Reading fails for a
// missing file or a foreign root; damaged records are skipped.
[[nodiscard]] bool ReadColorRoleList(const QString& path, TColorRoleList& list);
// Writes the registry; creating the folder raises TException on failure.
[[nodiscard]] bool WriteColorRoleList(const QString& path);
[[nodiscard]] bool WriteColorRoleList(const QString& path, const TColorRoleList& list);

// The most records a palette file may give; a count beyond it is cut.
inline constexpr int kMaxPaletteFileRecords = 4096;
