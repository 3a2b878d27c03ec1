/*
 * Draws a vector picture of a light fixture, chosen by its type, scaled to the given area and lit
 * in a tint that stands for its colour temperature. paint moves the origin to the area's corner,
 * wraps the painter in a Canvas, lays down a soft glow and hands over to one drawing function per
 * shape. Those functions paint back to front, shadows before bodies and lenses before highlights,
 * so the order of their calls is part of the picture. Main shapes scale with width and height,
 * while many corner radii, margins and line widths are fixed pixels, which is why some details are
 * skipped on small areas. Drawings that repeat a part take its count from repeatedParts, whose
 * lower bounds keep their spacing formulas from dividing by zero.
 */
#include "ui/fixturetypes/FixtureTypeIconPainter.h"

#include <QConicalGradient>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "ui/theme/AppFonts.h"

namespace {

constexpr QRgb kDarkest = 0xFF1A1A1A;
constexpr QRgb kDark = 0xFF2A2A2A;
constexpr QRgb kMid = 0xFF454545;
constexpr QRgb kLight = 0xFF666666;
constexpr QRgb kWhite = 0xFFFFFFFF;

using Stop = std::pair<qreal, QColor>;

// Scales the alpha the colour already has instead of replacing it: 0.5 on a colour at 0.8 gives
// 0.4. The QRgb constructor of QColor ignores the alpha byte, so translucent colours are made
// through here.
QColor alpha(const QColor& colour, qreal opacity)
{
    QColor c = colour;
    c.setAlphaF(static_cast<float>(colour.alphaF() * opacity));
    return c;
}

QColor black(qreal opacity)
{
    return alpha(QColor(0xFF000000), opacity);
}

QColor white(qreal opacity)
{
    return alpha(QColor(kWhite), opacity);
}

enum class Direction { leftToRight, topToBottom, diagonal };

// Spreads the colours evenly from 0 to 1, so three land at 0, 0.5 and 1. It needs at least two, as
// a single one would divide zero by zero.
void addStops(QGradient& gradient, std::initializer_list<QColor> colours)
{
    const auto n = static_cast<qreal>(colours.size() - 1);
    int i = 0;
    for (const QColor& c : colours) {
        gradient.setColorAt(i / n, c);
        ++i;
    }
}

void addStops(QGradient& gradient, std::initializer_list<Stop> stops)
{
    for (const auto& [at, c] : stops) {
        gradient.setColorAt(at, c);
    }
}

// S is deduced from the braces, which picks the addStops overload: plain colours are spaced
// evenly, Stop pairs keep their own positions.
template <typename S> QBrush linear(const QRectF& r, Direction direction, std::initializer_list<S> stops)
{
    const QPointF end = direction == Direction::leftToRight ? QPointF(r.right(), r.top())
        : direction == Direction::topToBottom               ? QPointF(r.left(), r.bottom())
                                                            : r.bottomRight();
    QLinearGradient g(r.topLeft(), end);
    addStops(g, stops);
    return g;
}

// Centred on the box, or moved by a fraction of its half-size; the radius is half its shorter side.
template <typename S>
QBrush radial(const QRectF& box, std::initializer_list<S> stops, qreal fx = 0, qreal fy = 0)
{
    // With fx at -0.25, a box 40 px wide has its centre moved 5 px to the left. Past the radius
    // the last stop's colour carries on, which fills the long ends of wide boxes.
    const QPointF centre = box.center() + QPointF(fx * box.width() / 2, fy * box.height() / 2);
    QRadialGradient g(centre, std::min(box.width(), box.height()) / 2);
    addStops(g, stops);
    return g;
}

// One clockwise turn from the right: the conical gradient turns the other way, so its stops are mirrored.
QBrush sweep(const QPointF& centre, std::initializer_list<QColor> colours)
{
    QConicalGradient g(centre, 0);
    const auto n = static_cast<qreal>(colours.size() - 1);
    int i = 0;
    for (const QColor& c : colours) {
        g.setColorAt(1.0 - i / n, c);
        ++i;
    }
    return g;
}

// A stop at 0.25 goes to 0.75, which the conical gradient reaches at the bottom, a quarter turn
// clockwise from the right. First and last colours should match, or a hard seam shows at the
// right.
QBrush sweep(const QPointF& centre, std::initializer_list<Stop> stops)
{
    QConicalGradient g(centre, 0);
    for (const auto& [at, c] : stops) {
        g.setColorAt(1.0 - at, c);
    }
    return g;
}

QRectF box(qreal cx, qreal cy, qreal width, qreal height)
{
    return {cx - width / 2, cy - height / 2, width, height};
}

QRectF span(qreal left, qreal top, qreal right, qreal bottom)
{
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// Shrinks to nothing rather than turning inside out when the drawing is too small for the inset.
QRectF inset(const QRectF& r, qreal dx, qreal dy)
{
    // A 10 px width inset by 6 would come to -2 and becomes 0, still on the same centre; rrect and
    // oval then draw nothing for it.
    const qreal w = std::max<qreal>(0, r.width() - 2 * dx);
    const qreal h = std::max<qreal>(0, r.height() - 2 * dy);
    return box(r.center().x(), r.center().y(), w, h);
}

QRectF inset(const QRectF& r, qreal d)
{
    return inset(r, d, d);
}

QRectF circleBox(const QPointF& c, qreal radius)
{
    return box(c.x(), c.y(), 2 * radius, 2 * radius);
}

// Wraps the painter with the area's size and the tint for the length of one paint call; it holds a
// reference, so the painter must outlive it. Its drawing helpers set both pen and brush first, so
// no shape depends on what the previous one left behind. Coordinates start at the area's top left
// corner.
class Canvas
{
public:
    Canvas(QPainter& painter, qreal width, qreal height, const QColor& tint)
        : p(painter)
        , w(width)
        , h(height)
        , t(tint)
    { }

    QPainter& p;
    const qreal w;
    const qreal h;
    const QColor t;

    QColor tint(qreal opacity = 1.0) const { return alpha(t, opacity); }

    void rrect(const QRectF& r, qreal radius, const QBrush& brush)
    {
        if (r.isEmpty()) {
            return;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(brush);
        p.drawRoundedRect(r, radius, radius);
    }

    // A radius of 0 makes Qt draw a plain rectangle, and the check for empty boxes in rrect still
    // applies.
    void rect(const QRectF& r, const QBrush& brush) { rrect(r, 0, brush); }

    // Draws the same shape in translucent black, moved right and down by d. Call it before the
    // body, which then covers all but the offset edge.
    void shadow(const QRectF& r, qreal radius, qreal d, qreal opacity)
    {
        rrect(r.translated(d, d), radius, black(opacity));
    }

    void oval(const QRectF& r, const QBrush& brush)
    {
        if (r.isEmpty()) {
            return;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(brush);
        p.drawEllipse(r);
    }

    void circle(const QPointF& c, qreal radius, const QBrush& brush) { oval(circleBox(c, radius), brush); }

    void path(const QPainterPath& shape, const QBrush& brush)
    {
        p.setPen(Qt::NoPen);
        p.setBrush(brush);
        p.drawPath(shape);
    }

    // Only sets up the pen and clears the brush; the caller draws. Since filling helpers switch
    // the pen off, call this again after any of them before drawing an outline.
    void stroke(const QColor& colour, qreal width, bool round)
    {
        QPen pen(colour, width);
        pen.setCapStyle(round ? Qt::RoundCap : Qt::FlatCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
    }

    void line(QPointF a, QPointF b, const QColor& colour, qreal width, bool round = false)
    {
        stroke(colour, width, round);
        p.drawLine(a, b);
    }

    // Radians, 0 pointing right and growing clockwise; Qt counts sixteenths of a degree the other way.
    void arc(const QPointF& c, qreal radius, qreal start, qreal sweepAngle, const QColor& colour, qreal width)
    {
        stroke(colour, width, true);
        const auto sixteenths
            = [](qreal radians) { return static_cast<int>(std::lround(-radians * 180.0 / M_PI * 16)); };
        // For a start of -0.8 and a sweep of 1.2 this passes 733 and -1100: from about 46 degrees
        // above the right, clockwise to about 23 degrees below it.
        p.drawArc(circleBox(c, radius), sixteenths(start), sixteenths(sweepAngle));
    }

    QPointF centre() const { return {w / 2, h / 2}; }
};

// The radius of 0.7 widths goes well beyond the sides and almost to the corners of a square area,
// at 0.707. Nothing here clips it, so a caller that wants a sharp edge sets its own clip.
void background(Canvas& c)
{
    const QRectF disc = circleBox(c.centre(), 0.7 * c.w);
    c.oval(disc,
        radial(disc,
            {Stop{0, c.tint(0.7)}, Stop{0.3, c.tint(0.3)}, Stop{0.7, c.tint(0.1)}, Stop{1, c.tint(0)}}));
}

// k is the width divided by the height, so at 100 px wide the body is 75 px by 37.5 for k = 2.
// Frame, recess and lens are nested by fixed insets of 4 and 3 px.
void troffer(Canvas& c, qreal k, int lamps)
{
    const QRectF b = box(c.w / 2, c.h / 2, 0.75 * c.w, 0.75 * c.w / k);
    c.shadow(b, 4, 3, 0.15);
    c.rrect(b, 4,
        linear(b, Direction::diagonal,
            {Stop{0, QColor(kLight)}, Stop{0.5, QColor(kMid)}, Stop{1, QColor(kDark)}}));
    const QRectF i = inset(b, 4);
    c.rrect(i, 2, QColor(kDark));
    const QRectF l = inset(i, 3);
    c.rrect(l, 1, radial(l, {Stop{0, QColor(kWhite)}, Stop{0.6, c.tint()}, Stop{1, c.tint(0.9)}}));
    // The three troffer shapes share one divider rule, so passing troffer2x4 serves them all.
    // Three lamps give two dividers, at one and two thirds of the lens.
    const int dividers = FixtureTypeIconPainter::repeatedParts(FixtureType::troffer2x4, lamps);
    // The lines stop 4 px short of both lens edges, so a lens of 8 px or less has no room for
    // them. With k = 3.5 at 100 px wide the lens is about 7.4 px high and stays undivided.
    if (dividers > 0 && l.height() > 8) {
        const int sections = dividers + 1;
        for (int j = 1; j < sections; ++j) {
            const qreal x = l.left() + j * l.width() / sections;
            c.line({x, l.top() + 4}, {x, l.bottom() - 4}, alpha(QColor(kDark), 0.15), 2);
        }
    }
    // The highlight is inset 8 px at each end; at 16 px or less its ends would meet or cross.
    if (l.width() > 16) {
        c.line({l.left() + 8, l.top() + 6}, {l.right() - 8, l.top() + 6}, white(0.4), 2, true);
    }
}

// Builds the fixture from concentric discs, each smaller one covering the middle of the last, so
// what remains visible of each is a ring. The order from large to small must stay. The two arcs
// are reflections and lie inside the lens, whose radius is 0.6 r.
void recessedCan(Canvas& c)
{
    const qreal r = 0.35 * c.w;
    const QPointF o = c.centre();
    c.circle(o, r + 8, black(0.1));
    c.circle(o, r,
        sweep(o,
            {Stop{0, QColor(kLight)}, Stop{0.25, QColor(kMid)}, Stop{0.5, QColor(kDark)},
                Stop{0.75, QColor(kMid)}, Stop{1, QColor(kLight)}}));
    c.circle(o, 0.85 * r, QColor(kDark));
    c.circle(o, 0.75 * r, QColor(kDarkest));
    const QRectF lens = circleBox(o, 0.6 * r);
    c.oval(lens, radial(lens, {Stop{0, QColor(kWhite)}, Stop{0.5, c.tint()}, Stop{1, c.tint(0.8)}}));
    c.arc(o, 0.42 * r, -0.8, 1.2, white(0.35), 3);
    c.arc(o, 0.24 * r, 2.0, 0.8, white(0.2), 2);
}

// The swept disc is 5% smaller than the dark one below it, which leaves a thin dark rim. The lens
// gradient's bright centre sits up and to the left, on the side away from the shadow.
void surfaceMount(Canvas& c)
{
    const qreal r = 0.35 * c.w;
    const QPointF o = c.centre();
    c.circle(o + QPointF(3, 3), r, black(0.12));
    c.circle(o, r, QColor(kDark));
    c.circle(
        o, 0.95 * r, sweep(o, {QColor(kMid), QColor(kLight), QColor(kMid), QColor(kDark), QColor(kMid)}));
    const QRectF lens = circleBox(o, 0.85 * r);
    c.oval(lens,
        radial(lens, {Stop{0, QColor(kWhite)}, Stop{0.5, c.tint()}, Stop{1, c.tint(0.85)}}, -0.25, -0.25));
    c.arc(o, 0.6 * r, -1.0, 1.0, white(0.4), 4);
}

void pendant(Canvas& c)
{
    const qreal w = c.w;
    const qreal h = c.h;
    c.rrect(box(w / 2, 0.06 * h, 0.15 * w, 0.04 * h), 4, QColor(kDark));
    c.line({w / 2, 0.08 * h}, {w / 2, 0.32 * h}, QColor(kMid), 3);

    // The shadow has its own outline: it shares the shade's left side but reaches further right
    // and down, on top of the 4 px shift.
    QPainterPath shadow;
    shadow.moveTo(0.38 * w, 0.34 * h);
    shadow.quadTo(0.18 * w, 0.5 * h, 0.22 * w, 0.72 * h);
    shadow.lineTo(0.82 * w, 0.76 * h);
    shadow.quadTo(0.86 * w, 0.52 * h, 0.66 * w, 0.38 * h);
    shadow.closeSubpath();
    c.path(shadow.translated(4, 4), black(0.12));

    QPainterPath shade;
    shade.moveTo(0.38 * w, 0.34 * h);
    shade.quadTo(0.18 * w, 0.5 * h, 0.22 * w, 0.72 * h);
    shade.lineTo(0.78 * w, 0.72 * h);
    shade.quadTo(0.82 * w, 0.5 * h, 0.62 * w, 0.34 * h);
    shade.closeSubpath();
    c.path(shade,
        linear(shade.boundingRect(), Direction::diagonal,
            {Stop{0, QColor(kLight)}, Stop{0.4, QColor(kMid)}, Stop{1, QColor(kDark)}}));

    c.line({0.26 * w, 0.72 * h}, {0.74 * w, 0.72 * h}, QColor(kLight), 3, true);
    // The gradient box is larger than the oval, but its radius is half the shorter side, 0.1 h. On
    // a 100 px square the light fades out 10 px from the centre, while the oval reaches 22.5 px
    // sideways and cuts it at 6 px vertically.
    c.oval(box(w / 2, 0.75 * h, 0.45 * w, 0.12 * h),
        radial(box(w / 2, 0.75 * h, 0.5 * w, 0.2 * h),
            {Stop{0, c.tint()}, Stop{0.5, c.tint(0.6)}, Stop{1, c.tint(0)}}));
}

// Seen from the side, built left to right: wall plate, arm, shade. The neighbours share the edges
// at 0.22 and 0.42 of the width, so moving one means moving the next.
void sconce(Canvas& c)
{
    const qreal w = c.w;
    const qreal h = c.h;
    const QRectF plate = span(0.12 * w, 0.32 * h, 0.22 * w, 0.68 * h);
    c.shadow(plate, 4, 2, 0.1);
    c.rrect(plate, 4, linear(plate, Direction::leftToRight, {QColor(kLight), QColor(kMid), QColor(kDark)}));
    const QRectF arm = span(0.22 * w, h / 2 - 4, 0.42 * w, h / 2 + 4);
    c.rrect(arm, 2, linear(arm, Direction::leftToRight, {QColor(kMid), QColor(kDark)}));
    const QRectF shade = span(0.42 * w, 0.22 * h, 0.70 * w, 0.78 * h);
    c.shadow(shade, 8, 3, 0.1);
    c.rrect(shade, 8, linear(shade, Direction::leftToRight, {c.tint(0.6), QColor(kWhite), c.tint(0.6)}));
    // The line keeps 16 px from the shade's top and bottom. The shade takes 0.56 of the height, so
    // the line appears once the area is taller than about 57 px.
    if (shade.height() > 32) {
        c.line({0.42 * w + 10, 0.22 * h + 16}, {0.42 * w + 10, 0.78 * h - 16}, white(0.35), 3, true);
    }
    // One gradient for both bands, fixed to the area's top edge.
    QLinearGradient bands(QPointF(0, 0), QPointF(0, 10));
    bands.setColorAt(0, QColor(kLight));
    bands.setColorAt(1, QColor(kDark));
    c.rrect(span(0.42 * w, 0.22 * h, 0.70 * w, 0.22 * h + 10), 4, bands);
    c.rrect(span(0.42 * w, 0.78 * h - 10, 0.70 * w, 0.78 * h), 4, bands);
}

void wallPack(Canvas& c)
{
    const QRectF hs = box(c.w / 2, 0.48 * c.h, 0.58 * c.w, 0.55 * c.h);
    c.shadow(hs, 6, 3, 0.12);
    c.rrect(hs, 6,
        linear(hs, Direction::diagonal,
            {Stop{0, QColor(kMid)}, Stop{0.5, QColor(kDark)}, Stop{1, QColor(kDarkest)}}));
    // t is the lower edge of the light strip along the top, and the five fins are counted from it.
    // They fall between 0.14 and 0.38 of the housing's height, clear of the lens that starts at
    // 0.52.
    const qreal t = hs.top() + 0.08 * hs.height();
    for (int j = 1; j <= 5; ++j) {
        const qreal y = t + j * 0.06 * hs.height();
        c.line({hs.left() + 8, y}, {hs.right() - 8, y}, black(0.25), 1);
    }
    c.rect(span(hs.left(), hs.top(), hs.right(), t), QColor(kLight));
    const QRectF lens
        = span(hs.left() + 10, hs.top() + 0.52 * hs.height(), hs.right() - 10, hs.top() + 0.92 * hs.height());
    c.rrect(lens, 4, linear(lens, Direction::topToBottom, {white(0.9), c.tint(), c.tint(0.85)}));
    // Four lines divide the lens into five equal bands; they start 4 px inside its edges, because
    // the lens itself is inset 10 px from the housing.
    for (int j = 1; j <= 4; ++j) {
        const qreal y = lens.top() + j * lens.height() / 5;
        c.line({hs.left() + 14, y}, {hs.right() - 14, y}, white(0.15), 1);
    }
}

void bay(Canvas& c)
{
    const qreal w = c.w;
    const qreal h = c.h;
    c.line({w / 2, 0}, {w / 2, 0.22 * h}, QColor(kMid), 4);
    c.circle({w / 2, 0.04 * h}, 6, QColor(kLight));
    c.oval(box(w / 2 + 4, 0.48 * h, 0.68 * w, 0.28 * h), black(0.12));
    const QRectF o = box(w / 2, 0.45 * h, 0.68 * w, 0.26 * h);
    // Moving the centre up by a quarter of the oval's height puts the light on top of the housing
    // and leaves its lower part dark.
    c.oval(o, radial(o, {Stop{0, QColor(kLight)}, Stop{0.5, QColor(kMid)}, Stop{1, QColor(kDark)}}, 0, -0.5));
    for (int j = 1; j <= 5; ++j) {
        const qreal y = o.top() + 0.3 * o.height() + j * 0.08 * o.height();
        c.line({o.left() + 0.15 * o.width(), y}, {o.right() - 0.15 * o.width(), y}, black(0.2), 1);
    }
    const QRectF lens = box(w / 2, 0.52 * h, 0.48 * w, 0.12 * h);
    c.oval(lens, radial(lens, {Stop{0, QColor(kWhite)}, Stop{0.6, c.tint()}, Stop{1, c.tint(0.7)}}));
    const QRectF ring = inset(lens, 4);
    // drawEllipse is called directly here and bypasses the check in oval, so it is repeated. The
    // lens is 0.12 of the height, so the ring has no height left in areas up to about 66 px; at
    // 100 px it is 4 px high.
    if (!ring.isEmpty()) {
        c.stroke(white(0.15), 1, false);
        c.p.drawEllipse(ring);
    }
}

// A long body with an 8 px cap at each end and a diffuser between them. The diffuser's 12 px side
// inset leaves a 4 px gap to the caps.
void strip(Canvas& c, int lamps)
{
    const QRectF b = box(c.w / 2, c.h / 2, 0.88 * c.w, 0.14 * c.h);
    c.shadow(b, 4, 2, 0.1);
    c.rrect(b, 4,
        linear(b, Direction::topToBottom,
            {Stop{0, QColor(kLight)}, Stop{0.4, QColor(kMid)}, Stop{1, QColor(kDark)}}));
    c.rrect(QRectF(b.left(), b.top(), 8, b.height()), 2, QColor(kDark));
    c.rrect(QRectF(b.right() - 8, b.top(), 8, b.height()), 2, QColor(kDark));
    const QRectF l = inset(b, 12, 4);
    c.rrect(l, 2, linear(l, Direction::leftToRight, {c.tint(0.75), QColor(kWhite), c.tint(0.75)}));
    const int n = FixtureTypeIconPainter::repeatedParts(FixtureType::stripLight, lamps);
    for (int j = 0; j < n; ++j) {
        // Dots run from 6 px inside the diffuser's left end to 6 px inside its right. In a 100 px
        // area with six dots that is 24 to 76 in steps of 10.4. There are at least six, so n - 1
        // is not zero.
        c.circle({l.left() + 6 + j * (l.width() - 12) / (n - 1), l.center().y()}, 2.5, QColor(kWhite));
    }
}

void track(Canvas& c, int lamps)
{
    const qreal w = c.w;
    const qreal h = c.h;
    const QRectF rail = span(0.08 * w, 0.18 * h, 0.92 * w, 0.18 * h + 12);
    c.shadow(rail, 2, 2, 0.1);
    c.rrect(rail, 2, linear(rail, Direction::topToBottom, {QColor(kLight), QColor(kDark)}));
    c.line({rail.left() + 8, rail.center().y()}, {rail.right() - 8, rail.center().y()}, black(0.3), 2);
    const int n = FixtureTypeIconPainter::repeatedParts(FixtureType::trackLight, lamps);
    // Each head sits in the middle of an equal slot rather than at the ends, so a single head is
    // centred without a special case. Three heads at 100 px wide stand at about 26.7, 50 and 73.3.
    const qreal slot = 0.7 * w / n;
    for (int j = 0; j < n; ++j) {
        const qreal x = 0.15 * w + slot / 2 + j * slot;
        c.rect(span(x - 4, rail.bottom(), x + 4, rail.bottom() + 0.08 * h), QColor(kMid));
        c.circle({x, rail.bottom() + 0.1 * h}, 8, QColor(kLight));
        // Moving before rotating turns each head about its own centre, by 0.35 radians or about 20
        // degrees clockwise. Without the save and restore the next head would inherit this
        // position and tilt.
        c.p.save();
        c.p.translate(x, rail.bottom() + 0.22 * h);
        c.p.rotate(0.35 * 180.0 / M_PI);
        const QRectF can = span(-0.04 * w, -0.09 * h, 0.04 * w, 0.09 * h);
        const qreal radius = 0.024 * w;
        c.shadow(can, radius, 2, 0.15);
        c.rrect(can, radius,
            linear(can, Direction::leftToRight,
                {Stop{0, QColor(kLight)}, Stop{0.5, QColor(kDark)}, Stop{1, QColor(kMid)}}));
        const QRectF lens = span(-0.028 * w, 0.054 * h, 0.028 * w, 0.081 * h);
        c.rrect(lens, 2, radial(lens, {QColor(kWhite), c.tint()}));
        c.p.restore();
    }
}

void undercabinet(Canvas& c, int lamps)
{
    const QRectF b = span(0.08 * c.w, 0.42 * c.h, 0.92 * c.w, 0.54 * c.h);
    c.shadow(b, 4, 2, 0.1);
    c.rrect(b, 4, linear(b, Direction::topToBottom, {QColor(kLight), QColor(kMid), QColor(kDark)}));
    // The diffuser lies low in the body: it starts 40% above the bottom edge and is 35% high,
    // which leaves a 5% lip below.
    const QRectF d(b.left() + 6, b.bottom() - 0.4 * b.height(), b.width() - 12, 0.35 * b.height());
    c.rrect(d, 2, linear(d, Direction::leftToRight, {c.tint(0.7), QColor(kWhite), c.tint(0.7)}));
    const int n = FixtureTypeIconPainter::repeatedParts(FixtureType::undercabinet, lamps);
    for (int j = 0; j < n; ++j) {
        // The lower bound of four dots keeps n - 1 above zero. At 100 px wide, four dots go from
        // 22 to 78, about 18.7 px apart.
        c.circle({d.left() + 8 + j * (d.width() - 16) / (n - 1), d.center().y()}, 3, QColor(kWhite));
    }
}

// The sign keeps its own greens and off-whites whatever the tint, which shows here just in the
// glow that paint laid down earlier. The letters are drawn as strokes, so no font is needed.
void exitSign(Canvas& c)
{
    const QRectF cs = box(c.w / 2, c.h / 2, 0.72 * c.w, 0.38 * c.h);
    c.shadow(cs, 4, 3, 0.12);
    c.rrect(cs, 4, linear(cs, Direction::topToBottom, {QColor(0xFFFAFAFA), QColor(0xFFE8E8E8)}));
    const QRectF panel = inset(cs, 8);
    c.rrect(panel, 2, QColor(0xFF1B5E20));
    c.rrect(inset(panel, 4), 1, radial(panel, {QColor(0xFF4CAF50), QColor(0xFF2E7D32)}));

    const QColor ink(0xFF81C784);
    const qreal x0 = panel.left();
    const qreal pw = panel.width();
    // Letters take the middle half of the panel's height: with a 22 px panel they are 11 px tall.
    // Their width e and their positions are fractions of the panel's width, so the word scales
    // with it.
    const qreal top = panel.center().y() - panel.height() / 4;
    const qreal bottom = panel.center().y() + panel.height() / 4;
    const qreal middle = panel.center().y();
    const qreal e = 0.15 * pw;
    const auto stroke = [&](QPointF a, QPointF b) { c.line(a, b, ink, 4, true); };
    const qreal ex = x0 + 0.12 * pw;
    stroke({ex, top}, {ex, bottom});
    stroke({ex, top}, {ex + e, top});
    stroke({ex, middle}, {ex + 0.7 * e, middle});
    stroke({ex, bottom}, {ex + e, bottom});
    const qreal xx = x0 + 0.32 * pw;
    stroke({xx, top}, {xx + e, bottom});
    stroke({xx + e, top}, {xx, bottom});
    const qreal ix = x0 + 0.54 * pw + e / 2;
    stroke({ix, top}, {ix, bottom});
    const qreal tx = x0 + 0.72 * pw;
    stroke({tx, top}, {tx + e, top});
    stroke({tx + e / 2, top}, {tx + e / 2, bottom});
}

void emergency(Canvas& c)
{
    const QRectF b = box(c.w / 2, 0.35 * c.h, 0.58 * c.w, 0.22 * c.h);
    c.shadow(b, 6, 3, 0.12);
    c.rrect(b, 6, linear(b, Direction::diagonal, {QColor(0xFFFAFAFA), QColor(0xFFE0E0E0)}));
    // rrect switches the pen off, so the outline takes a second pass over the same box.
    c.stroke(QColor(0xFFCCCCCC), 1, false);
    c.p.drawRoundedRect(b, 6, 6);
    c.rrect(span(b.right() - 28, b.top() + 10, b.right() - 10, b.top() + 22), 2, QColor(0xFFBDBDBD));
    // 19 px from the right edge is the middle of the small plate above, which spans 28 to 10 px
    // from it, so the two line up.
    c.circle({b.right() - 19, b.bottom() - 14}, 5, QColor(0xFF4CAF50));
    c.circle({b.right() - 19, b.bottom() - 14}, 3, QColor(0xFF81C784));
    const qreal r = 0.14 * c.w;
    const qreal cy = 0.62 * c.h;
    // Each head comes after its stem and covers the stem's lower end. The heads' shells have fixed
    // greys; their lenses carry the tint.
    for (const qreal x : {0.3 * c.w, 0.7 * c.w}) {
        c.rect(span(x - 4, b.bottom(), x + 4, b.bottom() + 0.08 * c.h), QColor(0xFFBDBDBD));
        c.circle({x + 2, cy + 2}, r, black(0.1));
        const QRectF head = circleBox({x, cy}, r);
        c.oval(head, radial(head, {QColor(0xFFF5F5F5), QColor(0xFFD0D0D0)}, -0.3, -0.3));
        const QRectF lens = circleBox({x, cy}, 0.65 * r);
        c.oval(lens, radial(lens, {Stop{0, QColor(kWhite)}, Stop{0.5, c.tint()}, Stop{1, c.tint(0.8)}}));
        c.arc({x, cy}, 0.455 * r, -0.8, 0.8, white(0.4), 3);
    }
}

void bollard(Canvas& c)
{
    const qreal w = c.w;
    const qreal h = c.h;
    c.oval(box(w / 2, 0.95 * h, 0.35 * w, 0.06 * h), black(0.15));
    // The shadow is narrower than the post and moved 3 px right, so at 100 px wide it ends at 62
    // against the post's 60 and shows as a 2 px edge.
    c.rrect(span(0.41 * w + 3, 0.35 * h, 0.59 * w + 3, 0.93 * h), 4, black(0.1));
    const QRectF post = span(0.4 * w, 0.35 * h, 0.6 * w, 0.93 * h);
    c.rrect(post, 4,
        linear(post, Direction::leftToRight,
            {Stop{0, QColor(kLight)}, Stop{0.3, QColor(kMid)}, Stop{0.7, QColor(kDark)},
                Stop{1, QColor(kMid)}}));
    const QRectF band = span(0.38 * w, 0.22 * h, 0.62 * w, 0.35 * h);
    c.rrect(band, 3, linear(band, Direction::topToBottom, {c.tint(0.8), c.tint(), c.tint(0.8)}));
    const QRectF cap = span(0.37 * w, 0.16 * h, 0.63 * w, 0.22 * h);
    c.rrect(cap, 4, radial(cap, {QColor(kLight), QColor(kMid), QColor(kDark)}, 0, -0.5));
    // The cap is 0.26 of the width and the highlight is inset 8 px at each end, so it needs an
    // area wider than about 61 px.
    if (cap.width() > 16) {
        c.line({0.37 * w + 8, 0.16 * h + 4}, {0.63 * w - 8, 0.16 * h + 4}, white(0.25), 2, true);
    }
}

void flood(Canvas& c)
{
    const qreal w = c.w;
    const qreal h = c.h;
    const QRectF bracket = span(0.44 * w, 0.08 * h, 0.56 * w, 0.30 * h);
    c.rrect(
        bracket, 2, linear(bracket, Direction::leftToRight, {QColor(kLight), QColor(kMid), QColor(kDark)}));
    c.circle({0.22 * w, 0.28 * h}, 6, QColor(kLight));
    c.circle({0.78 * w, 0.28 * h}, 6, QColor(kLight));
    // The housing is a trapezoid that widens downwards, from 0.64 of the width to 0.76. The path
    // is reused, shifted by 3 px, for the shadow.
    QPainterPath housing;
    housing.moveTo(0.18 * w, 0.28 * h);
    housing.lineTo(0.82 * w, 0.28 * h);
    housing.lineTo(0.88 * w, 0.72 * h);
    housing.lineTo(0.12 * w, 0.72 * h);
    housing.closeSubpath();
    c.path(housing.translated(3, 3), black(0.12));
    c.path(housing,
        linear(housing.boundingRect(), Direction::topToBottom,
            {Stop{0, QColor(kMid)}, Stop{0.5, QColor(kDark)}, Stop{1, QColor(kDarkest)}}));
    for (int j = 1; j <= 5; ++j) {
        const qreal y = 0.3 * h + j * 0.065 * h;
        const qreal i = 0.08 * (y - 0.28 * h);
        c.line({0.22 * w + i, y}, {0.78 * w - i, y}, black(0.3), 1);
    }
    const QRectF lens = span(0.24 * w, 0.36 * h, 0.76 * w, 0.64 * h);
    c.rrect(lens, 4, radial(lens, {Stop{0, QColor(kWhite)}, Stop{0.5, c.tint()}, Stop{1, c.tint(0.85)}}));
    const QColor grid = alpha(QColor(kDark), 0.15);
    // Three lines across and five down split the lens into four rows and six columns, each line
    // stopping 8 px short of the lens edges.
    for (int j = 1; j <= 3; ++j) {
        const qreal y = lens.top() + j * lens.height() / 4;
        c.line({lens.left() + 8, y}, {lens.right() - 8, y}, grid, 1);
    }
    for (int j = 1; j <= 5; ++j) {
        const qreal x = lens.left() + j * lens.width() / 6;
        c.line({x, lens.top() + 8}, {x, lens.bottom() - 8}, grid, 1);
    }
}

void chandelier(Canvas& c, int lamps)
{
    const qreal w = c.w;
    const qreal h = c.h;
    const QColor brass(0xFF9E8B6E);
    c.rrect(box(w / 2, 0.05 * h, 0.12 * w, 0.035 * h), 4, QColor(0xFF6B5A45));
    // One pen serves the whole chain, as the loop calls drawEllipse directly and nothing in it
    // changes the pen.
    c.stroke(brass, 2, false);
    for (int j = 0; j <= 3; ++j) {
        const qreal y = 0.08 * h + j * 0.06 * h;
        c.p.drawEllipse(span(w / 2 - 4, y - 7, w / 2 + 4, y + 7));
    }
    const QPointF hub(w / 2, 0.35 * h);
    c.circle(hub, 0.07 * w,
        radial(box(hub.x(), hub.y(), 0.16 * w, 0.16 * w), {QColor(0xFFBBA882), brass, QColor(0xFF6B5A45)},
            -0.3, -0.3));
    const int n = FixtureTypeIconPainter::repeatedParts(FixtureType::chandelier, lamps);
    // k is the middle index, so (j - k) / k runs from -1 to 1 and the arms spread evenly about the
    // hub. Three arms end at 0.15, 0.5 and 0.85 of the width; the minimum of three keeps k at 1 or
    // more.
    const qreal k = (n - 1) / 2.0;
    const qreal y = 0.57 * h;
    for (int j = 0; j < n; ++j) {
        const qreal x = w / 2 + 0.35 * w * (j - k) / k;
        QPainterPath arm(hub);
        arm.quadTo((w / 2 + x) / 2, 0.43 * h, x, y);
        // The pen has to be set again for each arm, since the shapes filled at the end of the
        // previous round switched it off.
        c.stroke(brass, 3, true);
        c.p.drawPath(arm);
        c.oval(span(x - 9, y, x + 9, y + 8), brass);
        c.rrect(span(x - 5, y - 20, x + 5, y + 4), 2, QColor(0xFFF5F0E6));
        // The gradient's box is larger than the flame: its radius is 12 px while the flame reaches
        // 8 px at most from the centre, so the light is cut off before it fades to nothing.
        c.oval(span(x - 5, y - 34, x + 5, y - 18),
            radial(box(x, y - 26, 24, 24),
                {Stop{0, QColor(kWhite)}, Stop{0.3, c.tint()}, Stop{0.7, c.tint(0.4)}, Stop{1, c.tint(0)}}));
    }
}

void vanity(Canvas& c, int lamps)
{
    const qreal w = c.w;
    const qreal y = 0.45 * c.h;
    const QRectF b = box(w / 2, y, 0.82 * w, 0.08 * c.h);
    c.shadow(b, 6, 2, 0.1);
    c.rrect(b, 6, linear(b, Direction::topToBottom, {QColor(kLight), QColor(kMid), QColor(kDark)}));
    const int n = FixtureTypeIconPainter::repeatedParts(FixtureType::vanity, lamps);
    // Five bulbs stand 0.18 of the width apart and each is 0.17 wide, so they just fit side by
    // side. A larger radius or more bulbs would make them overlap.
    const qreal r = 0.085 * w;
    for (int j = 0; j < n; ++j) {
        // The first and last bulbs stay at 0.14 and 0.86 of the width for any count; three put the
        // middle one at 0.5. With at least two bulbs, n - 1 is not zero.
        const qreal x = 0.14 * w + j * 0.72 * w / (n - 1);
        c.rrect(span(x - 0.3 * r, y - 0.4 * r, x + 0.3 * r, y + 0.4 * r), 2, QColor(kDark));
        c.circle({x + 2, y + 2}, r, black(0.08));
        const QRectF bulb = circleBox({x, y}, r);
        c.oval(bulb,
            radial(
                bulb, {Stop{0, QColor(kWhite)}, Stop{0.5, c.tint()}, Stop{1, c.tint(0.85)}}, -0.25, -0.25));
        c.arc({x, y}, 0.65 * r, -1.2, 0.9, white(0.35), 3);
    }
}

void unknown(Canvas& c)
{
    const qreal r = 0.32 * c.w;
    const QPointF o = c.centre();
    c.circle(o + QPointF(3, 3), r, black(0.12));
    c.circle(o, r, sweep(o, {QColor(kMid), QColor(kDark), QColor(kLight), QColor(kDark), QColor(kMid)}));
    c.circle(o, 0.85 * r, QColor(kDark));
    const QRectF lens = circleBox(o, 0.7 * r);
    c.oval(lens,
        radial(lens, {Stop{0, QColor(kWhite)}, Stop{0.5, c.tint()}, Stop{1, c.tint(0.85)}}, -0.2, -0.2));
    c.arc(o, 0.42 * r, -0.9, 1.0, white(0.35), 4);

    QFont font(AppFonts::sans);
    // Qt rejects a pixel size of zero or less, so tiny areas fall back to 1. At 100 px wide r is
    // 32 and the mark is 19 px.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(0.6 * r))));
    font.setWeight(QFont::Bold);
    const QFontMetricsF metrics(font);
    const QString mark = QStringLiteral("?");
    const qreal textWidth = metrics.horizontalAdvance(mark);
    c.p.setFont(font);
    c.p.setPen(alpha(QColor(kDark), 0.4));
    // drawText with a point takes the left end of the baseline, not a corner, so the ascent is
    // added to the top of the centred text box.
    c.p.drawText(QPointF(o.x() - textWidth / 2, o.y() - metrics.height() / 2 + metrics.ascent()), mark);
}

} // namespace

FixtureTypeIconPainter::FixtureTypeIconPainter(FixtureType fixtureType, int lampCount, const QColor& tint)
    : m_fixtureType(fixtureType)
    , m_lampCount(lampCount)
    , m_tint(tint)
{ }

// Compares the raw lamp count, so going from 5 to 6 lamps counts as a change even where the
// drawing is capped at the same number of parts.
bool FixtureTypeIconPainter::shouldRepaint(const FixtureTypeIconPainter& previous) const
{
    if (previous.m_fixtureType != m_fixtureType || previous.m_lampCount != m_lampCount) {
        return true;
    }
    return previous.m_tint != m_tint;
}

// Turns a lamp count into the number of parts to draw, with limits per shape, so zero, negative
// and very large counts are fine. The drawings rely on the lower bounds when they divide by n - 1.
// Types without a repeated part give 0.
int FixtureTypeIconPainter::repeatedParts(FixtureType type, int lampCount)
{
    switch (type) {
    case FixtureType::troffer2x4:
    case FixtureType::troffer2x2:
    case FixtureType::troffer1x4:
        // Dividers between the lamps' sections, at most four sections.
        return lampCount >= 2 ? std::min(lampCount, 4) - 1 : 0;
    case FixtureType::stripLight:
    case FixtureType::coveLight:
        return std::clamp(lampCount, 6, 16);
    case FixtureType::trackLight:
        return std::clamp(lampCount, 1, 4);
    case FixtureType::undercabinet:
        return std::clamp(lampCount, 4, 12);
    case FixtureType::chandelier:
        return std::clamp(lampCount, 3, 6);
    case FixtureType::vanity:
        return std::clamp(lampCount, 2, 5);
    default:
        return 0;
    }
}

// k4000 and other leave the switch and share the neutral tint at the end, so changing between them
// does not count as a new drawing.
QColor FixtureTypeIconPainter::tintFor(ColorTemperature temperature)
{
    switch (temperature) {
    case ColorTemperature::amber:
        return QColor(0xFFE89830);
    case ColorTemperature::k2700:
        return QColor(0xFFF5B041);
    case ColorTemperature::k3000:
        return QColor(0xFFF8C471);
    case ColorTemperature::k3500:
        return QColor(0xFFFAD7A0);
    case ColorTemperature::k5000:
        return QColor(0xFFF4F6F7);
    case ColorTemperature::k6500:
        return QColor(0xFFE8F0FE);
    case ColorTemperature::k4000:
    case ColorTemperature::other:
        break;
    }
    return QColor(0xFFFEF5E7);
}

// Saving and restoring gives the caller back its transform, pen, brush, font and hints. The
// opacity set by the caller is left alone, so it applies to the whole drawing and can be used to
// fade it.
void FixtureTypeIconPainter::paint(QPainter& painter, const QRectF& area) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(area.topLeft());
    Canvas c(painter, area.width(), area.height(), m_tint);
    // The glow comes first so that the fixture covers its bright middle.
    background(c);
    switch (m_fixtureType) {
    case FixtureType::troffer2x4:
        troffer(c, 2, m_lampCount);
        break;
    // The second argument is the body's width over its height: 2, 1 and 3.5 for the three
    // troffers.
    case FixtureType::troffer2x2:
        troffer(c, 1, m_lampCount);
        break;
    case FixtureType::troffer1x4:
        troffer(c, 3.5, m_lampCount);
        break;
    case FixtureType::recessedCan:
        recessedCan(c);
        break;
    case FixtureType::surfaceMount:
        surfaceMount(c);
        break;
    case FixtureType::pendant:
        pendant(c);
        break;
    case FixtureType::sconce:
        sconce(c);
        break;
    case FixtureType::wallPack:
        wallPack(c);
        break;
    case FixtureType::highBay:
    case FixtureType::lowBay:
        bay(c);
        break;
    case FixtureType::stripLight:
    case FixtureType::coveLight:
        strip(c, m_lampCount);
        break;
    case FixtureType::trackLight:
        track(c, m_lampCount);
        break;
    case FixtureType::undercabinet:
        undercabinet(c, m_lampCount);
        break;
    case FixtureType::exitSign:
        exitSign(c);
        break;
    case FixtureType::emergencyLight:
        emergency(c);
        break;
    case FixtureType::bollard:
        bollard(c);
        break;
    case FixtureType::floodLight:
        flood(c);
        break;
    case FixtureType::chandelier:
        chandelier(c, m_lampCount);
        break;
    case FixtureType::vanity:
        vanity(c, m_lampCount);
        break;
    case FixtureType::other:
        unknown(c);
        break;
    }
    painter.restore();
}
