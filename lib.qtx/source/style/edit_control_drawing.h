#pragma once

// The style's drawing of the small parts of edit controls: the arrow of a
// combo box, the up and down buttons of a spin box, check and radio
// indicators and arrows, all from style images. In them enabled, hovered,
// sunken and checked are the option's State_Enabled, State_MouseOver,
// State_Sunken, and State_On or State_NoChange. Main thread only.

#include <QtWidgets/QStyle>

class QPainter;
class QStyleOption;
class QStyleOptionComboBox;
class QStyleOptionSpinBox;
class QWidget;

// The arrow of a combo box: a highlight under the mouse or while pressed,
// then the down arrow when enabled.
void DrawComboBoxArrow(const QStyle* style, const QStyleOptionComboBox& option, QPainter* painter,
                       const QWidget* widget);
// subControl is SC_SpinBoxUp or SC_SpinBoxDown.
void DrawSpinBoxButton(const QStyle* style, const QStyleOptionSpinBox& option, QStyle::SubControl subControl,
                       QPainter* painter, const QWidget* widget);
// Check box, radio button and item-view check indicators, also inside menu
// items (which give the small icon size); always true.
bool DrawIndicatorImage(const QStyle* style, QStyle::PrimitiveElement element, const QStyleOption& option,
                        QPainter* painter, const QWidget* widget);

// The looks of an arrow: 0 small, 1 the long arrow, 2 the big drop-down.
enum class EArrowImage : int { Small = 0, Long = 1, Big = 2 };
// PE_IndicatorArrow{Up,Down,Left,Right} and PE_IndicatorCornerArrow; false
// for a rectangle at most one pixel wide or high.
bool DrawArrowImage(QStyle::PrimitiveElement element, const QStyleOption& option, QPainter* painter,
                    const QWidget* widget, EArrowImage variant);
// The arrow look of the widget that asks for an arrow primitive.
EArrowImage ArrowImageFor(const QWidget* widget);
