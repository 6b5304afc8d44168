/*
 * Works out which decimal mark a sheet uses and reads its number cells with it. Cells first vote
 * through ShownDecimalMark, DecideDecimalMark turns the votes into one mark, with a fallback such
 * as the user's locale, and ReadNumberCell then parses strictly with that mark. Parsing eats the
 * cell from the left, so a character left over at the end makes it no number.
 */
#include "sheet/sheet_numbers.h"

#include <langinfo.h>
#include <locale.h>

#include <charconv>
#include <cstring>

#include "sheet/sheet_text.h"

namespace porchlit {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Bytes of the blank at the start of text: a space or a no-break space
// (spreadsheets group thousands with them).
std::size_t BlankAt(std::string_view text) {
    if (text.starts_with(' '))
        return 1;
    if (text.starts_with("\xC2\xA0"))
        return 2;
    if (text.starts_with("\xE2\x80\xAF"))
        return 3;
    return 0;
}

std::size_t Digits(std::string_view text) {
    std::size_t n = 0;
    while (n < text.size() && IsDigit(text[n]))
        ++n;
    return n;
}

} // namespace

std::optional<char> ShownDecimalMark(std::string_view cell) {
    std::size_t points = 0, commas = 0, last = std::string_view::npos;
    bool digits = false;
    for (std::size_t i = 0; i < cell.size(); ++i) {
        char c = cell[i];
        if (c == '.' || c == ',') {
            (c == '.' ? points : commas) += 1;
            last = i;
        } else if (IsDigit(c)) {
            digits = true;
        }
    }
    if (!digits || last == std::string_view::npos)
        return std::nullopt;
    char mark = cell[last];
    char other = mark == '.' ? ',' : '.';
    // The order of these tests decides: "1,234.567" has both marks and shows '.', "1.234.567"
    // repeats the point and shows ',', "6.5" has one digit after the mark and shows '.', and
    // "0.125" stays undecided.
    if (points && commas)
        return mark;
    if ((mark == '.' ? points : commas) > 1)
        return other;
    if (Digits(cell.substr(last + 1)) != 3)
        return mark;
    return std::nullopt;
}

char DecideDecimalMark(const std::vector<std::string_view>& numberCells, char fallback) {
    int points = 0, commas = 0;
    char first = 0;
    for (std::string_view cell : numberCells)
        if (std::optional<char> mark = ShownDecimalMark(cell)) {
            (*mark == '.' ? points : commas) += 1;
            if (!first)
                first = *mark;
        }
    // The fallback counts only when no cell showed a mark; a tie such as "6.5" and "7,5" goes to
    // the first cell, here '.'.
    if (!first)
        return fallback;
    if (points != commas)
        return points > commas ? '.' : ',';
    return first;
}

char UserDecimalMark() {
    // A separate locale object reads the environment without changing the locale of the process.
    // The mark is copied out before freelocale, since radix may point into that object.
    locale_t numeric = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (numeric == static_cast<locale_t>(0))
        return '.';
    char mark = '.';
    const char* radix = nl_langinfo_l(RADIXCHAR, numeric);
    if (radix && (std::strcmp(radix, ".") == 0 || std::strcmp(radix, ",") == 0))
        mark = radix[0];
    freelocale(numeric);
    return mark;
}

std::optional<std::string> ReadNumberCell(std::string_view cell, std::string_view field, CellKind kind,
                                          char decimalMark, std::string& stored) {
    const std::string name(field);
    const std::string notNumber = name + " is not a number: " + Quoted(cell);
    const char groupMark = decimalMark == '.' ? ',' : '.';
    std::string_view s = cell;
    bool negative = false;
    // The sign is taken in "-$5" and "$-5" alike, so that both are reported as negative and not as
    // no number.
    if (s.starts_with('-')) {
        negative = true;
        s.remove_prefix(1);
    }
    if (s.starts_with('$')) {
        s.remove_prefix(1);
        while (std::size_t n = BlankAt(s))
            s.remove_prefix(n);
        if (!negative && s.starts_with('-')) {
            negative = true;
            s.remove_prefix(1);
        }
    }

    // Whole part: one run of digits, or groups of three after the first.
    std::string whole;
    std::size_t first = Digits(s);
    whole.append(s.substr(0, first));
    s.remove_prefix(first);
    std::string_view grouping; // the mark that groups, once one is seen
    while (first > 0) {
        std::size_t mark = s.starts_with(groupMark) ? 1 : BlankAt(s);
        // A mark without digits after it is no grouping: the blank in "6 %" is left for the
        // percent step below.
        if (mark == 0 || Digits(s.substr(mark)) == 0)
            break;
        // True on the first pass alone, as later ones have added digits to whole: "1234,567" is
        // refused because its first group is longer than three.
        if (whole.size() == first && first > 3)
            return notNumber;
        std::string_view thisMark = s.substr(0, mark);
        if (!grouping.empty() && thisMark != grouping)
            return notNumber;
        grouping = thisMark;
        std::size_t group = Digits(s.substr(mark));
        if (group != 3)
            return notNumber;
        whole.append(s.substr(mark, 3));
        s.remove_prefix(mark + 3);
    }

    std::string fraction;
    bool hasMark = s.starts_with(decimalMark);
    if (hasMark) {
        s.remove_prefix(1);
        std::size_t n = Digits(s);
        fraction.assign(s.substr(0, n));
        s.remove_prefix(n);
        // "5." is refused, while ".5" passes with an empty whole part.
        if (fraction.empty())
            return notNumber;
    }
    if (whole.empty() && fraction.empty())
        return notNumber;
    if (kind == CellKind::Percent) {
        while (std::size_t n = BlankAt(s))
            s.remove_prefix(n);
        if (s.starts_with('%'))
            s.remove_prefix(1);
    }
    if (!s.empty())
        return notNumber;

    // from_chars expects a full stop whatever the locale. With the comma as decimal mark,
    // "$1.234,50" becomes "1234.50" here.
    std::string number = whole + (hasMark ? "." + fraction : std::string());
    double value = 0;
    std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::fixed);
    // The sign is not part of number, so "-0" passes and is stored as "0".
    if (negative && value != 0)
        return name + " cannot be negative: " + Quoted(cell);
    if (kind == CellKind::Percent && value >= 100)
        return name + " cannot be 100 % or more: " + Quoted(cell);
    // Reached on success alone; on an error stored keeps what the caller had in it.
    stored = std::move(number);
    return std::nullopt;
}

} // namespace porchlit
