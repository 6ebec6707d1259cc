// A font (family, point size, weight) and text measurement with Pango. Main queue only (Pango font
// maps are per thread).
#pragma once

#include "platform/ui/Geometry.h"

#include <string>

typedef struct _PangoLayout PangoLayout;
typedef struct _PangoFontDescription PangoFontDescription;

namespace portico::ui {

enum class FontWeight { Regular, Medium, Semibold, Bold };

// How a line that is too long ends.
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };
enum class TextAlignment { Left, Center, Right, Justified, Natural };

class Font {
public:
    Font() = default;
    Font(std::string family, double pointSize, FontWeight weight = FontWeight::Regular);

    // The system font of the phone has no twin here; "Sans" stands for it.
    static Font systemFont(double size);
    static Font boldSystemFont(double size);
    static Font systemFont(double size, FontWeight weight);
    static Font fontWithName(const std::string& name, double size);

    const std::string& familyName() const { return m_family; }
    double pointSize() const { return m_size; }
    FontWeight weight() const { return m_weight; }
    Font withSize(double size) const { return Font(m_family, size, m_weight); }

    double lineHeight() const;
    double ascender() const;
    double descender() const; // negative, as on the phone

    // Size of a text in this font. maxWidth <= 0 means one unbounded line per paragraph; lines
    // <= 0 means any number of lines.
    Size measure(const std::string& text, double maxWidth = 0, int lines = 0,
                 LineBreakMode mode = LineBreakMode::WordWrap) const;

    // A Pango description of this font (caller frees with pango_font_description_free).
    PangoFontDescription* pangoDescription() const;

    bool operator==(const Font&) const = default;

private:
    std::string m_family = "Sans";
    double m_size = 17;
    FontWeight m_weight = FontWeight::Regular;
};

// Lays out text on a Pango layout (used by measure and by the Painter). The layout keeps the
// settings; the caller owns it.
void configureLayout(PangoLayout* layout, const std::string& text, const Font& font, double maxWidth,
                     int lines, LineBreakMode mode, TextAlignment alignment);
// A layout on a private measuring context (main queue); caller frees it with g_object_unref.
PangoLayout* createMeasuringLayout();

} // namespace portico::ui
