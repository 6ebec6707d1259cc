// Points, sizes, rectangles, edge insets and the affine transforms the views use. Values only; any
// thread.
#pragma once

#include <string>

namespace portico::ui {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    Rect(Point o, Size s) : origin(o), size(s) {}

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    double minX() const;
    double minY() const;
    double maxX() const;
    double maxY() const;
    double midX() const { return (minX() + maxX()) / 2; }
    double midY() const { return (minY() + maxY()) / 2; }
    Point center() const { return {midX(), midY()}; }

    // A rectangle with a negative width or height counts from its far edge, as on the phone.
    Rect standardized() const;
    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
    // Half-open: the left and top edges are inside, the right and bottom edges are not.
    bool contains(Point p) const;
    bool intersects(const Rect& other) const;
    Rect intersection(const Rect& other) const;
    Rect unionWith(const Rect& other) const;
    Rect insetBy(double dx, double dy) const;
    Rect inset(const EdgeInsets& insets) const;
    Rect offsetBy(double dx, double dy) const;

    bool operator==(const Rect&) const = default;
};

std::string toString(const Rect& r);

// The transform [a b 0; c d 0; tx ty 1] applied as x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform makeTranslation(double tx, double ty);
    static AffineTransform makeScale(double sx, double sy);
    static AffineTransform makeRotation(double radians);

    bool isIdentity() const;
    // "this, then other": the result maps p to other.apply(this->apply(p)).
    AffineTransform concat(const AffineTransform& other) const;
    // The phone's CGAffineTransformTranslate/Scale/Rotate: the new step comes first, then this one.
    AffineTransform translate(double dx, double dy) const;
    AffineTransform scale(double sx, double sy) const;
    AffineTransform rotate(double radians) const;
    AffineTransform inverted() const;

    Point apply(Point p) const;
    Rect apply(const Rect& r) const; // bounding box of the mapped rectangle

    bool operator==(const AffineTransform&) const = default;
};

} // namespace portico::ui
