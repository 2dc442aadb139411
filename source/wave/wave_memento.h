#pragma once

// TWaveMemento: the saved view state of an audio-file document: the
// selection, the focused channels, the cursor and the records the views
// keep of themselves. Made by the document; restored when it opens again.

#include "lib.qtx/source/documents/doc_memento.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <cstdint>

class TWaveMemento final : public ADocMemento
{
public:
    int64_t selectionFirst = 0;
    int64_t selectionLast = -1;
    uint64_t channels = 0;
    int64_t cursor = 0;
    QList<QByteArray> viewRecords;
};
