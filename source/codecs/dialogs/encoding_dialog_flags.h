#pragma once

// The window of every encoding dialog: a title, the system menu and a
// close button, nothing else.

#include <QtCore/Qt>

inline Qt::WindowFlags EncodingDialogFlags()
{
    return Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}
