#pragma once

// IDocView: what the document framework asks of a document's view. The
// views are widgets of the docking engine, which lies above; they implement
// this interface, add themselves to their document's view list and to the
// manager's view map, and take themselves out again when they go.

#include "lib.qtx/source/documents/dock_place.h"

#include <cstdint>

class QWidget;
class TClientOfDocumentsProxy;
class TDocument;

class IDocView
{
public:
    virtual ~IDocView() = default;

    virtual TDocument* viewDocument() const = 0;
    // Unique for the run; the key of the manager's view map.
    virtual int64_t viewId() const = 0;
    virtual QWidget* viewWidget() = 0;

    virtual void refreshCaption() = 0;
    // Makes the view the current one of its tab group.
    virtual void activateView() = 0;
    // Closes the view; as its document's last view it first asks the
    // document's close question. False when the view or the document
    // vetoes.
    virtual bool queryClose(int argument) = 0;
    // Closes and deletes the view without a question: the document is told
    // that the view closes, loses it from its views and, when it was the
    // last one, is told so.
    virtual void closeView() = 0;
    // The client proxy through which the view uses its document; null when
    // it has none.
    virtual TClientOfDocumentsProxy* clientProxy() const { return nullptr; }
    // The area id of the view's tab group and the view's index in it.
    virtual TDockPlace dockPlace() const = 0;

    // The document's derived state, or another answer that replaces it.
    virtual int combinedState(int argument, unsigned flags, int derived) const
    {
        (void)argument;
        (void)flags;
        return derived;
    }
    // The document's set of users became empty (release) or non-empty.
    virtual void documentUsersChanged(bool release, int kind)
    {
        (void)release;
        (void)kind;
    }
    // 0 stops the document's askViews.
    virtual int askView(int a, int b, int c)
    {
        (void)a;
        (void)b;
        (void)c;
        return 1;
    }
    virtual void storeState() {}
};
