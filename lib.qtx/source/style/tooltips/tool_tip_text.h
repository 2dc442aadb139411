#pragma once

// Texts of the tool tips: titles cleaned for a tool tip's title line and
// the links of their rich text.

#include <QtCore/QString>

// Without ellipses ("..." and U+2026); a tab (before a menu entry's
// shortcut) becomes " / ".
QString ToolTipTitleText(const QString& title);
// Whether rich text holds a link.
bool HoldsHtmlLink(const QString& text);
// The target of the first link ("<a href=" and a double quote, up to the
// next double quote before ">"); empty when there is none.
QString FirstHtmlLinkTarget(const QString& text);
// The text without the element of its first link ("<a href=" to "</a>").
QString WithoutFirstHtmlLink(const QString& text);
