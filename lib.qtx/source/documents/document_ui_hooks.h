#pragma once

// What the document framework asks of the layers above it: style and menus,
// widgets, dialogs, docking, the main window and the program's application
// class. Those layers install their entries at start, before the first
// document opens; an entry that is not installed gives the neutral answer
// noted beside it, so documents, the manager and the project work with
// none. Main thread only.

#include "foundation/paths/file_dialog_filter.h"
#include "lib.qtx/source/documents/dock_place.h"
#include "lib.qtx/source/documents/project/project_ids.h"
#include "lib.qtx/source/documents/save_request.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QIcon>

#include <functional>
#include <utility>

class IDocView;
class QMenu;
class QObject;
class QWidget;
class TDocument;
class TFileItem;
class TFilePathUnion;
class TFileSelector;
class TMetaDocument;
struct TFileItemSelectionEntry;
struct TPickedStuff;
struct TTemplateChoice;

// What the open file selector of a type is asked and what the user chose.
struct TOpenSelection
{
    QWidget* parent = nullptr;
    QIcon icon;
    TFileDialogFilter filters;
    int32_t selectedFilter = -1; // none preselected
    QString initialFolder;
    QString defaultSuffix;
    QString caption;
    bool severalFiles = false;
    int32_t selectorOption = 0;

