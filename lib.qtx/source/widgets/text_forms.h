#pragma once

// The text forms of a colour ("rgb(10, 20, 30)") and of a pixel size
// ("16px, 24px") as the inspector controls write them. The parsers never
// fail: from the first mismatch on every number is 0.

#include <QtCore/QByteArray>
#include <QtCore/QSize>
#include <QtGui/QColor>

// Opaque; a blank in the form matches any run of white space, also none.
QColor ParseRgbText(const QByteArray& text);
QSize ParsePixelSizeText(const QByteArray& text);
