/*
 * Reads a PDF held in memory just far enough to copy its pages out again, either each into its own
 * file or several runs into one joined file. MadePdf::Read goes from the end of the bytes to the
 * cross-reference table, scans the objects for references and works out which objects each page
 * reaches. Both writers copy those objects through AppendRenumbered and put a new page tree,
 * information dictionary and cross-reference table around them. JoinedPdf hands its output on in
 * chunks while tracking offsets and shared objects, so its Append calls come first and Finish
 * last.
 */
#include "render/pdf_pages.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <unordered_set>

namespace porchlit {
namespace {

bool IsWhite(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool IsDelimiter(char c) {
    return IsWhite(c) || c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
           c == '}' || c == '/' || c == '%';
}

// all_of holds for an empty range, so the separate check is what keeps an End token from passing
// as a number. Signs and decimal points fail too.
bool IsInteger(std::string_view token) {
    return !token.empty() && std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Gives 0 when there are no leading digits or the value does not fit 64 bits, because from_chars
// then leaves value untouched.
std::uint64_t ToNumber(std::string_view token) {
    std::uint64_t value = 0;
    std::from_chars(token.data(), token.data() + token.size(), value);
    return value;
}

// Open and Close stand for dictionaries and arrays alike, so one depth counter follows both.
// String covers the literal and the hex form.
enum class Kind { Regular, Name, String, Open, Close, End };

// A half-open range of offsets into the whole text, not into the part being scanned, so the
// numbers can be stored and used later.
struct Token {
    Kind What = Kind::End;
    std::size_t Begin = 0, End = 0;
};

// Tokens of the non-stream part of an object, a trailer or a dictionary.
class Scanner {
public:
    Scanner(std::string_view text, std::size_t pos, std::size_t end) : Text(text), Pos(pos), Limit(end) {}

    // Skips white space and comments, then reads one token. At the limit it returns End, with
    // Begin telling where the scan stopped.
    Token Next() {
        while (Pos < Limit) {
            char c = Text[Pos];
            if (IsWhite(c)) {
                ++Pos;
            } else if (c == '%') {
                while (Pos < Limit && Text[Pos] != '\n' && Text[Pos] != '\r')
                    ++Pos;
            } else {
                break;
            }
        }
        Token token{Kind::End, Pos, Pos};
        if (Pos >= Limit)
            return token;
        char c = Text[Pos];
        if (c == '(') {
            int depth = 0;
            for (; Pos < Limit; ++Pos) {
                // The character after a backslash is skipped as well, so an escaped parenthesis
                // leaves the depth alone. Plain nested ones count: "(a(b)c)" goes 1, 2, 1, 0 and
                // ends at the last.
                if (Text[Pos] == '\\')
                    ++Pos;
                else if (Text[Pos] == '(')
                    ++depth;
                else if (Text[Pos] == ')' && --depth == 0)
                    break;
            }
            if (Pos >= Limit)
                return {Kind::End, Limit, Limit}; // unended: refused by the caller
            token.What = Kind::String;
            ++Pos;
        } else if (c == '<' && Pos + 1 < Limit && Text[Pos + 1] == '<') {
            token.What = Kind::Open;
            Pos += 2;
        } else if (c == '>' && Pos + 1 < Limit && Text[Pos + 1] == '>') {
            token.What = Kind::Close;
            Pos += 2;
        } else if (c == '<') {
            std::size_t close = Text.find('>', Pos);
            if (close == std::string_view::npos || close >= Limit)
                return {Kind::End, Limit, Limit};
            token.What = Kind::String;
            Pos = close + 1;
        } else if (c == '[') {
            token.What = Kind::Open;
            ++Pos;
        } else if (c == ']') {
            token.What = Kind::Close;
            ++Pos;
        } else {
            token.What = c == '/' ? Kind::Name : Kind::Regular;
            // The first character is taken untested: a name keeps its slash, and a stray delimiter
            // such as "{" still moves the scan on instead of looping forever.
            ++Pos;
            while (Pos < Limit && !IsDelimiter(Text[Pos]))
                ++Pos;
        }
        token.End = Pos;
        return token;
    }

    std::string_view View(const Token& token) const { return Text.substr(token.Begin, token.End - token.Begin); }
    std::size_t Position() const { return Pos; }

private:
    std::string_view Text;
    std::size_t Pos, Limit;
};

// Key points into the scanned text, so it must not outlive that text.
struct FoundReference {
    MadePdf::Reference Where;
    std::string_view Key; // the last name seen at the outermost level before it
};

// Scans from pos to the keyword "stream" or "endobj" (or end) at the
// outermost level; returns where that keyword starts.
std::size_t ScanValue(std::string_view text, std::size_t pos, std::size_t end, std::vector<FoundReference>& found,
                      bool& ok) {
    Scanner scanner(text, pos, end);
    // The two tokens before the current one, older first: "7 0 R" shows itself to be a reference
    // only at its R, when 7 and 0 have already gone by.
    Token previous[2];
    int depth = 0;
    std::string_view key;
    ok = true;
    for (;;) {
        Token token = scanner.Next();
        std::string_view view = scanner.View(token);
        switch (token.What) {
        case Kind::End:
            ok = depth == 0 && token.Begin == end;
            return token.Begin;
        case Kind::Open:
            ++depth;
            break;
        case Kind::Close:
            if (--depth < 0) {
                ok = false;
                return token.Begin;
            }
            break;
        case Kind::Name:
            // Names deeper down do not change the key, so both references in "<< /Kids [3 0 R 4 0
            // R] >>" are recorded under "/Kids" although they lie at depth 2.
            if (depth == 1)
                key = view;
            break;
        case Kind::String:
            break;
        case Kind::Regular:
            // Stopping here keeps stream data from being read as tokens; its bytes could look like
            // anything.
            if (depth == 0 && (view == "stream" || view == "endobj"))
                return token.Begin;
            if (view == "R" && previous[0].What == Kind::Regular && previous[1].What == Kind::Regular &&
                IsInteger(scanner.View(previous[0])) && IsInteger(scanner.View(previous[1]))) {
                std::uint64_t target = ToNumber(scanner.View(previous[0]));
                // Targets are stored in 32 bits, and 0 is kept free to mean "no such reference" in
                // FirstReference.
                if (target == 0 || target > UINT32_MAX) {
                    ok = false;
                    return token.Begin;
                }
                // Only a direct value of the outermost dictionary counts as the way up; a /Parent
                // nested deeper is followed like any other reference.
                found.push_back({{std::uint32_t(previous[0].Begin), std::uint32_t(token.End), std::uint32_t(target),
                                  depth == 1 && key == "/Parent"},
                                 key});
            }
            break;
        }
        previous[0] = previous[1];
        previous[1] = token;
    }
}

// Returns 0 when the key has no reference. Read accepts no object numbered 0, so Find(0) then
// gives null and the callers need no separate test.
std::uint32_t FirstReference(const std::vector<FoundReference>& found, std::string_view key) {
    for (const FoundReference& f : found)
        if (f.Key == key)
            return f.Where.Target;
    return 0;
}

void AppendNumber(std::string& out, std::uint64_t value) {
    // The largest 64-bit value has 20 digits, so to_chars cannot run out of room.
    char buffer[24];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

} // namespace

std::optional<MadePdf> MadePdf::Read(std::string bytes) {
    MadePdf pdf;
    pdf.Source = std::move(bytes);
    std::string_view text = pdf.Source;
    // The size limit is what allows offsets to be narrowed to 32 bits below. Objects keep offsets
    // rather than views, so they stay valid when the finished MadePdf is moved.
    if (text.size() > UINT32_MAX || !text.starts_with("%PDF-1."))
        return std::nullopt;

    // Searched from the back, since the last one is the one that counts, and accepted only within
    // the final 1024 bytes.
    std::size_t startxref = text.rfind("startxref");
    if (startxref == std::string_view::npos || text.size() - startxref > 1024)
        return std::nullopt;
    Scanner tail(text, startxref + 9, text.size());
    std::size_t xref = ToNumber(tail.View(tail.Next()));
    // The bound is tested first: substr throws when its start lies beyond the text.
    if (xref >= startxref || !text.substr(xref).starts_with("xref"))
        return std::nullopt;

    // The cross-reference table: subsections of "first count", then
    // "offset generation n|f" for each object.
    std::vector<std::pair<std::size_t, std::uint32_t>> starts; // offset, number
    Scanner table(text, xref + 4, startxref);
    Token token = table.Next();
    while (token.What == Kind::Regular && IsInteger(table.View(token))) {
        std::uint64_t first = ToNumber(table.View(token));
        Token countToken = table.Next();
        if (!IsInteger(table.View(countToken)))
            return std::nullopt;
        std::uint64_t count = ToNumber(table.View(countToken));
        // A count larger than the table ends early: once the tokens run out, the offset is empty
        // and the file is refused.
        for (std::uint64_t i = 0; i < count; ++i) {
            std::string_view offset = table.View(table.Next());
            table.Next();
            std::string_view type = table.View(table.Next());
            if (!IsInteger(offset) || (type != "n" && type != "f"))
                return std::nullopt;
            // Entry i of a subsection describes object first + i, so "0 6" covers objects 0 to 5.
            // Free entries are checked for form and then dropped.
            if (type == "n") {
                if (first + i == 0 || first + i > UINT32_MAX || ToNumber(offset) >= xref)
                    return std::nullopt;
                starts.emplace_back(ToNumber(offset), std::uint32_t(first + i));
            }
        }
        token = table.Next();
    }
    if (table.View(token) != "trailer")
        return std::nullopt;
    std::vector<FoundReference> trailer;
    bool ok = false;
    ScanValue(text, token.End, startxref, trailer, ok);
    // A missing /Root leaves root at 0, which matches no object, so the page tree is not found and
    // the file is refused. A missing /Info just leaves the copied entries empty.
    std::uint32_t root = FirstReference(trailer, "/Root"), info = FirstReference(trailer, "/Info");

    // Each object runs to where the next one starts.
    std::uint32_t tree = 0;
    // Sorted by offset, because the table is ordered by object number and the end of an object is
    // taken from its neighbour in the file.
    std::sort(starts.begin(), starts.end());
    for (std::size_t i = 0; i < starts.size(); ++i) {
        auto [begin, number] = starts[i];
        std::size_t end = i + 1 < starts.size() ? starts[i + 1].first : xref;
        Scanner head(text, begin, end);
        Token n = head.Next(), g = head.Next(), obj = head.Next();
        // The number in front of "obj" must agree with the table. Two entries with the same offset
        // fail here too, since the first gets an empty range and reads as 0.
        if (ToNumber(head.View(n)) != number || !IsInteger(head.View(g)) || head.View(obj) != "obj")
            return std::nullopt;
        // The last "endobj" in the range is used, so the same word inside stream data does not cut
        // the object short. One that lies before this object's body belongs to an earlier object
        // and is refused.
        std::size_t endobj = text.substr(0, end).rfind("endobj");
        if (endobj == std::string_view::npos || endobj < obj.End)
            return std::nullopt;
        std::vector<FoundReference> found;
        Object object;
        object.Begin = std::uint32_t(obj.End);
        object.End = std::uint32_t(endobj + 6);
        object.ValueEnd = std::uint32_t(ScanValue(text, obj.End, endobj + 6, found, ok));
        if (!ok)
            return std::nullopt;
        for (const FoundReference& f : found)
            object.References.push_back(f.Where);
        if (number == root)
            tree = FirstReference(found, "/Pages");
        // A number listed twice is refused, as emplace keeps the first entry and reports the
        // second.
        if (!pdf.Objects.emplace(number, std::move(object)).second)
            return std::nullopt;
    }

    // The page tree as this writer makes it: one node whose /Kids are the
    // pages, in order.
    const Object* pageTree = pdf.Find(tree);
    if (pageTree == nullptr)
        return std::nullopt;
    {
        std::vector<FoundReference> found;
        // Scanned again because the stored references no longer carry the keys they were found
        // under.
        ScanValue(text, pageTree->Begin, pageTree->End, found, ok);
        for (const FoundReference& f : found)
            if (f.Key == "/Kids")
                pdf.Pages.push_back(f.Where.Target);
    }
    if (pdf.Pages.empty())
        return std::nullopt;
    for (std::uint32_t page : pdf.Pages) {
        std::vector<std::uint32_t> closure{page};
        std::unordered_set<std::uint32_t> seen{page};
        // The vector is both the result and the queue, walked by index because push_back may move
        // its storage. The page comes first, which OnePageFile relies on. Leaving out /Parent
        // keeps the walk from climbing to the tree and on to the other pages.
        for (std::size_t i = 0; i < closure.size(); ++i) {
            const Object* object = pdf.Find(closure[i]);
            // With every target found here, the writers can dereference Find for the members of a
            // closure without a test.
            if (object == nullptr)
                return std::nullopt;
            for (const Reference& r : object->References)
                if (!r.Parent && seen.insert(r.Target).second)
                    closure.push_back(r.Target);
        }
        pdf.Closures.push_back(std::move(closure));
    }

    // Every entry of the old information dictionary but its title.
    if (const Object* source = pdf.Find(info)) {
        Scanner entries(text, source->Begin, source->ValueEnd);
        if (entries.Next().What != Kind::Open)
            return std::nullopt;
        for (;;) {
            Token name = entries.Next();
            if (name.What != Kind::Name)
                break;
            Token value = entries.Next();
            // Only values of a single token are taken; one that opens an array or a dictionary
            // refuses the file. The text is copied with its delimiters, so it needs no new
            // encoding.
            if (value.What != Kind::String && value.What != Kind::Regular && value.What != Kind::Name)
                return std::nullopt;
            if (entries.View(name) != "/Title") {
                pdf.Info.append(entries.View(name)).append(" ").append(entries.View(value)).append("\n");
            }
        }
    }
    return pdf;
}

const MadePdf::Object* MadePdf::Find(std::uint32_t number) const {
    auto it = Objects.find(number);
    return it == Objects.end() ? nullptr : &it->second;
}

std::string_view MadePdf::Header() const {
    std::string_view text = Source;
    return text.substr(0, text.find_first_of("\r\n"));
}

// Copies the bytes between references and puts a new "N 0 R" in place of each: with 7 mapped to 4,
// "/Font 7 0 R" becomes "/Font 4 0 R". The references must be in ascending order without overlap,
// as ScanValue records them. The caller writes "N 0 obj" first.
void AppendRenumbered(std::string& out, const MadePdf& pdf, const MadePdf::Object& object,
                      const std::function<std::uint32_t(const MadePdf::Reference&)>& number) {
    std::string_view text = pdf.Bytes();
    std::size_t from = object.Begin;
    for (const MadePdf::Reference& r : object.References) {
        out.append(text.substr(from, r.Begin - from));
        AppendNumber(out, number(r));
        out.append(" 0 R");
        from = r.End;
    }
    out.append(text.substr(from, object.End - from));
    out.append("\n");
}

std::string PdfTextString(std::u16string_view text) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out = "<FEFF";
    // Each UTF-16 unit gives four digits, high ones first, so "A" becomes "<FEFF0041>". A
    // surrogate pair is simply two units, and hex needs no escaping of parentheses.
    for (char16_t unit : text)
        for (int shift : {12, 8, 4, 0})
            out += Hex[(unit >> shift) & 0xF];
    out += '>';
    return out;
}

namespace {

// Entries of a cross-reference table of objects 1..count; the first piece
// starts the table.
void AppendXrefEntries(std::string& out, const std::vector<std::uint64_t>& offsets, bool start, std::size_t count) {
    if (start) {
        out.append("xref\n0 ");
        // The count includes the free entry for object 0. It is the total of the whole table,
        // since offsets may hold just the first piece.
        AppendNumber(out, count + 1);
        out.append("\n0000000000 65535 f \n");
    }
    char entry[32];
    for (std::uint64_t offset : offsets) {
        std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(offset));
        // An entry must be exactly 20 bytes: ten digits, five digits, the type, the separating
        // spaces and the line end.
        out.append(entry, 20);
    }
}

void AppendTrailer(std::string& out, std::size_t count, std::uint32_t root, std::uint32_t info,
                   std::uint64_t xrefOffset) {
    out.append("trailer\n<<\n/Size ");
    AppendNumber(out, count + 1);
    out.append("\n/Root ");
    AppendNumber(out, root);
    out.append(" 0 R\n/Info ");
    AppendNumber(out, info);
    out.append(" 0 R\n>>\nstartxref\n");
    AppendNumber(out, xrefOffset);
    out.append("\n%%EOF\n");
}

} // namespace

// The page index must be below PageCount; it is not checked. A closure of four objects gets
// numbers 3 to 6, with the page itself as 3, and the information dictionary becomes 7.
std::string MadePdf::OnePageFile(std::size_t page, std::u16string_view title) const {
    // 1 the catalog, 2 the page tree, then the page's own objects, then the
    // information dictionary.
    const std::vector<std::uint32_t>& closure = Closures[page];
    std::unordered_map<std::uint32_t, std::uint32_t> renumbered;
    renumbered.reserve(closure.size());
    for (std::size_t i = 0; i < closure.size(); ++i)
        renumbered.emplace(closure[i], std::uint32_t(i + 3));
    const std::uint32_t info = std::uint32_t(closure.size() + 3);

    std::string out;
    out.reserve(Source.size() / Pages.size() + 4096);
    out.append(Header()).append("\n%\xE2\xE3\xCF\xD3\n");
    std::vector<std::uint64_t> offsets;
    // Each offset is taken just before its object is written, in order of object number, because
    // the table gives entry i to object i + 1.
    offsets.push_back(out.size());
    out.append("1 0 obj\n<<\n/Type /Catalog\n/Pages 2 0 R\n>>\nendobj\n");
    offsets.push_back(out.size());
    out.append("2 0 obj\n<<\n/Type /Pages\n/Kids [3 0 R]\n/Count 1\n>>\nendobj\n");
    // The old page tree is not copied, so /Parent is pointed at the new one, object 2. Any other
    // target is in the closure and therefore in the map.
    auto number = [&](const Reference& r) { return r.Parent ? 2u : renumbered.at(r.Target); };
    for (std::size_t i = 0; i < closure.size(); ++i) {
        offsets.push_back(out.size());
        AppendNumber(out, i + 3);
        out.append(" 0 obj");
        AppendRenumbered(out, *this, *Find(closure[i]), number);
    }
    offsets.push_back(out.size());
    AppendNumber(out, info);
    out.append(" 0 obj\n<<\n/Title ").append(PdfTextString(title)).append("\n").append(Info).append(">>\nendobj\n");
    AppendXrefAndTrailer(out, offsets, 1, info);
    return out;
}

void AppendXrefAndTrailer(std::string& out, const std::vector<std::uint64_t>& offsets, std::uint32_t root,
                          std::uint32_t info) {
    // Taken before the table is appended, as startxref must name the place where the table begins.
    const std::uint64_t xref = out.size();
    AppendXrefEntries(out, offsets, true, offsets.size());
    AppendTrailer(out, offsets.size(), root, info, xref);
}

// Passes the chunk on and empties it. A failure sticks: the sink is not called again afterwards.
// Written grows as the chunk is cleared, so Written + chunk.size() remains the file position of
// the next byte.
bool JoinedPdf::Emit(std::string& chunk) {
    if (Failed || !Sink(chunk))
        Failed = true;
    Written += chunk.size();
    chunk.clear();
    return !Failed;
}

namespace {

std::uint64_t Fnv1a(std::string_view bytes) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (unsigned char c : bytes)
        h = (h ^ c) * 0x100000001B3ull;
    return h;
}

// The six letters a subset font's name starts with ("ABCDEF+Name") are
// chosen by each run for itself: they do not make two fonts different.
void MaskSubsetTag(std::string& body) {
    for (std::size_t at = body.find("/FontName /"); at != std::string::npos; at = body.find("/FontName /", at + 1)) {
        // Skips the 11 characters of "/FontName /", so "ABCDEF+Name" becomes "XXXXXX+Name". This
        // is done on the copy used for comparing; the written font keeps its tag.
        std::size_t tag = at + 11;
        if (tag + 7 <= body.size() && body[tag + 6] == '+')
            body.replace(tag, 6, "XXXXXX");
    }
}

} // namespace

bool JoinedPdf::Append(const MadePdf& run, std::size_t first) {
    std::string chunk;
    // The first run sets the header and information entries for the whole file. A filled Header
    // also tells Finish that there was a run.
    if (Header.empty()) {
        Header = run.Header();
        Info = run.InfoEntries();
        chunk.append(Header).append("\n%\xE2\xE3\xCF\xD3\n");
    }

    // Objects more than one page of the run uses are the candidates for
    // sharing with other runs.
    std::unordered_map<std::uint32_t, int> uses;
    // Counts over all pages, including those before first, so what counts as shared does not
    // depend on where the copying starts.
    for (std::size_t p = 0; p < run.PageCount(); ++p)
        for (std::uint32_t object : run.PageObjects(p))
            ++uses[object];

    // A shared object's identity: its bytes with each reference replaced by
    // the identity of what it refers to.
    std::unordered_map<std::uint32_t, Key> keys;
    std::function<Key(std::uint32_t)> keyOf = [&](std::uint32_t number) -> Key {
        if (auto it = keys.find(number); it != keys.end())
            return it->second;
        keys[number] = Key{number, ~0ull}; // a cycle is never shared: this stays unique
        const MadePdf::Object& object = *run.Find(number);
        std::string canonical;
        std::string_view text = run.Bytes();
        std::size_t from = object.Begin;
        for (const MadePdf::Reference& r : object.References) {
            canonical.append(text.substr(from, r.Begin - from));
            // The way up gets a fixed empty key, so differently numbered page trees do not make
            // equal objects look different.
            Key target = r.Parent ? Key{} : keyOf(r.Target);
            canonical.append(reinterpret_cast<const char*>(&target), sizeof target);
            from = r.End;
        }
        canonical.append(text.substr(from, object.ValueEnd - from));
        MaskSubsetTag(canonical);
        // Stream data holds no references, so it is hashed in place rather than copied into
        // canonical.
        std::string_view rest = text.substr(object.ValueEnd, object.End - object.ValueEnd);
        Key key{Fnv1a(canonical) ^ (std::hash<std::string_view>{}(rest) << 1),
                std::hash<std::string>{}(canonical) ^ Fnv1a(rest)};
        keys[number] = key;
        return key;
    };

    // Lives for the whole run: an object already numbered for an earlier page is skipped and
    // referred to by the same number.
    std::unordered_map<std::uint32_t, std::uint32_t> renumbered;
    auto number = [&](const MadePdf::Reference& r) { return r.Parent ? 2u : renumbered.at(r.Target); };
    for (std::size_t p = first; p < run.PageCount(); ++p) {
        std::vector<std::uint32_t> fresh;
        for (std::uint32_t object : run.PageObjects(p)) {
            if (renumbered.count(object))
                continue;
            // Objects of a single page skip the hashing and are written without a lookup.
            if (uses[object] > 1) {
                Key key = keyOf(object);
                if (auto it = Shared.find(key); it != Shared.end()) {
                    renumbered[object] = it->second;
                    continue;
                }
                // Must be the number assigned just below, so it has to be read before Offsets
                // grows. Three slots are reserved from the start, which makes 4 the first number
                // given out.
                Shared.emplace(key, std::uint32_t(Offsets.size() + 1));
            }
            renumbered[object] = std::uint32_t(Offsets.size() + 1);
            // Holds the place until the object is written. All objects of the page are numbered
            // before any is written, since one may refer to another that comes later.
            Offsets.push_back(0);
            fresh.push_back(object);
        }
        Kids.push_back(renumbered.at(run.PageObject(p)));
        for (std::uint32_t object : fresh) {
            std::uint32_t n = renumbered.at(object);
            // Object n has slot n - 1, and the position must be taken before its first byte is
            // added.
            Offsets[n - 1] = Written + chunk.size();
            AppendNumber(chunk, n);
            chunk.append(" 0 obj");
            AppendRenumbered(chunk, run, *run.Find(object), number);
        }
        if (chunk.size() > (1 << 20) && !Emit(chunk))
            return false;
    }
    return Emit(chunk);
}

bool JoinedPdf::Finish(std::u16string_view title) {
    std::string chunk;
    if (Header.empty())
        return false; // no page: not a PDF
    // Objects 1 to 3 had their numbers reserved from the start but are written last, because the
    // list of pages is complete only now.
    Offsets[0] = Written;
    chunk.append("1 0 obj\n<<\n/Type /Catalog\n/Pages 2 0 R\n>>\nendobj\n");
    Offsets[1] = Written + chunk.size();
    chunk.append("2 0 obj\n<<\n/Type /Pages\n/Kids [");
    for (std::uint32_t kid : Kids) {
        AppendNumber(chunk, kid);
        chunk.append(" 0 R ");
        // Emptying the chunk midway does not disturb the offsets below, as Written takes over its
        // size.
        if (chunk.size() > (1 << 20) && !Emit(chunk))
            return false;
    }
    chunk.append("]\n/Count ");
    AppendNumber(chunk, Kids.size());
    chunk.append("\n>>\nendobj\n");
    Offsets[2] = Written + chunk.size();
    chunk.append("3 0 obj\n<<\n/Title ").append(PdfTextString(title)).append("\n").append(Info).append(">>\nendobj\n");
    std::uint64_t xref = Written + chunk.size();
    // The table in pieces: a file of many pages has a large one.
    constexpr std::size_t Piece = 1 << 16;
    std::vector<std::uint64_t> piece;
    // With 150000 objects the pieces hold 65536, 65536 and 18928 entries. Only the first writes
    // the table's heading, with the full count.
    for (std::size_t from = 0; from < Offsets.size(); from += Piece) {
        piece.assign(Offsets.begin() + std::ptrdiff_t(from),
                     Offsets.begin() + std::ptrdiff_t(std::min(Offsets.size(), from + Piece)));
        AppendXrefEntries(chunk, piece, from == 0, Offsets.size());
        if (!Emit(chunk))
            return false;
    }
    AppendTrailer(chunk, Offsets.size(), 1, 3, xref);
    return Emit(chunk);
}

} // namespace porchlit
