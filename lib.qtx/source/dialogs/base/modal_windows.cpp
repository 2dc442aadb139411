#include "lib.qtx/source/dialogs/base/modal_windows.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace {

constexpr char kHiddenLevel[] = "_cm_AutoHiddenLevel";

} // namespace

void RaiseActiveModalWindow(bool restore, QWidget* window)
{
    if (!window)
        return;
    const QWidget* top = window->window();
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other == top)
            continue;
        const int level = other->property(kHiddenLevel).toInt();
        if (restore) {
            if (level <= 0)
                continue;
            other->setProperty(kHiddenLevel, level - 1);
            if (level == 1)
                other->show();
            continue;
        }
        const bool stayOnTop = other->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        if (level > 0) {
            // Hidden by an outer modal window: this one keeps it hidden too.
            other->setProperty(kHiddenLevel, level + 1);
        } else if (stayOnTop && other->isVisible() && other->frameGeometry().intersects(top->frameGeometry())) {
            other->setProperty(kHiddenLevel, 1);
            other->hide();
        }
    }
}
