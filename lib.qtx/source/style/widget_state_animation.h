#pragma once

// The hover fade of the application style: when a button, combo box or
// similar control leaves its hovered state, its drawing cross-fades from the
// old look to the new one over 250 ms instead of switching at once. Entering
// hover, pressing and every other change draw at once. The widget keeps the
// state and rectangle of its last animated paint in the dynamic properties
// "_cm_AnimState" and "_cm_AnimRect". Main thread only.

#include <QtWidgets/QStyle>

class QPainter;
class QStyleOption;
class QWidget;

enum class EAnimatedKind : int { Primitive = 0, Control = 1, Complex = 2 };

inline constexpr int kHoverFadeMs = 250;

// Called at the start of a drawing rule; element is the primitive, control
// or complex-control value of that kind. True when it painted a running
// fade: the caller then draws nothing more.
bool paintAnimatedWidget(const QStyle* style, QPainter* painter, const QWidget* widget, EAnimatedKind kind,
                         int element, const QStyleOption* option);
