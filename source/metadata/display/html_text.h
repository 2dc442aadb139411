#pragma once

// The few rich-text pieces the metadata descriptions are made of: a bold
// heading, a coloured label and escaped values. The label colour comes from
// the colour scheme through MetaDataHooks().metadataLabelColor.

#include <QtCore/QString>

namespace MetaDataHtml {

inline constexpr const char* kBreak = "<br>";
inline constexpr const char* kLabelSeparator = ": ";

// "<b>" + text + "</b>", a text already wrapped not wrapped twice.
QString Bold(const QString& text);
// "<font color=#rrggbb>" + text + "</font>".
QString Label(const QString& text);
// "&", '"', "<", ">" and "'" as entities; a tab as four no-break spaces;
// "\r\n" and "\n" as "<br>".
QString Escape(const QString& text);
// Removes blanks, no-break spaces and "<br>" at the end.
void TrimEnd(QString& text);
// Label, separator, escaped value and a break.
QString Row(const QString& label, const QString& value);

} // namespace MetaDataHtml
