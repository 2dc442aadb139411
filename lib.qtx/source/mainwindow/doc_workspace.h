#pragma once

// TDocWorkspace: the workspace that hosts documents. It titles the window
// after the active document and the project, owns the document commands of
// the window (save, save as, save all, revert, rename, delete, copy parts of
// the path, information, folder, link, favourites), the close procedure of
// the main window with its questions, opening files and the drops of files
// and document views onto the window. Its central document area is an
// AEditArea, which the edit area implements; the main window class sets it.
//
// TAutoSetting_DocWorkspace keeps the one option of these windows. Main
// thread only.

#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/application/delayed_call.h"
#include "lib.qtx/source/application/path_vector.h"
#include "lib.qtx/source/application/value_types.h"
#include "lib.qtx/source/docking/dock_model.h"
#include "lib.qtx/source/docking/workspace.h"
#include "lib.qtx/source/documents/doc_type.h"
#include "lib.qtx/source/documents/doc_view_placement.h"
#include "lib.qtx/source/documents/project/project_ids.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtGui/QIcon>
#include <QtWidgets/QFrame>

#include <functional>

class QDropEvent;
class QMimeData;
class QStatusBar;
class TDockSite;
class TDocument;
class TDocView;
class TFileItemTabbedArea;
class TMetaDocument;

// A script runs in the application's engine: windows then refuse to close.
bool IsScriptRunning();

// The settings group "DocWorkspace".
struct TDocWorkspaceSettings
{
    // The title shows the active document's path instead of its name.
    bool filePathInTitleBar = true;
};
TDocWorkspaceSettings& DocWorkspaceSettings();

// What a document workspace opens from the layers above it; the program
// fills these at start. Without an entry the command reports itself
// disabled (or the answer noted holds).
struct TDocWorkspaceHooks
{
    // The floating window that shows keys and mouse buttons; null when none.
    std::function<QWidget*()> inputEventMonitor;
    std::function<void()> createInputEventMonitor;
    // The document opens a view in the workspace (mode 2); whether one was
    // made (false).
    std::function<bool(TDocument* document, QWidget* workspace, int mode)> openViewIn;
    // A link file for the document's title and path.
    std::function<void(const QString& title, const QString& path)> createFileLink;
    // The layout dump dialog takes a help request; whether it did (false).
    std::function<bool()> layoutDumpTakesHelp;
    // The help of the backstage view's current page.
    std::function<void(QWidget* backstage)> backstageHelp;
    // The help about a document view.
    std::function<void(QWidget* view)> helpAboutView;
};
TDocWorkspaceHooks& DocWorkspaceHooks();

// The abstract document area at the centre of a document workspace: a frame
// that is a dock area, a dockable and a content at once ("Center" /
// "EditArea"). It paints its caption strip; the rest is the edit area's.
class AEditArea : public QFrame, public ACenter
{
    Q_OBJECT

public:
    AEditArea();
    ~AEditArea() override;

    // --- virtual operations, in slot order ---
    // The dock site that holds the document tab groups.
    virtual TDockSite* ea_dockSite() const = 0;
    // The caption strip drawn on top of the area; empty when there is none.
    virtual QRect ea_captionRect() const = 0;
    // The caption's icon; title receives its text.
    virtual QIcon ea_caption(QString& title) const = 0;
    virtual QWidget* ea_activeTabGroup() const = 0;
    // False when the group already was the active one.
    virtual bool ea_setActiveTabGroup(QWidget* group, bool takeFocus) = 0;
    // Every file tab group but except (all with null) clears its selection.
    virtual void ea_clearTabSelection(TFileItemTabbedArea* except) = 0;
    // The selected file items (TFileItemId values).
    virtual QList<QVariant> ea_selectedItems() const = 0;
    virtual void ea_reserved() {}
    virtual TFileItemTabbedArea* ea_findTabbedArea(TFileItemId item) const = 0;
    // Moves a dragged document view from where it is to a placement.
    virtual void ea_dropView(const TDocViewPlacement& from, const TDocViewPlacement& to) = 0;

    // Widgets to show later (tab contents made while a layout is applied).
    void attachWidget(QWidget* widget);
    // Shows every attached widget that still exists and forgets them all.
    void showAttachedWidgets();
    int attachedWidgetCount() const { return int(m_attachedWidgets.size()); }

