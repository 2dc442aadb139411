#include "lib.qtx/source/docking/file_item_tabs.h"

#include "foundation/paths/path.h"
#include "lib.qtx/source/docking/dock_model.h"
#include "lib.qtx/source/documents/doc_view.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/project/file_item.h"

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

QString FileItemDisplayName(const TFileItem& item)
{
    if (const TDocument* document = item.document(); document && !document->views().isEmpty()) {
        IDocView* view = document->views().first();
        if (const auto* content = dynamic_cast<const AContent*>(view ? view->viewWidget() : nullptr))
            return content->contentHint();
    }
    QStringList paths;
    for (const QString& path : item.filePaths())
        paths.append(TPath::nativeText(path));
    return paths.join(QStringLiteral(" | "));
}

QList<TFileItemId> FileItemIds(const QList<TFileItem*>& items)
{
    QList<TFileItemId> ids;
    ids.reserve(items.size());
    for (const TFileItem* item : items) {
        if (item)
            ids.append(item->id);
    }
    return ids;
}

QVariantList FileItemIdsToVariantList(const QList<TFileItemId>& ids)
{
    RegisterProjectIdTypes();
    QVariantList list;
    list.reserve(ids.size());
    for (const TFileItemId id : ids)
        list.append(QVariant::fromValue(id));
    return list;
}

QList<TFileItemId> FileItemIdsFromVariantList(const QVariantList& list)
{
    RegisterProjectIdTypes();
    const QMetaType idType = QMetaType::fromType<TFileItemId>();
    QList<TFileItemId> ids;
    for (const QVariant& entry : list) {
        TFileItemId id;
        if (entry.metaType() == idType) {
            id = entry.value<TFileItemId>();
        } else if (QMetaType::canConvert(entry.metaType(), idType)) {
            QVariant converted = entry;
            if (!converted.convert(idType))
                continue;
            id = converted.value<TFileItemId>();
        }
        if (id.isValid())
            ids.append(id);
    }
    return ids;
}
