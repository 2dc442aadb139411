#pragma once

// Curves and steps of drawing and scrolling: the stops of the painted
// linear gradients of the widget style (ten stops, 0 to 9) and the
// acceleration of the scroll bar while its repeat timer runs.

// LogCurve (step / 9, curvature).
double GradientStopPosition(int step, double curvature);
// 1 - GradientStopPosition (9 - step, curvature): the same curve from the other end.
double MirroredGradientStopPosition(int step, double curvature);
// A logarithmic curve through (0, 0) and (1, 1), bent by a curvature
// strictly between -1 and 1. Curvature 0 yields no number (NaN): the
// drawing code passes 0.3 in its place.
double LogCurve(double x, double curvature);
// The colour component of a stop, from the first stop's value to the last one's.
double GradientStopColorComponent(double from, double to, int step);
// The scroll step after a repeats out of b: from 0 on the first repeat up
// to b; b when b is 0 or less.
int ScrollAccelerationStep(int a, int b);
