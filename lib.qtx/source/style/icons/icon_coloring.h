#pragma once

// Whole-icon colouring (tints, silhouettes, coloured variants for a mode)
// and the questions the style asks of icons before drawing them. Every
// answer is cached under a key made from the icon's contents, so icons
// rebuilt from the same images share it; the caches go with the named-icon
// caches. Main thread only.

#include <QtCore/QByteArray>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>

#include <functional>

QIcon ColorizeIcon(const QIcon& icon, const QColor& color);
void AddColoredIconVariant(QIcon& icon, const QColor& color, QIcon::Mode mode, QIcon::State state);
QPixmap MakeIconSilhouettePixmap(const QIcon& icon, const QColor& color, const QSize& size);
QIcon MakeIconSilhouette(const QIcon& icon, const QColor& color);
bool IconOnStateDiffers(const QIcon& icon, bool asMonochrome);
bool IsGrayscalePixmap(const QPixmap& pixmap);
bool IsSameIcon(const QIcon& a, const QIcon& b);

// The icon's content key: 64-bit numbers for its engine and each of its
// images (size, mode, state and pixels); empty for a null icon.
QByteArray GetIconKeyBytes(const QIcon& icon);
QString GetIconKeyText(const QIcon& icon);

QPixmap GetCachedIconPixmap(const QIcon& icon, const QSize& size, QIcon::Mode mode, QIcon::State state);
QPixmap GetCachedPixmap(const QString& key, const std::function<QPixmap()>& generator);

// The coloured-icon cache lives between the settings' start and exit hooks;
// outside them ColorizeIcon builds every time.
void OpenColoredIconCache();
void CloseColoredIconCache();
void ClearColoredIconCache();
// The On-state, grayscale and content-key caches.
void DropIconTestCaches();
// Icons built by ColorizeIcon since start (each build counts once).
int64_t ColorizedIconBuildCount();
