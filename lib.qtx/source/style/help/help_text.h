#pragma once

// Help and tool-tip texts as Qt rich text. Plain text is escaped before it
// joins markup, so a "<" or "&" in a title or file name shows literally.

#include <QtCore/QString>

// A text that is not rich text yet is escaped and gets "<span>" in front;
// the line feeds around "<ul>" lists go, then "\r\n" and "\n" become "<br>".
QString PrepareRichText(const QString& text);
// Quoted names and paths highlighted, then as PrepareRichText; a text that
// begins with "__NoBeautifyProcess__" loses the marker and nothing else.
QString PrepareHelpTextForDisplay(const QString& text, bool richText);
