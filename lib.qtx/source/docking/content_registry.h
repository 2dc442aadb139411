#pragma once

// The contents the main window knows by key, and the order in which
// contents of different dock classes stand in a tab group. Both are filled
// when the main window sets up its docking; until then they are empty.
// Main thread only.

#include "lib.qtx/source/docking/dock_model.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>

// A copy of the content registered under the key, or an empty TContent.
TContent FindRegisteredContentKey(const QByteArray& key);
// Replaces an earlier registration under the same key.
void RegisterContent(const TContent& content);
void ClearContentRegistry();

// Joined sorted tag text (Latin-1) -> order number; higher numbers stand
// further left.
const QHash<QByteArray, int>& ContentOrderTable();
void SetContentOrderTable(const QHash<QByteArray, int>& table);
// The key under which a content id's order is looked up: its tags sorted
// and joined without a separator.
QByteArray ContentOrderKey(const TContentId& id);
