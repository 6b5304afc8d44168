#include "analysis/draw_flyer.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "analysis/loan_analysis.h"

namespace porchlit {

namespace {

constexpr unsigned CenterFlow = DT_CENTER | DT_EXPANDTABS | DT_NOPREFIX;
constexpr unsigned Wrap = DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;

// Margins: half an inch for the centred blocks, an inch for running text.
constexpr int NarrowLeft = 720, NarrowRight = 11520;
constexpr int WideLeft = 1440, WideRight = 10800;

constexpr int TitleTop = 2880;      // two inches down
constexpr int FootnoteRule = 13824; // 9.6 inches down, whatever stands above
constexpr int ConventionalWidth = 1100;
constexpr int FhaWidth = 1320;
constexpr int RowTitleWidth = 1980;

// Split so that the em dash escape does not swallow the "A".
constexpr std::string_view EstimateNotice = "\x97"
                                            "ALL FIGURES ARE ESTIMATES"
                                            "\x97";

int PointSize(const FlyerRecord& record, int slot) {
    return record.Fonts[slot].PointSize;
}

int ColumnCount(const LoanAnalysis& analysis, LoanKind kind) {
    for (const AnalysisGroup& g : analysis.Groups)
        if (g.Kind == kind)
            return static_cast<int>(g.Columns.size());
    return 0;
}

} // namespace

FontRequest SectionFontRequest(const FlyerRecord& record, int slot) {
    const FontSpec& spec = record.Fonts[slot];
    FontRequest font;
    font.FaceName = Text(spec.FaceName);
    font.Height = -(spec.PointSize * 20);
    font.Weight = (spec.Style & StyleBold) ? 700 : 400;
    font.Italic = (spec.Style & StyleItalic) != 0;
    font.Underline = (spec.Style & StyleUnderline) != 0;
    font.StrikeOut = (spec.Style & StyleStrikeout) != 0;
    font.CharSet = spec.CharSet;
    return font;
}

void SelectSectionFont(const FlyerRecord& record, int slot, PageSurface& surface) {
    surface.SelectFont(SectionFontRequest(record, slot));
    // A one-bit device shows coloured text as black.
    surface.SetTextColor(surface.ColorDepth() > 1 ? record.Fonts[slot].Color : 0);
}

namespace {

// Where the table lies; every later step of the table draws in it.
struct TableGeometry {
    int u = 0, v = 0, w = 0;                                        // top, header bottom, body bottom
    int x0 = 0, x1 = 0, x2 = 0, x3 = 0, x4 = 0;                     // row titles, fixed, ARM, FHA edges
    int Cell[3] = {ConventionalWidth, ConventionalWidth, FhaWidth}; // a column's width, by kind
    unsigned MiddleRow = DT_VCENTER;

