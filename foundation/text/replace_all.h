#pragma once

// Byte-text replacement used to normalise the logging switch text.

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

// Letter case of a text (ASCII letters): 0 no letters, 1 lower case only,
// 2 upper case only, 3 first letter upper case and all others lower case,
// 4 any other mixture.
int TextCaseClass(QByteArrayView text);

// Replaces every occurrence of pattern, scanning left to right and going on
// after each replacement (a replacement is never searched again). An empty
// pattern changes nothing.
// wholeWords: an occurrence counts only when the bytes around it are neither
// letters, digits nor underscores.
// keepCase: the replacement is lowered, raised or capitalised to follow the
// case class of the text it replaces (classes 0 and 4 leave it unchanged).
QByteArray& ReplaceAll(QByteArray& text, QByteArrayView pattern, QByteArrayView replacement,
                       bool wholeWords, bool keepCase);
QByteArray& ReplaceAll(QByteArray& text, QByteArrayView pattern, QByteArrayView replacement);
