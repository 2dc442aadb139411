#pragma once

// The images of the application style ("controls/frame/inner_shadow",
// "controls/menu/PopupHintButton 20") that the painting helpers and the
// widgets draw. The style layer installs the look-up at start; without it
// every image is null and the helpers draw without it. Main thread only.

#include <QtCore/QString>
#include <QtGui/QPixmap>

#include <functional>

// The path, optionally followed by a blank and a size in pixels.
using TStyleImageLookUp = std::function<QPixmap(const QString& path)>;
TStyleImageLookUp& StyleImageLookUp();
QPixmap StyleImage(const QString& path);
