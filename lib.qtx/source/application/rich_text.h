#pragma once

// Rich-text helpers of messages and tool tips.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>

// Not empty, no blank, ".html" in any letter case: a help page name.
bool LooksLikeHtmlPage(const QString& text);
// "<b>" + text + "</b>", never doubled.
QString HtmlBold(const QString& text);
QString HtmlEscape(const QString& text, bool convertWhitespace);
QString HtmlNewlinesToBr(const QString& text);
QString HtmlTidyListBreaks(const QString& text);
// The name between the quotation marks of the user's language, in the
// quotation colour.
QString HtmlQuoted(const QString& text);
QString HtmlQuotedList(const QStringList& items);
// An inline image of a named icon ("check 16"), with indents of no-break
// spaces before and after (-1: a paragraph).
QString HtmlIconTag(const char* iconName, int before, int after);
void AppendHtmlIndent(QString& text, int count);
// Message text for a box: quoted names get the quotation marks of the
// language; with beautify, quoted file paths show their name in bold. A text
// that begins with "__NoBeautifyProcess__" is returned without the prefix.
QString BeautifyMessageText(const QString& text, bool beautify);
