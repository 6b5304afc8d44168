/*
 * Draws flyers made from variations of BuiltinDefaults on a RecordingSurface and compares the
 * recorded texts, lines, fonts and colours with worked-out values. The DrawFlyer tests all go
 * through Draw, which returns the surface together with the section rectangles; small helpers then
 * pick texts by format or lines by direction. The SelectSectionFont tests skip the drawing and
 * look at one font selection. Expected positions rest on the surface's own character widths and
 * line heights, so a change to those metrics or to the default record moves numbers in many tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/draw_flyer.h"
#include "analysis/recording_surface.h"

namespace porchlit {
namespace {

// Colour 0x100 + slot for every section, so each text tells whose font it had.
FlyerRecord Marked(FlyerRecord record) {
    for (int slot = 0; slot < FontSlotCount; ++slot)
        record.Fonts[slot].Color = 0x100u + static_cast<unsigned>(slot);
    return record;
}

// Keeps the recording and the rectangles DrawFlyer returned together, since the tests check one
// against the other.
struct Drawn {
    RecordingSurface Surface;
    SectionRects Sections;
};

// The two names are fixed because the expected contact line quotes them. The depth is the
// surface's colour depth, which matters only to the test of one-bit devices.
Drawn Draw(const FlyerRecord& record, int depth = 24) {
    Drawn d{RecordingSurface(depth), {}};
    d.Sections = DrawFlyer(record, "Jane Doe", "Acme Mortgage", d.Surface);
    return d;
}

// The format has to match exactly, not just contain the bits, so a search for Cash does not also
// find Payment or Income, which add a bit to it. The pointers lead into the surface's own list, so
// the surface must outlive the result.
std::vector<const RecordedText*> TextsWithFormat(const RecordingSurface& s, unsigned format) {
    std::vector<const RecordedText*> found;
    for (const RecordedText& t : s.Texts)
        if (t.Format == format)
            found.push_back(&t);
    return found;
}

std::vector<int> VerticalRuleXs(const RecordingSurface& s) {
    std::vector<int> xs;
    for (const RecordedLine& l : s.Lines)
        if (l.From.X == l.To.X)
            xs.push_back(l.From.X);
    return xs;
}

// These combinations double as labels for finding texts. Income and SubHead are both right-aligned
// on the bottom line and differ only in DT_NOCLIP, which is enough to tell a figure from a column
// subheading.
constexpr unsigned CenterFlow = DT_CENTER | DT_EXPANDTABS | DT_NOPREFIX;
constexpr unsigned Wrap = DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;
constexpr unsigned Cash = DT_RIGHT | DT_SINGLELINE | DT_NOCLIP;
constexpr unsigned Payment = Cash | DT_VCENTER;
constexpr unsigned Income = Cash | DT_BOTTOM;
constexpr unsigned SubHead = DT_RIGHT | DT_SINGLELINE | DT_BOTTOM;

const std::string Disclaimer =
    "These examples do not represent actual loan products and are for comparison purposes only.  Cash required "
    "does not include specify reserves as may be required by certain lenders.  Calculations should be verified by "
    "a person qualified to do so.";
const std::string Footnotes3 = "\xB9Includes the down payment and, if applicable, closing costs based on the amount "
                               "of the loan.\r\xB2Includes loan principal, interest, taxes, mortgage insurance and "
                               "homeowners insurance.\r\xB3Minimum recommended monthly income.";

// The recording surface's fonts: title 24 pt lines 552, property and
// realtor 20 pt lines 460, 14 pt lines 322, 10 pt lines 230.
TEST(DrawFlyer, DefaultRecordDrawsEveryTextInOrderWithItsBitsAndFont) {
    // Marked gives each slot its own colour, so a text drawn with another section's font fails on
    // its colour even where the face and size happen to agree.
    const Drawn d = Draw(Marked(BuiltinDefaults()));
    struct Expect {
        std::string Text;
        unsigned Format;
        int Slot;
    };
    // The order is part of the test: row titles, then each group's heading with its subheadings,
    // then the figures column by column as cash, payment and income. The dash before ALL is a
    // separate literal because a hex escape swallows every hex digit that follows, and A is one.
    const std::vector<Expect> expected = {
        {"Comparative Financial Analysis for:", DT_CENTER | DT_SINGLELINE | DT_NOPREFIX, 0},
        {"123 Main Street, Ourtown\rSales Price: $ 100,000", CenterFlow, 1},
        {"Offered by:  R. E. Alty\r\nThe Real Estate Realty Company", CenterFlow, 2},
        {"Loan Type", DT_CENTER | DT_SINGLELINE, 3},
        {"\"Down Payment\"", DT_CENTER | DT_SINGLELINE | DT_BOTTOM, 3},
        {"Cash to Close\xB9", DT_CENTER | DT_SINGLELINE, 3},
        {"Monthly Payment\xB2", DT_CENTER | DT_SINGLELINE | DT_VCENTER, 3},
        {"Monthly Income\xB3", DT_CENTER | DT_SINGLELINE | DT_BOTTOM, 3},
        {"7.0% Fixed", DT_CENTER | DT_SINGLELINE, 4},
        {"5.0%", SubHead, 4},
        {"10.0%", SubHead, 4},
        {"20.0%", SubHead, 4},
        {"4.5% ARM", DT_CENTER | DT_SINGLELINE, 4},
        {"5.0%", SubHead, 4},
        {"10.0%", SubHead, 4},
        {"20.0%", SubHead, 4},
        {"7.0% FHA", DT_CENTER | DT_SINGLELINE, 4},
        {"Minimum", SubHead, 4},
        {"8,800", Cash, 5},
        {"810", Payment, 5},
        {"2,795", Income, 5},
        {"13,600", Cash, 5},
        {"762", Payment, 5},
        {"2,825", Income, 5},
        {"23,200", Cash, 5},
        {"656", Payment, 5},
        {"2,625", Income, 5},
        {"8,800", Cash, 5},
        {"659", Payment, 5},
        {"2,579", Income, 5},
        {"13,600", Cash, 5},
        {"620", Payment, 5},
        {"2,606", Income, 5},
        {"23,200", Cash, 5},
        {"529", Payment, 5},
        {"2,415", Income, 5},
        {"6,068", Cash, 5},
        {"837", Payment, 5},
        {"2,887", Income, 5},
        {"\x97"
         "ALL FIGURES ARE ESTIMATES\x97",
         CenterFlow, 6},
        {Disclaimer, Wrap, 6},
        {"For more information, contact Jane Doe at\rAcme Mortgage.", CenterFlow, 7},
        {"Be sure to ask about our special loan program\r\nfor first time home buyers!", CenterFlow, 8},
        {Footnotes3, Wrap, 9},
    };
    const FlyerRecord record = BuiltinDefaults();
    ASSERT_EQ(d.Surface.Texts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const RecordedText& t = d.Surface.Texts[i];
        const FontSpec& spec = record.Fonts[expected[i].Slot];
        EXPECT_EQ(t.Text, expected[i].Text) << i;
        EXPECT_EQ(t.Format, expected[i].Format) << t.Text;
        EXPECT_EQ(t.Color, 0x100u + static_cast<unsigned>(expected[i].Slot)) << t.Text;
        EXPECT_EQ(t.Font.FaceName, Text(spec.FaceName)) << t.Text;
        // Page units are 1440 to the inch, so a point is 20 of them; the negative sign asks for a
        // character height, not a line height, as in a Windows font.
        EXPECT_EQ(t.Font.Height, -20 * spec.PointSize) << t.Text;
    }
    EXPECT_EQ(d.Surface.TransparentCalls, 1);
    EXPECT_EQ(d.Surface.Fonts.size(), 10u) << "one font per section";
}

TEST(DrawFlyer, DefaultRecordSectionsAndTableGeometry) {
    const Drawn d = Draw(BuiltinDefaults());
    const SectionRects& s = d.Sections;
    // Title 2 inches down; each block follows the one above.
    EXPECT_EQ(s[0], (PageRect{720, 2880, 11520, 3432}));
    // The property block starts 400 below the title and holds two lines of 460, so 3832 + 920 =
    // 4752. The realtor block starts 480 below that, with the separator line halfway, at 4992.
    EXPECT_EQ(s[1], (PageRect{720, 3832, 11520, 4752}));
    EXPECT_EQ(s[2], (PageRect{720, 5232, 11520, 6152}));
    // Table: u = 6152 + 320, header 60 x 12, body 5 x 20 x 14.
    const int u = 6472, v = u + 720, w = v + 1400;
    // The row titles take 1980 and the loan columns 6 x 1100 + 1320 = 7920, 9900 in all. Centred
    // on 6120, the middle of 720 to 11520, the table starts at 6120 - 4950 = 1170.
    EXPECT_EQ(s[3], (PageRect{1170, u, 3150, w}));
    EXPECT_EQ(s[4], (PageRect{3150, u, 11070, v}));
    EXPECT_EQ(s[5], (PageRect{3150, v, 11070, w}));

    const std::vector<RecordedLine> lines = {
        {{2880, 4992}, {9360, 4992}}, // under the property block
        {{1170, u}, {1170, w}},       {{3150, u}, {3150, w}},   {{6450, u}, {6450, w}},
        {{9750, u}, {9750, w}},       {{11070, u}, {11070, w}}, {{1170, u}, {11070, u}},
        {{1170, v}, {11070, v}},      {{1170, w}, {11070, w}},  {{1440, 13824}, {3600, 13824}}, // footnote stub
    };
    // The comparison covers the order of drawing as well as the positions: the separator, five
    // vertical rules, three horizontal ones and the footnote stub.
    EXPECT_EQ(d.Surface.Lines, lines);

    // Column cells: 1100 wide from each group's left edge, FHA 1320.
    const std::vector<PageRect> subHeads = {
        {3150, u, 4250, v}, {4250, u, 5350, v}, {5350, u, 6450, v},  {6450, u, 7550, v},
        {7550, u, 8650, v}, {8650, u, 9750, v}, {9750, u, 11070, v},
    };
    const std::vector<PageRect> groupHeads = {{3150, u, 6450, v}, {6450, u, 9750, v}, {9750, u, 11070, v}};
    std::vector<PageRect> got, gotGroups, gotCash;
    for (const RecordedText* t : TextsWithFormat(d.Surface, SubHead))
        if (t->Rect.Left >= 3150)
            got.push_back(t->Rect);
    // "Loan Type" and "Cash to Close" have the same format as the group headings; the left edge of
    // the loan columns keeps these row titles out.
    for (const RecordedText* t : TextsWithFormat(d.Surface, DT_CENTER | DT_SINGLELINE))
        if (t->Rect.Left >= 3150)
            gotGroups.push_back(t->Rect);
    // A cash figure stands in the body and a subheading in the header, so the top and bottom are
    // replaced with the header's and only the left and right edges are really compared.
    for (const RecordedText* t : TextsWithFormat(d.Surface, Cash))
        gotCash.push_back({t->Rect.Left, u, t->Rect.Right, v});
    EXPECT_EQ(got, subHeads);
    EXPECT_EQ(gotGroups, groupHeads);
    EXPECT_EQ(gotCash, subHeads) << "figures share their heading's cell";

    // Figures flush right: the payment row in the middle of the body.
    const RecordedText* payment = d.Surface.FindText("837");
    ASSERT_NE(payment, nullptr);
    ASSERT_EQ(payment->Runs.size(), 1u);
    // Three digits of 140 end at 11070, so the text starts at 10650. Centring a line of 322 in
    // 1400 leaves 539 above it, and the baseline lies 252 below the top of the line: 7192 + 539 +
    // 252 = 7983.
    EXPECT_EQ(payment->Runs[0].Baseline, (PagePoint{11070 - 3 * 140, v + (1400 - 322) / 2 + 252}));
    EXPECT_FALSE(payment->Runs[0].Clip.has_value());

    // Disclaimer: notice line, then the text wrapped at 1-inch margins.
    const RecordedText* disclaimer = d.Surface.FindText(Disclaimer);
    ASSERT_NE(disclaimer, nullptr);
    EXPECT_EQ(disclaimer->Rect, (PageRect{1440, w + 4 + 230, 10800, w + 4 + 230 + 2000}));
    // Three wrapped lines of 230. The rectangle passed for drawing is 2000 high, but the section
    // ends after the measured height, and the next block is placed from there.
    EXPECT_EQ(disclaimer->Height, 690);
    EXPECT_EQ(s[6], (PageRect{720, w + 4, 11520, w + 4 + 230 + 690}));
    const int banker = s[6].Bottom + 400;
    EXPECT_EQ(s[7], (PageRect{720, banker, 11520, banker + 644}));
    EXPECT_EQ(s[8], (PageRect{1440, banker + 644 + 240, 10800, banker + 644 + 240 + 644}));
    // Footnotes: 10 page units (not points) under the stub, three lines.
    EXPECT_EQ(s[9], (PageRect{1440, 13834, 10800, 13834 + d.Surface.Texts.back().Height}));
    // The rectangle offered to the text is 960 high whatever the text needs, whereas the section
    // above records the height the text really took.
    EXPECT_EQ(d.Surface.Texts.back().Rect, (PageRect{1440, 13834, 10800, 14794}));
    EXPECT_GE(d.Surface.Texts.back().Height, 3 * 230);
}

// Dropping a group narrows the table and shifts it to stay centred on 6120. With FHA alone it is
// 1980 + 1320 = 3300 wide and starts at 6120 - 1650 = 4470. An absent group has no width, so its
// rules fall on the same x, but five rules are still expected.
TEST(DrawFlyer, TableIsCentredWhateverGroupsArePresent) {
    struct Case {
        const char* Name;
        bool Fixed, Arm, Fha;
        std::vector<int> Xs; // x0, x1, x2, x3, x4
    };
    const Case cases[] = {
        {"all", true, true, true, {1170, 3150, 6450, 9750, 11070}},
        {"only FHA", false, false, true, {4470, 6450, 6450, 6450, 7770}},
        {"no group", false, false, false, {5130, 7110, 7110, 7110, 7110}},
        {"fixed and FHA", true, false, true, {2820, 4800, 8100, 8100, 9420}},
    };
    for (const Case& c : cases) {
        FlyerRecord record = BuiltinDefaults();
        record.IncludeFixed = c.Fixed;
        record.IncludeARM = c.Arm;
        record.IncludeFHA = c.Fha;
        const Drawn d = Draw(record);
        std::vector<int> xs = VerticalRuleXs(d.Surface);
        xs.erase(std::remove(xs.begin(), xs.end(), 0), xs.end());
        EXPECT_EQ(xs, c.Xs) << c.Name;
        EXPECT_EQ(d.Sections[3].Left, c.Xs[0]) << c.Name;
        EXPECT_EQ(d.Sections[3].Right, c.Xs[1]) << c.Name;
        EXPECT_EQ(d.Sections[4].Right, c.Xs[4]) << c.Name;
        // The lines starting at 2880 and 1440 are the separator under the property block and the
        // footnote stub, which do not move with the table; every other horizontal line must span
        // it from edge to edge.
        for (const RecordedLine& l : d.Surface.Lines)
            if (l.From.Y == l.To.Y && l.From.X != 2880 && l.From.X != 1440) {
                EXPECT_EQ(l.From.X, c.Xs[0]) << c.Name;
                EXPECT_EQ(l.To.X, c.Xs[4]) << c.Name;
            }
    }
}

TEST(DrawFlyer, NoGroupLeavesOnlyTheRowTitles) {
    FlyerRecord record = BuiltinDefaults();
    record.IncludeFixed = record.IncludeARM = record.IncludeFHA = 0;
    const Drawn d = Draw(record);
    EXPECT_TRUE(TextsWithFormat(d.Surface, SubHead).size() == 0u);
    EXPECT_EQ(d.Surface.FindText("Monthly Income\xB3"), nullptr) << "no ratio applies, so no income row";
    // With no loan columns the header area shrinks to zero width at the right edge of the row
    // titles, 5130 + 1980 = 7110, but keeps its height of 720.
    EXPECT_EQ(d.Sections[4], (PageRect{7110, d.Sections[3].Top, 7110, d.Sections[3].Top + 720}));
}

TEST(DrawFlyer, WithoutTheIncomeRow) {
    FlyerRecord record = BuiltinDefaults();
    // All four ratios have to go, because the row stays as long as one of them applies.
    for (auto* ratio :
         {&record.FrontEndRatio1, &record.FrontEndRatio2, &record.FrontEndRatio3, &record.FrontEndRatioFHA})
        SetText(*ratio, "0");
    const Drawn d = Draw(record);
    // The body loses two of its five lines: 3 x 20 x 14 = 840 in place of 1400.
    const int u = d.Sections[3].Top, v = u + 720, w = v + 3 * 20 * 14;
    EXPECT_EQ(d.Sections[3].Bottom, w);
    EXPECT_EQ(d.Sections[6].Top, w + 4);

    const RecordedText* payment = d.Surface.FindText("Monthly Payment\xB2");
    ASSERT_NE(payment, nullptr);
    EXPECT_EQ(payment->Format, DT_CENTER | DT_SINGLELINE | DT_BOTTOM);
    // Headings are 12 point, with a line of 276 and a baseline 216 below its top, so the last line
    // of the body starts at w - 276.
    EXPECT_EQ(payment->Runs.at(0).Baseline.Y, w - 276 + 216) << "on the bottom line";
    EXPECT_EQ(d.Surface.FindText("Monthly Income\xB3"), nullptr);
    EXPECT_EQ(TextsWithFormat(d.Surface, Cash | DT_VCENTER).size(), 0u);
    // Without an income row the payments move from the middle to the bottom and so take on the
    // format that otherwise marks income, one for each of the seven columns.
    EXPECT_EQ(TextsWithFormat(d.Surface, Income).size(), 7u) << "the payments, at the bottom";
    EXPECT_EQ(TextsWithFormat(d.Surface, Cash).size(), 7u);

    const std::string& notes = d.Surface.Texts.back().Text;
    // Two notes are left with a single break between them, where the full text has three notes and
    // two breaks.
    EXPECT_EQ(std::count(notes.begin(), notes.end(), '\r'), 1);
    EXPECT_EQ(notes.find('\xB3'), std::string::npos);
}

TEST(DrawFlyer, SectionsSwitchedOff) {
    {
        FlyerRecord record = BuiltinDefaults();
        record.IncludeTitle = 0;
        const Drawn d = Draw(record);
        EXPECT_EQ(d.Sections[0], PageRect{});
        // The property block keeps its gap of 400 but measures it from where the title would have
        // started: 2880 + 400 = 3280.
        EXPECT_EQ(d.Sections[1].Top, 3280);
        EXPECT_EQ(d.Surface.FindText("Comparative Financial Analysis for:"), nullptr);
    }
    // The section disappears in two ways: 0 switches it off while its text stays, and 1 leaves it
    // on with an empty text. Both must give the same page, without a font chosen for it.
    for (int include : {0, 1}) {
        FlyerRecord record = BuiltinDefaults();
        record.IncludeRealtor = static_cast<std::uint16_t>(include);
        if (include)
            SetText(record.Realtor, "");
        const Drawn d = Draw(record);
        EXPECT_EQ(d.Sections[2], PageRect{}) << include;
        // The table then follows the property block directly, with the gap of 320 it otherwise
        // keeps below the realtor block.
        EXPECT_EQ(d.Sections[3].Top, d.Sections[1].Bottom + 320) << include;
        EXPECT_EQ(d.Surface.Lines.size(), 9u) << "no separator line";
        EXPECT_EQ(d.Surface.Fonts.size(), 9u);
    }
    {
        FlyerRecord record = BuiltinDefaults();
        record.IncludeDisclaimer = 0;
        const Drawn d = Draw(record);
        EXPECT_EQ(d.Sections[6], PageRect{});
        // The contact block keeps its distance of 400, now measured from the bottom of the table.
        EXPECT_EQ(d.Sections[7].Top, d.Sections[3].Bottom + 400);
        EXPECT_EQ(d.Surface.FindText(Disclaimer), nullptr);
    }
    // As with the realtor block, the empty text goes with the switch on and the filled one with
    // the switch off, so each condition is tested by itself.
    for (const char* ad : {"", "x"}) {
        FlyerRecord record = BuiltinDefaults();
        record.IncludeSpecial = *ad ? 0 : 1;
        SetText(record.SpecialAd, ad);
        const Drawn d = Draw(record);
        EXPECT_EQ(d.Sections[8], PageRect{});
        EXPECT_EQ(d.Sections[9].Top, 13834) << "footnotes stay put";
    }
    {
        FlyerRecord record = BuiltinDefaults();
        record.IncludeFootnote = 0;
        const Drawn d = Draw(record);
        EXPECT_EQ(d.Sections[9], PageRect{});
        // The marks refer to the notes, so the titles are expected without them when no notes are
        // drawn.
        for (const char* title : {"Cash to Close", "Monthly Payment", "Monthly Income"})
            EXPECT_NE(d.Surface.FindText(title), nullptr) << title << " without its mark";
        EXPECT_EQ(d.Surface.Lines.size(), 9u) << "no footnote stub";
        EXPECT_NE(d.Surface.Texts.back().Text.substr(0, 11), "\xB9Includes");
    }
}

TEST(DrawFlyer, FootnoteGapIsThePointSizeInPageUnits) {
    FlyerRecord record = BuiltinDefaults();
    record.Fonts[SlotFootnote].PointSize = 30;
    const Drawn d = Draw(record);
    // The stub lies at 13824 and the gap is 30 units, not the 600 that 30 points would measure.
    // The drawing rectangle moves along and stays 960 high.
    EXPECT_EQ(d.Sections[9].Top, 13824 + 30);
    EXPECT_EQ(d.Surface.Texts.back().Rect, (PageRect{1440, 13854, 10800, 14814}));
}

TEST(DrawFlyer, TallTextIsClippedButPushesLaterSectionsDown) {
    FlyerRecord record = BuiltinDefaults();
    SetText(record.Realtor, "1\r2\r3\r4\r5\r6\r7\r8\r9\r10");
    const Drawn d = Draw(record);
    // Ten lines of 460 measure 4600, and the section and the table below it go by that height,
    // although the text is drawn into a rectangle of only 2000 and cut off there.
    EXPECT_EQ(d.Sections[2].Bottom - d.Sections[2].Top, 10 * 460);
    EXPECT_EQ(d.Sections[3].Top, d.Sections[2].Bottom + 320);
    const RecordedText* realtor = d.Surface.FindText(Text(record.Realtor));
    ASSERT_NE(realtor, nullptr);
    // The last run lies below the rectangle, so a clip equal to the rectangle is what keeps it
    // from showing in the space above the table.
    EXPECT_EQ(realtor->Runs.back().Clip, realtor->Rect);
    EXPECT_EQ(realtor->Rect.Bottom - realtor->Rect.Top, 2000);
}

// The record is marked with colours other than black, so zeros on the one-bit surface can only
// come from the depth. The eight-bit drawing is the control: its colours arrive unchanged.
TEST(DrawFlyer, OneBitDeviceDrawsAllTextBlack) {
    FlyerRecord record = Marked(BuiltinDefaults());
    const Drawn mono = Draw(record, 1);
    const Drawn colour = Draw(record, 8);
    ASSERT_EQ(mono.Surface.Colors.size(), 10u);
    for (std::uint32_t c : mono.Surface.Colors)
        EXPECT_EQ(c, 0u);
    // Index and slot agree because the sections choose their fonts in slot order, one colour each.
    for (std::size_t i = 0; i < colour.Surface.Colors.size(); ++i)
        EXPECT_EQ(colour.Surface.Colors[i], 0x100u + i);
    // Depth may change the colours only; the geometry has to be the same.
    EXPECT_EQ(mono.Surface.Lines, colour.Surface.Lines);
}

// The table's vertical rules, left to right, without the realtor and footnote lines.
std::vector<int> TableXs(const RecordingSurface& s) {
    std::vector<int> xs = VerticalRuleXs(s);
    xs.erase(std::remove(xs.begin(), xs.end(), 0), xs.end());
    return xs;
}

// Figures 14 pt: 140 a character, and one character of blank is wanted left
// of each. Seven loan columns.
TEST(DrawFlyer, FiguresThatCrowdTheirColumnsWidenEveryColumnAlike) {
    struct Case {
        const char* Price;
        int Cell; // conventional; FHA is 220 wider
        std::vector<int> Xs;
    };
    const Case cases[] = {
        // 20% down on 1,250,000 is 250,000 and more: seven characters, 980,
        // and 140 of blank is 1120, 20 over 1100. 1980 + 6 x 1120 + 1340 =
        // 10040 wide, so x0 = 6120 - 5020.
        {"1250000", 1120, {1100, 3080, 6440, 9800, 11140}},
        // 1,100,000 at 10% down: nine characters, 1260 + 140 = 1400, 300 over.
        // 7 x 300 passes the margins: 10800 - 9900 leaves 900, 128 a column
        // (7 x 128 = 896); 10796 wide, x0 = 6120 - 5398.
        {"12500000", 1228, {722, 2702, 6386, 10070, 11518}},
    };
    for (const Case& c : cases) {
        FlyerRecord record = BuiltinDefaults();
        SetText(record.Price, c.Price);
        const Drawn d = Draw(record);
        EXPECT_EQ(TableXs(d.Surface), c.Xs) << c.Price;
        EXPECT_EQ(d.Sections[4].Left, c.Xs[1]) << c.Price;
        EXPECT_EQ(d.Sections[5].Right, c.Xs[4]) << c.Price;
        // Every cell of a figure is its column: 1 to 3 fixed, 4 to 6 ARM, FHA.
        std::vector<int> lefts, rights;
        for (const RecordedText* t : TextsWithFormat(d.Surface, Cash)) {
            lefts.push_back(t->Rect.Left);
            rights.push_back(t->Rect.Right);
        }
        const int x1 = c.Xs[1];
        // All conventional columns have the same width, so the left edges are evenly spaced up to
        // the FHA column, the seventh. Its greater width shows only at its right edge, which is
        // compared with x4 below.
        const std::vector<int> columnLefts = {
            x1, x1 + c.Cell, x1 + 2 * c.Cell, x1 + 3 * c.Cell, x1 + 4 * c.Cell, x1 + 5 * c.Cell, x1 + 6 * c.Cell};
        EXPECT_EQ(lefts, columnLefts) << c.Price;
        EXPECT_EQ(rights.back(), c.Xs[4]) << c.Price;
        // Subheadings stand in the same cells.
        std::vector<int> subLefts;
        for (const RecordedText* t : TextsWithFormat(d.Surface, SubHead))
            subLefts.push_back(t->Rect.Left);
        EXPECT_EQ(subLefts, columnLefts) << c.Price;
    }
}

// Headings 12 pt: 120 a character; "Loan Type" (12 pt) is 1080 of the
// row-title column's 1980, leaving 450 each side. One fixed-rate level.
TEST(DrawFlyer, AGroupHeadingWiderThanItsGroupIsCentredAndUnclipped) {
    struct Case {
        const char* Name;
        bool Fha;
        const char* FhaRate;
        unsigned Format;     // of "7.0% Fixed"
        std::vector<int> Xs; // x0, x1, x2, x3, x4
    };
    const Case cases[] = {
        // "7.0% Fixed" is 1200 in 1100: 50 each side into blanks of 450 and,
        // "7.0% FHA" being 960 of 1320, 180; both keep 120 from the text.
        // The grid is today's: x0 = 5130 - 550 - 660.
        {"runs over its neighbours",
         true,
         "7.0",
         DT_CENTER | DT_SINGLELINE | DT_NOCLIP,
         {3920, 5900, 7000, 7000, 8320}},
        // At the table's edge it cannot run over: the column takes 1200,
        // x0 = 6120 - (1980 + 1200) / 2.
        {"at the table's edge", false, "7.0", DT_CENTER | DT_SINGLELINE, {4530, 6510, 7710, 7710, 7710}},
        // "7.125% FHA" is 1200 of 1320, a blank of 60: keeping 120 between
        // the headings needs (c - 1200) / 2 + 60 >= 120, c = 1320;
        // x0 = 6120 - (1980 + 1320 + 1320) / 2.
        {"too near the next heading", true, "7.125", DT_CENTER | DT_SINGLELINE, {3810, 5790, 7110, 7110, 8430}},
    };
    for (const Case& c : cases) {
        FlyerRecord record = BuiltinDefaults();
        // Without ARM, and with two of the three down payment levels off, the Fixed group is one
        // column of 1100, narrower than its heading's 1200. The ARM group has no width, so x2 and
        // x3 coincide.
        record.IncludeARM = 0;
        record.IncludeFHA = c.Fha;
        record.Conventional2 = record.Conventional3 = 0;
        SetText(record.FHAInterest, c.FhaRate);
        const Drawn d = Draw(record);
        EXPECT_EQ(TableXs(d.Surface), c.Xs) << c.Name;
        const RecordedText* heading = d.Surface.FindText("7.0% Fixed");
        ASSERT_NE(heading, nullptr) << c.Name;
        EXPECT_EQ(heading->Rect.Left, c.Xs[1]) << c.Name;
        EXPECT_EQ(heading->Rect.Right, c.Xs[2]) << c.Name;
        EXPECT_EQ(heading->Format, c.Format) << c.Name;
        ASSERT_EQ(heading->Runs.size(), 1u) << c.Name;
        // Half the heading's 1200 is 600. In the first case the middle of the column is (5900 +
        // 7000) / 2 = 6450, so the text starts at 5850, 50 to the left of its column.
        EXPECT_EQ(heading->Runs[0].Baseline.X, (c.Xs[1] + c.Xs[2]) / 2 - 600) << c.Name;
        // The whole heading shows: no clip narrower than it.
        if (heading->Runs[0].Clip) {
            EXPECT_GE(heading->Runs[0].Clip->Right - heading->Runs[0].Clip->Left, 1200) << c.Name;
        }
    }
}

TEST(DrawFlyer, AHeadingTheTableCannotMakeRoomForIsClippedAtItsNeighbour) {
    // Headings at 60 points: an average width of 600 on the recording
    // surface, "7.0% Fixed" 6000 and "7.0% FHA" 4800. The Fixed column takes
    // the whole room, 10800 - (1980 + 1100 + 1320) = 6400, and is 7500 wide;
    // x0 = 6120 - (1980 + 7500 + 1320) / 2 = 720, x1 = 2700, x2 = x3 = 10200.
    // Centred, "7.0% Fixed" ends at 2700 + (7500 + 6000) / 2 = 9450, so the
    // FHA heading may start one width on, at 10050, and ends at the table's
    // edge, 11520; centred on its own column it would reach 10860 - 2400.
    FlyerRecord record = BuiltinDefaults();
    record.IncludeARM = 0;
    record.Conventional2 = record.Conventional3 = 0;
    record.Fonts[SlotTableColHeading].PointSize = 60;
    const Drawn d = Draw(record);
    const RecordedText* fha = d.Surface.FindText("7.0% FHA");
    ASSERT_NE(fha, nullptr);
    // The rectangle stays the FHA column itself; only the clip reaches further left, into the
    // blank beside the Fixed heading.
    EXPECT_EQ(fha->Rect, (PageRect{10200, fha->Rect.Top, 11520, fha->Rect.Bottom}));
    ASSERT_EQ(fha->Runs.size(), 1u);
    // The column's middle is (10200 + 11520) / 2 = 10860 and half the heading's 4800 is 2400, so
    // the text starts at 8460, over the Fixed heading, and the clip hides everything left of
    // 10050.
    EXPECT_EQ(fha->Runs[0].Baseline.X, 10860 - 2400);
    ASSERT_TRUE(fha->Runs[0].Clip.has_value());
    EXPECT_EQ(fha->Runs[0].Clip->Left, 10050);
    EXPECT_EQ(fha->Runs[0].Clip->Right, 11520);
    // The Fixed heading fits its widened group and is clipped to it as any.
    const RecordedText* fixed = d.Surface.FindText("7.0% Fixed");
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->Rect, (PageRect{2700, fixed->Rect.Top, 10200, fixed->Rect.Bottom}));
    EXPECT_EQ(fixed->Format, static_cast<unsigned>(DT_CENTER | DT_SINGLELINE));
}

// Each style bit is tested alone and then all four together as 15, so that a bit leading to the
// wrong attribute shows up. Bold becomes weight 700 and its absence 400.
TEST(SelectSectionFont, PassesTheSectionFont) {
    struct Case {
        std::uint16_t Style;
        int Weight;
        bool Italic, Underline, StrikeOut;
    };
    const Case cases[] = {
        {0, 400, false, false, false},
        {StyleBold, 700, false, false, false},
        {StyleItalic, 400, true, false, false},
        {StyleUnderline, 400, false, true, false},
        {StyleStrikeout, 400, false, false, true},
        {15, 700, true, true, true},
    };
    for (const Case& c : cases) {
        FlyerRecord record = BuiltinDefaults();
        FontSpec& spec = record.Fonts[SlotSpecial];
        spec.Style = c.Style;
        spec.PointSize = 17;
        spec.CharSet = 2;
        spec.Color = 0x00123456;
        RecordingSurface surface;
        SelectSectionFont(record, SlotSpecial, surface);
        ASSERT_EQ(surface.Fonts.size(), 1u);
        // 17 points at 20 units each give the height of -340; the character set has to pass
        // through unchanged.
        EXPECT_EQ(surface.Fonts[0], (RecordedFont{"Arial", -340, c.Weight, c.Italic, c.Underline, c.StrikeOut, 2}))
            << c.Style;
        // The braces make a list holding this one colour, so the check also fails if a second
        // colour is set.
        EXPECT_EQ(surface.Colors, std::vector<std::uint32_t>{0x00123456});
    }
}

TEST(SelectSectionFont, FaceNameFillingItsFieldIsReadToTheEnd) {
    FlyerRecord record = BuiltinDefaults();
    // Filling the whole array leaves no terminating zero, so reading has to stop at the end of the
    // field: exactly 32 characters, with nothing from the members behind it.
    std::fill(std::begin(record.Fonts[0].FaceName), std::end(record.Fonts[0].FaceName), 'F');
    RecordingSurface surface;
    SelectSectionFont(record, 0, surface);
    EXPECT_EQ(surface.Fonts.at(0).FaceName, std::string(32, 'F'));
}

} // namespace
} // namespace porchlit
