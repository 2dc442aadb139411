#include "source/codecs/dialogs/combo_box_data.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>

#include <optional>

bool SelectComboBoxItemByData(QComboBox* combo, const QVariant& value, bool blockSignals)
{
    const int index = combo ? combo->findData(value) : -1;
    if (index < 0)
        return false;
    std::optional<QSignalBlocker> blocker;
    if (blockSignals)
        blocker.emplace(combo);
    combo->setCurrentIndex(index);
    return true;
}

int64_t ComboBoxCurrentInt64(const QComboBox* combo, int64_t fallback)
{
    if (!combo || combo->currentIndex() < 0)
        return fallback;
    bool isNumber = false;
    const qlonglong value = combo->currentData().toLongLong(&isNumber);
    return isNumber ? int64_t(value) : fallback;
}

int32_t ComboBoxCurrentInt(const QComboBox* combo, int32_t fallback)
{
    const int64_t value = ComboBoxCurrentInt64(combo, fallback);
    return value >= INT32_MIN && value <= INT32_MAX ? int32_t(value) : fallback;
}
