#pragma once

// Small helpers of the application's own widget look: the two-line split of
// ribbon labels, the tool-window test and the palette group of a style state.

#include <QtGui/QPalette>
#include <QtWidgets/QStyle>

class QString;
class QStyleOption;
class QWidget;

// Splits at the space nearest the middle, searching outward; first gets the
// whole text when no space lies in the search window. Either output may be null.
void SplitTextInTwoLines(const QString& text, QString* first, QString* second);
// A TToolWindow among the parents, up to the first window.
bool IsInToolWindow(const QWidget* widget);
QPalette::ColorGroup ColorGroupForState(QStyle::State state);
// Null gives QPalette::Active.
QPalette::ColorGroup ColorGroupForOption(const QStyleOption* option);