    // --- AContent ---
    QString contentText(int which) const override;
    QIcon contentIcon() const override { return {}; }
    int contentMode() const override { return 0; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QPointer<QWidget>> m_attachedWidgets;
};

class TDocWorkspace : public TWorkspace
{
    Q_OBJECT

public:
    // The option bits every document workspace adds to windowOptions.
    static constexpr int kDocWorkspaceWindowOptions = 0x38;

    TDocWorkspace(const QString& name, const QByteArray& registryName, const QByteArray& menuBarKey,
                  int windowOptions);
    ~TDocWorkspace() override;

    AEditArea* editArea() const { return m_editArea; }
    // Set by the main window class once it made its edit area.
    void setEditArea(AEditArea* area) { m_editArea = area; }
    // The leading part of the window title; the workspace's name until set.
    QString productTitle() const { return m_productTitle.isEmpty() ? name() : m_productTitle; }
    void setProductTitle(const QString& title) { m_productTitle = title; }

    // The active document view and its document; null without one.
    static TDocView* ActiveDocView();
    static TDocument* ActiveDocument();

    // The title _UpdateTitle sets, for the workspace's base name W, the
    // project name P (empty for the default project) and the active view.
    static QString ComposeTitle(const QString& workspaceName, const QString& projectName, const TDocView* view,
                                bool filePathInTitleBar);

    // --- virtual operations, in slot order ---
    // The active document view's status bar; null without an active view.
    virtual QStatusBar* wk_activeStatusBar() const;
    // The edit area's current file group (the main window answers).
    virtual TFileGroupId wk_currentFileGroupId() const { return {}; }
    // The previously active and the active document of a type key (the
    // main window answers).
    virtual TDocument* wk_previousDocumentOfType(const QByteArray& typeKey) const;
    virtual TDocument* wk_activeDocumentOfType(const QByteArray& typeKey) const;
    virtual bool wk_acceptDragEnter(QDropEvent* event, QWidget* target);
    virtual void wk_acceptDragMove(QDropEvent* event);
    virtual void wk_dragLeave(QEvent* event);
    virtual void wk_drop(QDropEvent* event, const TDocViewPlacement& placement);
    virtual bool wk_dropFiles(int kind, const TDocViewPlacement& placement, const QMimeData* mimeData, int action);
    // Asks the dragged document to open a view here; whether one was made.
    virtual bool wk_openViewOf(TDocument* document);
    virtual bool wk_canAcceptMime(const QMimeData* mimeData) const;
    virtual void wk_docReserved() {}
    virtual void wk_save();
    virtual void wk_saveAs();
    virtual void wk_saveAll();
    virtual void wk_revertToSaved();
    virtual void wk_renameDocument();
    virtual void wk_deleteDocument();
    virtual QList<TRetainPtr<TDocument>> wk_openFiles(const TPathVector& paths, TMetaDocument* documentType,
                                                      bool userRequest);

    // --- TWorkspace ---
    bool wk_isPlainWorkspace() const override { return false; }
    void wk_afterClose() override;

public slots:
    void _ActShowInputEventMonitor();
    void _NewClicked();
    void _OpenClicked();
    void _SetBestFocus() override;
    void _ActAddFavouriteFile();
    void _ActSelectiveClose();
    void _ActSortTabsByNameAZ();
    void _ActSortTabsByNameZA();
    void _ActSortTabsByRecentsDate();
    void _ActSortTabsByOldestDate();
    void _ActSortTabsByModifFirst();
    void _ActSortTabsByModifLast();
    void _ActSave();
    void _ActSaveAs();
    void _ActSaveAll();
    void _ActRevertToSavedDoc();
    void _ActRenameDoc();
    void _ActDeleteDoc();
    void _ActCopyFullFilePath();
    void _ActCopyFolderName();
    void _ActCopyFolderPath();
    void _ActCopyFileName();
    void _ActCopyFileNameNoExt();
    void _ActDocInfo();
    void _ActOpenDocFolder();
    void _ActCreateFileLink();
    void _UpdateTitle();
    void _postedDropEvent(TMimeDataPtr data);
    void _DocumentUpdatedChangeStatus(TDocSessionId id);
    void _OpenFiles(TPathVector paths, TDocViewPlacement placement);
    void _ActHelpAboutCurrentWindow() override;
    bool _WantedFiles(EFileAction action, EDocType type, const TPathVector& paths) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    bool closeProcedure();
    void updateFeedback(QDropEvent* event);

    AEditArea* m_editArea = nullptr;
    QString m_productTitle;
};
