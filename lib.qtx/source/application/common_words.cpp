#include "lib.qtx/source/application/common_words.h"

#include "lib.qtx/source/application/application.h"

#include <QtCore/QCoreApplication>

namespace {

struct TCommonTextRow
{
    int index;
    const char* context;
    const char* text;
    const char* disambiguation;
};

constexpr TCommonTextRow kRows[] = {
    {CommonTextUntitled, "Common", QT_TRANSLATE_NOOP("Common", "Untitled"),
     "for items without a name yet assigned"},
    {CommonTextUnknown, "Common", QT_TRANSLATE_NOOP("Common", "Unknown"), "Something unknown"},
    {CommonTextOperationFailed, "Common", QT_TRANSLATE_NOOP("Common", "Error. The operation could not be carried out."),
     nullptr},
    {CommonTextControlKey, "Common", QT_TRANSLATE_NOOP("Common", "Control Key"), "WindowsOnly"},
    {CommonTextWindowsKey, "Common", QT_TRANSLATE_NOOP("Common", "Windows Key"), "WindowsOnly"},
    {CommonTextAlternateKey, "Common", QT_TRANSLATE_NOOP("Common", "Alternate Key"), "WindowsOnly"},
    {CommonTextShiftKey, "Common", QT_TRANSLATE_NOOP("Common", "Shift Key"), nullptr},
    {CommonTextThen, "QShortcut", QT_TRANSLATE_NOOP("QShortcut", "then"), nullptr},
    {CommonTextCtrl, "Common", QT_TRANSLATE_NOOP("Common", "Ctrl"), "WindowsOnly"},
    {CommonTextWin, "Common", QT_TRANSLATE_NOOP("Common", "Win"), "WindowsOnly"},
    {CommonTextAlt, "Common", QT_TRANSLATE_NOOP("Common", "Alt"), "WindowsOnly"},
    {CommonTextShft, "Common", QT_TRANSLATE_NOOP("Common", "Shft"), nullptr},
    {CommonTextFileExplorer, "Common", QT_TRANSLATE_NOOP("Common", "File Explorer"), nullptr},
    {CommonTextTheFileExplorer, "Common", QT_TRANSLATE_NOOP("Common", "the File Explorer"), nullptr},
    {CommonTextFinder, "Common", QT_TRANSLATE_NOOP("Common", "Finder"), nullptr},
    {CommonTextTheFinder, "Common", QT_TRANSLATE_NOOP("Common", "the Finder"), nullptr},
    {CommonTextFactoryDefaultSettings, "QFile", QT_TRANSLATE_NOOP("QFile", "Factory Default Settings"),
     "PresetName"},
    {CommonTextDefault, "QFile", QT_TRANSLATE_NOOP("QFile", "Default"), "PresetName"},
};

#ifndef Q_OS_WIN
// The Windows words of the table in this platform's terms: the entries hold
// them, so the key and file-manager placeholders of the text substitution
// ("$WinKey$", "$Win$", "$Explorer$", "$theExplorer$") show them too.
constexpr TCommonTextRow kPlatformRows[] = {
    {CommonTextWindowsKey, "Common", QT_TRANSLATE_NOOP("Common", "Super Key"), "LinuxOnly"},
    {CommonTextWin, "Common", QT_TRANSLATE_NOOP("Common", "Super"), "LinuxOnly"},
    {CommonTextFileExplorer, "Common", QT_TRANSLATE_NOOP("Common", "File Manager"), "LinuxOnly"},
    {CommonTextTheFileExplorer, "Common", QT_TRANSLATE_NOOP("Common", "the File Manager"), "LinuxOnly"},
};
#endif

const TCommonTextRow& PlatformRow(const TCommonTextRow& row)
{
#ifndef Q_OS_WIN
    for (const TCommonTextRow& platform : kPlatformRows) {
        if (platform.index == row.index)
            return platform;
    }
#endif
    return row;
}

QString Translated(const TCommonTextRow& tableRow)
{
    const TCommonTextRow& row = PlatformRow(tableRow);
    return QCoreApplication::translate(row.context, row.text, row.disambiguation);
}

} // namespace

void FillCommonStrings(QString* table)
{
    if (!table)
        return;
    for (const TCommonTextRow& row : kRows)
        table[row.index] = Translated(row);
}

QString CommonText(ECommonText index)
{
    if (index < 0 || index >= CommonTextCount)
        return {};
    if (const TApplication* application = TheApplication())
        return application->commonText(index);
    for (const TCommonTextRow& row : kRows) {
        if (row.index == index)
            return Translated(row);
    }
    return {};
}
