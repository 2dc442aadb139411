#pragma once

// The application's table of 21 common translated texts: words that many
// messages need in the user's language and with the platform's terms (key
// names, the file manager, default preset names). The application core
// owns the table; FillCommonStrings writes every entry but the quotation
// marks (17 and 18), which the core chooses by language. Main thread.

#include <QtCore/QString>

enum ECommonText : int {
    CommonTextUntitled = 0,
    CommonTextUnknown = 1,
    CommonTextOperationFailed = 2,
    CommonTextControlKey = 3,
    CommonTextWindowsKey = 4,
    CommonTextAlternateKey = 5,
    CommonTextShiftKey = 6,
    CommonTextThen = 7,
    CommonTextCtrl = 8,
    CommonTextWin = 9,
    CommonTextAlt = 10,
    CommonTextShft = 11,
    CommonTextFileExplorer = 12,
    CommonTextTheFileExplorer = 13,
    CommonTextFinder = 14,
    CommonTextTheFinder = 15,
    CommonTextOpeningQuote = 17,
    CommonTextClosingQuote = 18,
    CommonTextFactoryDefaultSettings = 19,
    CommonTextDefault = 20,
    CommonTextCount = 21,
};

// (Re)writes the entries with their current translations, in this
// platform's words (the Super key, the file manager); 16, 17 and 18 are left
// as they are.
void FillCommonStrings(QString* table);
// The application's entry; without an application, the translation made now.
QString CommonText(ECommonText index);
