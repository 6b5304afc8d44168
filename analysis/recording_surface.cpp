/*
 * Keeps what is drawn as plain data and answers measurements by arithmetic on the font height,
 * with no real font involved. Selecting a font sets the metrics that later measuring uses, so it
 * must come before text whose widths matter. A text call opens a record, the shared rules then
 * send their runs back here, and those runs land in the open record or, with none open, among the
 * loose ones.
 */
#include "analysis/recording_surface.h"

#include <cstdlib>

namespace porchlit {

namespace {

// Integer rounding: height -15 gives h = 15, line height 1775 / 100 = 17, ascent 140 / 10 = 14 and
// width 7, the half dropped.
FontMetrics MetricsFor(int height) {
    int h = std::abs(height);
    if (h == 0)
        h = 240;
    return {(h * 115 + 50) / 100, (h * 9 + 5) / 10, h / 2};
}

} // namespace

void RecordingSurface::SelectFont(const FontRequest& font) {
    CurrentFont = {std::string(font.FaceName),
                   font.Height,
                   font.Weight,
                   font.Italic,
                   font.Underline,
                   font.StrikeOut,
                   font.CharSet};
    CurrentMetrics = MetricsFor(font.Height);
    Fonts.push_back(CurrentFont);
}

void RecordingSurface::SetTextColor(std::uint32_t colorref) {
    CurrentColor = colorref;
    Colors.push_back(colorref);
}

int RecordingSurface::DrawText(const PageRect& rect, std::string_view text, unsigned format) {
    Texts.push_back({rect, std::string(text), format, 0, CurrentFont, CurrentColor, {}});
    // Points into Texts, so nothing may be added to that vector until the call below returns.
    Open = &Texts.back();
    // The qualified name avoids virtual dispatch, which would re-enter this override without end.
    const int height = PageSurface::DrawText(rect, text, format);
    Texts.back().Height = height;
    Open = nullptr;
    return height;
}

int RecordingSurface::MeasureText(std::string_view run) const {
    return static_cast<int>(run.size()) * CurrentMetrics.AvgCharWidth;
}

TextExtent RecordingSurface::MeasureLine(const FontRequest& font, std::string_view line) const {
    const FontMetrics metrics = MetricsFor(font.Height);
    return {static_cast<int>(line.size()) * metrics.AvgCharWidth, metrics.AvgCharWidth};
}

void RecordingSurface::DrawRun(PagePoint baselineLeft, std::string_view run) {
    RecordedRun r{baselineLeft, std::string(run), std::nullopt};
    if (!Clips.empty())
        r.Clip = Clips.back();
    (Open ? Open->Runs : LooseRuns).push_back(std::move(r));
}

const RecordedText* RecordingSurface::FindText(std::string_view text) const {
    for (const RecordedText& t : Texts)
        if (t.Text == text)
            return &t;
    return nullptr;
}

// Clips in force also stay, so each push still needs its pop afterwards.
void RecordingSurface::Clear() {
    TransparentCalls = 0;
    Fonts.clear();
    Colors.clear();
    Texts.clear();
    Lines.clear();
    LooseRuns.clear();
}

} // namespace porchlit
