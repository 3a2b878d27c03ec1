/*
 * Maps a transition's progress from 0 to 1 onto the opacity, scale and offset of one frame. Page
 * and scaled dialog transitions share one Bezier curve, the plain fade takes Qt's built-in
 * OutQuad.
 */
#include "ui/router/TransitionCurves.h"

#include <QPointF>

namespace TransitionCurves {

namespace {

QEasingCurve bezier(qreal x1, qreal y1, qreal x2, qreal y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // A spline easing curve has to end at (1, 1).
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1.0, 1.0));
    return curve;
}

} // namespace

QEasingCurve easeOutCubic()
{
    return bezier(0.215, 0.61, 0.355, 1.0);
}

QEasingCurve easeInOut()
{
    return bezier(0.42, 0.0, 0.58, 1.0);
}

} // namespace TransitionCurves

TransitionFrame routeTransition(qreal animationValue, bool slide)
{
    const qreal t = TransitionCurves::easeOutCubic().valueForProgress(animationValue);
    // With slide, t = 0.6 gives an offset of 0.02.
    return {t, 1.0, slide ? 0.05 * (1.0 - t) : 0.0};
}

TransitionFrame scaleFadeDialogTransition(qreal animationValue)
{
    const qreal t = TransitionCurves::easeOutCubic().valueForProgress(animationValue);
    return {t, 0.95 + 0.05 * t, 0.0};
}

TransitionFrame fadeDialogTransition(qreal animationValue)
{
    return {QEasingCurve(QEasingCurve::OutQuad).valueForProgress(animationValue), 1.0, 0.0};
}
