#pragma once

// Icons asked for by name ("check 16"): built from the files below ":/icons/"
// (with their "@2x" twins and scheme folders), coloured for the scheme and
// kept in process-wide caches that a colour scheme change empties together.
// Names that begin with "$" are mapped by the application object, names that
// begin with "@" are drawn by it. Main thread only.

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>

#include <cstdint>

// A parsed icon name: "led_green 12" is the name "led_green" at size 12.
struct TNamedIcon
{
    TNamedIcon() = default;
    explicit TNamedIcon(const QString& text) { parse(text); }
    explicit TNamedIcon(const char* text) { parse(QString::fromLatin1(text)); }
    void parse(const QString& text);

    QString name;
    int size = 0; // 0: the text has none
};

enum class EIconColoring : uint8_t {
    None = 0,
    Overlay = 1,  // every opaque pixel takes the colour, alpha kept
    Effect = 2,   // Qt's colourise effect
    TwoColor = 3, // pixels split by lightness at the percentage into two colours
    Fixed = 4,    // the source unchanged, marked fixed-colour
};

// What an icon or pixmap is built from, and the key it is cached under.
struct TIconVariant
{
    TIconVariant() = default;
    explicit TIconVariant(const QString& name);
    explicit TIconVariant(const char* name);
    TIconVariant(const QString& name, const QColor& color);
    TIconVariant(const QString& name, const QColor& color, const QColor& secondColor);
    TIconVariant(const char* name, const QColor& color, EIconColoring coloring);
    TIconVariant(const char* name, const QColor& color, const QColor& secondColor, int percent);

    QString key() const;
    // The icon of a plain (uncoloured) variant.
    QIcon buildIcon() const;

    QString name;
    QColor color;
    QColor secondColor;
    QSize size = QSize(-1, -1);
    QIcon::Mode mode = QIcon::Normal;
    QIcon::State state = QIcon::Off;
    int badge = 0;
    int percent = 50;
    bool multiSize = false;
    EIconColoring coloring = EIconColoring::Overlay;
};

// Lowercase hexadecimal digits of the value's bytes, lowest byte first and
// the low digit of each byte first.
QString HexKeyDigits(uint32_t value);
QString HexKeyDigits(uint64_t value);

QIcon GetNamedIcon(const char* name);
QIcon GetNamedIconFromString(const QString& name);
QIcon GetIconForVariant(const TIconVariant& variant);
QIcon GetColoredNamedIcon(const QString& fileName, const TIconVariant& variant);
QIcon GetTintedNamedIcon(const char* name, const QColor& color);
QIcon GetBadgedNamedIcon(const QString& name, int number);
QPixmap GetColoredNamedPixmap(const char* name, const QColor& color, EIconColoring coloring);
QPixmap GetColoredNamedPixmap(const QString& name, const QColor& color, EIconColoring coloring);
QIcon GetThemedIcon(const TNamedIcon& id);
QPixmap GetThemedPixmap(const TNamedIcon& id);
// Every size that exists for a base name ("check": 16, 24, 32, 48).
QIcon GetComposedIcon(const char* baseName);
QIcon GetComposedIcon(const QByteArray& baseName);
QIcon GetComposedIcon(const QString& baseName);
QStringList ListIconFiles(const char* baseName);
QStringList ListIconFiles(const QString& baseName);
QIcon BuildMultiSizeIcon(const QString& name, const QStringList& files);
void BuildColoredNamedIcon(QIcon& icon, const QString& fileName, const TIconVariant& variant);

// Icons that callers compose themselves, kept under names of their own.
QIcon FindCachedNamedIcon(const QString& key);
QIcon FindCachedNamedIcon(const char* key);
QIcon CacheNamedIcon(const QString& key, const QIcon& icon, bool fixedColor);
void MarkFixedColorIcon(const QIcon& icon);
bool IsFixedColorIcon(const QIcon& icon);
void ClearFixedColorIcons();
// Empties every icon and image cache and Qt's pixmap cache, then lets the
// application reload its cursors and icon sets.
void FlushNamedIconCaches();

// root + name + ".png", resolved for the colour scheme.
QString ResourceFilePath(const QString& root, const QString& name);
QString NamedIconFilePath(const QString& name);
QString NamedIconFilePath(const char* name);
QString NamedCursorFilePath(const QString& name);
QString NamedCursorFilePath(const char* name);
QPixmap GetGeneratedPixmap(const QString& baseName, int size);
// 16, 24, 32 or 48 when the text holds those digits, else -1.
int IconSizeFromDigits(const QString& text);
QString NamedIconBaseName(const QString& text);
int NamedIconPixelSize(const QString& text);
QString SubstituteSpecialIconName(const QString& text);

// The theme icon table: theme icon ids (base names) to their variants in the
// active scheme's colours, rebuilt when the scheme changed.
using TThemeIconTable = QHash<QString, TIconVariant>;
const TIconVariant* FindThemeIconEntry(const QString& id);
// Builds the table for the active scheme; the default builder knows the
// framework's own ids.
void BuildThemeIconTable();
void SetThemeIconTableBuilder(void (*builder)(TThemeIconTable& table));
