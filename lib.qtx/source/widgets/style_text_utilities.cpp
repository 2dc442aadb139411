#include "lib.qtx/source/widgets/style_text_utilities.h"

#include <QtCore/QString>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QWidget>

void SplitTextInTwoLines(const QString& text, QString* first, QString* second)
{
    QString one = text;
    QString two;
    if (text.indexOf(u' ', 1) >= 0) {
        const qsizetype middle = text.size() / 2;
        for (qsizetype k = 0; k < middle - 1; ++k) {
            qsizetype at = -1;
            if (text.at(middle - k) == u' ')
                at = middle - k;
            else if (middle + k + 1 < text.size() && text.at(middle + k + 1) == u' ')
                at = middle + k + 1;
            if (at >= 0) {
                one = text.left(at);
                two = text.mid(at + 1);
                break;
            }
        }
    }
    if (first)
        *first = one;
    if (second)
        *second = two;
}

bool IsInToolWindow(const QWidget* widget)
{
    // By class name: the docking layer that defines TToolWindow sits above this one.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->inherits("TToolWindow"))
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

QPalette::ColorGroup ColorGroupForState(QStyle::State state)
{
    if (!(state & QStyle::State_Enabled))
        return QPalette::Disabled;
    return (state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
}

QPalette::ColorGroup ColorGroupForOption(const QStyleOption* option)
{
    return option ? ColorGroupForState(option->state) : QPalette::Active;
}
