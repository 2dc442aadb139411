#include "lib.qtx/source/style/schemes/color_scheme.h"

#include "foundation/logging/log_categories.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/style/schemes/style_colors.h"

#include <QtCore/QFile>
#include <QtCore/QHash>

#include <memory>

namespace {

int gColorScheme = kLightColorScheme;

// The colours made before the first scheme choice (without colours) and the
// lasting ones made by it; the lasting ones go at process exit.
struct TStyleColorsHolder
{
    std::unique_ptr<TStyleColors> early;
    std::unique_ptr<TStyleColors> lasting;
    bool lastingMade = false;
    ~TStyleColorsHolder() { gHolderDestroyed = true; }
    static inline bool gHolderDestroyed = false;
};

TStyleColorsHolder& Holder()
{
    static TStyleColorsHolder holder;
    return holder;
}

QHash<QString, QString>& ResourceCache()
{
    static QHash<QString, QString> cache;
    return cache;
}

} // namespace

void SetColorScheme(int id)
{
    // A stored id that names no scheme (a damaged or foreign setting) would
    // leave the program without palette files: the light scheme instead.
    if (ColorSchemeName(id).isEmpty()) {
        qCWarning(LogNoGoZone).noquote() << MakeFunctionLineText("SetColorScheme", id) << "unknown scheme; light used";
        id = kLightColorScheme;
    }
    gColorScheme = id;
    if (TStyleColorsHolder::gHolderDestroyed)
        return;
    TStyleColorsHolder& holder = Holder();
    if (!holder.lastingMade) {
        holder.lastingMade = true;
        holder.lasting = std::make_unique<TStyleColors>(true);
    }
}

int GetColorScheme()
{
    return gColorScheme;
}

bool IsDefaultColorScheme()
{
    return gColorScheme == kLightColorScheme;
}

bool IsDarkColorScheme()
{
    return gColorScheme == kDarkColorScheme;
}

TStyleColors* CurrentStyleColors()
{
    if (TStyleColorsHolder::gHolderDestroyed)
        return nullptr;
    TStyleColorsHolder& holder = Holder();
    if (holder.lasting)
        return holder.lasting.get();
    if (!holder.early)
        holder.early = std::make_unique<TStyleColors>(false);
    return holder.early.get();
}

QColor GetSchemeColor(int role)
{
    static constexpr EStyleColor kRoles[] = {
        EStyleColor::TextColor_Blue,   EStyleColor::TextColor_Green,  EStyleColor::TextColor_Red,
        EStyleColor::TextColor_Orange, EStyleColor::TextColor_Yellow, EStyleColor::TextColor_Pink,
        EStyleColor::TextColor_Purple, EStyleColor::TextColor_Gray,   EStyleColor::TextColor_Forlightbackground,
        EStyleColor::TextColor_Fordarkbackground,
    };
    const TStyleColors* colors = CurrentStyleColors();
    if (role < 1 || role > 10 || !colors)
        return {};
    return colors->color(kRoles[role - 1]);
}

QString ColorSchemeFolder(int id)
{
    switch (id) {
    case kLightColorScheme:
    case kSecondLightColorScheme:
        return QStringLiteral("Light/");
    case kDarkColorScheme:
        return QStringLiteral("Dark/");
    default:
        return {};
    }
}

QString ColorSchemeName(int id)
{
    if (id >= kLightColorScheme && id <= kDarkColorScheme)
        return ColorSchemeFolder(id).chopped(1);
    if (id == kCustomColorScheme)
        return QStringLiteral("Custom");
    if (const TGuiApplication* application = TheGuiApplication())
        return application->colorSchemeFolderName(id);
    return {};
}

QString StyleSettingsPath(const QString& name, int id)
{
    if (id == -1)
        return QStringLiteral("Preferences/Style/%1").arg(name);
    return QStringLiteral("Preferences/Style/%1/%2").arg(ColorSchemeName(id), name);
}

QString ResolveSchemeResource(const QString& path)
{
    static constexpr int kSchemeOrder[] = {kDarkColorScheme, kLightColorScheme};
    const qsizetype insertAt = path.lastIndexOf(u'/') + 1;
    int first = -1;
    for (int i = 0; i < 2; ++i) {
        if (kSchemeOrder[i] == gColorScheme)
            first = i;
    }
    if (first < 0)
        return path;
    for (int i = first; i < 2; ++i) {
        QString candidate = path;
        candidate.insert(insertAt, ColorSchemeFolder(kSchemeOrder[i]));
        if (QFile::exists(candidate))
            return candidate;
    }
    return path;
}

QString SchemeResourcePath(const QString& path)
{
    QHash<QString, QString>& cache = ResourceCache();
    const auto found = cache.constFind(path);
    if (found != cache.cend())
        return found.value();
    QString resolved = ResolveSchemeResource(path);
    cache.insert(path, resolved);
    return resolved;
}

void ClearSchemeResourceCache()
{
    ResourceCache().clear();
}
