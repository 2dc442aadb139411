#pragma once

// TEditArea: the centre of the main window. From top to bottom it shows the
// ribbon, a stack with one dock site per file group shown so far (the
// active group's on top) and the transport bar. It keeps the active file
// tab group and the active document, runs the activation sequence whenever
// a file item of the project becomes active, keeps the file tabs in step
// with the project's file items, remembers the recently visited document
// views and fills the ribbon's quick command bar. Exactly one exists in the
// process (instance()). Its file-group operations (a dock site per group,
// new groups and their tab groups, splitting, file type precedence, host
// search) live in file_groups.cpp. Main thread only.

#include "lib.qtx/source/application/delayed_call.h"
#include "lib.qtx/source/documents/doc_type.h"
#include "lib.qtx/source/documents/doc_view_placement.h"
#include "lib.qtx/source/documents/project/project_ids.h"
#include "lib.qtx/source/mainwindow/doc_workspace.h"
#include "lib.qtx/source/mainwindow/file_groups.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QSize>

class APanel;
class ATabGroup;
class QGridLayout;
class QStackedWidget;
class TDockSite;
class TDockSpace;
class TDocument;
class TFileGroup;
class TFileItem;
class TFileItemTabbedArea;
class TMainWorkspace;
class TMenu;
class TRibbonControl;
class TTransportBar;

class TEditArea : public AEditArea
{
    Q_OBJECT

public:
    // The history of visited views keeps at most this many entries.
    static constexpr int kVisitedViewsLimit = 31;

    // The one edit area; made (without parent) on the first call and again
    // after the previous one was deleted.
    static TEditArea* instance();
    // The one edit area when it exists; never makes one.
    static TEditArea* existingInstance();

    TEditArea();
    ~TEditArea() override;

    // Called once by the main window after it has set mainWindow.
    void setupContent();
    // -1 hidden, 2 above the ribbon, 3 below the file groups, 5 below the
    // ribbon; stored as the process-wide transport-bar position.
    void setTransportBarPosition(int position);
    // The activation sequence for the item (0: no document).
    void OnActivatedFileItem(TFileItemId item, bool takeFocus);
    // The ribbon's logo after the active document type.
    void SetLogoPixmap();

    // --- visited views (newest last) ---
    void pushVisitedView(QWidget* view);
    // The newest live view that is not current; null when none.
    QWidget* previousVisitedView(QWidget* current) const;
    QList<QWidget*> liveVisitedViews() const;

    // Tells the file tab of the object (a document) that it plays or stopped.
    void refreshPlayingTab(QObject* object);

    // --- file groups ---
    TDockSite* dockSiteOfFileGroup(TFileGroupId id, int* pageIndex = nullptr) const;
    TDockSite* ensureDockSiteOfFileGroup(TFileGroup* group);
    // Shows the project's active file group; reset re-applies its stored layout.
    void instantiateActiveProjectTabGroups(TFileItemId fileItemToActivate, bool reset);
    // The group's layout is taken from its own dock site; a group that has
    // none keeps what it has.
    void storeFileGroupLayout(TFileGroup* group);
    void storeActiveFileGroupLayout();
    QList<ATabGroup*> createTabGroupsForLayout(int kind);
    void stampOwnerFileGroup();
    void insertMissingFileTabs();
    void refreshEmptyAreaButtons();
    // Deferred: the active group reports itself dirty and stores its layout.
    void noteFileGroupLayoutChanged();
    APanel* findPanelByKey(const QByteArray& contentKey) const;
    // The number of tabs of a group that has tabs (it stays); 0 once removed.
    int removeEmptyTabGroup(TFileItemTabbedArea* group);
    TMenu* createTabGroupMenu(QWidget* group);
    TMenu* createPrecedenceMenu(QWidget* group);
    void refreshPrecedenceButton(TFileItemTabbedArea* group);

    // --- host search ---
    // The area key of the file tab group that should receive a new
    // document of the type, looking at the shown dock sites first, then at
    // the stored layouts of the other file groups; group receives the file
    // group of the answer. Empty when nothing fits.
    QByteArray FindHostTabGroupKey(EDocType docType, bool force, TFileGroupId* group) const;
    QByteArray FindHostTabGroupKeyAtLevel(EDocType docType, bool force, TFileGroupId* group,
                                          EFileItemTabbedAreaAffinity level) const;

