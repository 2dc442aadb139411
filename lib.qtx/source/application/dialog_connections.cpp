#include "lib.qtx/source/application/dialog_connections.h"

#include <QtCore/QByteArray>
#include <QtCore/QMetaObject>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>

namespace {

constexpr char kPresetChangedSlot[] = "_ChangedPreset()";

// Signals and slots by signature, as SIGNAL() and SLOT() would write them;
// a missing signal makes no connection (and no Qt warning).
bool ConnectBySignature(QObject* sender, const char* signal, QObject* receiver, const char* slot)
{
    if (!sender || !receiver || !slot)
        return false;
    const QByteArray normalisedSignal = QMetaObject::normalizedSignature(signal);
    if (sender->metaObject()->indexOfSignal(normalisedSignal.constData()) < 0)
        return false;
    const QByteArray signalCode = QByteArray::number(QSIGNAL_CODE) + normalisedSignal;
    const QByteArray slotCode = QByteArray::number(QSLOT_CODE) + QMetaObject::normalizedSignature(slot);
    return bool(QObject::connect(sender, signalCode.constData(), receiver, slotCode.constData()));
}

} // namespace

bool ConnectLineEditChange(QLineEdit* edit, QObject* receiver)
{
    return ConnectBySignature(edit, "textChanged(const QString&)", receiver, kPresetChangedSlot);
}

bool ConnectComboBoxChange(QComboBox* combo, QObject* receiver, const char* slot)
{
    return ConnectBySignature(combo, "currentIndexChanged(int)", receiver, slot);
}

bool ConnectTextSignalChange(QObject* widget, QObject* receiver)
{
    return ConnectBySignature(widget, "signalTextChanged(const QString&)", receiver, kPresetChangedSlot);
}

bool ConnectButtonChange(QAbstractButton* button, QObject* receiver)
{
    return ConnectBySignature(button, "clicked(bool)", receiver, kPresetChangedSlot);
}

bool ConnectListWidgetChange(QListWidget* list, QObject* receiver)
{
    if (!list)
        return false;
    bool connected = ConnectBySignature(list->model(), "rowsInserted(const QModelIndex&, int, int)", receiver,
                                        kPresetChangedSlot);
    connected |= ConnectBySignature(list->model(), "rowsRemoved(const QModelIndex&, int, int)", receiver,
                                    kPresetChangedSlot);
    connected |= ConnectBySignature(list, "itemChanged(QListWidgetItem*)", receiver, kPresetChangedSlot);
    return connected;
}

bool ConnectSpinBoxChange(QObject* spinBox, QObject* receiver, const char* slot)
{
    return ConnectBySignature(spinBox, "signalNewValue(double)", receiver, slot);
}

bool ConnectButtonGroupChange(QButtonGroup* group, QObject* receiver)
{
    if (!group)
        return false;
    bool connected = false;
    for (QAbstractButton* button : group->buttons())
        connected |= ConnectButtonChange(button, receiver);
    return connected;
}

bool ConnectColorChange(QObject* button, QObject* receiver)
{
    return ConnectBySignature(button, "colorChanged(const QColor&)", receiver, kPresetChangedSlot);
}

bool ConnectRangeChange(QObject* range, QObject* receiver)
{
    bool connected = ConnectBySignature(range, "signalMinValueChanged(int)", receiver, kPresetChangedSlot);
    connected |= ConnectBySignature(range, "signalMaxValueChanged(int)", receiver, kPresetChangedSlot);
    return connected;
}
