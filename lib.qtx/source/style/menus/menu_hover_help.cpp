#include "lib.qtx/source/style/menus/menu_hover_help.h"

#include "lib.qtx/source/style/help/help_assistant.h"
#include "lib.qtx/source/style/help/help_text.h"
#include "lib.qtx/source/style/menus/menu.h"
#include "lib.qtx/source/style/tooltips/rich_tool_tip.h"

#include "lib.qtx/source/application/hint_texts.h"
#include "lib.qtx/source/dialogs/settings/scoped_state_tags.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QMenu>

namespace {

// The entry text as the user reads it.
QString MenuHoverPlainText(QString text)
{
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

} // namespace

void ShowMenuHoverHelp(QMenu* menu, QMouseEvent* event)
{
    if (!menu || !event || ToolTipLatency() <= 0 || IsStateTagActive<kCallingSystemFileSelector_tag>())
        return;
    if (const auto* own = qobject_cast<const TMenu*>(menu); own && !own->hoverHelpEnabled)
        return;
    QAction* action = menu->actionAt(event->position().toPoint());
    if (!action)
        return;
    QString help;
    if (!action->isEnabled())
        help = action->property("_cm_TextWhyDisabled").toString();
    if (help.isEmpty())
        help = action->whatsThis();
    const QString title = MenuHoverPlainText(action->text());
    if (help.isEmpty() || help == action->text() || help == title)
        return;
    // The help is escaped before the hint's markup joins it.
    QString body = PrepareRichText(help);
    if (const QString hint = ShortcutHintText(action, ShortcutTextBold); !hint.isEmpty())
        body += QLatin1String("<br><br>") + hint;
    const QPoint pos = menu->mapToGlobal(menu->actionGeometry(action).topRight()) + QPoint(2, 0);
    ShowRichToolTip(pos, title, body, action->icon(), menu, false);
}
