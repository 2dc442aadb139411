#include "lib.qtx/source/style/icons/named_icon.h"

#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/style/icons/icon_coloring.h"
#include "lib.qtx/source/style/icons/icon_pixels.h"
#include "lib.qtx/source/style/icons/image_resource.h"
#include "lib.qtx/source/style/schemes/color_scheme.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtGui/QPixmapCache>

namespace {

QHash<QString, QIcon>& NamedIconCache()
{
    static QHash<QString, QIcon> cache;
    return cache;
}

QSet<QByteArray>& FixedColorIcons()
{
    static QSet<QByteArray> icons;
    return icons;
}

struct TThemeTableState
{
    TThemeIconTable table;
    int scheme = 0;
    bool built = false; // no scheme stamp until first built
    void (*builder)(TThemeIconTable&) = nullptr;
};

TThemeTableState& ThemeTable()
{
    static TThemeTableState state;
    return state;
}

void RebuildThemeTableWhenNeeded()
{
    const TThemeTableState& state = ThemeTable();
    if (!state.built || state.scheme != GetColorScheme())
        BuildThemeIconTable();
}

// The framework's own theme icons; the program adds its own builder.
void DefaultThemeIconTable(TThemeIconTable& table)
{
    const bool dark = IsDarkColorScheme();
    table.insert(QStringLiteral("TitleEdgeMarkers"),
                 TIconVariant("edge_markers", dark ? QColor(220, 220, 220) : QColor(40, 40, 40),
                              EIconColoring::Overlay));
    table.insert(QStringLiteral("led_green"), TIconVariant("led", QColor(40, 200, 60), EIconColoring::Overlay));
    table.insert(QStringLiteral("speaker_itemviewheader"),
                 TIconVariant("speaker", dark ? QColor(230, 230, 230) : QColor(16, 31, 71), EIconColoring::Overlay));
    table.insert(QStringLiteral("logo"), TIconVariant("Korvane", QColor(), EIconColoring::Fixed));
}

void AppendHex(QString& key, uint32_t value)
{
    key += HexKeyDigits(value);
}

} // namespace

// --- names ---

void TNamedIcon::parse(const QString& text)
{
    const qsizetype blank = text.lastIndexOf(u' ');
    if (blank <= 0) {
        name = text;
        size = 0;
        return;
    }
    bool ok = false;
    size = text.mid(blank + 1).toInt(&ok);
    if (!ok)
        size = 0;
    name = text.left(blank);
}

QString HexKeyDigits(uint32_t value)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    QString text(8, u'0');
    for (int i = 0; i < 4; ++i) {
        const uint32_t byte = (value >> (8 * i)) & 0xFF;
        text[2 * i] = QChar(kDigits[byte & 0xF]);
        text[2 * i + 1] = QChar(kDigits[byte >> 4]);
    }
    return text;
}

QString HexKeyDigits(uint64_t value)
{
    return HexKeyDigits(uint32_t(value)) + HexKeyDigits(uint32_t(value >> 32));
}

int IconSizeFromDigits(const QString& text)
{
    for (int size : {16, 24, 32, 48}) {
        if (text.contains(QString::number(size)))
            return size;
    }
    return -1;
}

QString NamedIconBaseName(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1].isDigit() || text[end - 1] == u' '))
        --end;
    return text.left(end);
}

