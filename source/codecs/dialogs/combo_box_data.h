#pragma once

// Combo boxes whose items carry their values as item data.

#include <QtCore/QVariant>

#include <cstdint>

class QComboBox;

// Makes the item whose data equals value current; false, and nothing
// changes, when no item has it. With blockSignals the box announces nothing.
bool SelectComboBoxItemByData(QComboBox* combo, const QVariant& value, bool blockSignals);
// The current item's data; fallback without a current item or when the data
// is not a number.
int32_t ComboBoxCurrentInt(const QComboBox* combo, int32_t fallback);
int64_t ComboBoxCurrentInt64(const QComboBox* combo, int64_t fallback);