    // --- AEditArea ---
    TDockSite* ea_dockSite() const override;
    QRect ea_captionRect() const override;
    QIcon ea_caption(QString& title) const override;
    QWidget* ea_activeTabGroup() const override;
    bool ea_setActiveTabGroup(QWidget* group, bool takeFocus) override;
    void ea_clearTabSelection(TFileItemTabbedArea* except) override;
    QList<QVariant> ea_selectedItems() const override;
    TFileItemTabbedArea* ea_findTabbedArea(TFileItemId item) const override;
    void ea_dropView(const TDocViewPlacement& from, const TDocViewPlacement& to) override;

    // --- AContent ---
    QIcon contentIcon() const override { return {}; }
    // The layout of the active group's dock space ("Center", under "sta").
    QByteArray saveContentState() const override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The default minimum size for a screen's available size.
    static QSize DefaultMinimumSizeFor(const QSize& availableScreenSize);
    // The process-wide transport-bar position (3 until changed).
    static int TransportBarPosition();

    // --- state, as the main window and the commands read it ---
    TDockSite* dockSite = nullptr;          // the active file group's; the current page of groupStack
    QStackedWidget* groupStack = nullptr;   // one page per dock site of a file group
    TRibbonControl* m_ribbon = nullptr;
    QGridLayout* gridLayout = nullptr;
    TTransportBar* transportBar = nullptr;
    int activeDocType = 0;                  // of the active document; 0 without one
    TMainWorkspace* mainWindow = nullptr;   // set by the main window before setupContent
    QPointer<TDocument> activeDocument;
    QPointer<QWidget> activeTabGroup;
    QList<QPointer<QWidget>> visitedViews;  // newest last
    QPointer<QObject> playingDocument;
    bool tabGroupsInstantiated = false;
    // While set, activating the active document again runs the whole sequence.
    bool forceActivation = true;
    QSize defaultMinimumSize{-1, -1};

signals:
    void signalNewFocusedDocument(TDocument* oldActiveDoc, TDocument* newActiveDoc);

public slots:
    void _ClosedProjectItem(const TFileItem* item, bool preserveDocAndView);
    void _FocusChanged(QWidget* oldWidget, QWidget* nowWidget);
    void _postedDropEvent(TMimeDataPtr mimeData);
    void _SplitHorizontally(TFileItemTabbedArea* reference = nullptr);
    void _SplitVertically(TFileItemTabbedArea* reference = nullptr);
    void _SelectedFileTab(int index);
    void _InsertedFileItem(TFileItemId item, TDocViewPlacement placement, bool setAsCurrentTab);
    void _ActivatedFileItem(TFileItemId item, BTakeFocus takeFocus);
    void _SetTabGroupAffinity();
    void _BeforeClosingProjectItems(TFileGroupId group);
    void _AboutToShowTabGroupMenu();
    void _OpenBackstageNewPage();
    void _OpenBackstageOpenPage();
    void _QuickSaveAs();
    void _NewAsActiveFileGroup();
    void _NewSingleTabGroup();
    void _NewTwoTabGroupsHorz();
    void _NewTwoTabGroupsVert();
    void _NewThreeTabGroupsHorz();
    void _NewThreeTabGroupsVert();
    void _NewThreeTabGroupsExt();

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QWidget* mainWindowWidget() const;
    void fillQuickCommandBar();
    void onPlaybackStartOrStopped();
    void onNewProject();
    void newFileGroup(int kind);
    void splitTabGroup(TFileItemTabbedArea* reference, int position);
    void dropNow(QDropEvent* event);
    void applyStoredLayout(TDockSite* site, TFileGroup* group, bool pendingInFileAreas, bool blockTabSignals);
    QList<TFileItemTabbedArea*> fileTabGroups(const TDockSite* site) const;
    // A file tab group made by the dock factories for the space; not yet docked.
    TFileItemTabbedArea* newFileTabGroup(const QByteArray& customData, TDockSpace* space);

    QPointer<QAction> m_quickSaveAs;
};
