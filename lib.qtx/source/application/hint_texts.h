#pragma once

// Two recurring kinds of rich text in tool tips, menus and dialogs: the key
// sequence of a command ("Shortcut:" and the keys) and lists of files with
// their folders. Names and folders are escaped. Main thread only.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QAction;
class QKeySequence;
class QWidget;

// Modes of the shortcut texts: plain, escaped and bold with the "Shortcut:"
// prefix where a hint is asked for, escaped.
enum EShortcutTextMode : int {
    ShortcutTextPlain = 0,
    ShortcutTextBold = 1,
    ShortcutTextEscaped = 2,
};

QString KeySequenceText(int mode, const QKeySequence& sequence);
// Empty for an empty sequence; mode 1 adds "Shortcut:" and three no-break
// spaces in front.
QString KeySequenceHintText(const QKeySequence& sequence, int mode);
// "Shortcuts:" with both sequences on lines of their own, "or" between.
QString TwoShortcutsHintText(const QKeySequence& first, const QKeySequence& second);
QString ShortcutHintText(const QAction* action, int mode);
QString ActionsShortcutHintText(const QAction* first, const QAction* second);
// The widget's only action, else the main window's action of the widget's
// "_cm_ActionKey".
QString WidgetShortcutHintText(const QWidget* widget, int mode);

// Options of the file list texts.
enum EFileListOption : unsigned {
    FileListKeepsExtensions = 0x1,
    FileListBoldNames = 0x2,
    FileListEmphasisFolder = 0x4,
};

// A folder with the names of files in it.
struct TFileGroup
{
    QString folder;
    QStringList names;
};

// The names joined with " | "; without extensions unless asked.
QString JoinedFileNames(const QStringList& names, unsigned options);
// Layout 0: the folder first; 1: " (folder)" after the names; other
// layouts (or no folder): the names alone.
QString FileListText(const QString& folder, const QStringList& names, int layout, unsigned options);
// Files of several folders below their common folder; groups without one
// are listed one by one.
QString FileGroupsText(const QList<TFileGroup>& groups, unsigned options);
QString FilePathsText(const QStringList& paths, unsigned options);
