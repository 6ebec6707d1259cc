/*
 * Turns a family, size and weight into Pango objects and reads text sizes and font metrics back
 * from them. A Font holds plain values; each query builds a fresh description and layout and frees
 * both before returning. Measuring goes through configureLayout, the same setup that is open to
 * other callers, so text measured and text drawn with equal arguments follow the same wrapping and
 * ellipsis rules. All layouts made here share one Pango context per thread.
 */
#include "platform/ui/Font.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace portico::ui {

// An empty family or a size that is not above zero (NaN included) falls back to the same "Sans"
// and 17 as a default-constructed Font, so Pango is not handed an empty family or a zero size.
Font::Font(std::string family, double pointSize, FontWeight weight)
    : m_family(family.empty() ? std::string("Sans") : std::move(family)),
      m_size(pointSize > 0 ? pointSize : 17), m_weight(weight) {}

Font Font::systemFont(double size) {
    return Font("Sans", size);
}
Font Font::boldSystemFont(double size) {
    return Font("Sans", size, FontWeight::Bold);
}
Font Font::systemFont(double size, FontWeight weight) {
    return Font("Sans", size, weight);
}

// Only the first dash splits the name: "A-B-Bold" gives family "A" and style "B-Bold", hence Bold.
// A name without a dash, or with an unlisted style such as "Light", stays Regular. With "-Bold"
// the family is empty and the constructor puts "Sans" in its place.
Font Font::fontWithName(const std::string& name, double size) {
    // Names such as "PingFangSC-Medium" or "Helvetica-Bold" carry the weight after the dash.
    std::string family = name;
    FontWeight weight = FontWeight::Regular;
    auto dash = name.find('-');
    if (dash != std::string::npos) {
        std::string style = name.substr(dash + 1);
        family = name.substr(0, dash);
        // The search is case-sensitive, so "Semibold" does not contain "Bold" and needs its own
        // test. Semibold and Heavy styles both come out as FontWeight::Bold.
        if (style.find("Bold") != std::string::npos || style.find("Semibold") != std::string::npos ||
            style.find("Heavy") != std::string::npos)
            weight = FontWeight::Bold;
        else if (style.find("Medium") != std::string::npos)
            weight = FontWeight::Medium;
    }
    return Font(family, size, weight);
}

PangoFontDescription* Font::pangoDescription() const {
    PangoFontDescription* d = pango_font_description_new();
    // The phone's family names are not installed here; the fallback list keeps Chinese text readable.
    std::string families = m_family + ",Sans,Droid Sans Fallback";
    pango_font_description_set_family(d, families.c_str());
    // Points of the phone are user-space units here: one point is one unit.
    pango_font_description_set_absolute_size(d, m_size * PANGO_SCALE);
    pango_font_description_set_weight(d, m_weight == FontWeight::Bold       ? PANGO_WEIGHT_BOLD
                                         : m_weight == FontWeight::Semibold ? PANGO_WEIGHT_SEMIBOLD
                                         : m_weight == FontWeight::Medium   ? PANGO_WEIGHT_MEDIUM
                                                                            : PANGO_WEIGHT_NORMAL);
    return d;
}

PangoLayout* createMeasuringLayout() {
    // Built once per thread on first use and kept for the life of the thread; each layout takes
    // its own reference, so freeing a layout leaves the context usable.
    static thread_local PangoContext* context = [] {
        PangoFontMap* map = pango_cairo_font_map_get_default();
        PangoContext* ctx = pango_font_map_create_context(map);
        cairo_font_options_t* options = cairo_font_options_create();
        // Without metric hinting, advances are not rounded to whole pixels, so widths keep their
        // fractions and grow evenly with the font size.
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(ctx, options);
        cairo_font_options_destroy(options);
        return ctx;
    }();
    return pango_layout_new(context);
}

