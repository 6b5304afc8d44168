/*
 * Runs the editing dialogs on a flyer record. Each command keeps the old values, runs its dialog,
 * and returns early on a cancel or when nothing differs; otherwise it sets Dirty and calls the
 * context's Invalidate. The record dialogs edit the record in place, while CmFont edits a
 * FontChoice and carries it back through SpecFromChoice.
 */
#include "dialogs/dialog_commands.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "dialogs/ad_dialog.h"
#include "dialogs/font_chooser.h"
#include "dialogs/message_box.h"
#include "dialogs/prog_dialog.h"
#include "dialogs/prop_dialog.h"
#include "dialogs/record_edits.h"
#include "flyer/record_image.h"

namespace porchlit {

namespace {

// FHA's loan limit for a single family dwelling, in dollars.
constexpr double FhaPriceLimit = 205000;

// The callback is optional; without one the edit still counts.
void Invalidate(const EditContext& ctx) {
    if (ctx.Invalidate)
        ctx.Invalidate();
}

FontChoice ChoiceFromSpec(const FontSpec& spec) {
    FontChoice c;
    c.FaceName = FromAnsi(Text(spec.FaceName));
    c.PointSize = spec.PointSize;
    // Bold is the one weight a record can hold, so it maps to 700 and back from exactly 700 in
    // SpecFromChoice.
    c.Weight = (spec.Style & StyleBold) ? 700 : 400;
    c.Italic = spec.Style & StyleItalic;
    c.Underline = spec.Style & StyleUnderline;
    c.Strikeout = spec.Style & StyleStrikeout;
    c.Color = spec.Color;
    c.CharSet = spec.CharSet;
    return c;
}

} // namespace

void CmEditProperty(FlyerRecord& record, DocumentState& state, const EditContext& ctx) {
    // A full copy, because the dialog writes into record itself and the old price is needed below.
    const FlyerRecord before = record;
    {
        TPropDialog dialog(ctx.Owner, record, ctx.ShowHelp);
        if (dialog.Execute(ctx.Ui) != IDOK)
            return;
    }
    if (GroupEqual(record, before, PropertyGroup))
        return;
    state.Dirty = 1;

    const double newPrice = TextToNumber(Text(record.Price));
    const double oldPrice = TextToNumber(Text(before.Price));
    // Warns only when the price itself changed: 200000 to 210000 warns if IncludeFHA is 1, while
    // 205000 exactly, or another field edited beside an unchanged 210000, does not. The message
    // only informs; the new price stays.
    if (newPrice != oldPrice && newPrice > FhaPriceLimit && record.IncludeFHA == 1)
        MessageBox(ctx.Ui, ctx.Owner,
                   QStringLiteral("This new price may exceed FHA maximum\rfor a single family dwelling."),
                   QStringLiteral("FHA Maximum Loan Amount"), MB_OK);
    Invalidate(ctx);
}

void CmEditLoanPrograms(FlyerRecord& record, DocumentState& state, const EditContext& ctx) {
    const FlyerRecord before = record;
    {
        TProgDialog dialog(ctx.Owner, record, ctx.ShowHelp);
        if (dialog.Execute(ctx.Ui) != IDOK)
            return;
    }
    if (GroupEqual(record, before, LoanGroup))
        return;
    state.Dirty = 1;
    Invalidate(ctx);
}

void CmEditSpecialAd(FlyerRecord& record, DocumentState& state, const EditContext& ctx) {
    // An owned string, since the dialog changes the buffer it is taken from.
    const std::string before(Text(record.SpecialAd));
    {
        TSpecialDialog dialog(ctx.Owner, record, ctx.ShowHelp);
        if (dialog.Execute(ctx.Ui) != IDOK)
            return;
    }
    // Only the text up to its NUL counts.
    if (Text(record.SpecialAd) == before)
        return;
    state.Dirty = 1;
    Invalidate(ctx);
}

FontChange SpecFromChoice(const FontChoice& choice, const FontSpec& spec) {
    // Begins as the old spec, so whatever is refused below keeps its old value.
    FontChange change{spec, false};
    FontSpec& scratch = change.Spec;
    // The chooser offers only faces a record can hold; anything else keeps the old face.
    const AnsiConversion face = ToAnsi(choice.FaceName);
    if (face.Ok && !face.Text.empty()) {
        // Cuts a long name so that one byte is left for the NUL.
        const std::size_t n = std::min(face.Text.size(), sizeof scratch.FaceName - 1);
        std::memcpy(scratch.FaceName, face.Text.data(), n);
        scratch.FaceName[n] = '\0'; // what lies behind the NUL stays, as the old copy left it
    }
    // Clamping keeps the sign right: 40000 becomes 32767, where a bare cast would give -25536.
    scratch.PointSize = static_cast<std::int16_t>(std::clamp<int>(
        choice.PointSize, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
    // Only the low 24 bits decide what is white. White leaves the old colour in place and sets the
    // flag, but the other choices still go through.
    if ((choice.Color & 0x00FFFFFF) == 0x00FFFFFF)
        change.WhiteRefused = true;
    else
        scratch.Color = choice.Color;
    scratch.Style =
        static_cast<std::uint16_t>((choice.Weight == 700 ? StyleBold : 0) | (choice.Italic ? StyleItalic : 0) |
                                   (choice.Underline ? StyleUnderline : 0) | (choice.Strikeout ? StyleStrikeout : 0));
    scratch.CharSet = choice.CharSet;
    return change;
}

void CmFont(int slot, FlyerRecord& record, DocumentState& state, const EditContext& ctx) {
    // The slot indexes record.Fonts directly, so anything outside 0 to FontSlotCount - 1 is
    // dropped here.
    if (slot < 0 || slot >= FontSlotCount)
        return;
    // A reference, so the assignment at the end changes the record; until then it holds the old
    // font for the comparison.
    FontSpec& spec = record.Fonts[slot];

    FontChoice choice = ChoiceFromSpec(spec);
    if (!ChooseFont(ctx.Ui, ctx.Owner, choice))
        return;

    const FontChange change = SpecFromChoice(choice, spec);
    if (change.WhiteRefused)
        MessageBox(ctx.Ui, ctx.Owner, QStringLiteral("White is not allowed!"), QStringLiteral("Color Not Changed"),
                   MB_OK | MB_ICONEXCLAMATION);
    // Comes after the message: choosing white and nothing else warns but leaves the document
    // unmarked, while white with a new size still stores the size.
    if (FontEqual(change.Spec, spec))
        return;
    state.Dirty = 1;
    spec = change.Spec;
    Invalidate(ctx);
}

} // namespace porchlit
