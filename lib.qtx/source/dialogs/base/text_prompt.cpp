#include "lib.qtx/source/dialogs/base/text_prompt.h"

#include "lib.qtx/source/dialogs/base/window_placement.h"

#include <QtGui/QCursor>
#include <QtWidgets/QInputDialog>

bool AskForText(QWidget* parent, const QString& title, const QString& label, const QString& text, QString& result)
{
    QInputDialog prompt(parent);
    prompt.setTextValue(text);
    prompt.setLabelText(label);
    prompt.setWindowTitle(title);
    // The prompt is not visible yet: it is taken to be 300 by 150.
    PlaceWidgetAt(&prompt, QCursor::pos(), QPoint(-150, -80), QSize(300, 150));
    if (prompt.exec() != QDialog::Accepted)
        return false;
    const QString entered = prompt.textValue();
    if (entered == text)
        return false;
    result = entered;
    return true;
}
