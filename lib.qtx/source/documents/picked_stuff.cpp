#include "lib.qtx/source/documents/picked_stuff.h"

#include "lib.qtx/source/application/application.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/doc_type.h"
#include "lib.qtx/source/documents/doc_view_placement.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/project/file_item.h"
#include "lib.qtx/source/documents/project/project.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSet>
#include <QtWidgets/QApplication>

TPickedStuff TPickedStuff::fromItems(const QList<TFileItem*>& items)
{
    TPickedStuff stuff;
    stuff.items = items;
    return stuff;
}

TPickedStuff TPickedStuff::fromDocuments(const QList<TRetainPtr<TDocument>>& documents)
{
    TPickedStuff stuff;
    stuff.documents = documents;
    return stuff;
}

TPickedStuff TPickedStuff::fromFilePaths(const QStringList& paths)
{
    TPickedStuff stuff;
    stuff.filePaths = paths;
    return stuff;
}

QStringList TPickedStuff::allFilePaths() const
{
    QStringList paths = filePaths;
    for (const TFileItem* item : items) {
        if (item)
            paths.append(item->paths.filePaths());
    }
    for (const TRetainPtr<TDocument>& document : documents) {
        if (document && document->hasFilePath())
            paths.append(document->filePathUnion().filePaths());
    }
    paths.removeDuplicates();
    return paths;
}

QList<TRetainPtr<TDocument>> TPickedStuff::openAsAudioDocuments() const
{
    QList<TRetainPtr<TDocument>> result = documents;
    auto addUnique = [&result](const TRetainPtr<TDocument>& document) {
        if (document && !result.contains(document))
            result.append(document);
    };
    TDocManager* manager = GetDocManager();
    if (!filePaths.isEmpty() && manager) {
        if (TMetaDocument* audio = manager->metaDocumentById(kWaveTypeId)) {
            for (const TRetainPtr<TDocument>& document :
                 manager->openFilesOfType(QApplication::activeWindow(), filePaths, audio, true, false, 0, {},
                                          TDocViewPlacement::makeDefault()))
                addUnique(document);
        }
    }
    if (TProject* project = GetProject(); project && !items.isEmpty()) {
        QList<TFileItemId> ids;
        for (const TFileItem* item : items) {
            if (item)
                ids.append(item->id);
        }
        for (const TRetainPtr<TDocument>& document : project->documentsOfItems(ids))
            addUnique(document);
    }
    return result;
}

TPickedStuffDelivery::TPickedStuffDelivery(TPickedStuffFunction function, TPickedStuff stuff)
    : m_function(std::move(function))
    , m_stuff(std::move(stuff))
{
}

void TPickedStuffDelivery::execute()
{
    if (m_function)
        m_function(m_stuff);
}

void postPickedStuffDelivery(const TPickedStuffFunction& function, const TPickedStuff& stuff)
{
    auto* delivery = new TPickedStuffDelivery(function, stuff);
    if (TApplication* application = TheApplication()) {
        application->postDelivery(delivery);
        return;
    }
    // Without the program's application object the event loop of the plain
    // one runs it, later all the same.
    QObject* context = QCoreApplication::instance();
    if (!context) {
        delete delivery;
        return;
    }
    QMetaObject::invokeMethod(
        context,
        [delivery] {
            delivery->execute();
            delete delivery;
        },
        Qt::QueuedConnection);
}