    int GroupLeft(LoanKind kind) const { return kind == LoanKind::Fixed ? x1 : kind == LoanKind::ARM ? x2 : x3; }
    int GroupRight(LoanKind kind) const { return kind == LoanKind::Fixed ? x2 : kind == LoanKind::ARM ? x3 : x4; }
    int CellWidth(LoanKind kind) const { return Cell[static_cast<int>(kind)]; }
};

// A single line as draw text sets it: line ends take no room.
std::string OneLine(std::string_view text) {
    std::string line(text);
    std::erase_if(line, [](char c) { return c == '\r' || c == '\n'; });
    return line;
}

// Figures stand flush right, so the blank left of a figure is what its cell
// leaves. Where the widest leaves less than one average character width,
// every loan column widens by the same amount, as far as the half-inch
// margins allow; returns that amount.
int FigureWidening(const FlyerRecord& record, const LoanAnalysis& analysis, const TableGeometry& t, int room,
                   int columns, const PageSurface& surface) {
    const FontRequest font = SectionFontRequest(record, SlotTableValue);
    int need = 0;
    for (const AnalysisGroup& g : analysis.Groups)
        for (const AnalysisColumn& col : g.Columns)
            for (const std::optional<double>& figure : {col.CashToClose, col.MonthlyTotal, col.MonthlyIncome})
                if (figure) {
                    const TextExtent e = surface.MeasureLine(font, OneLine(FormatMoney(*figure)));
                    need = std::max(need, e.Width + e.AvgCharWidth - t.CellWidth(g.Kind));
                }
    return columns > 0 ? std::clamp(need, 0, std::max(0, room) / columns) : 0;
}

// A group heading wider than its group is centred on it and runs over the
// blank of the cells beside it, keeping one average character width from
// their own text; where that blank is too small, or the heading would leave
// the table, the group's columns widen just enough. Returns by how much each
// group's columns widen.
std::array<int, 3> HeadingWidening(const FlyerRecord& record, const LoanAnalysis& analysis, const TableGeometry& t,
                                   int room, const PageSurface& surface) {
    struct Cell {
        int Width;     // of the cell
        int Text;      // of its text on the heading line
        int Columns;   // 0: the row titles
        LoanKind Kind; // of a group
    };
    std::vector<Cell> cells;
    cells.push_back({RowTitleWidth,
                     surface.MeasureLine(SectionFontRequest(record, SlotTableRowHeading), "Loan Type").Width, 0,
                     LoanKind::Fixed});
    const FontRequest headingFont = SectionFontRequest(record, SlotTableColHeading);
    int gap = 0;
    for (const AnalysisGroup& g : analysis.Groups) {
        const int columns = static_cast<int>(g.Columns.size());
        if (columns == 0)
            continue;
        const TextExtent e = surface.MeasureLine(headingFont, OneLine(g.GroupHeading));
        gap = e.AvgCharWidth;
        cells.push_back({t.CellWidth(g.Kind) * columns, e.Width, columns, g.Kind});
    }

    std::array<int, 3> widen{};
    for (std::size_t i = 1; i < cells.size(); ++i) {
        Cell& group = cells[i];
        if (group.Text <= group.Width)
            continue;
        // Between two neighbours the blank is half of what each cell leaves.
        const Cell& left = cells[i - 1];
        int need = 2 * gap - (left.Width - left.Text) - (group.Width - group.Text);
        if (i + 1 < cells.size()) {
            const Cell& right = cells[i + 1];
            need = std::max(need, 2 * gap - (right.Width - right.Text) - (group.Width - group.Text));
        } else {
            need = std::max(need, group.Text - group.Width); // not past the table's edge
        }
        if (need <= 0)
            continue;
        int each = (need + group.Columns - 1) / group.Columns;
        each = std::min(each, std::max(0, room) / group.Columns);
        room -= each * group.Columns;
        group.Width += each * group.Columns;
        widen[static_cast<int>(group.Kind)] = each;
    }
    return widen;
}

int DrawTitle(const FlyerRecord& record, PageSurface& surface, SectionRects& sections) {
    if (record.IncludeTitle != 1)
        return TitleTop;
    SelectSectionFont(record, SlotTitle, surface);
    const int h = surface.DrawText({NarrowLeft, TitleTop, NarrowRight, 4320},
                                   "Comparative Financial Analysis for:", DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    sections[SlotTitle] = {NarrowLeft, TitleTop, NarrowRight, TitleTop + h};
    return TitleTop + h;
}

// The location, then the sales price.
int DrawProperty(const FlyerRecord& record, const LoanAnalysis& analysis, int y, PageSurface& surface,
                 SectionRects& sections) {
    y += 400;
    SelectSectionFont(record, SlotProperty, surface);
    std::string text(Text(record.Location));
    text += "\rSales Price: $ ";
    text += FormatMoney(analysis.SalesPrice);
    const int h = surface.DrawText({NarrowLeft, y, NarrowRight, y + 2000}, text, CenterFlow);
    sections[SlotProperty] = {NarrowLeft, y, NarrowRight, y + h};
    return y + h;
}

// The realtor's lines, under a separator.
int DrawRealtor(const FlyerRecord& record, int y, PageSurface& surface, SectionRects& sections) {
    if (record.IncludeRealtor != 1 || Text(record.Realtor).empty())
        return y;
    y += 240;
    surface.Line({2880, y}, {9360, y});
    y += 240;
    SelectSectionFont(record, SlotRealtor, surface);
    const int h = surface.DrawText({NarrowLeft, y, NarrowRight, y + 2000}, Text(record.Realtor), CenterFlow);
    sections[SlotRealtor] = {NarrowLeft, y, NarrowRight, y + h};
    return y + h;
}

// Centred on the page whatever its width; as wide as today unless figures
// or group headings need more room.
TableGeometry LayOutTable(const FlyerRecord& record, const LoanAnalysis& analysis, int y, const PageSurface& surface) {
    const int s3 = PointSize(record, SlotTableRowHeading);
    const int s4 = PointSize(record, SlotTableColHeading);
    const int s5 = PointSize(record, SlotTableValue);
    const int nF = ColumnCount(analysis, LoanKind::Fixed);
    const int nA = ColumnCount(analysis, LoanKind::ARM);
    const int f = ColumnCount(analysis, LoanKind::FHA) > 0 ? 1 : 0;
    const int bodyLines = analysis.IncomeRowShown ? 5 : 3;

    TableGeometry t;
    t.u = y + 320;
    t.v = t.u + 60 * std::max(s3, s4);
    t.w = t.v + bodyLines * 20 * std::max(s3, s5);

    const auto width = [&] { return RowTitleWidth + t.Cell[0] * nF + t.Cell[1] * nA + t.Cell[2] * f; };
    const int widen = FigureWidening(record, analysis, t, NarrowRight - NarrowLeft - width(), nF + nA + f, surface);
    for (int& cell : t.Cell)
        cell += widen;
    const std::array<int, 3> headings =
        HeadingWidening(record, analysis, t, NarrowRight - NarrowLeft - width(), surface);
    for (int kind = 0; kind < 3; ++kind)
        t.Cell[kind] += headings[kind];

    t.x0 = PageWidth / 2 - width() / 2;
    t.x1 = t.x0 + RowTitleWidth;
    t.x2 = t.x1 + t.Cell[0] * nF;
    t.x3 = t.x2 + t.Cell[1] * nA;
    t.x4 = t.x3 + t.Cell[2] * f;
    t.MiddleRow = analysis.IncomeRowShown ? DT_VCENTER : DT_BOTTOM;
    return t;
}

// Frame, rule under the header, rule right of the row titles and after each
// group; columns within a group are not separated.
void DrawGrid(const TableGeometry& t, PageSurface& surface) {
    for (int x : {t.x0, t.x1, t.x2, t.x3, t.x4})
        surface.Line({x, t.u}, {x, t.w});
    for (int rule : {t.u, t.v, t.w})
        surface.Line({t.x0, rule}, {t.x4, rule});
}

void DrawRowTitles(const FlyerRecord& record, const LoanAnalysis& analysis, const TableGeometry& t,
                   PageSurface& surface) {
    const bool marks = record.IncludeFootnote == 1;
    SelectSectionFont(record, SlotTableRowHeading, surface);
    surface.DrawText({t.x0, t.u, t.x1, t.v}, "Loan Type", DT_CENTER | DT_SINGLELINE);
    surface.DrawText({t.x0, t.u, t.x1, t.v}, "\"Down Payment\"", DT_CENTER | DT_SINGLELINE | DT_BOTTOM);
    surface.DrawText({t.x0, t.v, t.x1, t.w}, marks ? "Cash to Close\xB9" : "Cash to Close", DT_CENTER | DT_SINGLELINE);
    surface.DrawText({t.x0, t.v, t.x1, t.w}, marks ? "Monthly Payment\xB2" : "Monthly Payment",
                     DT_CENTER | DT_SINGLELINE | t.MiddleRow);
    if (analysis.IncomeRowShown)
        surface.DrawText({t.x0, t.v, t.x1, t.w}, marks ? "Monthly Income\xB3" : "Monthly Income",
                         DT_CENTER | DT_SINGLELINE | DT_BOTTOM);
}

// A group heading wider than its group runs over the blank beside it, one
// average character width from its neighbours' text on the heading line and
// inside the table. The layout widens the group so that it fits; where the
// table reached the margins first, what would reach further is clipped, so
// that it never covers a neighbour's text nor leaves the table.
void DrawColumnHeadings(const FlyerRecord& record, const LoanAnalysis& analysis, const TableGeometry& t,
                        PageSurface& surface) {
    SelectSectionFont(record, SlotTableColHeading, surface);
    const FontRequest font = SectionFontRequest(record, SlotTableColHeading);
    // The ends of each text on the heading line, doubled so that centring
    // loses nothing: the row titles' first, then each group's heading.
    struct Span {
        int Left2, Right2;
    };
    std::vector<Span> spans;
    const int rowTitle = surface.MeasureLine(SectionFontRequest(record, SlotTableRowHeading), "Loan Type").Width;
    spans.push_back({t.x0 + t.x1 - rowTitle, t.x0 + t.x1 + rowTitle});
    std::vector<int> widths;
    int gap = 0;
    for (const AnalysisGroup& g : analysis.Groups) {
        const TextExtent e = surface.MeasureLine(font, OneLine(g.GroupHeading));
        const int centre2 = t.GroupLeft(g.Kind) + t.GroupRight(g.Kind);
        spans.push_back({centre2 - e.Width, centre2 + e.Width});
        widths.push_back(e.Width);
        gap = e.AvgCharWidth;
    }

    for (std::size_t i = 0; i < analysis.Groups.size(); ++i) {
        const AnalysisGroup& g = analysis.Groups[i];
        const int left = t.GroupLeft(g.Kind);
        const int width = t.CellWidth(g.Kind);
        const int right = t.GroupRight(g.Kind);
        const PageRect cell{left, t.u, right, t.v};
        if (widths[i] <= right - left) {
            surface.DrawText(cell, g.GroupHeading, DT_CENTER | DT_SINGLELINE);
        } else {
            const int from2 = spans[i].Right2 + 2 * gap;
            const int to2 = i + 2 < spans.size() ? spans[i + 2].Left2 - 2 * gap : 2 * t.x4;
            const bool fits = from2 <= spans[i + 1].Left2 && spans[i + 1].Right2 <= to2;
            if (!fits)
                surface.PushClip({std::max(t.x0, std::min(left, (from2 + 1) / 2)), t.u,
                                  std::min(t.x4, std::max(right, to2 / 2)), t.v});
            surface.DrawText(cell, g.GroupHeading, DT_CENTER | DT_SINGLELINE | DT_NOCLIP);
            if (!fits)
                surface.PopClip();
        }
        for (std::size_t c = 0; c < g.Columns.size(); ++c) {
            const int cl = left + static_cast<int>(c) * width;
            surface.DrawText({cl, t.u, cl + width, t.v}, g.Columns[c].SubHeading, DT_RIGHT | DT_SINGLELINE | DT_BOTTOM);
        }
    }
}

// Flush right in their cells.
void DrawFigures(const FlyerRecord& record, const LoanAnalysis& analysis, const TableGeometry& t,
                 PageSurface& surface) {
    SelectSectionFont(record, SlotTableValue, surface);
    for (const AnalysisGroup& g : analysis.Groups) {
        const int left = t.GroupLeft(g.Kind);
        const int width = t.CellWidth(g.Kind);
        for (std::size_t c = 0; c < g.Columns.size(); ++c) {
            const AnalysisColumn& col = g.Columns[c];
            const int cl = left + static_cast<int>(c) * width;
            const PageRect cell{cl, t.v, cl + width, t.w};
            if (col.CashToClose)
                surface.DrawText(cell, FormatMoney(*col.CashToClose), DT_RIGHT | DT_SINGLELINE | DT_NOCLIP);
            if (col.MonthlyTotal)
                surface.DrawText(cell, FormatMoney(*col.MonthlyTotal),
                                 DT_RIGHT | DT_SINGLELINE | DT_NOCLIP | t.MiddleRow);
            if (col.MonthlyIncome)
                surface.DrawText(cell, FormatMoney(*col.MonthlyIncome),
                                 DT_RIGHT | DT_SINGLELINE | DT_NOCLIP | DT_BOTTOM);
        }
    }
}

// The estimate notice and the disclaimer, under the table's bottom line w.
int DrawDisclaimer(const FlyerRecord& record, int w, PageSurface& surface, SectionRects& sections) {
    if (record.IncludeDisclaimer != 1)
        return w;
    const int top = w + 4;
    int y = top;
    SelectSectionFont(record, SlotDisclaimer, surface);
    y += surface.DrawText({NarrowLeft, y, NarrowRight, y + 2000}, EstimateNotice, CenterFlow);
    y += surface.DrawText({WideLeft, y, WideRight, y + 2000},
                          "These examples do not represent actual loan products and are for comparison "
                          "purposes only.  Cash required does not include specify reserves as may be "
                          "required by certain lenders.  Calculations should be verified by a person "
                          "qualified to do so.",
                          Wrap);
    sections[SlotDisclaimer] = {NarrowLeft, top, NarrowRight, y};
    return y;
}

int DrawBanker(const FlyerRecord& record, std::string_view ownerName, std::string_view ownerCompany, int y,
               PageSurface& surface, SectionRects& sections) {
    y += 400;
    SelectSectionFont(record, SlotBanker, surface);
    std::string text = "For more information, contact ";
    text += ownerName;
    text += " at\r";
    text += ownerCompany;
    text += ".";
    const int h = surface.DrawText({NarrowLeft, y, NarrowRight, y + 2000}, text, CenterFlow);
    sections[SlotBanker] = {NarrowLeft, y, NarrowRight, y + h};
    return y + h;
}

void DrawSpecialAd(const FlyerRecord& record, int y, PageSurface& surface, SectionRects& sections) {
    if (record.IncludeSpecial != 1 || Text(record.SpecialAd).empty())
        return;
    y += 240;
    SelectSectionFont(record, SlotSpecial, surface);
    const int h = surface.DrawText({WideLeft, y, WideRight, y + 2000}, Text(record.SpecialAd), CenterFlow);
    sections[SlotSpecial] = {WideLeft, y, WideRight, y + h};
}

// The gap under the stub is the point size taken as page units.
void DrawFootnotes(const FlyerRecord& record, const LoanAnalysis& analysis, PageSurface& surface,
                   SectionRects& sections) {
    if (record.IncludeFootnote != 1)
        return;
    SelectSectionFont(record, SlotFootnote, surface);
    surface.Line({WideLeft, FootnoteRule}, {3600, FootnoteRule});
    const int t = FootnoteRule + PointSize(record, SlotFootnote);
    std::string text = "\xB9Includes the down payment and, if applicable, closing costs based on the amount of "
                       "the loan.\r\xB2Includes loan principal, interest, taxes, mortgage insurance and "
                       "homeowners insurance.";
    if (analysis.IncomeRowShown)
        text += "\r\xB3Minimum recommended monthly income.";
    const int h = surface.DrawText({WideLeft, t, WideRight, t + 960}, text, Wrap);
    sections[SlotFootnote] = {WideLeft, t, WideRight, t + h};
}

} // namespace

SectionRects DrawFlyer(const FlyerRecord& record, std::string_view ownerName, std::string_view ownerCompany,
                       PageSurface& surface) {
    SectionRects sections{};
    const LoanAnalysis analysis = AnalyseLoans(record);
    surface.SetTransparentText();

    int y = DrawTitle(record, surface, sections);
    y = DrawProperty(record, analysis, y, surface, sections);
    y = DrawRealtor(record, y, surface, sections);

    const TableGeometry table = LayOutTable(record, analysis, y, surface);
    DrawGrid(table, surface);
    sections[SlotTableRowHeading] = {table.x0, table.u, table.x1, table.w};
    sections[SlotTableColHeading] = {table.x1, table.u, table.x4, table.v};
    sections[SlotTableValue] = {table.x1, table.v, table.x4, table.w};
    DrawRowTitles(record, analysis, table, surface);
    DrawColumnHeadings(record, analysis, table, surface);
    DrawFigures(record, analysis, table, surface);

    y = DrawDisclaimer(record, table.w, surface, sections);
    y = DrawBanker(record, ownerName, ownerCompany, y, surface, sections);
    DrawSpecialAd(record, y, surface, sections);
    DrawFootnotes(record, analysis, surface, sections);
    return sections;
}

} // namespace porchlit
