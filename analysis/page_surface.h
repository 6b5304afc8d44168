#pragma once

#include <cstdint>
#include <string_view>

namespace porchlit {

// Draw-text format bits, with the values the document format's heritage gives them.
enum DrawTextFormat : unsigned {
    DT_TOP = 0x0,
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_EXPANDTABS = 0x40,
    DT_NOCLIP = 0x100,
    DT_NOPREFIX = 0x800,
};

struct PageRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    friend bool operator==(const PageRect&, const PageRect&) = default;
};

struct PagePoint {
    int X = 0, Y = 0;
    friend bool operator==(const PagePoint&, const PagePoint&) = default;
};

// What a font selection asks of a surface (the section font's parameters).
struct FontRequest {
    std::string_view FaceName;
    int Height = 0; // negative: character height in page units
    int Weight = 400;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    std::uint8_t CharSet = 0;
};

// Metrics of the current font, in page units.
struct FontMetrics {
    int Height = 0; // line height (ascent + descent)
    int Ascent = 0;
    int AvgCharWidth = 0;
};

// A single line measured in a font of its own.
struct TextExtent {
    int Width = 0;        // advance width of the line
    int AvgCharWidth = 0; // of that font
};

// The device the flyer is drawn on, in page units (1/1440 inch). A surface
// provides the primitives; the draw-text rules are shared (see draw_text.h).
class PageSurface {
public:
    virtual ~PageSurface() = default;

    virtual void SetTransparentText() = 0;
    virtual int ColorDepth() const = 0; // bits per pixel (per plane)
    virtual void SelectFont(const FontRequest& font) = 0;
    virtual void SetTextColor(std::uint32_t colorref) = 0;
    virtual void Line(PagePoint from, PagePoint to) = 0;

    // Draws text in a rectangle by the draw-text rules; returns the height
    // of all formatted lines in page units. The default implementation runs
    // the shared rules over the primitives below.
    virtual int DrawText(const PageRect& rect, std::string_view text, unsigned format);

    // Primitives for the shared draw-text rules. Text is Windows-1252 bytes.
    virtual FontMetrics Metrics() const = 0;
    virtual int MeasureText(std::string_view run) const = 0;                // advance width
    virtual void DrawRun(PagePoint baselineLeft, std::string_view run) = 0; // at the baseline
    virtual void PushClip(const PageRect& rect) = 0;
    virtual void PopClip() = 0;

    // Measures one line in the given font without making it current, so
    // that a layout can look ahead without changing what is drawn.
    virtual TextExtent MeasureLine(const FontRequest& font, std::string_view line) const = 0;
};

} // namespace porchlit
