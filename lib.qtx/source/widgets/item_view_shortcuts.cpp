#include "lib.qtx/source/widgets/item_view_shortcuts.h"

#include <QtCore/QMetaObject>
#include <QtGui/QClipboard>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>

namespace {

class TItemViewAccess : public QAbstractItemView
{
public:
    // state() is protected; Return must not activate while a cell edits.
    static bool isEditing(const QAbstractItemView* view)
    {
        return static_cast<const TItemViewAccess*>(view)->state() == QAbstractItemView::EditingState;
    }
};

bool HasMethod(const QObject* object, const char* signature)
{
    return object->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(signature)) >= 0;
}

void PutOnClipboard(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

QString ClipboardText()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

// A copy with no copy value: the view's own copy command, one of an
// ancestor up to the window, or the display text.
void CopyWithoutValue(QAbstractItemView* view, const QModelIndex& index)
{
    if (HasMethod(view, "_copyCommand()")) {
        QMetaObject::invokeMethod(view, "_copyCommand", Qt::DirectConnection);
        return;
    }
    for (QWidget* widget = view; widget; widget = widget->parentWidget()) {
        if (HasMethod(widget, "_copyCommand(const QAbstractItemView*)")) {
            QMetaObject::invokeMethod(widget, "_copyCommand", Qt::DirectConnection,
                                      Q_ARG(const QAbstractItemView*, view));
            return;
        }
        if (widget->isWindow())
            break;
    }
    const QVariant display = index.data(Qt::DisplayRole);
    if (display.typeId() == QMetaType::QString) {
        PutOnClipboard(display.toString());
        ItemViewClipboardValue() = display;
    }
}

} // namespace

QVariant& ItemViewClipboardValue()
{
    static QVariant value;
    return value;
}

void ExecuteItemViewShortcut(int shortcut)
{
    auto* view = qobject_cast<QAbstractItemView*>(QApplication::focusWidget());
    QAbstractItemModel* model = view ? view->model() : nullptr;
    if (!model || model->rowCount() == 0)
        return;
    QModelIndex index = view->currentIndex();
    if (!index.isValid() && view->selectionModel() && view->selectionModel()->hasSelection())
        index = view->selectionModel()->selectedIndexes().value(0);

    switch (shortcut) {
    case k_itemViewDelete:
        model->setData(index, QVariant(), ShortcutDeleteRole);
        break;
    case k_itemViewCopy:
    case k_itemViewCut: {
        const QVariant value = model->data(index, ShortcutCopyValueRole);
        if (value.isValid()) {
            ItemViewClipboardValue() = QVariant();
            if (value.typeId() == QMetaType::QString) {
                PutOnClipboard(value.toString());
                ItemViewClipboardValue() = value;
            } else {
                if (QClipboard* clipboard = QGuiApplication::clipboard())
                    clipboard->clear();
                if (value.typeId() == QMetaType::Double)
                    ItemViewClipboardValue() = value;
            }
            // A model that cannot cut deletes, once the value is safe.
            if (shortcut == k_itemViewCut && !model->setData(index, QVariant(), ShortcutCutRole))
                model->setData(index, QVariant(), ShortcutDeleteRole);
        } else if (shortcut == k_itemViewCopy) {
            CopyWithoutValue(view, index);
        } else {
            model->setData(index, QVariant(), ShortcutCutRole);
        }
        break;
    }
    case k_itemViewPaste: {
        const QString text = ClipboardText();
        (void)(model->setData(index, ItemViewClipboardValue(), ShortcutPasteRole)
               || model->setData(index, text, ShortcutPasteRole)
               || model->setData(index, ItemViewClipboardValue(), Qt::EditRole)
               || model->setData(index, text, Qt::EditRole));
        break;
    }
    case k_itemViewCtrlS:
        model->setData(index, QVariant(), ShortcutCtrlSRole);
        break;
    case k_itemViewReturn:
        if (!TItemViewAccess::isEditing(view) && view->currentIndex().isValid())
            emit view->activated(view->currentIndex());
        break;
    case k_itemViewFind:
        QMetaObject::invokeMethod(view, "_FindCommand", Qt::DirectConnection);
        break;
    default:
        break;
    }
}
