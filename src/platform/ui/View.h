// Views are made with std::make_shared and must not add subviews in their constructors (they are not
// yet owned then); build the parts on first use or after construction.
//
// The retained view tree, in the manner of the phone toolkit: frame, bounds, centre and transform;
// alpha, hidden, colours, corner radius, border, shadow and clipping; tag and touch flag; z-ordered
// subviews; hit testing; layout with a small set of pins to the superview; gesture recognisers and
// touch handlers. Views are created with std::make_shared; a superview owns its subviews and each
// view holds its superview weakly. Main queue only.
//
// Every change of what a view shows calls setNeedsDisplay(), which tells the view's window (once per
// turn of the main queue) so that a host can redraw.
#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Touch.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace portico::ui {

class GestureRecognizer;
class ViewController;
class Window;

enum class Animated { No, Yes };
inline bool isAnimated(Animated a) {
    return a == Animated::Yes;
}

enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight
};

// One pinned value: fraction × (the superview's width or height) + constant.
struct Pin {
    double constant = 0;
    double fraction = 0;
    static Pin fixed(double c) { return {c, 0}; }
    static Pin relative(double fraction, double c = 0) { return {c, fraction}; }
    double resolve(double superLength) const { return fraction * superLength + constant; }
    bool operator==(const Pin&) const = default;
};

// The edge and size pins a view may have to its superview, applied when the superview lays out.
// top/left are distances from the superview's top/left edge; bottom/right are distances from the
// superview's bottom/right edge inwards (so 0 means flush); centerX/centerY are offsets of the
// view's centre from the superview's centre. A missing value keeps what the frame has. When both
// edges of an axis are pinned, the size on that axis follows from them.
struct Constraints {
    std::optional<Pin> top, left, bottom, right;
    std::optional<Pin> width, height;
    std::optional<Pin> centerX, centerY;
    bool empty() const {
        return !top && !left && !bottom && !right && !width && !height && !centerX && !centerY;
    }
    bool operator==(const Constraints&) const = default;
    // All four edges flush with the superview, inset as given.
    static Constraints fill(EdgeInsets insets = {});
};

class View : public std::enable_shared_from_this<View> {
public:
    View();
    explicit View(Rect frame);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Class name for tree dumps and class checks ("View", "Label", ...).
    virtual std::string typeName() const { return "View"; }
    // True for views that the window host shows as real widgets (web views, text fields).
    virtual bool isNativeWidget() const { return false; }

    // --- Geometry ---
    Rect frame() const;
    void setFrame(const Rect& frame);
    Rect bounds() const { return m_bounds; }
    void setBounds(const Rect& bounds);
    Point center() const { return m_center; }
    void setCenter(Point center);
    const AffineTransform& transform() const { return m_transform; }
    void setTransform(const AffineTransform& t);
    // Convenience accessors of the frame (the design's frame category).
    double x() const { return frame().origin.x; }
    double y() const { return frame().origin.y; }
    double width() const { return frame().size.width; }
    double height() const { return frame().size.height; }
    void setX(double v);
    void setY(double v);
    void setWidth(double v);
    void setHeight(double v);
    void setSize(Size s);
    void setOrigin(Point p);

