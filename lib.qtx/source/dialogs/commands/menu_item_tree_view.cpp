#include "lib.qtx/source/dialogs/commands/menu_item_tree_view.h"

#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/application/rich_text.h"
#include "lib.qtx/source/dialogs/commands/action_item_model.h"
#include "lib.qtx/source/dialogs/commands/command_tree_hooks.h"
#include "lib.qtx/source/dialogs/commands/customize_command_dialog.h"
#include "lib.qtx/source/dialogs/commands/menu_item_node.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using namespace MenuEntryFlag;

TMenuItemTreeView::TMenuItemTreeView(QWidget* parent)
    : QTreeView(parent)
{
}

TMenuItemTreeView::~TMenuItemTreeView() = default;

void TMenuItemTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    if (!m_dialog)
        return;
    const auto* itemModel = qobject_cast<const TActionItemModel*>(model());
    const TMenuItemNode* node = itemModel && current.isValid() ? itemModel->nodeOf(current) : nullptr;
    if (node) {
        const QString description = ActionHelpText(node->key).replace(QLatin1String("%1"), QString());
        QString image;
        QIcon icon;
        if (ActionIcon(node->key, icon, node->registry, 1) && !icon.isNull()) {
            const int side = qRound(64 / devicePixelRatioF());
            image = HtmlPixmapTag(icon.pixmap(side, side), 0, 2);
        }
        m_dialog->infoLabel()->setText(image + HtmlFontColor(description, CommandSchemeColor(1)));
    }
    const bool editable = node && (node->flags & kShortcutEditable) &&
                          !(node->flags & (kSeparator | kMenu | kSubMenu));
    m_dialog->editShortcutButton()->setEnabled(editable);
}
