#pragma once

// The pages of the history and markers panels: one for audio files, one
// for montages, shown in a stacked widget by the kind of the focused
// document. The pages belong to the editors above this library, which
// install their page factories at start-up; a page without factory is an
// empty widget. Main thread only.

#include "lib.qtx/source/docking/tool_window_descriptor.h"

#include <QtCore/QPointer>

#include <array>
#include <functional>

class QAbstractItemView;
class QStackedWidget;
class QWidget;
class TDocument;
class TToolWindow;

// What a page widget implements to follow the focused document. A page
// widget without it is shown, nothing more.
class ADocumentPanelPage
{
public:
    virtual ~ADocumentPanelPage() = default;

    // Detaches the page's view from the old document (when it is of the
    // page's kind) and attaches it to the new one, or to none.
    virtual void focusedDocumentChanged(TDocument* oldDocument, TDocument* newDocument) = 0;
    // The list that takes the keyboard focus; null when there is none.
    virtual QAbstractItemView* pageList() const { return nullptr; }
};

// Filled by the editors; each function makes its page as a child of the
// given parent, and a missing function or a null result leaves an empty
// page.
struct TDocumentPanelPageFactory
{
    std::function<QWidget*(QWidget* parent)> audioFilePage;
    std::function<QWidget*(QWidget* parent)> montagePage;
};

TDocumentPanelPageFactory& HistoryPanelPageFactory();
TDocumentPanelPageFactory& MarkersPanelPageFactory();

// The page that serves the document's kind: 0 audio file, 1 montage, -1
// for another kind or no document.
int DocumentPanelPageIndex(const TDocument* document);

// The descriptor the dock factories give the content key: its registered
// content, translated title, named icon and dock flags.
TToolWindowDescriptor DocumentPanelDescriptor(const char* contentKey);
// Joins the panel's "_OnNewFocusedDocument" and "_ActivatedDocument" slots
// to the main workspace's focused-document signal, when the edit area
// exists; a join the tool-window base made already is not repeated.
void ConnectDocumentPanelToFocus(TToolWindow* panel);

// The stacked widget of a panel with its two pages, in the order audio
// file, montage.
class TDocumentPanelPages
{
public:
    TDocumentPanelPages(const TDocumentPanelPageFactory& factory, QWidget* stackParent);

    QStackedWidget* stack() const;
    QWidget* page(int index) const;
    int currentIndex() const;
    // Null when the page does not follow documents.
    ADocumentPanelPage* pageInterface(int index) const;

    // Passed to both pages.
    void focusedDocumentChanged(TDocument* oldDocument, TDocument* newDocument);
    // Shows the page of the document's kind; another kind, or no
    // document, keeps the page shown.
    void showPageFor(const TDocument* document);

private:
    QPointer<QStackedWidget> m_stack;
    std::array<QPointer<QWidget>, 2> m_pages;
};
