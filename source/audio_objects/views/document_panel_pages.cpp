#include "source/audio_objects/views/document_panel_pages.h"

#include "lib.qtx/source/documents/doc_type.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/mainwindow/dock_factories_tool_windows.h"
#include "lib.qtx/source/mainwindow/edit_area.h"

#include <QtWidgets/QStackedWidget>

namespace {

QWidget* DocumentPanelMakePage(const std::function<QWidget*(QWidget*)>& make, QWidget* parent)
{
    QWidget* page = make ? make(parent) : nullptr;
    return page ? page : new QWidget(parent);
}

} // namespace

TDocumentPanelPageFactory& HistoryPanelPageFactory()
{
    static TDocumentPanelPageFactory factory;
    return factory;
}

TDocumentPanelPageFactory& MarkersPanelPageFactory()
{
    static TDocumentPanelPageFactory factory;
    return factory;
}

TToolWindowDescriptor DocumentPanelDescriptor(const char* contentKey)
{
    const TToolWindowRecipe* recipe = FindToolWindowRecipe(QByteArray(contentKey));
    return recipe ? ToolWindowDescriptorOf(*recipe) : TToolWindowDescriptor();
}

void ConnectDocumentPanelToFocus(TToolWindow* panel)
{
    TEditArea* editArea = TEditArea::existingInstance();
    if (editArea == nullptr || panel == nullptr)
        return;
    // By name, so that the tool-window base's own join of the same pair
    // counts as a duplicate.
    QObject::connect(editArea, SIGNAL(signalNewFocusedDocument(TDocument*, TDocument*)), panel,
                     SLOT(_OnNewFocusedDocument(TDocument*, TDocument*)), Qt::UniqueConnection);
    QObject::connect(editArea, SIGNAL(signalNewFocusedDocument(TDocument*, TDocument*)), panel,
                     SLOT(_ActivatedDocument(TDocument*, TDocument*)), Qt::UniqueConnection);
}

int DocumentPanelPageIndex(const TDocument* document)
{
    if (document == nullptr || document->type() == nullptr)
        return -1;
    switch (document->type()->id()) {
    case DocTypeId(EDocType::Wave):
        return 0;
    case DocTypeId(EDocType::AudioMontage):
        return 1;
    default:
        return -1;
    }
}

TDocumentPanelPages::TDocumentPanelPages(const TDocumentPanelPageFactory& factory, QWidget* stackParent)
    : m_stack(new QStackedWidget(stackParent))
{
    m_pages[0] = DocumentPanelMakePage(factory.audioFilePage, m_stack);
    m_pages[1] = DocumentPanelMakePage(factory.montagePage, m_stack);
    for (const QPointer<QWidget>& page : m_pages)
        m_stack->addWidget(page);
}

QStackedWidget* TDocumentPanelPages::stack() const
{
    return m_stack.data();
}

QWidget* TDocumentPanelPages::page(int index) const
{
    return index >= 0 && index < int(m_pages.size()) ? m_pages[size_t(index)].data() : nullptr;
}

int TDocumentPanelPages::currentIndex() const
{
    return m_stack ? m_stack->currentIndex() : -1;
}

ADocumentPanelPage* TDocumentPanelPages::pageInterface(int index) const
{
    return dynamic_cast<ADocumentPanelPage*>(page(index));
}

void TDocumentPanelPages::focusedDocumentChanged(TDocument* oldDocument, TDocument* newDocument)
{
    for (int index = 0; index < int(m_pages.size()); ++index) {
        if (ADocumentPanelPage* page = pageInterface(index))
            page->focusedDocumentChanged(oldDocument, newDocument);
    }
}

void TDocumentPanelPages::showPageFor(const TDocument* document)
{
    const int index = DocumentPanelPageIndex(document);
    if (index >= 0 && m_stack)
        m_stack->setCurrentIndex(index);
}