    // --- Appearance ---
    double alpha() const { return m_alpha; }
    void setAlpha(double a);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    const Color& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const Color& c);
    // The tint of template images and of controls; inherited from the superview when unset.
    Color tintColor() const;
    void setTintColor(std::optional<Color> c);
    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode m);
    bool clipsToBounds() const { return m_clipsToBounds; }
    void setClipsToBounds(bool clips);
    // Layer properties.
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double r);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double w);
    const Color& borderColor() const { return m_borderColor; }
    void setBorderColor(const Color& c);
    const Color& shadowColor() const { return m_shadowColor; }
    void setShadowColor(const Color& c);
    double shadowOpacity() const { return m_shadowOpacity; }
    void setShadowOpacity(double o);
    Size shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(Size s);
    double shadowRadius() const { return m_shadowRadius; }
    void setShadowRadius(double r);

    // The layer's shape mask: a closed polygon in bounds coordinates outside which the view draws
    // nothing of its own content; none (the default) masks nothing.
    const std::optional<std::vector<Point>>& maskPath() const { return m_maskPath; }
    void setMaskPath(std::optional<std::vector<Point>> path);

    // --- Identity and touch flags ---
    long tag() const { return m_tag; }
    void setTag(long tag) { m_tag = tag; }
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled);
    bool isMultipleTouchEnabled() const { return m_multipleTouchEnabled; }
    void setMultipleTouchEnabled(bool enabled) { m_multipleTouchEnabled = enabled; }
    // A free text that tests and dumps use to find a view ("accessibility identifier").
    const std::string& accessibilityIdentifier() const { return m_accessibilityIdentifier; }
    void setAccessibilityIdentifier(std::string id) { m_accessibilityIdentifier = std::move(id); }

    // --- Hierarchy (z-order: later subviews are in front) ---
    std::shared_ptr<View> superview() const { return m_superview.lock(); }
    const std::vector<std::shared_ptr<View>>& subviews() const { return m_subviews; }
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, std::size_t index);
    void insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
    void insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
    void bringSubviewToFront(const std::shared_ptr<View>& view);
    void sendSubviewToBack(const std::shared_ptr<View>& view);
    void exchangeSubviews(std::size_t index1, std::size_t index2);
    void removeFromSuperview();
    bool isDescendantOf(const View* view) const;
    // Depth-first search of this view and its subviews; nullptr when none has the tag.
    std::shared_ptr<View> viewWithTag(long tag);
    // The window the view is in (nullptr when it is in none).
    std::shared_ptr<Window> window() const;
    // The controller whose root view this is, if any.
    std::shared_ptr<ViewController> viewController() const { return m_viewController.lock(); }
    // The nearest controller owning this view or one of its ancestors.
    std::shared_ptr<ViewController> enclosingViewController() const;

    // Called after the view moved to another superview or window (either may be null).
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}
    virtual void willRemoveSubview(const std::shared_ptr<View>&) {}
    virtual void didAddSubview(const std::shared_ptr<View>&) {}

    // --- Hit testing ---
    // The deepest visible, interactive descendant containing the point (in this view's bounds
    // coordinates); nullptr when the view is hidden, nearly transparent (alpha < 0.01),
    // non-interactive or the point is outside.
    virtual std::shared_ptr<View> hitTest(Point point);
    virtual bool pointInside(Point point) const;

    // --- Coordinate conversion (nullptr means the window) ---
    Point convertPointTo(Point point, const View* view) const;
    Point convertPointFrom(Point point, const View* view) const;
    Rect convertRectTo(const Rect& rect, const View* view) const;
    Rect convertRectFrom(const Rect& rect, const View* view) const;

    // --- Layout ---
    // Applies the pins of the subviews; subclasses call the base first, then place their own parts.
    virtual void layoutSubviews();
    void setNeedsLayout();
    // Lays out this view (when marked) and then its subviews, depth first.
    void layoutIfNeeded();
    bool needsLayout() const { return m_needsLayout; }
    virtual Size sizeThatFits(Size size) const;
    void sizeToFit();
    // The natural size (negative: none on that axis).
    virtual Size intrinsicContentSize() const { return {-1, -1}; }
    const Constraints& constraints() const { return m_constraints; }
    void setConstraints(const Constraints& c);
    // The safe area of the window the view is in, in this view's coordinates, clipped to it, grown
    // by the insets a container gives its child's view (the bars over it).
    // Additional insets (of this view and those above it) move it further; the result is never
    // below 0.
    EdgeInsets safeAreaInsets() const;
    void setContainerSafeAreaInsets(EdgeInsets insets);
    // Insets added to the safe area of this view and everything in it (a controller's
    // additionalSafeAreaInsets); negative values take space back.
    EdgeInsets additionalSafeAreaInsets() const { return m_additionalSafeArea; }
    void setAdditionalSafeAreaInsets(EdgeInsets insets);

    // --- Display ---
    // Marks the view's content changed; the window's change hook runs once per main-queue turn.
    void setNeedsDisplay();
    // Grows with every change of what the view shows (each setNeedsDisplay() call), so that a host
    // redraws only the views that changed. A view that draws another view's state adds that view's.
    virtual std::uint64_t displayGeneration() const { return m_displayGeneration; }
    // setNeedsDisplay() for the view and every view below it.
    void setSubtreeNeedsDisplay();

    // --- Gestures and touches ---
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const {
        return m_gestureRecognizers;
    }
    virtual void touchesBegan(const Touches& touches);
    virtual void touchesMoved(const Touches& touches);
    virtual void touchesEnded(const Touches& touches);
    virtual void touchesCancelled(const Touches& touches);
    // The default touch methods run onTouch when it is set, else pass the touches to the superview
    // (the responder chain). Optional handler for views that are not subclassed:
    std::function<void(View&, const Touches&, TouchPhase)> onTouch;

    // Extra lines for the tree dump ("text=..."), and the dump of this subtree as indented text
    // (class, frame, hidden/alpha, colours, texts), for tests that compare screens.
    virtual void describeExtra(std::string& out) const;
    std::string treeDescription() const;

    // Runs the layout-related hooks of the view's controller (internal to the toolkit).
    void setViewControllerInternal(const std::shared_ptr<ViewController>& vc) { m_viewController = vc; }

