#pragma once

// The fixed vocabulary the metadata editor and the text variables share:
// the 23 RIFF INFO fields in their display order with display names and
// descriptions, and the catalogue of metadata variables of the INFO list,
// the Broadcast Wave chunk, the cart chunk and the extra data. The tables
// are built once on first use (safe against two threads) and only read
// afterwards; the lists are new on each call.

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

using TVariableNames = QList<QPair<QString, QString>>; // variable name, display name

QList<QByteArray> InfoFieldOrder();
// INFO id to its place in InfoFieldOrder.
const QHash<QByteArray, int>& InfoFieldIndexMap();
// Translated under "TRiffMetaDataDialog"; empty for an id outside the table.
QString InfoFieldLabel(const QByteArray& id);
QString InfoFieldDescription(const QByteArray& id);

// "Riff_Info_" + id for every INFO field, in display order.
TVariableNames RiffInfoVariableList();
TVariableNames BwfVariableList();
TVariableNames CartVariableList();
TVariableNames ExtraVariableList();