void configureLayout(PangoLayout* layout, const std::string& text, const Font& font, double maxWidth,
                     int lines, LineBreakMode mode, TextAlignment alignment) {
    PangoFontDescription* d = font.pangoDescription();
    pango_layout_set_font_description(layout, d);
    // The layout copies the description, so this one can be freed at once.
    pango_font_description_free(d);
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    bool wraps = mode == LineBreakMode::WordWrap || mode == LineBreakMode::CharWrap;
    // Any line count other than 1 allows wrapping, even in a truncating mode. PANGO_WRAP_WORD_CHAR
    // breaks inside a word only when the word alone is wider than the line.
    if (maxWidth > 0 && (wraps || lines != 1)) {
        pango_layout_set_width(layout, static_cast<int>(maxWidth * PANGO_SCALE));
        pango_layout_set_wrap(layout,
                              mode == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    } else if (maxWidth > 0) {
        pango_layout_set_width(layout, static_cast<int>(maxWidth * PANGO_SCALE));
    } else {
        // A width of -1 switches wrapping off, so only line breaks in the text itself start new
        // lines.
        pango_layout_set_width(layout, -1);
    }
    PangoEllipsizeMode ell = PANGO_ELLIPSIZE_NONE;
    if (maxWidth > 0) {
        if (mode == LineBreakMode::TruncateTail) ell = PANGO_ELLIPSIZE_END;
        if (mode == LineBreakMode::TruncateHead) ell = PANGO_ELLIPSIZE_START;
        if (mode == LineBreakMode::TruncateMiddle) ell = PANGO_ELLIPSIZE_MIDDLE;
        // A wrapping label with a line limit ends its last line with an ellipsis, as on the phone.
        if (wraps && lines > 0) ell = PANGO_ELLIPSIZE_END;
    }
    pango_layout_set_ellipsize(layout, ell);
    // Pango reads a negative height as a number of lines per paragraph: lines = 3 becomes -3. The
    // limit acts only together with an ellipsize mode, which is why the wrapping case above
    // chooses one.
    if (lines > 0 && maxWidth > 0)
        pango_layout_set_height(layout, -lines);
    else
        pango_layout_set_height(layout, -1);
    switch (alignment) {
    case TextAlignment::Center:
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
        break;
    case TextAlignment::Right:
        pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
        break;
    case TextAlignment::Justified:
        pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
        pango_layout_set_justify(layout, TRUE);
        break;
    default:
        pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
        break;
    }
}

namespace {
struct Metrics {
    double ascent = 0, descent = 0, height = 0;
};
// Pango reports metrics as integers in units of 1/PANGO_SCALE, so each is divided back to
// user-space units. The layout is made only to reach the shared context.
Metrics metricsOf(const Font& font) {
    PangoLayout* layout = createMeasuringLayout();
    PangoFontDescription* d = font.pangoDescription();
    PangoFontMetrics* m = pango_context_get_metrics(pango_layout_get_context(layout), d, nullptr);
    Metrics out;
    out.ascent = pango_font_metrics_get_ascent(m) / double(PANGO_SCALE);
    out.descent = pango_font_metrics_get_descent(m) / double(PANGO_SCALE);
    out.height = pango_font_metrics_get_height(m) / double(PANGO_SCALE);
    // Pango may report no line height for a font; ascent plus descent then stands in, so
    // lineHeight() does not return zero for a font that has those.
    if (out.height <= 0) out.height = out.ascent + out.descent;
    pango_font_metrics_unref(m);
    pango_font_description_free(d);
    g_object_unref(layout);
    return out;
}
} // namespace

double Font::lineHeight() const {
    return metricsOf(*this).height;
}
double Font::ascender() const {
    return metricsOf(*this).ascent;
}
double Font::descender() const {
    return -metricsOf(*this).descent;
}

// Empty text has no size at all, not one line's height as a Pango layout would report. Other sizes
// are rounded up so the text fits in the box returned.
Size Font::measure(const std::string& text, double maxWidth, int lines, LineBreakMode mode) const {
    if (text.empty()) return {0, 0};
    PangoLayout* layout = createMeasuringLayout();
    configureLayout(layout, text, *this, maxWidth, lines, mode, TextAlignment::Left);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    double w = std::ceil(logical.width / double(PANGO_SCALE));
    double h = std::ceil(logical.height / double(PANGO_SCALE));
    // Rounding up may pass the limit: 100.2 wide with maxWidth 100.5 becomes 101 and is cut back
    // to 100.5. The height is not capped.
    if (maxWidth > 0) w = std::min(w, maxWidth);
    return {w, h};
}

} // namespace portico::ui