protected:
    // Called when the bounds size changed (the view is then marked for layout).
    virtual void boundsSizeDidChange() {}

private:
    void attach(const std::shared_ptr<View>& view, std::size_t index);
    void detach(const View* view);
    void applyConstraintsTo(View& sub) const;
    void describeInto(std::string& out, int depth) const;
    void notifyMovedToWindow();
    Point toSuperview(Point p) const;
    Point fromSuperview(Point p) const;

    Rect m_bounds;
    Point m_center;
    AffineTransform m_transform;
    double m_alpha = 1.0;
    bool m_hidden = false;
    Color m_backgroundColor;
    std::optional<Color> m_tintColor;
    ContentMode m_contentMode = ContentMode::ScaleToFill;
    bool m_clipsToBounds = false;
    double m_cornerRadius = 0;
    double m_borderWidth = 0;
    Color m_borderColor = Color::black();
    Color m_shadowColor = Color::black();
    double m_shadowOpacity = 0;
    Size m_shadowOffset{0, -3};
    double m_shadowRadius = 3;
    std::optional<std::vector<Point>> m_maskPath;
    long m_tag = 0;
    bool m_userInteractionEnabled = true;
    bool m_multipleTouchEnabled = false;
    std::string m_accessibilityIdentifier;
    bool m_needsLayout = true;
    std::uint64_t m_displayGeneration = 0;
    Constraints m_constraints;
    EdgeInsets m_containerSafeArea;
    EdgeInsets m_additionalSafeArea;

    std::weak_ptr<View> m_superview;
    std::vector<std::shared_ptr<View>> m_subviews;
    std::weak_ptr<ViewController> m_viewController;
    std::vector<std::shared_ptr<GestureRecognizer>> m_gestureRecognizers;
};

using ViewPtr = std::shared_ptr<View>;

// Finds the first view of the subtree (depth-first, this view included) for which pred is true.
ViewPtr findView(const ViewPtr& root, const std::function<bool(const View&)>& pred);
// Every view of the subtree of a given type, depth-first.
template <class T> std::vector<std::shared_ptr<T>> findViews(const ViewPtr& root) {
    std::vector<std::shared_ptr<T>> out;
    std::function<void(const ViewPtr&)> walk = [&](const ViewPtr& v) {
        if (auto t = std::dynamic_pointer_cast<T>(v)) out.push_back(t);
        for (auto& s : v->subviews())
            walk(s);
    };
    if (root) walk(root);
    return out;
}

} // namespace portico::ui
