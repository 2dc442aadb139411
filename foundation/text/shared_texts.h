#pragma once

// The text constants that every subsystem uses instead of repeating the
// texts. Created on first use (at the latest during start-up), destroyed at
// exit; read-only, so any thread may use them.

#include <QtCore/QString>

struct TSharedTexts
{
    QString cr;              // "\r"
    QString lf;              // "\n"
    QString crLf;            // "\r\n"
    QString crLfCrLf;        // "\r\n\r\n"
    QString htmlBreak;       // "<br>"
    QString htmlParagraph;   // "<p>"
    QString space;           // " "
    QString twoSpaces;       // "  "
    QString noBreakSpace;    // U+00A0
    QString colon;           // ":"
    QString colonSpace;      // ": "
    QString ellipsis;        // U+2026
    QString threeDots;       // "..."
    QString tab;             // "\t"
    QString comma;           // ","
    QString commaSpace;      // ", "
    QString semicolon;       // ";"
    QString semicolonSpace;  // "; "
    QString slash;           // "/"
    QString backslash;       // "\"
    QString doubleQuote;     // '"'
    QString dot;             // "."
    QString minus;           // "-"
    QString spacedDash;      // " - "
    QString equals;          // "="
    QString plus;            // "+"
    QString underscore;      // "_"
    QString openParen;       // "("
    QString spaceOpenParen;  // " ("
    QString closeParen;      // ")"
    QString openBracket;     // "["
    QString closeBracket;    // "]"
    QString openBrace;       // "{"
    QString closeBrace;      // "}"
    QString plusMinus;       // U+00B1
    QString spaceStar;       // " *"
    QString zero;            // "0"
    QString bar;             // "|"
    QString question;        // "?"
    QString ampersand;       // "&"
    QString doubleAmpersand; // "&&"
    QString minusInfinity;   // "-" U+221E
    QString loudnessUnits;   // U+029F U+1D1C (LU in small capitals)
    QString loudnessUnitsFullScale; // U+029F U+1D1C U+0493 "s" (LUFS)
    QString entityAmp;       // "&amp;"
    QString entityQuot;      // "&quot;"
    QString entityLt;        // "&lt;"
    QString entityGt;        // "&gt;"
    QString entityApos;      // "&apos;"
    QString entityNbsp;      // "&nbsp;"
    QString empty;           // "" (not null)
    QString null;            // QString()
};

const TSharedTexts& SharedTexts();
