#pragma once

#include <cstdint>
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

// Writes the object body with each reference renumbered by number(old).
// Stream data is copied untouched.
void AppendRenumbered(std::string& out, const MadePdf& pdf, const MadePdf::Object& object,
                      const std::function<std::uint32_t(const MadePdf::Reference&)>& number);

// A PDF text string: UTF-16BE with its byte-order mark, as hex.
std::string PdfTextString(std::u16string_view text);

// The cross-reference table and trailer that end a file whose objects
// 1..offsets.size() start at those offsets.
void AppendXrefAndTrailer(std::string& out, const std::vector<std::uint64_t>& offsets, std::uint32_t root,
                          std::uint32_t info, std::uint64_t xrefOffset);

} // namespace porchlit
