#include "lib.qtx/source/mainwindow/doc_view.h"

#include "lib.qtx/source/dialogs/progress/status_bar_progress.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/document.h"

#include <atomic>

namespace {

std::atomic<int64_t> gDocViewNextId{1};

} // namespace

TDocView::TDocView(QWidget* parent, TDocument* document)
    : QWidget(parent)
    , m_document(document)
    , m_id(gDocViewNextId.fetch_add(1))
{
    if (!document)
        return;
    document->addView(this);
    if (TDocManager* manager = document->manager())
        manager->registerView(this);
    refreshCaption();
}

TDocView::~TDocView()
{
    leaveDocument();
}

void TDocView::leaveDocument()
{
    TDocument* document = m_document.data();
    m_document.clear();
    if (!document)
        return;
    if (TDocManager* manager = document->manager())
        manager->unregisterView(this);
    document->removeView(this);
}

void TDocView::refreshCaption()
{
    if (!m_document)
        return;
    QString caption;
    QString tip;
    m_document->viewCaptionAndTip(&caption, &tip, 0);
    setWindowTitle(caption);
    setToolTip(tip);
}

void TDocView::activateView()
{
    show();
    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}

bool TDocView::queryClose(int argument)
{
    if (m_document && m_document->views().size() == 1 && !m_document->doc_queryClose(this, argument, false))
        return false;
    closeView();
    return true;
}

void TDocView::closeView()
{
    if (m_closed)
        return;
    m_closed = true;
    TDocument* document = m_document.data();
    if (document) {
        document->doc_onViewClosing(this);
        leaveDocument();
        if (!document->hasViews()) {
            document->recordInRecentFiles();
            document->doc_onLastViewClosed();
        }
    }
    hide();
    deleteLater();
}

QIcon TDocView::tabIcon()
{
    return m_document ? m_document->doc_icon(this) : QIcon();
}

int32_t TDocView::showProgress(const TStatusProgressRecord&, int32_t flags)
{
    return RunStateOfFlags(flags);
}
