#include "lib.qtx/source/widgets/dialog_input_states.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "lib.qtx/source/widgets/line_edit.h"
#include "lib.qtx/source/widgets/numeric_spin_box.h"

#include <QtCore/QSet>
#include <QtWidgets/QTabWidget>

#include <functional>

namespace {

// Path boxes first, then the other edit boxes: a path box wins a name that
// an ordinary edit box shares.
QList<TLineEdit*> EditBoxesInPassOrder(QWidget* root)
{
    QList<TLineEdit*> paths;
    QList<TLineEdit*> others;
    for (TLineEdit* box : root->findChildren<TLineEdit*>()) {
        if (box->inherits("TPathEditBox"))
            paths << box;
        else
            others << box;
    }
    return paths + others;
}

// Calls visit once per name: the first named field in the passes' order.
void ForEachNamedField(QWidget* root, const std::function<void(TLineEdit*, const QByteArray&)>& visitBox,
                       const std::function<void(ANumericSpinBox*, const QByteArray&)>& visitSpinBox)
{
    QSet<QString> handled;
    for (TLineEdit* box : EditBoxesInPassOrder(root)) {
        const QString name = box->objectName();
        if (name.isEmpty() || handled.contains(name))
            continue;
        handled.insert(name);
        visitBox(box, name.toLatin1());
    }
    for (ANumericSpinBox* spinBox : root->findChildren<ANumericSpinBox*>()) {
        const QString name = spinBox->objectName();
        if (name.isEmpty() || handled.contains(name))
            continue;
        handled.insert(name);
        visitSpinBox(spinBox, name.toLatin1());
    }
}

} // namespace

void SaveDialogWidgetStates(QWidget* root, TArchiveSerializer& writer, const TItemViewHistories* histories)
{
    if (!root)
        return;
    ForEachNamedField(
        root, [&](TLineEdit* box, const QByteArray& name) { box->writeHistory(writer, TArchiveKey(name.constData())); },
        [&](ANumericSpinBox* spinBox, const QByteArray& name) {
            spinBox->obj_writeState(writer, TArchiveKey(name.constData()));
        });
    for (QTabWidget* tabs : root->findChildren<QTabWidget*>()) {
        const QByteArray name = tabs->objectName().toLatin1();
        if (!name.isEmpty())
            writer.writeInt(tabs->currentIndex(), TArchiveKey(name.constData()));
    }
    if (histories)
        WriteItemViewHistories(writer, *histories);
}

void LoadDialogWidgetStates(QWidget* root, TArchiveDeserializer& reader, TItemViewHistories* histories,
                            bool leaveTabs)
{
    if (root) {
        ForEachNamedField(
            root, [&](TLineEdit* box, const QByteArray& name) { box->readHistory(reader, TArchiveKey(name.constData())); },
            [&](ANumericSpinBox* spinBox, const QByteArray& name) {
                spinBox->obj_restoreState(reader, TArchiveKey(name.constData()));
            });
        if (!leaveTabs) {
            for (QTabWidget* tabs : root->findChildren<QTabWidget*>()) {
                const QByteArray name = tabs->objectName().toLatin1();
                if (name.isEmpty())
                    continue;
                const qint32 index = reader.readInt(-1, TArchiveKey(name.constData()));
                if (index >= 0)
                    tabs->setCurrentIndex(index);
            }
        }
    }
    if (histories)
        ReadItemViewHistories(reader, *histories);
}

void ClearDialogInputHistories(QWidget* root)
{
    if (!root)
        return;
    ForEachNamedField(
        root, [](TLineEdit* box, const QByteArray&) { box->setHistory({}); }, [](ANumericSpinBox*, const QByteArray&) {});
}
