#pragma once

// Splitting UTF-16 text into a list of strings.

#include <QtCore/QStringList>

// SplitToViews with the same arguments, each item copied into a QString.
QStringList SplitToStrings(const char16_t* text, const char16_t* separators, bool trim, bool keepEmpty);
