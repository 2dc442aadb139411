#pragma once

// TDocView: the base of every view of a document (the audio-file and montage
// editors, the script view, the other document windows). It is a panel of
// the docking engine, so a view docks into tab groups like a tool window,
// and the widget the document framework knows as the document's view. The
// base keeps its document alive while it lives, joins the document's view
// list, its clients and the manager's view table, names and colours its tab
// after the document, covers itself with "The file cannot be found" when the
// document's file is missing, carries companion widgets that follow its
// visibility, restores the focus inside itself and closes with the document
// when it was the last view. Main thread only.

#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/docking/dock_model.h"
#include "lib.qtx/source/documents/doc_view.h"
#include "lib.qtx/source/documents/document.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QPointer>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <utility>
#include <vector>

class QLabel;
class QStatusBar;
class TDocView;
struct TStatusProgressRecord;

// The view's client of its document: the document counts the view among the
// objects that use it, and the client leaves the document when it goes.
class TView_ClientOfDocumentsProxy : public TClientOfDocumentsProxy
{
public:
    explicit TView_ClientOfDocumentsProxy(TDocView* view) : m_view(view) {}

    void documentNotification(TDocument*) override {}
    virtual bool clientQuery() const { return false; }
    TDocView* view() const { return m_view; }

private:
    TDocView* m_view;
};

class TDocView : public QWidget, public APanel, public IDocView
{
    Q_OBJECT

public:
    // The dock flags of every document view.
    static constexpr int kDocViewDockFlags = 83;

    TDocView(QWidget* parent, TDocument* document);
    ~TDocView() override;

    TDocView(const TDocView&) = delete;
    TDocView& operator=(const TDocView&) = delete;

    TDocument* document() const { return m_document.get(); }
    bool wasShownOnce() const { return m_shownOnce; }
    // The child that had the focus last; the edit area keeps it up to date.
    QWidget* lastFocusWidget() const { return m_lastFocusWidget.data(); }
    void setLastFocusWidget(QWidget* widget) { m_lastFocusWidget = widget; }
    // Null unless the document's file is missing.
    QWidget* missingFileOverlay() const { return m_missingFileOverlay; }
    QLabel* missingFileLabel() const { return m_missingFileLabel; }

    // --- companions: widgets that show and hide with the view ---
    // Inserts or replaces the widget of the key.
    void setCompanion(int key, QWidget* widget);
    // Null for an unknown key or a widget deleted elsewhere.
    QWidget* companion(int key) const;

    // --- virtual operations, in slot order ---
    // Deletes the companions, leaves the document (running its view-closing
    // and, as the last view, its last-view hooks) and deletes the view later.
    virtual void dv_close();
    // Views save their state with the document; nothing here.
    virtual void dv_storeMemento() {}
    virtual void dv_setEnabled(bool enabled) { setEnabled(enabled); }
    virtual QStatusBar* dv_statusBar() { return nullptr; }
    // Makes the view current in its file tab area, or asks the project to
    // activate the document unless keepDocumentActivation.
    virtual void dv_activate(bool keepDocumentActivation);
    // The drop actions for drag flags: 0 none, 1 copy, 2 move, 3 both.
    virtual int dv_dropActions(int flags);
    virtual QPixmap dv_grab() { return grab(rect()); }
    virtual void dv_reserved() {}
    virtual void dv_devicePixelRatioChanged(double) {}
    virtual void dv_reservedFlag(bool) {}
    // Repaints unless quiet.
    virtual bool dv_refresh(bool quiet);
    virtual void dv_focusDefaultChild();
    // Undo and redo are unavailable unless a view says otherwise.
    virtual void dv_updateUndo(const TActionRegistry* registry);
    virtual void dv_updateRedo(const TActionRegistry* registry);
    virtual void dv_aboutToClose() {}

    // --- APanel and AContent ---
    TTabColor tabColor(bool) const override;
    int dockState() const override { return 1; }
    QString contentText(int which) const override;
    QString contentHint() const override;
    QIcon contentIcon() const override;
    int contentMode() const override { return 0; }

    // --- the document framework's view ---
    TDocument* viewDocument() const override { return m_document.get(); }
    int64_t viewId() const override { return m_id; }
    QWidget* viewWidget() override { return this; }
    TClientOfDocumentsProxy* clientProxy() const override;
    // The window title and tool tip from the document, then the tab.
    void refreshCaption() override;
    void activateView() override;
    bool queryClose(int argument) override;
    void closeView() override { dv_close(); }
    TDockPlace dockPlace() const override;
    // The manager's store of view states before the window closes.
    void storeState() override { dv_storeMemento(); }
    void setDockPlace(const TDockPlace& place) { m_place = place; }

    // The icon of the view's tab: the document's icon.
    virtual QIcon tabIcon();

    // The view is closed: it no longer belongs to its document.
    bool isClosed() const { return m_closed; }

public slots:
    void _SetFocusOnDefaultChildWidget();
    void _ActUndo(const TActionRegistry* registry);
    void _ActUndo2(const TActionRegistry* registry);
    void _ActRedo(const TActionRegistry* registry);
    void _ActRedo2(const TActionRegistry* registry);

    // A notification of the document's background task; the answer is the
    // run state, or the user's request (1 cancel, 2 pause, 3 resume). The
    // base shows nothing and answers the run state the flags give.
    virtual int32_t showProgress(const TStatusProgressRecord& record, int32_t flags);

protected:
    // Leaves the document's view list, clients and the manager's view table;
    // a derived view that holds its own reference to the document leaves
    // first. The view's reference stays until the view is destroyed.
    void leaveDocument();

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildMissingFileOverlay();

    TRetainPtr<TDocument> m_document;
    QWidget* m_missingFileOverlay = nullptr;
    QLabel* m_missingFileLabel = nullptr;
    QPointer<QWidget> m_lastFocusWidget;
    int64_t m_id = 0;
    bool m_shownOnce = false;
    std::vector<std::pair<int, QPointer<QWidget>>> m_companions; // sorted by key
    TView_ClientOfDocumentsProxy m_proxyClient;
    TDockPlace m_place;
    bool m_closed = false;
    bool m_joined = false;
};

// Asks before a view closes: 0 to go on (the view stored its memento when
// it is its document's last), 2 when the document refuses to close.
int RequestCloseView(TDocView* view, bool flag);
// The view's tab in its tab group anew; the main window's title too when it
// is the active view.
void RefreshViewTab(TDocView* view);

// --- the active document view ---
// Records the view (a TDocView or null) as the active one and tells the
// document manager (signalNewActiveView).
void DefineActiveView(QObject* view);
// Null when none is active or the active one is gone.
TDocView* GetActiveDocView();
TDocument* GetActiveDocument();
bool IsActiveDocumentPresent();
