#pragma once

// What a file tab shows of a file item and how item ids travel in tab data
// and queued calls. The item itself is the project's record; these are the
// parts that need the docking engine's view of a document. Main thread only.

#include "lib.qtx/source/documents/project/project_ids.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantList>

class TFileItem;

// The tab's tool tip text: the hint of the first view of the item's open
// document, else the item's full paths in native form.
QString FileItemDisplayName(const TFileItem& item);

QList<TFileItemId> FileItemIds(const QList<TFileItem*>& items);
QVariantList FileItemIdsToVariantList(const QList<TFileItemId>& ids);
// Entries that hold no id, or the id 0, are skipped.
QList<TFileItemId> FileItemIdsFromVariantList(const QVariantList& list);
