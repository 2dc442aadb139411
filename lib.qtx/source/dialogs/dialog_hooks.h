#pragma once

// What the dialog layer asks of the layers above it (named icons, cursors
// and the help assistant of the style layer, the file icon provider, the
// resize handler of the main window, the overwrite question of the docking
// layer, the project of the documents) and the application state it reads.
// Those layers install their entries at start; an entry that is not
// installed gives the neutral answer noted beside it. Main thread only.

#include <QtCore/QString>
#include <QtGui/QCursor>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>

#include <cstdint>
#include <functional>

class QAbstractFileIconProvider;
class QObject;
class QWidget;

struct TDialogUiHooks
{
    // --- style and menus ---
    // A named icon, a blank and its size in one text ("check 16"); a null icon.
    std::function<QIcon(const QString& name)> namedIcon;
    // The themed icon of a name ("arrow_nav_right_red 16"); the named icon.
    std::function<QIcon(const QString& name)> themedIcon;
    // An icon composed from an icon field ("nil"); a null icon.
    std::function<QIcon(const QString& field)> composedIcon;
    // A named pixmap ("nil 32", "arrow_mini_horz_left 7@2x"); a null pixmap.
    std::function<QPixmap(const QString& name)> namedPixmap;
    // A named cursor with its hot spot; the arrow cursor.
    std::function<QCursor(const QString& name, int hotX, int hotY)> namedCursor;
    // Shows a help page in the help assistant; nothing (no assistant).
    std::function<void(const QString& page)> showHelpPage;
    // The process-wide file icon provider; none (Qt's own icons stay).
    std::function<QAbstractFileIconProvider*()> fileIconProvider;

    // --- main window ---
    // Lets the user resize a window by its edges; nothing.
    std::function<void(QWidget* window)> attachResizeHandler;

    // --- docking ---
    // Whether an existing file may be replaced; a yes/no question.
    std::function<bool(const QString& path, QWidget* parent)> askOverwriteFile;

    // --- documents ---
    // The current project's preset folder; empty: the default project,
    // which keeps no presets.
    std::function<QString()> projectPresetFolder;
    // Whether a path lies in the current project's folders; false.
    std::function<bool(const QString& path)> projectContainsPath;
    // The unique id a document got at construction; the object's address.
    std::function<uint64_t(const QObject* document)> documentUniqueId;
};

TDialogUiHooks& DialogUiHooks();

// The hooks' answers, neutral where none is installed.
QIcon NamedIcon(const QString& name);
QIcon ThemedIcon(const QString& name);
QPixmap NamedPixmap(const QString& name);
QCursor NamedCursor(const QString& name, int hotX, int hotY);

// State of the GUI application that the dialog layer reads and the program
// sets. Main thread only.
struct TDialogLayerState
{
    // Every dialog and progress dialog stays on top of other windows.
    bool stayOnTop = false;
    // Progress dialogs of scoped bars stay non-modal.
    bool nonModalProgress = false;
    // Preset boxes take shortcut information only while this is on.
    bool presetShortcuts = false;
    // The save preset box offers the project domain; no code turns it on yet.
    bool projectPresetDomain = false;
};
TDialogLayerState& DialogLayerState();

// Enters the dialog layer into the GUI application's hooks (the standard
// cursors record) and registers the dialog layer's settings groups. The
// start-up calls it once, before the application object exists.
void InstallDialogHooks();
