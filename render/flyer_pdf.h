#pragma once

#include <QString>

#include <memory>
#include <string>

#include "analysis/page_surface.h"

namespace porchlit {

// Flyer pages written as PDF by this program itself, for the exports and
// batches; printing still goes through Qt's printer.
//
// Qt's PDF writer is general: it writes every glyph's position as an
// operator of its own, and at the end of a document it embeds each font by
// looking up every code point below 65536 in the font's character map
// (about 25 ms for a flyer's five faces) and reading every used glyph's
// outline for its width. A flyer needs far less: glyph positions, lines,
// rectangular clips and one text colour at a time. This writer draws them
// with the operators Qt's writer uses for the same drawing, so the page
// rasterises to the same pixels, and embeds each face as a TrueType subset
// cut straight from the font's tables.
//
// What it does not do, it refuses: a face that is not TrueType outlines, a
// style the font engine would make up (a bold or italic the face lacks), a
// decorated run drawn in more than one face. The caller then draws the
// document through Qt's writer, so every flyer still comes out.
class FlyerPdf {
public:
    // title and creator go into the document information dictionary; the
    // creator is also its producer.
    FlyerPdf(const QString& title, const QString& creator);
    ~FlyerPdf();
    FlyerPdf(const FlyerPdf&) = delete;
    FlyerPdf& operator=(const FlyerPdf&) = delete;

    // One more US Letter page, drawn by draw(surface) in page units. False
    // once the document cannot be made by this writer; nothing more is
    // drawn then.
    template <class Draw> bool AddPage(Draw&& draw) {
        PageSurface* surface = BeginPage();
        if (surface == nullptr)
            return false;
        draw(*surface);
        return EndPage();
    }

    // The whole document; empty when this writer could not make it.
    std::string Finish();

private:
    PageSurface* BeginPage();
    bool EndPage();

    struct Impl;
    std::unique_ptr<Impl> D;
};

} // namespace porchlit
