#include "lib.qtx/source/dialogs/item_views/table_view_memento.h"

#include "lib.qtx/source/dialogs/dialog_hooks.h"

#include <QtWidgets/QAbstractItemView>

namespace {

TObject* MakeMemento(const TAny&, int32_t, const char*)
{
    return new TTableViewMemento;
}

uint64_t DocumentId(const QObject* document)
{
    const auto& id = DialogUiHooks().documentUniqueId;
    return id ? id(document) : uint64_t(reinterpret_cast<uintptr_t>(document));
}

} // namespace

uint64_t HashDocumentId(uint64_t id)
{
    constexpr uint64_t kMultiplier = 0xd6e8feb86659fd93ull;
    uint64_t a = ((id >> 32) ^ id) * kMultiplier;
    a ^= a >> 32;
    a *= kMultiplier;
    return a ^ (a >> 32);
}

bool TTableViewMemento::obj_isEqual(const TObject& other, int64_t) const
{
    const auto* memento = dynamic_cast<const TTableViewMemento*>(&other);
    return memento && memento->documentId == documentId;
}

TObject* TTableViewMemento::obj_createClone(int64_t) const
{
    return new TTableViewMemento(documentId, topRow);
}

uint64_t TTableViewMemento::obj_getHashedValue() const
{
    return HashDocumentId(documentId);
}

TTableViewMementoMap::TTableViewMementoMap(QObject* parent)
    : QObject(parent)
    , m_mementos(10, 1, &MakeMemento)
{
}

TTableViewMementoMap::~TTableViewMementoMap() = default;

TTableViewMemento* TTableViewMementoMap::find(uint64_t id) const
{
    const TTableViewMemento probe(id, 0);
    return m_mementos.find(probe);
}

void TTableViewMementoMap::save(const QObject* document, const QAbstractItemView* view)
{
    if (!document || !view)
        return;
    const QModelIndex top = view->indexAt(QPoint(0, 0));
    if (!top.isValid())
        return;
    const uint64_t id = DocumentId(document);
    TTableViewMemento* memento = find(id);
    if (!memento) {
        memento = m_mementos.insert(new TTableViewMemento(id, top.row()));
        // The document's own announcement when it has one, else the object's end.
        if (document->metaObject()->indexOfSignal("signalAboutToBeDestroyed(const TDocument*)") >= 0)
            connect(document, SIGNAL(signalAboutToBeDestroyed(const TDocument*)), this,
                    SLOT(_AboutToBeDestroyed(const TDocument*)));
        else
            connect(document, &QObject::destroyed, this, [this, id] {
                if (TTableViewMemento* gone = find(id))
                    m_mementos.removeAndDelete(gone);
            });
    }
    memento->topRow = top.row();
}

int TTableViewMementoMap::topRow(const QObject* document) const
{
    const TTableViewMemento* memento = document ? find(DocumentId(document)) : nullptr;
    return memento ? memento->topRow : -1;
}

void TTableViewMementoMap::restore(const QObject* document, const QAbstractItemModel* model, QAbstractItemView* view)
{
    const int row = topRow(document);
    if (row == -1 || !model || !view)
        return;
    if (view->indexAt(QPoint(0, 0)).row() == row)
        return;
    // Lays the items out now (and with them the geometries).
    view->doItemsLayout();
    const int column = qMax(0, view->currentIndex().column());
    view->scrollTo(model->index(row, column), QAbstractItemView::PositionAtTop);
}

void TTableViewMementoMap::_AboutToBeDestroyed(const TDocument* document)
{
    (void)document;
    forget(sender());
}

void TTableViewMementoMap::forget(const QObject* document)
{
    if (!document)
        return;
    if (TTableViewMemento* gone = find(DocumentId(document)))
        m_mementos.removeAndDelete(gone);
}
