#include "lib.qtx/source/style/widgets/tool_menu_button.h"

#include "lib.qtx/source/style/icons/named_icon.h"
#include "lib.qtx/source/style/modern_style.h"

#include <QtCore/QEvent>

TToolMenuButton::TToolMenuButton(QWidget* parent)
    : QToolButton(parent)
{
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setPopupMode(QToolButton::InstantPopup);
    // The style then draws no menu arrow.
    setProperty("_cm_ForceNoPopupMenuArrow", true);
    updateIcon();
}

void TToolMenuButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange)
        updateIcon();
    QToolButton::changeEvent(event);
}

void TToolMenuButton::updateIcon()
{
    setIcon(MakeThemeAwareIcon(GetNamedIcon("dock_menu 16"), parentWidget(), 1));
}
