#pragma once

// Icons that follow the colour scheme: a table from an icon name to a
// recipe (which image, which kind of tinting, which colours), rebuilt on
// the first look-up after every change of the active colour scheme.

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QIcon>

#include <functional>

struct TThemedIconRecipe
{
    // 1 one tint colour, 2 one tint colour (LED images), 3 two-tone (light
    // and dark part), 4 the image's own colours.
    enum EKind : int { Tint = 1, LedTint = 2, TwoTone = 3, OwnColors = 4 };

    QString image;
    int kind = Tint;
    QColor color;  // the tint, or the light part of a two-tone image
    QColor dark;   // two-tone only
    int value = 50;
};

// A named icon: the name and a pixel size (0 without one), from text made
// of the name, a blank and the size ("render_ribbon 32").
struct TNamedIconKey
{
    explicit TNamedIconKey(const QString& text);

    QString name;
    int size = 0;
};

// Builds the table for the active colour scheme and replaces the one in use.
void BuildThemedIconTable();
// The table in use and the scheme id it was built for; null before the
// first build.
const QHash<QString, TThemedIconRecipe>* ThemedIconTable();
int ThemedIconTableScheme();
// The names in building order.
QStringList ThemedIconNames();

// The icon of a name (with an optional size): rebuilds the table when the
// scheme changed; a null icon for a name the table lacks.
QIcon GetThemedIcon(const QString& nameAndSize);

// Renders a recipe's image ("render" or "render 32"); by default from the
// image folder, tinted as the recipe says.
using TThemedIconRenderer = std::function<QIcon(const TThemedIconRecipe& recipe, const QString& imageName)>;
void SetThemedIconRenderer(TThemedIconRenderer renderer);
// Folder of the icon images ("name.svg", "name.png", "name_size.png");
// ":/ribbon/icons" by default.
void SetThemedIconImageFolder(const QString& folder);
// The default rendering: the image recoloured by the recipe's kind.
QIcon RenderThemedIcon(const TThemedIconRecipe& recipe, const QString& imageName);
