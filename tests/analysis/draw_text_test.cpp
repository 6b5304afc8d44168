/*
 * The tests run the recording surface's DrawText on texts with hand-worked results and compare the
 * recorded runs and the returned height with them. One parameterised test draws each case of the
 * table on a fresh surface. Two more look at the clip kept with each run and at word break in a
 * rectangle narrower than any word. A font is selected before the first draw in each test, because
 * the expected numbers rest on its metrics.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/recording_surface.h"

namespace porchlit {
namespace {

// A 10-point font on the recording surface: lines 230 high, ascent 180,
// every byte 100 wide, tab stops every 800. The rectangle takes 20 bytes.
constexpr PageRect Box{1000, 2000, 3000, 4000};

struct Placed {
    int X, Y;
    std::string Text;
    // Whole vectors of runs compare through this, so a case also fails on a missing, extra or
    // reordered run, not only on a moved one.
    friend bool operator==(const Placed&, const Placed&) = default;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Placed; otherwise a failure would print the raw bytes of the struct.
void PrintTo(const Placed& r, std::ostream* os) {
    *os << "{" << r.X << ", " << r.Y << ", \"" << r.Text << "\"}";
}

struct Case {
    const char* Name;
    std::string Text;
    unsigned Format;
    int Height;
    std::vector<Placed> Runs;
};

// Test lists show a case by its name (not its bytes, which hold pointers).
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.Name;
}

// At 2500 units it is wider than the rectangle's 2000. It has to stay above Cases, whose
// initialisers read it, as the objects of a file are built in order.
const std::string Long25(25, 'y');

// The first baseline is 2000 + 180 = 2180 and each further line adds 230. "Hello" is 500 wide:
// centred it starts at 1000 + (2000 - 500) / 2 = 1750. DT_VCENTER gives 2000 + (2000 - 230) / 2 +
// 180 = 3065, DT_BOTTOM 4000 - 230 + 180 = 3950. Tab stops count from the line's start: after nine
// bytes (900) the next is 1600, hence X = 2600. Flush right, "a\tb" is 900 wide, so "a" is at 2100
// and "b" at 2900.
const Case Cases[] = {
    {"left top", "Hello", 0, 230, {{1000, 2180, "Hello"}}},
    {"centred", "Hello", DT_CENTER, 230, {{1750, 2180, "Hello"}}},
    {"flush right", "Hello", DT_RIGHT, 230, {{2500, 2180, "Hello"}}},
    {"CR LF, CR and LF each end a line",
     "a\r\nb\rc\nd",
     0,
     920,
     {{1000, 2180, "a"}, {1000, 2410, "b"}, {1000, 2640, "c"}, {1000, 2870, "d"}}},
    {"a final line end opens no line", "a\r\n", 0, 230, {{1000, 2180, "a"}}},
    {"an empty line between two", "a\r\n\r\nb", 0, 690, {{1000, 2180, "a"}, {1000, 2640, "b"}}},
    {"LF CR is two line ends", "a\n\rb", 0, 690, {{1000, 2180, "a"}, {1000, 2640, "b"}}},
    {"single line: line ends take no room", "a\r\nb", DT_SINGLELINE, 230, {{1000, 2180, "a"}, {1100, 2180, "b"}}},
    {"single line centred vertically", "ab", DT_SINGLELINE | DT_VCENTER, 230, {{1000, 3065, "ab"}}},
    {"single line at the bottom", "ab", DT_SINGLELINE | DT_BOTTOM, 230, {{1000, 3950, "ab"}}},
    {"vertical placement needs a single line", "ab", DT_VCENTER | DT_BOTTOM, 230, {{1000, 2180, "ab"}}},
    {"bottom and flush right", "ab", DT_SINGLELINE | DT_BOTTOM | DT_RIGHT, 230, {{2800, 3950, "ab"}}},
    {"word break before the word passing the edge",
     "aaaa bbbb cccc dddd eeee",
     DT_WORDBREAK,
     460,
     {{1000, 2180, "aaaa bbbb cccc dddd"}, {1000, 2410, "eeee"}}},
    {"a word ending on the edge still fits",
     "aaaaaaaaa bbbbbbbbbb",
     DT_WORDBREAK,
     230,
     {{1000, 2180, "aaaaaaaaa bbbbbbbbbb"}}},
    {"blanks at a break are dropped",
     "aaaaaaaaaa  bbbbbbbbbb",
     DT_WORDBREAK,
     460,
     {{1000, 2180, "aaaaaaaaaa"}, {1000, 2410, "bbbbbbbbbb"}}},
    {"a long word is not split",
     "xx " + Long25 + " zz",
     DT_WORDBREAK,
     690,
     {{1000, 2180, "xx"}, {1000, 2410, Long25}, {1000, 2640, "zz"}}},
    {"a long first word stays on the first line",
     Long25 + " zz",
     DT_WORDBREAK,
     460,
     {{1000, 2180, Long25}, {1000, 2410, "zz"}}},
    {"word break then hard line end",
     "aaaa bbbb cccc dddd eeee\r\nf",
     DT_WORDBREAK,
     690,
     {{1000, 2180, "aaaa bbbb cccc dddd"}, {1000, 2410, "eeee"}, {1000, 2640, "f"}}},
    {"each wrapped line centred",
     "aaaa bbbb cccc dddd eeee",
     DT_WORDBREAK | DT_CENTER,
     460,
     {{1050, 2180, "aaaa bbbb cccc dddd"}, {1800, 2410, "eeee"}}},
    {"each line flush right", "abc\rde", DT_RIGHT, 460, {{2700, 2180, "abc"}, {2800, 2410, "de"}}},
    {"no word break in a single line",
     "aaaa bbbb cccc dddd eeee",
     DT_SINGLELINE | DT_WORDBREAK,
     230,
     {{1000, 2180, "aaaa bbbb cccc dddd eeee"}}},
    {"no word break without the bit", "aaaa bbbb cccc dddd eeee", 0, 230, {{1000, 2180, "aaaa bbbb cccc dddd eeee"}}},
    {"tab to the next stop", "a\tb", DT_EXPANDTABS, 230, {{1000, 2180, "a"}, {1800, 2180, "b"}}},
    {"tab past a full stop", "abcdefghi\tj", DT_EXPANDTABS, 230, {{1000, 2180, "abcdefghi"}, {2600, 2180, "j"}}},
    {"tab on a stop moves to the next",
     "abcdefgh\tj",
     DT_EXPANDTABS,
     230,
     {{1000, 2180, "abcdefgh"}, {2600, 2180, "j"}}},
    {"tabs count in the line's width", "a\tb", DT_EXPANDTABS | DT_RIGHT, 230, {{2100, 2180, "a"}, {2900, 2180, "b"}}},
    {"tab is a character without expansion", "a\tb", 0, 230, {{1000, 2180, "a\tb"}}},
    {"ampersand is plain text", "Fish && Chips & Co", DT_NOPREFIX, 230, {{1000, 2180, "Fish && Chips & Co"}}},
    {"ampersand is plain text without the bit", "&File", 0, 230, {{1000, 2180, "&File"}}},
    {"full height even when lines run past the bottom",
     std::string(9, 'a') + "\r" + "b\rc\rd\re\rf\rg\rh\ri",
     0,
     2070,
     {{1000, 2180, "aaaaaaaaa"},
      {1000, 2410, "b"},
      {1000, 2640, "c"},
      {1000, 2870, "d"},
      {1000, 3100, "e"},
      {1000, 3330, "f"},
      {1000, 3560, "g"},
      {1000, 3790, "h"},
      {1000, 4020, "i"}}},
    {"empty text", "", DT_CENTER, 0, {}},
};

class DrawTextRules : public ::testing::TestWithParam<Case> {};

TEST_P(DrawTextRules, PlacesRunsAndReturnsHeight) {
    const Case& c = GetParam();
    RecordingSurface surface;
    surface.SelectFont({"Arial", -200});
    const int height = surface.DrawText(Box, c.Text, c.Format);

    EXPECT_EQ(height, c.Height);
    std::vector<Placed> runs;
    // Empty text has to leave an entry without runs too: at() throws if the call recorded none.
    for (const RecordedRun& r : surface.Texts.at(0).Runs)
        runs.push_back({r.Baseline.X, r.Baseline.Y, r.Text});
    EXPECT_EQ(runs, c.Runs);
}

// googletest takes only letters, digits and underscores here and wants unique names, so two case
// names must not differ in blanks or punctuation alone.
INSTANTIATE_TEST_SUITE_P(Cases, DrawTextRules, ::testing::ValuesIn(Cases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.Name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(DrawTextClip, ClipsToTheRectangleUnlessNoClip) {
    RecordingSurface surface;
    surface.SelectFont({"Arial", -200});
    surface.DrawText(Box, "one\rtwo", DT_CENTER);
    surface.DrawText(Box, "three", DT_RIGHT | DT_NOCLIP);
    // A run drawn outside DrawText is kept in LooseRuns and shows whether a clip from the calls
    // before is still in force.
    surface.DrawRun({0, 0}, "after");

    for (const RecordedRun& r : surface.Texts[0].Runs)
        EXPECT_EQ(r.Clip, Box) << r.Text;
    ASSERT_EQ(surface.Texts[1].Runs.size(), 1u);
    EXPECT_FALSE(surface.Texts[1].Runs[0].Clip.has_value());
    ASSERT_EQ(surface.LooseRuns.size(), 1u);
    EXPECT_FALSE(surface.LooseRuns[0].Clip.has_value()) << "the clip outlives its call";
}

TEST(DrawTextClip, WordBreakInANarrowRectangleKeepsEveryWordWhole) {
    // Narrower than any word: one word a line, none split, none lost.
    RecordingSurface surface;
    surface.SelectFont({"Arial", -200});
    // The rectangle is 50 wide, half of one byte, so each word gets its own line: three lines of
    // 230 make 690. The double blank adds no empty line.
    const int height = surface.DrawText({0, 0, 50, 100}, "ab  cd ef", DT_WORDBREAK);
    EXPECT_EQ(height, 690);
    std::vector<std::string> texts;
    for (const RecordedRun& r : surface.Texts[0].Runs)
        texts.push_back(r.Text);
    EXPECT_EQ(texts, (std::vector<std::string>{"ab", "cd", "ef"}));
}

} // namespace
} // namespace porchlit
