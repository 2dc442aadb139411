#include "source/audio_objects/views/history_tool_window.h"

#include <QtWidgets/QStackedWidget>

namespace {

constexpr char kHistoryToolWindowKey[] = "HistoryWindow";

} // namespace

THistoryToolWindow::THistoryToolWindow(QWidget* parent)
    : TToolWindow(parent, QByteArray(), {}, DocumentPanelDescriptor(kHistoryToolWindowKey))
    , m_pages(HistoryPanelPageFactory(), this)
{
    setCentralWidget(m_pages.stack());
    ConnectDocumentPanelToFocus(this);
}

THistoryToolWindow::~THistoryToolWindow() = default;

QSize THistoryToolWindow::sizeHint() const
{
    return dockedSizeHint(QSize(600, 200));
}

QSize THistoryToolWindow::minimumSizeHint() const
{
    return QSize(200, 120).expandedTo(TToolWindow::minimumSizeHint());
}

void THistoryToolWindow::_OnNewFocusedDocument(TDocument* oldDocument, TDocument* newDocument)
{
    m_pages.focusedDocumentChanged(oldDocument, newDocument);
}

void THistoryToolWindow::_ActivatedDocument(TDocument*, TDocument* newDocument)
{
    m_pages.showPageFor(newDocument);
}
