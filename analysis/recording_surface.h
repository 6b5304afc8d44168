#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/page_surface.h"

namespace porchlit {

// A font request as the recording surface keeps it (owning its face name).
struct RecordedFont {
    std::string FaceName;
    int Height = 0;
    int Weight = 400;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    std::uint8_t CharSet = 0;
    friend bool operator==(const RecordedFont&, const RecordedFont&) = default;
};

// One run of glyphs, as the shared draw-text rules put it down.
struct RecordedRun {
    PagePoint Baseline; // left end of the run on its baseline
    std::string Text;
    std::optional<PageRect> Clip; // innermost clip in force, if any
};

// One draw-text call with the state it was drawn in.
struct RecordedText {
    PageRect Rect;
    std::string Text;
    unsigned Format = 0;
    int Height = 0; // what the call returned
    RecordedFont Font;
    std::uint32_t Color = 0;
    std::vector<RecordedRun> Runs;
};

struct RecordedLine {
    PagePoint From, To;
    friend bool operator==(const RecordedLine&, const RecordedLine&) = default;
};

// A surface for tests and benchmarks: records every call and measures with
// fixed metrics, so layouts come out exact. For a font of character height
// h = |Height| (240 when the request gives 0): line height round(1.15 h),
// ascent round(0.9 h), every byte h / 2 wide (the average character width).
class RecordingSurface : public PageSurface {
public:
    explicit RecordingSurface(int colorDepth = 24) : Depth(colorDepth) {}

    void SetTransparentText() override { ++TransparentCalls; }
    int ColorDepth() const override { return Depth; }
    void SelectFont(const FontRequest& font) override;
    void SetTextColor(std::uint32_t colorref) override;
    void Line(PagePoint from, PagePoint to) override { Lines.push_back({from, to}); }
    int DrawText(const PageRect& rect, std::string_view text, unsigned format) override;

    FontMetrics Metrics() const override { return CurrentMetrics; }
    int MeasureText(std::string_view run) const override;
    void DrawRun(PagePoint baselineLeft, std::string_view run) override;
    void PushClip(const PageRect& rect) override { Clips.push_back(rect); }
    void PopClip() override { Clips.pop_back(); }
    TextExtent MeasureLine(const FontRequest& font, std::string_view line) const override;

    // The first text call whose text is exactly this, or null.
    const RecordedText* FindText(std::string_view text) const;
    // Forgets everything recorded; the current font and colour stay.
    void Clear();

    int Depth;
    int TransparentCalls = 0;
    std::vector<RecordedFont> Fonts;   // every font selected, in order
    std::vector<std::uint32_t> Colors; // every text colour set, in order
    std::vector<RecordedText> Texts;
    std::vector<RecordedLine> Lines;
    std::vector<RecordedRun> LooseRuns; // runs drawn outside a DrawText call

private:
    RecordedFont CurrentFont;
    FontMetrics CurrentMetrics;
    std::uint32_t CurrentColor = 0;
    std::vector<PageRect> Clips;
    RecordedText* Open = nullptr;
};

} // namespace porchlit
