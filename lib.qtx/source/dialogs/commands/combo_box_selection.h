#pragma once

class QComboBox;

// Selects the item whose user-role data equals the value, with the combo
// box's signals blocked; false when there is none.
bool SelectComboItemByData(QComboBox* comboBox, int value);
