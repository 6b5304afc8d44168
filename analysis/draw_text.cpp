/*
 * Lays out one block of text in a rectangle and draws it through the surface's own primitives. The
 * entry function builds a formatter for a single call, which cuts the text into hard lines, then
 * into soft ones if word breaking is on. Each finished line is measured, placed, drawn and counted
 * in one step. That count is the shared state: it gives the next line its top and, at the end, the
 * returned height. The font must be current before the call, because its metrics are read once at
 * the start.
 */
#include "analysis/draw_text.h"

#include <cstddef>

namespace porchlit {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

class TextFormatter {
public:
    TextFormatter(PageSurface& surface, const PageRect& rect, std::string_view text, unsigned format)
        : Surface(surface), Rect(rect), Text(text), Format(format), Metrics(surface.Metrics()) {
        TabWidth = 8 * Metrics.AvgCharWidth;
    }

    int Run() {
        // Returns before the clip is pushed, so push and pop stay paired.
        if (Text.empty())
            return 0;
        const bool clip = !(Format & DT_NOCLIP);
        if (clip)
            Surface.PushClip(Rect);
        if (Format & DT_SINGLELINE)
            Emit(0, Text.size());
        else
            SplitLines();
        if (clip)
            Surface.PopClip();
        return LineCount * Metrics.Height;
    }

private:
    // A run ends at a tab that expands, and (single line only) at CR or LF,
    // which take no room there.
    bool EndsRun(char c) const {
        if (c == '\t')
            return (Format & DT_EXPANDTABS) != 0;
        return (c == '\r' || c == '\n') && (Format & DT_SINGLELINE);
    }

    // Walks Text[begin, end) run by run; calls draw(pen, run) for each
    // non-empty run when drawing; returns the pen position after the last.
    template <typename Draw> int Walk(std::size_t begin, std::size_t end, Draw&& draw) const {
        // Measuring and drawing share this walk, so a line is placed by the same width it is drawn
        // with.
        int pen = 0;
        std::size_t runStart = begin;
        // i runs to end itself so that the last run is flushed; the i < end tests keep Text[end]
        // from being read.
        for (std::size_t i = begin; i <= end; ++i) {
            if (i < end && !EndsRun(Text[i]))
                continue;
            if (i > runStart) {
                const std::string_view run = Text.substr(runStart, i - runStart);
                draw(pen, run);
                pen += Surface.MeasureText(run);
            }
            // Moves to the next stop strictly past the pen: with stops every 800, a pen at 790
            // goes to 800 and one at 800 to 1600.
            if (i < end && Text[i] == '\t' && TabWidth > 0)
                pen = (pen / TabWidth + 1) * TabWidth;
            runStart = i + 1;
        }
        return pen;
    }

    int Width(std::size_t begin, std::size_t end) const {
        return Walk(begin, end, [](int, std::string_view) {});
    }

    void Emit(std::size_t begin, std::size_t end) {
        const int width = Width(begin, end);
        int x = Rect.Left;
        // A line wider than the rectangle gets a negative offset and overhangs both sides equally:
        // 1400 in 1000 starts 200 left of the edge.
        if (Format & DT_CENTER)
            x = Rect.Left + (Rect.Right - Rect.Left - width) / 2;
        else if (Format & DT_RIGHT)
            x = Rect.Right - width;

        int top = Rect.Top + LineCount * Metrics.Height;
        if (Format & DT_SINGLELINE) {
            if (Format & DT_VCENTER)
                top = Rect.Top + (Rect.Bottom - Rect.Top - Metrics.Height) / 2;
            else if (Format & DT_BOTTOM)
                top = Rect.Bottom - Metrics.Height;
        }
        const int baseline = top + Metrics.Ascent;
        Walk(begin, end, [&](int pen, std::string_view run) { Surface.DrawRun({x + pen, baseline}, run); });
        ++LineCount;
    }

    // Hard line ends; a final one opens no further line.
    void SplitLines() {
        std::size_t pos = 0;
        const std::size_t n = Text.size();
        while (pos < n) {
            std::size_t end = pos;
            while (end < n && Text[end] != '\r' && Text[end] != '\n')
                ++end;
            if (Format & DT_WORDBREAK)
                BreakWords(pos, end);
            else
                Emit(pos, end);
            if (end == n)
                break;
            pos = end + 1;
            // CR LF is one line end, but two CRs enclose an empty line, which still counts towards
            // the height.
            if (Text[end] == '\r' && pos < n && Text[pos] == '\n')
                ++pos;
        }
    }

    // Soft breaks within one hard line.
    void BreakWords(std::size_t begin, std::size_t end) {
        const int available = Rect.Right - Rect.Left;
        std::size_t lineStart = begin;
        for (;;) {
            if (Width(lineStart, end) <= available) {
                Emit(lineStart, end);
                return;
            }
            // The line's first word stays on it even when it is too wide.
            std::size_t i = lineStart;
            while (i < end && IsBlank(Text[i]))
                ++i;
            while (i < end && !IsBlank(Text[i]))
                ++i;
            std::size_t lineEnd = i;
            while (i < end) {
                std::size_t word = i;
                while (word < end && IsBlank(Text[word]))
                    ++word;
                if (word == end)
                    break;
                std::size_t wordEnd = word;
                while (wordEnd < end && !IsBlank(Text[wordEnd]))
                    ++wordEnd;
                // Measured again from the line's start, since a tab's width depends on where it
                // falls. At 100 units a character and 1000 available, "aaaa bbbb cccc" breaks
                // after "bbbb" (900), as the third word would make 1400.
                if (Width(lineStart, wordEnd) > available)
                    break;
                lineEnd = i = wordEnd;
            }
            Emit(lineStart, lineEnd);
            std::size_t next = lineEnd;
            while (next < end && IsBlank(Text[next]))
                ++next;
            // Blanks left at the end open no line of their own.
            if (next == end)
                return;
            lineStart = next;
        }
    }

    PageSurface& Surface;
    const PageRect& Rect;
    std::string_view Text;
    unsigned Format;
    FontMetrics Metrics;
    int TabWidth = 0;
    int LineCount = 0;
};

} // namespace

int DrawTextRules(PageSurface& surface, const PageRect& rect, std::string_view text, unsigned format) {
    return TextFormatter(surface, rect, text, format).Run();
}

} // namespace porchlit
