#pragma once

// TDocView: the base of the windows that show a document inside the
// workspace: the audio-file and montage editors and the other document
// windows. It is the widget the document framework knows as its view: it
// joins its document's view list and the manager's view map while it
// lives, shows the document's caption, asks the document's close question
// as its last view, and answers for its tab's icon and for the progress of
// the document's background task. The docking engine hosts it as a panel.
// Main thread only.

#include "lib.qtx/source/documents/doc_view.h"
#include "lib.qtx/source/documents/document.h"

#include <QtCore/QPointer>
#include <QtGui/QIcon>
#include <QtWidgets/QWidget>

#include <cstdint>

struct TStatusProgressRecord;

class TDocView : public QWidget, public IDocView
{
    Q_OBJECT

public:
    TDocView(QWidget* parent, TDocument* document);
    ~TDocView() override;

    TDocView(const TDocView&) = delete;
    TDocView& operator=(const TDocView&) = delete;

    // --- the document framework's view ---
    TDocument* viewDocument() const override { return m_document.data(); }
    int64_t viewId() const override { return m_id; }
    QWidget* viewWidget() override { return this; }
    // The window title and tool tip from the document's caption.
    void refreshCaption() override;
    void activateView() override;
    bool queryClose(int argument) override;
    // Leaves the document and deletes the view later.
    void closeView() override;
    TDockPlace dockPlace() const override { return m_place; }
    void setDockPlace(const TDockPlace& place) { m_place = place; }

    // The icon of the view's tab: the document's icon.
    virtual QIcon tabIcon();

    // The view is closed: it no longer belongs to its document.
    bool isClosed() const { return m_closed; }

public slots:
    // A notification of the document's background task; the answer is the
    // run state, or the user's request (1 cancel, 2 pause, 3 resume). The
    // base shows nothing and answers the run state the flags give.
    virtual int32_t showProgress(const TStatusProgressRecord& record, int32_t flags);

protected:
    // Leaves the document's view list and the manager's view map; a derived
    // view that holds the last reference to its document leaves first.
    void leaveDocument();

private:

    QPointer<TDocument> m_document;
    int64_t m_id;
    TDockPlace m_place;
    bool m_closed = false;
};
