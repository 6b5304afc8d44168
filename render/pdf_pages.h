#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace porchlit {

// A PDF that this program has just written (a QPdfWriter document held in
// memory), read back only as far as its pages are needed again: where each
// object lies and which objects it refers to. The pages can then be written
// out again, each as a one-page file or as pages of a larger file, by
// copying the objects' bytes with their references renumbered.
//
// This is not a general PDF reader, and no general one is used here on
// purpose: a general rewriter parses every object into a tree, checks it and
// serialises it again, which costs more than drawing the pages did. Here the
// input is always the same writer's plain output (a classic cross-reference
// table, no object streams, no incremental updates), so its bytes can be
// copied as they are. Anything else is refused and the caller draws the
// pages one by one instead.
class MadePdf {
public:
    // Null when the bytes are not of that form.
    static std::optional<MadePdf> Read(std::string bytes);

    std::size_t PageCount() const { return Pages.size(); }

    // The page as a complete one-page PDF of its own, with the objects it
    // uses (its content, resources and fonts) and a new document
    // information dictionary: this title, the source's Creator, Producer and
    // CreationDate.
    std::string OnePageFile(std::size_t page, std::u16string_view title) const;

    struct Reference {
        std::uint32_t Begin = 0, End = 0; // the "N G R" text in the object's bytes
        std::uint32_t Target = 0;
        bool Parent = false; // the value of a /Parent key: a way up, never followed
    };
    struct Object {
        std::uint32_t Begin = 0, End = 0; // body: after "N G obj", up to and with "endobj"
        std::uint32_t ValueEnd = 0;       // where the stream data (if any) begins
        std::vector<Reference> References;
    };

    const std::string& Bytes() const { return Source; }
    const Object* Find(std::uint32_t number) const;
    // Objects the page uses, itself first, each once, reached through
    // references from the page (never up through /Parent).
    const std::vector<std::uint32_t>& PageObjects(std::size_t page) const { return Closures[page]; }
    std::uint32_t PageObject(std::size_t page) const { return Pages[page]; }
    // The source's information dictionary entries other than /Title, each
    // "/Key value", ready to be written into another one.
    const std::string& InfoEntries() const { return Info; }
    std::string_view Header() const; // "%PDF-1.x"

private:
    std::string Source;
    std::unordered_map<std::uint32_t, Object> Objects;
    std::vector<std::uint32_t> Pages;
    std::vector<std::vector<std::uint32_t>> Closures;
    std::string Info;
};

// Pages of several runs written one after another as one PDF, as they
// come. An object the runs share and that came out the same in each (a
// font whose subset holds the same glyphs in the same order, a graphics
// state) is written once and referred to from every later page.
class JoinedPdf {
public:
    // sink takes the file's bytes in order; false stops the file.
    explicit JoinedPdf(std::function<bool(std::string_view)> sink) : Sink(std::move(sink)) {}

    // Every page of the run from the first-th on, after those already
    // there. False once the sink has refused bytes.
    bool Append(const MadePdf& run, std::size_t first = 0);
    // The page tree, catalog, information dictionary (this title and the
    // first run's Creator, Producer and CreationDate) and cross-reference
    // table.
    bool Finish(std::u16string_view title);

    std::size_t PageCount() const { return Kids.size(); }

private:
    struct Key {
        std::uint64_t A = 0, B = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const { return std::size_t(k.A ^ (k.B * 0x9E3779B97F4A7C15ull)); }
    };
    bool Emit(std::string& chunk);

    std::function<bool(std::string_view)> Sink;
    std::uint64_t Written = 0;
    bool Failed = false;
    // In blocks, never moved as they grow: a file of many pages keeps one
    // copy of each, not two while a vector reallocates.
    std::deque<std::uint64_t> Offsets{0, 0, 0}; // 1 catalog, 2 page tree, 3 information
    std::deque<std::uint32_t> Kids;
    std::unordered_map<Key, std::uint32_t, KeyHash> Shared;
    std::string Info, Header;
};

// Writes the object body with each reference renumbered by number(old).
// Stream data is copied untouched.
void AppendRenumbered(std::string& out, const MadePdf& pdf, const MadePdf::Object& object,
                      const std::function<std::uint32_t(const MadePdf::Reference&)>& number);

// The end of a file whose objects 1..n lie at offsets (in order): its
// cross-reference table and its trailer, naming the catalog and the
// information dictionary.
void AppendXrefAndTrailer(std::string& out, const std::vector<std::uint64_t>& offsets, std::uint32_t root,
                          std::uint32_t info);

// A PDF text string: UTF-16BE with its byte-order mark, as hex.
std::string PdfTextString(std::u16string_view text);

} // namespace porchlit
