#include "source/audio_objects/views/markers_tool_window.h"

#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QStackedWidget>

namespace {

constexpr char kMarkersToolWindowKey[] = "MarkersWindow";

} // namespace

TMarkersToolWindow::TMarkersToolWindow(QWidget* parent)
    : TToolWindow(parent, QByteArray(), {}, DocumentPanelDescriptor(kMarkersToolWindowKey))
    , m_pages(MarkersPanelPageFactory(), this)
{
    setCentralWidget(m_pages.stack());
    ConnectDocumentPanelToFocus(this);
}

TMarkersToolWindow::~TMarkersToolWindow() = default;

QSize TMarkersToolWindow::sizeHint() const
{
    return dockedSizeHint(QSize(600, 200));
}

QSize TMarkersToolWindow::minimumSizeHint() const
{
    return QSize(400, 120).expandedTo(TToolWindow::minimumSizeHint());
}

void TMarkersToolWindow::setBestFocus()
{
    ADocumentPanelPage* page = m_pages.pageInterface(m_pages.currentIndex());
    QAbstractItemView* list = page ? page->pageList() : nullptr;
    if (list == nullptr)
        return;
    QAbstractItemModel* model = list->model();
    if (!list->currentIndex().isValid() && model && model->rowCount() > 0)
        list->setCurrentIndex(model->index(0, 0));
    list->setFocus();
}

void TMarkersToolWindow::_OnNewFocusedDocument(TDocument* oldDocument, TDocument* newDocument)
{
    m_pages.focusedDocumentChanged(oldDocument, newDocument);
}

void TMarkersToolWindow::_ActivatedDocument(TDocument*, TDocument* newDocument)
{
    m_pages.showPageFor(newDocument);
}
