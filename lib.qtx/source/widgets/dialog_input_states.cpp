#include "lib.qtx/source/widgets/dialog_input_states.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "lib.qtx/source/widgets/line_edit.h"
#include "lib.qtx/source/widgets/numeric_spin_box.h"

#include <QtCore/QSet>
#include <QtWidgets/QTabWidget>

#include <functional>

namespace {

constexpr char k_historiesSection[] = "ItemViewHistories2";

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

void WriteHistories(TArchiveSerializer& writer, const TItemViewHistories& histories)
{
    const TArchiveWriteSection section(writer, TArchiveKey(k_historiesSection));
    int viewIndex = 0;
    for (auto view = histories.cbegin(); view != histories.cend(); ++view, ++viewIndex) {
        const TArchiveWriteSection viewSection(writer, TArchiveKey("ItemView", viewIndex));
        writer.writeString(view.key(), TArchiveKey("nam"));
        int cellIndex = 0;
        for (auto cell = view->cbegin(); cell != view->cend(); ++cell, ++cellIndex) {
            const TArchiveWriteSection cellSection(writer, TArchiveKey("CellHistory", cellIndex));
            writer.writeString(cell.key(), TArchiveKey("nam"));
            for (qsizetype k = 0; k < cell->size(); ++k)
                writer.writeString(cell->at(k), TArchiveKey("h", qint32(k)));
        }
    }
}

void ReadHistories(TArchiveDeserializer& reader, TItemViewHistories& histories)
{
    histories.clear();
    const TArchiveReadSection section(reader, TArchiveKey(k_historiesSection));
    if (!section.exists())
        return;
    for (qint32 i = 0;; ++i) {
        const TArchiveReadSection viewSection(reader, TArchiveKey("ItemView", i));
        if (!viewSection.exists())
            break;
        const QString viewName = reader.readString(QString(), TArchiveKey("nam"));
        if (viewName.isEmpty())
            continue;
        QHash<QString, QStringList> cells;
        for (qint32 j = 0;; ++j) {
            const TArchiveReadSection cellSection(reader, TArchiveKey("CellHistory", j));
            if (!cellSection.exists())
                break;
            const QString cellName = reader.readString(QString(), TArchiveKey("nam"));
            QStringList texts;
            for (qint32 k = 0; reader.hasKey(TArchiveKey("h", k)); ++k)
                texts << reader.readString(QString(), TArchiveKey("h", k));
            cells.insert(cellName, texts);
        }
        // A view without cells is dropped.
        if (!cells.isEmpty())
            histories.insert(viewName, cells);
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
    if (histories && !histories->isEmpty())
        WriteHistories(writer, *histories);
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
        ReadHistories(reader, *histories);
}

void ClearDialogInputHistories(QWidget* root)
{
    if (!root)
        return;
    ForEachNamedField(
        root, [](TLineEdit* box, const QByteArray&) { box->setHistory({}); }, [](ANumericSpinBox*, const QByteArray&) {});
}
