/*
 * Rectangle and affine transform arithmetic on plain doubles, with no shared state. Rectangle
 * operations work from the min and max edges, so a negative width or height is accepted as input,
 * and most results come out with the origin at the smallest corner. Transforms treat points as row
 * vectors, so in concat the left operand acts first; the translate, scale and rotate steps are all
 * built on that rule.
 */
#include "platform/ui/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace portico::ui {

// With a negative width the origin is the right edge: x = 10 and width = -4 span 6 to 10.
double Rect::minX() const {
    return std::min(origin.x, origin.x + size.width);
}
double Rect::minY() const {
    return std::min(origin.y, origin.y + size.height);
}
double Rect::maxX() const {
    return std::max(origin.x, origin.x + size.width);
}
double Rect::maxY() const {
    return std::max(origin.y, origin.y + size.height);
}

Rect Rect::standardized() const {
    return {minX(), minY(), maxX() - minX(), maxY() - minY()};
}

bool Rect::contains(Point p) const {
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::intersects(const Rect& other) const {
    return !intersection(other).isEmpty();
}

// Rectangles that only share an edge do not overlap: they give the zero rectangle at (0, 0), and
// intersects() is then false.
Rect Rect::intersection(const Rect& other) const {
    double x0 = std::max(minX(), other.minX());
    double y0 = std::max(minY(), other.minY());
    double x1 = std::min(maxX(), other.maxX());
    double y1 = std::min(maxY(), other.maxY());
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// An empty rectangle adds nothing, not even its position; otherwise a default Rect would stretch
// every union to (0, 0).
Rect Rect::unionWith(const Rect& other) const {
    if (isEmpty()) return other.standardized();
    if (other.isEmpty()) return standardized();
    double x0 = std::min(minX(), other.minX());
    double y0 = std::min(minY(), other.minY());
    double x1 = std::max(maxX(), other.maxX());
    double y1 = std::max(maxY(), other.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

// The result is not clamped. Width 10 with dx = 6 gives width -2, which isEmpty() reports as
// empty; negative dx or dy grows the rectangle.
Rect Rect::insetBy(double dx, double dy) const {
    Rect s = standardized();
    return {s.origin.x + dx, s.origin.y + dy, s.size.width - 2 * dx, s.size.height - 2 * dy};
}

Rect Rect::inset(const EdgeInsets& in) const {
    Rect s = standardized();
    return {s.origin.x + in.left, s.origin.y + in.top, s.size.width - in.left - in.right,
            s.size.height - in.top - in.bottom};
}

Rect Rect::offsetBy(double dx, double dy) const {
    return {origin.x + dx, origin.y + dy, size.width, size.height};
}

std::string toString(const Rect& r) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "{{%g, %g}, {%g, %g}}", r.origin.x, r.origin.y, r.size.width,
                  r.size.height);
    return buf;
}

AffineTransform AffineTransform::makeTranslation(double tx, double ty) {
    return {1, 0, 0, 1, tx, ty};
}
AffineTransform AffineTransform::makeScale(double sx, double sy) {
    return {sx, 0, 0, sy, 0, 0};
}
// The angle is in radians; a quarter turn takes (1, 0) to (0, 1), up to rounding.
AffineTransform AffineTransform::makeRotation(double r) {
    double c = std::cos(r), s = std::sin(r);
    return {c, s, -s, c, 0, 0};
}

// The comparison is exact, so rounding left over from rotating forth and back makes this false.
bool AffineTransform::isIdentity() const {
    return *this == AffineTransform{};
}

// Order matters. Scale by 2, then move by 10, takes x = 3 to 16; the move first gives tx = 20 and
// takes 3 to 26.
AffineTransform AffineTransform::concat(const AffineTransform& o) const {
    return {a * o.a + b * o.c, a * o.b + b * o.d,          c * o.a + d * o.c,
            c * o.b + d * o.d, tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
}

AffineTransform AffineTransform::translate(double dx, double dy) const {
    return makeTranslation(dx, dy).concat(*this);
}
AffineTransform AffineTransform::scale(double sx, double sy) const {
    return makeScale(sx, sy).concat(*this);
}
AffineTransform AffineTransform::rotate(double r) const {
    return makeRotation(r).concat(*this);
}

// Scale 2 with tx = 10 inverts to scale 0.5 with tx = -5, which takes 16 back to 3.
AffineTransform AffineTransform::inverted() const {
    double det = a * d - b * c;
    if (det == 0) return *this; // singular: returned unchanged, as the phone does
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}

Point AffineTransform::apply(Point p) const {
    return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
}

// All four corners are mapped because a rotation can make any of them the extreme one. A quarter
// turn of {0, 0, 10, 4} gives about {-4, 0, 4, 10}.
Rect AffineTransform::apply(const Rect& r) const {
    Rect s = r.standardized();
    Point p[4] = {apply(Point{s.minX(), s.minY()}), apply(Point{s.maxX(), s.minY()}),
                  apply(Point{s.minX(), s.maxY()}), apply(Point{s.maxX(), s.maxY()})};
    // The search starts from a mapped corner, not from zero, so the box does not reach out to (0,
    // 0).
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace portico::ui
