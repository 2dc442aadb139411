#pragma once

// What the document framework asks of the layers above it: style and menus,
// widgets, dialogs, docking, the main window and the program's application
// class. Those layers install their entries at start, before the first
// document opens; an entry that is not installed gives the neutral answer
// noted beside it, so documents, the manager and the project work with
// none. Main thread only.

#include "lib.qtx/source/documents/dock_place.h"
#include "lib.qtx/source/documents/project/project_ids.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QIcon>

#include <functional>

class IDocView;
class QObject;
class QWidget;
class TDocument;
class TFilePathUnion;
class TMetaDocument;

struct TDocumentUiHooks
{
    // --- style and menus ---
    // "name size", as in "file_group 16"; a null icon.
    std::function<QIcon(const QString& nameAndSize)> namedIcon;
    // Changes whenever the colour scheme changes; 0.
    std::function<int()> colorSchemeGeneration;
    // The tab colour of untitled documents; invalid: the application shows none.
    std::function<QColor()> newDocumentColor;
    // The style's icon colour and the scheme's highlight text colour; invalid.
    std::function<QColor()> iconColor;
    std::function<QColor()> highlightColor;

    // --- widgets ---
    // The icon adapted to a context's style (mode 1 with, 2 without
    // context); the icon unchanged.
    std::function<QIcon(const QIcon& icon, QObject* context, int mode)> prepareIcon;

    // --- docking and the main window ---
    // The dock place of a new view; with groupGiven false it also chooses
    // the file group and writes its id. An unset place, the group unchanged.
    std::function<TDockPlace(TFileGroupId& groupId, bool groupGiven, int hint)> chooseDockPlace;
    // Hides the backstage view: 0 at once, 1 through its deferred slot; nothing.
    std::function<void(int mode)> hideBackstageView;
    // The file group of a dock site widget; 0.
    std::function<TFileGroupId(QWidget* dockSite)> dockSiteFileGroup;
    // The main window's edit area; null.
    std::function<QObject*(QWidget* mainWindow)> mainEditArea;
    // The item the edit area shows next when that one's tab closes; 0.
    std::function<TFileItemId(TFileItemId closing)> nextFileItem;
    // Takes a view out of its dock site before its item moves; nothing.
    std::function<void(IDocView* view)> releaseViewFromDockSite;
    // Shows the widgets held back during an insertion; nothing.
    std::function<void()> showHeldBackWidgets;
    // The layout bytes of a group for a layout kind; empty.
    std::function<QByteArray(TFileGroupId group, int kind)> fileGroupLayout;

    // --- the program's application class ---
    // Before an explicit user open; may change or empty the list (empty
    // cancels). The list unchanged.
    std::function<void(QWidget* window, QStringList& paths)> explicitOpen;
    // Before several files of one type open; nothing.
    std::function<void(TMetaDocument* type, const QStringList& paths)> beforeMultiOpen;
    // One union per file (pairs of files may form one); one union per path.
    std::function<QList<TFilePathUnion>(TMetaDocument* type, const QStringList& paths)> pathUnionsOfFiles;
    // While true, drops of files are refused; false.
    std::function<bool()> refusesDrops;

    // --- dialogs ---
    // A one-line text input; without it a QInputDialog asks.
    std::function<QString(QWidget* parent, const QString& title, const QString& label, const QString& text,
                          bool* accepted)>
        askText;
    // The save question of the save-all dialog for the documents before
    // they close; false when the user cancelled. Without it each modified
    // document asks its own close question.
    std::function<bool(QWidget* parent, const QList<TDocument*>& documents)> saveBeforeClosing;
};

TDocumentUiHooks& DocumentUiHooks();
