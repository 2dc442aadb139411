#include "lib.qtx/source/application/tool_tip_request.h"

#include "lib.qtx/source/application/application.h"

#include <QtGui/QCursor>
#include <QtWidgets/QToolTip>

void TToolTipSpec::show()
{
    if (!positionSet) {
        position = QCursor::pos();
        positionSet = true;
    }
    if (TApplication* application = TheApplication(); application && !application->sendApplicationEvent(QEvent::ToolTip))
        return;
    QToolTip::showText(position, text, anchor.data(), anchorRect, displayTime);
}
