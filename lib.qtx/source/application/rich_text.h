#pragma once

// Qt rich text built from plain text for messages, tool tips, dialogs and
// reports: escaping, line breaks, emphasis, quoted names, file paths and
// inline pictures, and the beautifier that message boxes run over their
// texts. Text that comes from files, documents or plug-ins goes through
// HtmlEscape (or a function that escapes) before it joins markup.
//
// Main thread only: the colours follow the colour scheme, and HtmlPixmapTag
// keeps a cache of the pictures it encoded.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>

class QColor;
class QPixmap;

// The separator a native folder path uses: a backslash only when it has no slash.
inline QChar NativeSeparatorOf(const QString& nativeFolder)
{
    return nativeFolder.contains(u'\\') && !nativeFolder.contains(u'/') ? QChar(u'\\') : QChar(u'/');
}

// Appends "<p>" for -1, else that many no-break spaces (none for 0).
void AppendHtmlIndent(QString& text, int count);
// "<br>" count times.
QString HtmlLineBreaks(int count);
// Removes trailing blanks, no-break spaces and "<br>" tags (any letter case).
void TrimTrailingHtmlSpace(QString& text);
// The text with ".html" appended unless it ends with it (any letter case).
QString WithHtmlSuffix(const QString& text);
// Not empty, no blank, ".html" in any letter case: a help page name.
bool LooksLikeHtmlPage(const QString& text);

// & " < > ' as entities; with convertWhitespace, tabs become four no-break
// spaces and line ends "<br>".
QString HtmlEscape(const QString& text, bool convertWhitespace);
// "\r\n", then "\n", become "<br>"; a lone "\r" stays.
QString HtmlNewlinesToBr(const QString& text);
// Plain lines with embedded "<ul>" lists as rich text, without blank lines
// around the lists.
QString HtmlTidyListBreaks(const QString& text);

// "<font color=#rrggbb>" + text + "</font>".
QString HtmlFontColor(QStringView text, const QColor& color);
QString HtmlFontColorByName(QStringView text, QStringView colorName);
// "#rrggbb", lower-case digits.
QString HtmlColorCode(const QColor& color);
// The text in the emphasis colour of the colour scheme.
QString HtmlEmphasis(const QString& text);
// "<b>" + text + "</b>", never doubled (an outer pair in exact case is reused).
QString HtmlBold(const QString& text);
QString HtmlItalic(const QString& text);
QString HtmlUnderline(const QString& text);
// The name between the quotation marks of the user's language, in the
// quotation colour.
QString HtmlQuoted(const QString& text);
// Each item quoted, joined with "\n".
QString HtmlQuotedList(const QStringList& items);

// Bits of HtmlPathText's options.
enum EHtmlPathOption : unsigned {
    HtmlPathKeepsSuffix = 0x1,
    HtmlPathBoldName = 0x2,
    HtmlPathEmphasisFolder = 0x4,
    HtmlPathInPathColor = 0x8,
};
// A path as file name and folder, escaped. Layout 0: folder, separator,
// name; 1: name, " (folder)"; 2: name, "<br> (folder)". Several paths
// joined with "|" show their names joined with " | " and the first folder.
QString HtmlPathText(const QString& path, int layout, unsigned options);
// The part of the path that exists on disk, then the rest in the colour.
QString HtmlPathWithMissingPart(const QString& path, const QColor& color);

// An inline image of a named icon ("check 16"), with indents before and
// after as AppendHtmlIndent makes them (0: none).
QString HtmlIconTag(const char* iconName, int before, int after);
// The picture itself, as PNG in the tag; encoded once per picture and
// colour scheme.
QString HtmlPixmapTag(const QPixmap& pixmap, int before, int after);

// Message text for a box: quoted names get the quotation marks of the
// language; with beautify, quoted file paths show their name in bold and
// the text keeps its line breaks. A text that begins with
// "__NoBeautifyProcess__" is returned without the prefix and unchanged.
QString BeautifyMessageText(const QString& text, bool beautify);

// The colour scheme's rich-text colours (installed by the style layer;
// fixed colours that read on light and dark panes otherwise).
QColor RichTextEmphasisColor();
QColor RichTextQuotationColor();
QColor RichTextPathColor();
