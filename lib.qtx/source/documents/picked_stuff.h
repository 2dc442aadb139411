#pragma once

// TPickedStuff: what a file picker delivers (file items of the project,
// documents and file paths, any of them may be empty), and its delivery,
// which always reaches the receiver later from the event loop, after the
// menu and every dialog it opened have closed. Main thread.

#include "lib.qtx/source/application/posted_call.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <functional>

class TDocument;
class TFileItem;

struct TPickedStuff
{
    QList<TFileItem*> items;
    QList<TRetainPtr<TDocument>> documents;
    QStringList filePaths;

    static TPickedStuff fromItems(const QList<TFileItem*>& items);
    static TPickedStuff fromDocuments(const QList<TRetainPtr<TDocument>>& documents);
    static TPickedStuff fromFilePaths(const QStringList& paths);

    bool isEmpty() const { return items.isEmpty() && documents.isEmpty() && filePaths.isEmpty(); }
    // Every distinct path of the paths, the items and the documents with files.
    QStringList allFilePaths() const;
    // The documents, those opened for the paths as audio files (outside the
    // project) and those of the items (closed ones opened); no duplicates.
    QList<TRetainPtr<TDocument>> openAsAudioDocuments() const;
};

using TPickedStuffFunction = std::function<void(const TPickedStuff& stuff)>;

class TPickedStuffDelivery : public IAsynchroExecution
{
public:
    TPickedStuffDelivery(TPickedStuffFunction function, TPickedStuff stuff);
    void execute() override;

private:
    TPickedStuffFunction m_function;
    TPickedStuff m_stuff;
};

// Posts the delivery to the application's posted-call slot, which runs it
// once from the event loop and deletes it.
void postPickedStuffDelivery(const TPickedStuffFunction& function, const TPickedStuff& stuff);
