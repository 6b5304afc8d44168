#include "analysis/draw_flyer.h"

#include <algorithm>
#include <string>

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

void SelectSectionFont(const FlyerRecord& record, int slot, PageSurface& surface) {
    const FontSpec& spec = record.Fonts[slot];
    FontRequest font;
    font.FaceName = Text(spec.FaceName);
    font.Height = -(spec.PointSize * 20);
    font.Weight = (spec.Style & StyleBold) ? 700 : 400;
    font.Italic = (spec.Style & StyleItalic) != 0;
    font.Underline = (spec.Style & StyleUnderline) != 0;
    font.StrikeOut = (spec.Style & StyleStrikeout) != 0;
    font.CharSet = spec.CharSet;
    surface.SelectFont(font);
    // A one-bit device shows coloured text as black.
    surface.SetTextColor(surface.ColorDepth() > 1 ? spec.Color : 0);
}

SectionRects DrawFlyer(const FlyerRecord& record, std::string_view ownerName, std::string_view ownerCompany,
                       PageSurface& surface) {
    SectionRects sections{};
    const LoanAnalysis analysis = AnalyseLoans(record);
    surface.SetTransparentText();

    // Title
    int y = TitleTop;
    if (record.IncludeTitle == 1) {
        SelectSectionFont(record, SlotTitle, surface);
        const int h = surface.DrawText({NarrowLeft, TitleTop, NarrowRight, 4320},
                                       "Comparative Financial Analysis for:", DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
        y = TitleTop + h;
        sections[SlotTitle] = {NarrowLeft, TitleTop, NarrowRight, y};
    }

    // Property: location, then the sales price
    {
        y += 400;
        SelectSectionFont(record, SlotProperty, surface);
        std::string text(Text(record.Location));
        text += "\rSales Price: $ ";
        text += FormatMoney(analysis.SalesPrice);
        const int h = surface.DrawText({NarrowLeft, y, NarrowRight, y + 2000}, text, CenterFlow);
        sections[SlotProperty] = {NarrowLeft, y, NarrowRight, y + h};
        y += h;
    }

    // Realtor, under a separator
    if (record.IncludeRealtor == 1 && !Text(record.Realtor).empty()) {
        y += 240;
        surface.Line({2880, y}, {9360, y});
        y += 240;
        SelectSectionFont(record, SlotRealtor, surface);
        const int h = surface.DrawText({NarrowLeft, y, NarrowRight, y + 2000}, Text(record.Realtor), CenterFlow);
        sections[SlotRealtor] = {NarrowLeft, y, NarrowRight, y + h};
        y += h;
    }

    // Table geometry: centred on the page whatever its width.
    const int s3 = PointSize(record, SlotTableRowHeading);
    const int s4 = PointSize(record, SlotTableColHeading);
    const int s5 = PointSize(record, SlotTableValue);
    const int nF = ColumnCount(analysis, LoanKind::Fixed);
    const int nA = ColumnCount(analysis, LoanKind::ARM);
    const int f = ColumnCount(analysis, LoanKind::FHA) > 0 ? 1 : 0;
    const int bodyLines = analysis.IncomeRowShown ? 5 : 3;

    const int u = y + 320;
    const int v = u + 60 * std::max(s3, s4);
    const int w = v + bodyLines * 20 * std::max(s3, s5);

    const int x0 = 5130 - 550 * (nF + nA) - 660 * f;
    const int x1 = x0 + RowTitleWidth;
    const int x2 = x1 + ConventionalWidth * nF;
    const int x3 = x2 + ConventionalWidth * nA;
    const int x4 = x3 + FhaWidth * f;

    // Grid: frame, rule under the header, rule right of the row titles and
    // after each group; columns within a group are not separated.
    for (int x : {x0, x1, x2, x3, x4})
        surface.Line({x, u}, {x, w});
    for (int rule : {u, v, w})
        surface.Line({x0, rule}, {x4, rule});

    sections[SlotTableRowHeading] = {x0, u, x1, w};
    sections[SlotTableColHeading] = {x1, u, x4, v};
    sections[SlotTableValue] = {x1, v, x4, w};

    const unsigned middleRow = analysis.IncomeRowShown ? DT_VCENTER : DT_BOTTOM;
    const bool marks = record.IncludeFootnote == 1;

    // Row titles
    SelectSectionFont(record, SlotTableRowHeading, surface);
    surface.DrawText({x0, u, x1, v}, "Loan Type", DT_CENTER | DT_SINGLELINE);
    surface.DrawText({x0, u, x1, v}, "\"Down Payment\"", DT_CENTER | DT_SINGLELINE | DT_BOTTOM);
    surface.DrawText({x0, v, x1, w}, marks ? "Cash to Close\xB9" : "Cash to Close", DT_CENTER | DT_SINGLELINE);
    surface.DrawText({x0, v, x1, w}, marks ? "Monthly Payment\xB2" : "Monthly Payment",
                     DT_CENTER | DT_SINGLELINE | middleRow);
    if (analysis.IncomeRowShown)
        surface.DrawText({x0, v, x1, w}, marks ? "Monthly Income\xB3" : "Monthly Income",
                         DT_CENTER | DT_SINGLELINE | DT_BOTTOM);

    // Each group's left edge and width of its columns' cells.
    auto groupLeft = [&](LoanKind kind) { return kind == LoanKind::Fixed ? x1 : kind == LoanKind::ARM ? x2 : x3; };
    auto groupRight = [&](LoanKind kind) { return kind == LoanKind::Fixed ? x2 : kind == LoanKind::ARM ? x3 : x4; };
    auto cellWidth = [](LoanKind kind) { return kind == LoanKind::FHA ? FhaWidth : ConventionalWidth; };

    // Column headings
    SelectSectionFont(record, SlotTableColHeading, surface);
    for (const AnalysisGroup& g : analysis.Groups) {
        const int left = groupLeft(g.Kind);
        surface.DrawText({left, u, groupRight(g.Kind), v}, g.GroupHeading, DT_CENTER | DT_SINGLELINE);
        for (std::size_t c = 0; c < g.Columns.size(); ++c) {
            const int cl = left + static_cast<int>(c) * cellWidth(g.Kind);
            surface.DrawText({cl, u, cl + cellWidth(g.Kind), v}, g.Columns[c].SubHeading,
                             DT_RIGHT | DT_SINGLELINE | DT_BOTTOM);
        }
    }

    // Figures, flush right in their cells
    SelectSectionFont(record, SlotTableValue, surface);
    for (const AnalysisGroup& g : analysis.Groups) {
        const int left = groupLeft(g.Kind);
        for (std::size_t c = 0; c < g.Columns.size(); ++c) {
            const AnalysisColumn& col = g.Columns[c];
            const int cl = left + static_cast<int>(c) * cellWidth(g.Kind);
            const PageRect cell{cl, v, cl + cellWidth(g.Kind), w};
            if (col.CashToClose)
                surface.DrawText(cell, FormatMoney(*col.CashToClose), DT_RIGHT | DT_SINGLELINE | DT_NOCLIP);
            if (col.MonthlyTotal)
                surface.DrawText(cell, FormatMoney(*col.MonthlyTotal),
                                 DT_RIGHT | DT_SINGLELINE | DT_NOCLIP | middleRow);
            if (col.MonthlyIncome)
                surface.DrawText(cell, FormatMoney(*col.MonthlyIncome),
                                 DT_RIGHT | DT_SINGLELINE | DT_NOCLIP | DT_BOTTOM);
        }
    }

    // Estimate notice and disclaimer
    if (record.IncludeDisclaimer == 1) {
        const int top = w + 4;
        y = top;
        SelectSectionFont(record, SlotDisclaimer, surface);
        y += surface.DrawText({NarrowLeft, y, NarrowRight, y + 2000}, EstimateNotice, CenterFlow);
        y += surface.DrawText({WideLeft, y, WideRight, y + 2000},
                              "These examples do not represent actual loan products and are for comparison "
                              "purposes only.  Cash required does not include specify reserves as may be "
                              "required by certain lenders.  Calculations should be verified by a person "
                              "qualified to do so.",
                              Wrap);
        sections[SlotDisclaimer] = {NarrowLeft, top, NarrowRight, y};
    } else {
        y = w;
    }

    // Banker line
    {
        y += 400;
        SelectSectionFont(record, SlotBanker, surface);
        std::string text = "For more information, contact ";
        text += ownerName;
        text += " at\r";
        text += ownerCompany;
        text += ".";
        const int h = surface.DrawText({NarrowLeft, y, NarrowRight, y + 2000}, text, CenterFlow);
        sections[SlotBanker] = {NarrowLeft, y, NarrowRight, y + h};
        y += h;
    }

    // Special ad
    if (record.IncludeSpecial == 1 && !Text(record.SpecialAd).empty()) {
        y += 240;
        SelectSectionFont(record, SlotSpecial, surface);
        const int h = surface.DrawText({WideLeft, y, WideRight, y + 2000}, Text(record.SpecialAd), CenterFlow);
        sections[SlotSpecial] = {WideLeft, y, WideRight, y + h};
    }

    // Footnotes: the gap under the stub is the point size taken as page units.
    if (record.IncludeFootnote == 1) {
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

    return sections;
}

} // namespace porchlit
