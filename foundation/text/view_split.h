#pragma once

// Cutting UTF-16 text into views of itself, without copies.

#include <QtCore/QList>
#include <QtCore/QStringView>

// The items of a NUL-terminated text between any of the NUL-terminated
// separator characters, as views into the text. trim removes blanks and tabs
// at both ends of each item; keepEmpty keeps empty items (and one after a
// final separator), otherwise they are dropped. With an empty (or null)
// separator set the text is a block of NUL-terminated items that ends with an
// empty one. A null text, or one of length 0, gives no items.
QList<QStringView> SplitToViews(const char16_t* text, const char16_t* separators, bool trim, bool keepEmpty);