    QString chosenFolder;
    QStringList chosenPaths;
    int32_t chosenFilter = -1;
};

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
    // One of the colour scheme's special colours (role 1 to 10); invalid.
    std::function<QColor(int role)> schemeColor;
    // The file browser's cell text of an audio property (kind 4 sample
    // rate to 8 channels) of a file; empty.
    std::function<QString(const QString& path, int kind)> audioPropertyText;
    // The style's first accent colour; invalid: the palette's highlight.
    std::function<QColor()> accentColor;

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
    // The file items whose tabs are checked in the edit area; none.
    std::function<QList<TFileItemId>()> checkedTabFileItems;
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
    // The recent-file picker of a type over the recent (0) or favourite (1)
    // files: the chosen paths; none.
    std::function<QStringList(QWidget* parent, int list, const QByteArray& typeKey, bool multipleSelection)>
        pickRecentFiles;
    // The application's own entry of a file picker menu, given the menu, the
    // type key, the selection mode and the picker's delivery: a sub-menu
    // (owned by the menu) or null. Null.
    std::function<QMenu*(QMenu* menu, const QByteArray& typeKey, int32_t selectionMode,
                         const std::function<void(const TPickedStuff&)>& deliver)>
        filePickerHook;
    // The capability switches of the pickers: "Tab Selection" and "List of
    // File Names..."; false.
    std::function<bool()> tabCheckBoxesEnabled;
    std::function<bool()> fileNameListEnabled;
    // Before several files of one type open; nothing.
    std::function<void(TMetaDocument* type, const QStringList& paths)> beforeMultiOpen;
    // One union per file (pairs of files may form one); one union per path.
    std::function<QList<TFilePathUnion>(TMetaDocument* type, const QStringList& paths)> pathUnionsOfFiles;
    // While true, drops of files are refused; false.
    std::function<bool()> refusesDrops;

    // The program quits for good: no question is asked any more; without
    // it, the application's quitting state.
    std::function<bool()> quittingIrreversibly;
    // Named projects are supported (the projects switch); false.
    std::function<bool()> projectsEnabled;
    // The run is driven by a list of tests; false.
    std::function<bool()> hasTestList;
    // The test paths of a run driven by tests; empty in normal use.
    std::function<QString()> testPathText;
    // The program quits by force; false.
    std::function<bool()> forcedQuit;
    // One of the states in which no question may be asked; false.
    std::function<bool()> questionsSuppressed;
    // Whether the program may quit now (a recording refuses and says so); true.
    std::function<bool()> mayQuit;
    // Tells the user about the unexpected errors of the run, when there are any; nothing.
    std::function<void()> reportUnexpectedErrors;
    // The application has finished starting; without it, whether the GUI
    // application runs (true without one).
    std::function<bool()> applicationStarted;
    // The pinned templates of a type id: {name, order} and {name, title}; none.
    std::function<std::pair<QList<std::pair<QString, int32_t>>, QList<std::pair<QString, QString>>>(int32_t typeId)>
        templatePins;
    // The name and folder of a new project: a non-empty first text accepts,
    // the third is the project file. Empty: no new project.
    std::function<QStringList(QWidget* mainWindow, const QString& text)> queryNewProject;
    // Stores a value of the start-up settings at once; without it the
    // application's start-up file takes it.
    std::function<void(const QString& key, const QString& value)> storeStartupValue;
    // The main window shows the project it now holds (the active group's
    // tab groups, the backstage hidden); nothing.
    std::function<void(QWidget* mainWindow)> showNewProject;

    // --- dialogs ---
    // A one-line text input; without it a QInputDialog asks.
    std::function<QString(QWidget* parent, const QString& title, const QString& label, const QString& text,
                          bool* accepted)>
        askText;
    // The name selection of a save: a save selector prepared for the
    // document, its save-as dialog and the write; the path written, or
    // empty. Without it nothing is saved under a chosen name.
    std::function<QString(TDocument* document, QWidget* parent, bool wait, const TSaveRequest& request,
                          const TFileFormatPtr& format, const TSaveOptionsPtr& options, const QString& helpToken)>
        selectNameAndSave;
    // The generic save-as dialog on a prepared selector; it may turn the
    // request into a copy (mode 4). False (cancelled).
    std::function<bool(TDocument* document, TFileSelector* selector, const QByteArray& fileTypeKey,
                       TSaveRequest& request, bool remember, const TSaveOptionsPtr& options,
                       const char* settingsKey)>
        runSaveAsDialog;
    // The open file selector; false (cancelled) without it.
    std::function<bool(TOpenSelection& selection)> runOpenSelector;
    // The list dialog of the save question: whether it was accepted; the
    // unchecked documents leave the list, discard tells that the user
    // closed without saving. Without it every listed document is saved.
    std::function<bool(QWidget* parent, QList<TRetainPtr<TDocument>>* documents, int kind, bool quitting,
                       bool allowChoice, const QString& title, const QString& titleSuffix, bool* discard)>
        runSaveAllDialog;
    // The template chooser of a type; without it no template is offered.
    std::function<TTemplateChoice(QWidget* parent, TMetaDocument* type)> chooseTemplate;
    // The file-group template dialog: whether it was accepted, with the
    // template name and whether links to the files go in; false without it.
    std::function<bool(QWidget* parent, TDocument* group, QString* name, bool* includeFiles)>
        runFileGroupTemplateDialog;
    // The project files dialog: the chosen items, empty when cancelled; empty.
    std::function<QList<TFileItem*>(QWidget* parent, const QList<TFileItemSelectionEntry>& selection, int mode,
                                    bool showPaths)>
        pickProjectFiles;

    // --- docking ---
    // The file overwriting protocol for an existing file: 1 replace, 2 keep
    // the old file as a backup, 3 a unique name, 4 cancel; 4 without it.
    std::function<int(const QString& path, int policyType, int policyKind)> askFileOverwrite;
    // The rename dialog of a document: the new path, or empty when
    // cancelled or unchanged; empty.
    std::function<QString(TDocument* document, QWidget* parent)> renameDialog;
};

TDocumentUiHooks& DocumentUiHooks();

// The answers of the entries, neutral where none is installed.
bool ProjectsEnabled();
bool TabCheckBoxesEnabled();
bool FileNameListEnabled();
bool ApplicationHasStarted();
QIcon DocumentNamedIcon(const QString& nameAndSize);

// A copy of the icon painted in one colour; the icon itself for an invalid colour.
QIcon DocumentColorizedIcon(const QIcon& icon, const QColor& colour);
