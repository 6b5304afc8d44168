// The draw-text rules on any text, rectangle, font height and format bits.
// Nothing typed may be lost or drawn twice, lines are whole multiples of
// the line height, and output stays in its clip.
#include <algorithm>
#include <string>

#include "analysis/draw_text.h"
#include "analysis/recording_surface.h"
#include "fuzz_support.h"

using namespace porchlit;

namespace {

// Coordinates and fonts far beyond anything a flyer page asks for (the page
// is 12240 x 15840, a 32767-point font is 655340 units high), but small
// enough that page-unit arithmetic stays inside an int.
constexpr int CoordinateLimit = 1 << 22;
constexpr int HeightLimit = 655340;
constexpr std::size_t TextLimit = 1024;

int Clamp(std::int32_t v, int limit) {
    return static_cast<int>(v % (limit + 1));
}

// What must be drawn exactly once: all but line ends, and the blanks and
// tabs that a break may drop or a tab stop may stand for.
std::string Visible(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t')
            out += c;
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputReader in(data, size);
    PageRect rect;
    rect.Left = Clamp(in.Take<std::int32_t>(), CoordinateLimit);
    rect.Top = Clamp(in.Take<std::int32_t>(), CoordinateLimit);
    rect.Right = Clamp(in.Take<std::int32_t>(), CoordinateLimit);
    rect.Bottom = Clamp(in.Take<std::int32_t>(), CoordinateLimit);
    const unsigned format = in.Take<std::uint16_t>();
    FontRequest font;
    font.Height = Clamp(in.Take<std::int32_t>(), HeightLimit);
    std::string_view text = in.Rest();
    text = text.substr(0, TextLimit);

    RecordingSurface surface;
    surface.SelectFont(font);
    const FontMetrics m = surface.Metrics();
    const int height = surface.DrawText(rect, text, format);
    FUZZ_CHECK(surface.Texts.size() == 1);
    const RecordedText& call = surface.Texts.front();

    FUZZ_CHECK(height >= 0 && height % m.Height == 0);
    const int lines = height / m.Height;
    FUZZ_CHECK((lines == 0) == text.empty());
    if (format & DT_SINGLELINE)
        FUZZ_CHECK(lines <= 1);

    std::string drawn;
    for (const RecordedRun& run : call.Runs) {
        FUZZ_CHECK(!run.Text.empty());
        FUZZ_CHECK(run.Text.find_first_of("\r\n") == std::string::npos);
        if (format & DT_EXPANDTABS)
            FUZZ_CHECK(run.Text.find('\t') == std::string::npos);
        FUZZ_CHECK(text.find(run.Text) != std::string_view::npos);
        if (format & DT_NOCLIP)
            FUZZ_CHECK(!run.Clip.has_value());
        else
            FUZZ_CHECK(run.Clip == rect);
        // Each run sits on the baseline of one of the lines.
        if (!(format & DT_SINGLELINE)) {
            const int offset = run.Baseline.Y - rect.Top - m.Ascent;
            FUZZ_CHECK(offset >= 0 && offset % m.Height == 0 && offset / m.Height < lines);
        }
        drawn += run.Text;
    }
    FUZZ_CHECK(Visible(drawn) == Visible(text));
    FUZZ_CHECK(surface.LooseRuns.empty());
    return 0;
}
