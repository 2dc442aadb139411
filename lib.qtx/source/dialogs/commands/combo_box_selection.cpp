#include "lib.qtx/source/dialogs/commands/combo_box_selection.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>

bool SelectComboItemByData(QComboBox* comboBox, int value)
{
    const int found = comboBox->findData(value, Qt::UserRole, Qt::MatchExactly);
    if (found < 0)
        return false;
    const QSignalBlocker blocker(comboBox);
    comboBox->setCurrentIndex(found);
    return true;
}
