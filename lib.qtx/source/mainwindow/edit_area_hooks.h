#pragma once

// What the edit area asks of the layers above the main window: the device
// mediator, the montage operations, the backstage view, the document
// notification centres, the documents' actions and the program's start-up
// switches. The program installs them at start; without an entry the
// neutral answer noted beside it holds (nothing plays, no montage takes
// over a save-as, the backstage and the views hear nothing, the exchange
// command is offered). Main thread only.

#include <QtCore/QMetaObject>

#include <functional>

class IDocView;
class QObject;
class QWidget;
class TDocument;

struct TEditAreaHooks
{
    // The device mediator itself, for connections by signal name
    // (signalPlaybackStartOrStopped(), signalPlaybackStopped(int, frame_t));
    // null: nothing plays.
    std::function<QObject*()> playbackNotifier;
    // Calls the handler, in the context's thread and lifetime, whenever the
    // device mediator's playback starts or stops; nothing.
    std::function<QMetaObject::Connection(QObject* context, std::function<void()> handler)>
        connectPlaybackStartOrStopped;
    // The object the mediator plays now; null.
    std::function<QObject*()> playingObject;
    // The montage operations' own save-as for the document; true when they
    // handled it. False.
    std::function<bool(TDocument* document)> montageSaveAs;
    // The start-up switch "NoExchange"; false.
    std::function<bool()> exchangeDisabled;

    // The backstage view opens at a page (0 new, 1 open, 3 save as) and
    // sub-page; nothing.
    std::function<void(QWidget* mainWindow, int page, int subPage)> openBackstagePage;
    // The backstage view's sub-page for a document-type value; 2.
    std::function<int(int docType)> backstageSubPageOfType;
    // The shown backstage view configures for a document type, resp. for
    // the active document; nothing.
    std::function<void(QWidget* backstage, int docType)> configureBackstageForType;
    std::function<void(QWidget* backstage, TDocument* document)> configureBackstageForDocument;

    // The document notification centres hear of the view that became
    // current in its tab group; nothing.
    std::function<void(QWidget* view)> viewBecameCurrent;
    // The document's actions join the main window (connect) or leave it
    // (disconnect, given its front view or null); nothing.
    std::function<void(TDocument* document)> connectDocumentActions;
    std::function<void(TDocument* document, IDocView* frontView)> disconnectDocumentActions;
    // A document view hears whether it is its document's front view; nothing.
    std::function<void(IDocView* view, bool front)> frontViewChanged;
    // A task scope that forbids focus changes is held; false.
    std::function<bool()> focusChangePrevented;
};

TEditAreaHooks& EditAreaHooks();

// Fills those of the docking, tab-group and document hooks that the edit
// area answers (its active tab group, contents held back while a layout is
// built, the file group of a dock site, the main window's edit area and
// its dock site, the neighbour of a closing tab, a view leaving its dock
// site), where they are still empty. Once, at start; again does nothing.
void InstallEditAreaHooks();