int NamedIconPixelSize(const QString& text)
{
    static const QRegularExpression kSize(QStringLiteral("^.*? ([0-9]+)$"));
    const QRegularExpressionMatch match = kSize.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QString SubstituteSpecialIconName(const QString& text)
{
    if (!text.startsWith(u'$'))
        return text;
    if (const TGuiApplication* application = TheGuiApplication())
        return application->resolveIconName(text);
    return text;
}

QString ResourceFilePath(const QString& root, const QString& name)
{
    return SchemeResourcePath(root + name + QLatin1String(".png"));
}

QString NamedIconFilePath(const QString& name)
{
    return ResourceFilePath(QStringLiteral(":/icons/"), name);
}

QString NamedIconFilePath(const char* name)
{
    return NamedIconFilePath(QString::fromLatin1(name));
}

QString NamedCursorFilePath(const QString& name)
{
    return ResourceFilePath(QStringLiteral(":/cursors/"), name);
}

QString NamedCursorFilePath(const char* name)
{
    return NamedCursorFilePath(QString::fromLatin1(name));
}

QPixmap GetGeneratedPixmap(const QString& baseName, int size)
{
    const QString key = QStringLiteral("__gen+") + baseName + QString::number(size);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    if (const TGuiApplication* application = TheGuiApplication())
        pixmap = application->namedPixmap(baseName, size);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

// --- variants ---

TIconVariant::TIconVariant(const QString& iconName)
    : name(iconName)
{
}

TIconVariant::TIconVariant(const char* iconName)
    : name(QString::fromLatin1(iconName))
{
}

TIconVariant::TIconVariant(const QString& iconName, const QColor& first)
    : name(iconName)
    , color(first)
{
}

TIconVariant::TIconVariant(const QString& iconName, const QColor& first, const QColor& second)
    : name(iconName)
    , color(first)
    , secondColor(second)
    , coloring(EIconColoring::TwoColor)
{
}

TIconVariant::TIconVariant(const char* iconName, const QColor& first, EIconColoring kind)
    : name(QString::fromLatin1(iconName))
    , color(first)
    , coloring(kind)
{
}

TIconVariant::TIconVariant(const char* iconName, const QColor& first, const QColor& second, int strength)
    : name(QString::fromLatin1(iconName))
    , color(first)
    , secondColor(second)
    , percent(strength)
    , coloring(EIconColoring::TwoColor)
{
}

QString TIconVariant::key() const
{
    QString key = name;
    if (multiSize)
        key += QLatin1String("XF");
    if (mode != QIcon::Normal) {
        key += u'M';
        AppendHex(key, uint32_t(mode));
    }
    if (state != QIcon::Off) {
        key += u'S';
        AppendHex(key, uint32_t(state));
    }
    if (size.width() >= 0 && size.height() >= 0) {
        key += QLatin1String("sz");
        AppendHex(key, uint32_t(size.width()));
        AppendHex(key, uint32_t(size.height()));
    }
    if (badge != 0)
        AppendHex(key, uint32_t(badge));
    if (color.isValid())
        AppendHex(key, color.rgba());
    if (secondColor.isValid())
        AppendHex(key, secondColor.rgba());
    if (percent != 0)
        AppendHex(key, uint32_t(percent));
    if (coloring == EIconColoring::Overlay)
        key += QLatin1String("-Overlay");
    else if (coloring != EIconColoring::None)
        key += QLatin1String("-Effect");
    return key;
}

QIcon TIconVariant::buildIcon() const
{
    QIcon icon;
    if (name.startsWith(u'@')) {
        const int pixels = IconSizeFromDigits(name);
        const QString baseName = name.chopped(3);
        icon.addPixmap(GetGeneratedPixmap(baseName, pixels), QIcon::Normal, QIcon::Off);
        QPixmap twice = GetGeneratedPixmap(baseName, 2 * pixels);
        if (!twice.isNull()) {
            twice.setDevicePixelRatio(2.0);
            icon.addPixmap(twice, QIcon::Normal, QIcon::Off);
        }
        return icon;
    }
    // Our own loader reads the file and its "@2x" twin once per flush.
    const QString path = NamedIconFilePath(name);
    const TImageResource plain(path, true);
    if (plain.pixmap.isNull())
        return icon;
    icon.addPixmap(plain.pixmap, mode, state);
    const QString twinPath = HighResolutionTwin(path);
    if (twinPath != path && QFile::exists(twinPath))
        icon.addPixmap(TImageResource(twinPath, true).pixmap, mode, state);
    return icon;
}

// --- caches ---

QIcon FindCachedNamedIcon(const QString& key)
{
    return NamedIconCache().value(key);
}

QIcon FindCachedNamedIcon(const char* key)
{
    return FindCachedNamedIcon(QString::fromLatin1(key));
}

QIcon CacheNamedIcon(const QString& key, const QIcon& icon, bool fixedColor)
{
    NamedIconCache().insert(key, icon);
    if (fixedColor)
        MarkFixedColorIcon(icon);
    return icon;
}

void MarkFixedColorIcon(const QIcon& icon)
{
    FixedColorIcons().insert(GetIconKeyBytes(icon));
}

bool IsFixedColorIcon(const QIcon& icon)
{
    return FixedColorIcons().contains(GetIconKeyBytes(icon));
}

void ClearFixedColorIcons()
{
    FixedColorIcons().clear();
}

void FlushNamedIconCaches()
{
    ClearColoredIconCache();
    DropLoadedImages();
    DropIconTestCaches();
    NamedIconCache() = QHash<QString, QIcon>();
    ClearFixedColorIcons();
    ClearSchemeResourceCache();
    QPixmapCache::clear();
    if (TGuiApplication* application = TheGuiApplication())
        application->refreshStandardCursors();
}

// --- icons by name ---

QIcon GetIconForVariant(const TIconVariant& variant)
{
    const QString key = variant.key();
    const QIcon cached = NamedIconCache().value(key);
    if (!cached.isNull())
        return cached;
    return CacheNamedIcon(key, variant.buildIcon(), variant.coloring == EIconColoring::Fixed);
}

QIcon GetNamedIconFromString(const QString& name)
{
    const QIcon stored = NamedIconCache().value(name);
    if (!stored.isNull())
        return stored;
    return GetIconForVariant(TIconVariant(name));
}

QIcon GetNamedIcon(const char* name)
{
    return GetNamedIconFromString(QString::fromLatin1(name));
}

void BuildColoredNamedIcon(QIcon& icon, const QString& fileName, const TIconVariant& variant)
{
    const QString path = NamedIconFilePath(fileName);
    const QPixmap first = BuildColoredPixmap(TImageResource(path, false).pixmap, variant);
    if (ResourcePixelRatio() != 1.0) {
        const QPixmap plain = BuildColoredPixmap(TImageResource(path, true).pixmap, variant);
        if (plain.size() != first.size())
            icon.addPixmap(plain, QIcon::Normal, QIcon::Off);
    }
    icon.addPixmap(first, QIcon::Normal, QIcon::Off);
}

QIcon GetColoredNamedIcon(const QString& fileName, const TIconVariant& variant)
{
    const QString key = variant.key();
    const QIcon cached = NamedIconCache().value(key);
    if (!cached.isNull())
        return cached;
    QIcon icon;
    BuildColoredNamedIcon(icon, fileName, variant);
    return CacheNamedIcon(key, icon, true);
}

QPixmap GetColoredNamedPixmap(const QString& name, const QColor& color, EIconColoring coloring)
{
    TIconVariant variant(name);
    variant.color = color;
    variant.coloring = coloring;
    return BuildColoredPixmap(GetNamedPixmap(name), variant);
}

QPixmap GetColoredNamedPixmap(const char* name, const QColor& color, EIconColoring coloring)
{
    return GetColoredNamedPixmap(QString::fromLatin1(name), color, coloring);
}

QIcon GetTintedNamedIcon(const char* name, const QColor& color)
{
    const TIconVariant variant(QString::fromLatin1(name), color);
    const QString key = variant.key();
    const QIcon cached = NamedIconCache().value(key);
    if (!cached.isNull())
        return cached;
    QIcon icon;
    icon.addPixmap(GetColoredNamedPixmap(name, color, EIconColoring::Overlay), QIcon::Normal, QIcon::Off);
    return CacheNamedIcon(key, icon, true);
}

QIcon GetBadgedNamedIcon(const QString& name, int number)
{
    TIconVariant variant(name);
    variant.badge = number;
    const QString key = variant.key();
    const QIcon cached = NamedIconCache().value(key);
    if (!cached.isNull())
        return cached;
    QIcon icon;
    icon.addPixmap(DrawNumberBadge(GetNamedPixmap(name), number), QIcon::Normal, QIcon::Off);
    return CacheNamedIcon(key, icon, false);
}

// --- themed icons ---

void SetThemeIconTableBuilder(void (*builder)(TThemeIconTable& table))
{
    ThemeTable().builder = builder;
    ThemeTable().built = false;
}

void BuildThemeIconTable()
{
    TThemeTableState& state = ThemeTable();
    TThemeIconTable table;
    (state.builder ? state.builder : DefaultThemeIconTable)(table);
    state.table = table;
    state.scheme = GetColorScheme();
    state.built = true;
}

const TIconVariant* FindThemeIconEntry(const QString& id)
{
    const TThemeTableState& state = ThemeTable();
    const auto found = state.table.constFind(id);
    return found == state.table.cend() ? nullptr : &found.value();
}

QIcon GetThemedIcon(const TNamedIcon& id)
{
    RebuildThemeTableWhenNeeded();
    const TNamedIcon parsed(id.name);
    const TIconVariant* entry = FindThemeIconEntry(parsed.name);
    if (!entry)
        return {};
    if (id.size != 0) {
        TIconVariant sized = *entry;
        sized.size = QSize(id.size, id.size);
        return GetColoredNamedIcon(entry->name + u' ' + QString::number(id.size), sized);
    }
    return GetColoredNamedIcon(entry->name, *entry);
}

QPixmap GetThemedPixmap(const TNamedIcon& id)
{
    const TIconVariant* entry = FindThemeIconEntry(TNamedIcon(id.name).name);
    if (!entry)
        return {};
    QString fileName = entry->name;
    if (id.size != 0)
        fileName += u' ' + QString::number(id.size);
    return GetColoredNamedPixmap(fileName, entry->color, entry->coloring);
}

// --- multi-size icons ---

QStringList ListIconFiles(const QString& baseName)
{
    QStringList files;
    if (baseName.startsWith(u'@')) {
        for (const char* suffix : {" 16", " 24", " 32", " 48"})
            files.append(baseName + QLatin1String(suffix));
        return files;
    }
    const QString name = SubstituteSpecialIconName(baseName);
    RebuildThemeTableWhenNeeded();
    const TIconVariant* themed = FindThemeIconEntry(TNamedIcon(name).name);
    for (const char* suffix : {"", " 16", " 24", " 32", " 48"}) {
        const QString candidate = (themed ? themed->name : name) + QLatin1String(suffix);
        const QString path = NamedIconFilePath(candidate);
        if (!QFile::exists(path))
            continue;
        files.append(themed ? name + QLatin1String(suffix) : path);
    }
    return files;
}

QStringList ListIconFiles(const char* baseName)
{
    return ListIconFiles(QString::fromLatin1(baseName));
}

QIcon BuildMultiSizeIcon(const QString& requested, const QStringList& files)
{
    const QString name = SubstituteSpecialIconName(requested);
    TIconVariant multi(name);
    multi.multiSize = true;
    const QString key = multi.key();
    const QIcon cached = NamedIconCache().value(key);
    if (!cached.isNull() || files.isEmpty())
        return cached;
    RebuildThemeTableWhenNeeded();
    const TIconVariant* themed = FindThemeIconEntry(TNamedIcon(name).name);
    QIcon icon;
    for (const QString& item : files) {
        const int pixels = IconSizeFromDigits(item);
        if (item.startsWith(u'@')) {
            icon.addPixmap(GetGeneratedPixmap(item.chopped(3), pixels), QIcon::Normal, QIcon::Off);
        } else if (themed) {
            const QString fileName = pixels >= 1 ? themed->name + u' ' + QString::number(pixels) : themed->name;
            BuildColoredNamedIcon(icon, fileName, *themed);
        } else {
            const TImageResource plain(item, true);
            if (!plain.pixmap.isNull())
                icon.addPixmap(plain.pixmap, QIcon::Normal, QIcon::Off);
            const QString twin = HighResolutionTwin(item);
            if (twin != item && QFile::exists(twin))
                icon.addPixmap(TImageResource(twin, true).pixmap, QIcon::Normal, QIcon::Off);
        }
    }
    if (icon.isNull())
        return icon;
    return CacheNamedIcon(key, icon, themed != nullptr);
}

QIcon GetComposedIcon(const QString& baseName)
{
    TIconVariant multi(baseName);
    multi.multiSize = true;
    const QIcon cached = NamedIconCache().value(multi.key());
    if (!cached.isNull())
        return cached;
    return BuildMultiSizeIcon(baseName, ListIconFiles(baseName));
}

QIcon GetComposedIcon(const char* baseName)
{
    return GetComposedIcon(QString::fromLatin1(baseName));
}

QIcon GetComposedIcon(const QByteArray& baseName)
{
    return GetComposedIcon(QString::fromLatin1(baseName));
}
