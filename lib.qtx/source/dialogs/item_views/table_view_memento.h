#pragma once

// Per document, the row that was at the top of a panel's table, so that
// switching back to a document shows the same part of its list. The panels
// save for the outgoing document and restore for the incoming one. The
// memory lives only in the process and forgets a document when it is
// destroyed. Main thread only.

#include "foundation/containers/flex_hash_map.h"

#include <QtCore/QObject>

#include <cstdint>

class QAbstractItemModel;
class QAbstractItemView;
// The document base of the document layer.
class TDocument;
Q_DECLARE_OPAQUE_POINTER(const TDocument*)

class TTableViewMemento : public THashableElement
{
public:
    TTableViewMemento() = default;
    TTableViewMemento(uint64_t documentId, int32_t topRow)
        : documentId(documentId)
        , topRow(topRow)
    {
    }

    // Equal document ids.
    bool obj_isEqual(const TObject& other, int64_t context) const override;
    TObject* obj_createClone(int64_t context) const override;
    uint64_t obj_getHashedValue() const override;

    uint64_t documentId = 0;
    int32_t topRow = 0;
};

// The hash of a document id.
uint64_t HashDocumentId(uint64_t id);

class TTableViewMementoMap : public QObject
{
    Q_OBJECT

public:
    explicit TTableViewMementoMap(QObject* parent = nullptr);
    ~TTableViewMementoMap() override;

    // The document is the document object (its unique id comes through the
    // dialog layer's hook); its destruction removes its memento.
    void save(const QObject* document, const QAbstractItemView* view);
    // -1 for a document never saved.
    int topRow(const QObject* document) const;
    void restore(const QObject* document, const QAbstractItemModel* model, QAbstractItemView* view);
    int32_t count() const { return m_mementos.count; }

private slots:
    // Connected to the document's "signalAboutToBeDestroyed"; the sender is
    // the document.
    void _AboutToBeDestroyed(const TDocument* document);

private:
    TTableViewMemento* find(uint64_t id) const;
    void forget(const QObject* document);

    TFlexHashMap<TTableViewMemento> m_mementos;
};
