#pragma once

// The curves of page, dialog and fade-in transitions.

#include <QEasingCurve>

namespace TransitionCurves {

// Cubic ease-out through the control points (0.215, 0.61) and (0.355, 1.0).
QEasingCurve easeOutCubic();
// Ease-in-out through (0.42, 0.0) and (0.58, 1.0).
QEasingCurve easeInOut();

} // namespace TransitionCurves

// What one frame of a transition draws: the child at this opacity, scaled around its centre and moved
// by a fraction of its own size.
struct TransitionFrame
{
    qreal opacity = 1.0;
    qreal scale = 1.0;
    qreal offsetY = 0.0; // fraction of the child's height
};

// Pages: faded through the ease-out curve, and with slide rising from 5 % of their height below.
TransitionFrame routeTransition(qreal animationValue, bool slide);
// Dialogs such as the delete confirmation: faded in and scaled from 0.95 to 1.0 through ease-out.
TransitionFrame scaleFadeDialogTransition(qreal animationValue);
// The plain dialog fade.
TransitionFrame fadeDialogTransition(qreal animationValue);
