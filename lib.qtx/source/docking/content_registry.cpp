#include "lib.qtx/source/docking/content_registry.h"

#include "lib.qtx/source/documents/doc_view_placement.h"

namespace {

QHash<QByteArray, TContent>& RegisteredContents()
{
    static QHash<QByteArray, TContent> contents;
    return contents;
}

QHash<QByteArray, int>& ContentOrders()
{
    static QHash<QByteArray, int> orders;
    return orders;
}

} // namespace

TContent FindRegisteredContentKey(const QByteArray& key)
{
    return RegisteredContents().value(key);
}

void RegisterContent(const TContent& content)
{
    RegisteredContents().insert(content.id.key, content);
}

void ClearContentRegistry()
{
    RegisteredContents().clear();
}

const QHash<QByteArray, int>& ContentOrderTable()
{
    return ContentOrders();
}

void SetContentOrderTable(const QHash<QByteArray, int>& table)
{
    ContentOrders() = table;
}

QByteArray ContentOrderKey(const TContentId& id)
{
    return JoinSortedKeys(id.tags);
}
