/*
 * Holds the layouts of four editing dialogs as compile-time tables and gives them out read-only.
 * Style constants and control rows build one array per dialog, and a DialogTemplate joins that
 * array to an id, caption, box and style. Rows that edit the flyer record carry a FieldBinding
 * whose kind and width are derived from the FlyerRecord member, and BindingsFit checks those
 * arrays while compiling. Callers reach a template through its own accessor or by id through
 * FindDialogTemplate, and both lead to the same constant object. Nothing here changes at run time,
 * so calls may come in any order.
 */
#include "resources/dialog_templates.h"

#include <array>
#include <type_traits>

namespace porchlit {

namespace {

using namespace style;
using K = ControlKind;

constexpr std::uint32_t DialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
// In Win32 terms, text wider than the label is cut off, not wrapped onto a second line, so a
// longer caption needs a wider control.
constexpr std::uint32_t LabelLeft = SS_LEFTNOWORDWRAP;
// Without ES_AUTOHSCROLL a Win32 edit takes only as much text as fits its width; EditScrolled,
// further down, is the variant for longer entries.
constexpr std::uint32_t EditLine = ES_LEFT | WS_BORDER | WS_TABSTOP;
constexpr std::uint32_t EditCentred = ES_CENTER | WS_BORDER | WS_TABSTOP;
// There is no ES_WANTRETURN, so by Win32 rules plain Enter in this edit presses the default
// button. That is why the dialogs using it show the Ctrl+Enter hint.
constexpr std::uint32_t EditMemo = ES_MULTILINE | ES_CENTER | WS_BORDER | WS_TABSTOP;
constexpr std::uint32_t Check = BS_AUTOCHECKBOX | WS_TABSTOP;
// BS_LEFTTEXT puts the caption to the left of the box, which sets the Conv. rows' boxes next to
// their edits.
constexpr std::uint32_t CheckLeftText = BS_AUTOCHECKBOX | BS_LEFTTEXT | WS_TABSTOP;
constexpr std::uint32_t Button = BS_PUSHBUTTON | WS_TABSTOP;
// The button Enter presses. Each dialog here gives this style to its OK button alone; a second one
// would make the default ambiguous.
constexpr std::uint32_t DefButton = BS_DEFPUSHBUTTON | WS_TABSTOP;

// A binding made from the record's member itself: a name that is no field
// of the record does not compile, and kind and width are the member's.
template <class Member> constexpr FieldBinding MemberBinding(std::string_view name) {
    // Only the type is looked at: a 16-bit member holding a number would also be bound as a Flag,
    // 2 bytes wide.
    if constexpr (std::is_same_v<Member, std::uint16_t>) {
        return {name, FieldKind::Flag, sizeof(Member)};
    } else {
        // The condition depends on Member, so it is tested only for types that reach this branch.
        // One array dimension is stripped: char[40] passes, while char[3][40] leaves char[40] and
        // is refused, as is a std::string.
        static_assert(std::is_array_v<Member> && std::is_same_v<std::remove_extent_t<Member>, char>,
                      "a dialog edits texts and flags only");
        // The width is the whole array, not the longest text: char[40] gives 40, which leaves 39
        // characters once a terminating null is counted.
        return {name, FieldKind::Text, sizeof(Member)};
    }
}
// PL_FIELD(Price) becomes MemberBinding<decltype(FlyerRecord::Price)>("Price"). The member's
// spelling is also the bound name, so renaming a member changes the name that users of the binding
// see. The literal lives as long as the program, so the string_view to it stays valid.
#define PL_FIELD(member) MemberBinding<decltype(FlyerRecord::member)>(#member)

// 300: Property Information
constexpr std::array PropertyControls{
    DialogControl{StaticId, K::Static, "&Location:", 8, 6, 30, 8, LabelLeft},
    DialogControl{IdLocation, K::Edit, "", 40, 4, 194, 12, EditLine, PL_FIELD(Location)},
    DialogControl{StaticId, K::Static, "&Price($):", 152, 22, 26, 8, SS_RIGHT},
    DialogControl{IdPrice, K::Edit, "", 180, 20, 54, 12, EditLine, PL_FIELD(Price)},
    DialogControl{StaticId, K::Static, "Yearly Property &Tax Rate(%):", 82, 38, 96, 8, SS_RIGHT},
    DialogControl{IdTaxRate, K::Edit, "", 180, 36, 54, 12, EditLine, PL_FIELD(TaxRate)},
    DialogControl{StaticId, K::Static, "Yearly Home Owners &Insurance Rate(%):", 42, 54, 135, 8, SS_RIGHT},
    DialogControl{IdInsuranceRate, K::Edit, "", 180, 52, 54, 12, EditLine, PL_FIELD(InsuranceRate)},
    DialogControl{StaticId, K::Static, "&Realtor:", 8, 72, 26, 8, LabelLeft},
    DialogControl{IdRealtor, K::Edit, "", 38, 68, 196, 42, EditMemo, PL_FIELD(Realtor)},
    DialogControl{StaticId, K::Static, "<Ctrl>+<Enter> for newline", 38, 112, 195, 8, SS_CENTER},
    DialogControl{IdOkButton, K::PushButton, "OK", 4, 126, 74, 14, DefButton},
    DialogControl{IdCancelButton, K::PushButton, "Cancel", 82, 126, 74, 14, Button},
    DialogControl{IdPropertyHelp, K::PushButton, "&Help", 160, 126, 74, 14, Button},
};

// 320: Special Ad
constexpr std::array SpecialAdControls{
    DialogControl{IdSpecialAd, K::Edit, "", 4, 4, 212, 52, EditMemo, PL_FIELD(SpecialAd)},
    DialogControl{IdOkButton, K::PushButton, "OK", 4, 70, 68, 14, DefButton},
    DialogControl{IdCancelButton, K::PushButton, "Cancel", 76, 70, 68, 14, Button},
    DialogControl{IdSpecialAdHelp, K::PushButton, "Help", 148, 70, 68, 14, Button},
    DialogControl{StaticId, K::Static, "<Ctrl> + <Enter> for newline", 6, 58, 208, 8, SS_CENTER},
};

// 400: Loan Program Costs(%). Group boxes first, then the rows top to
// bottom (row control, then its edits left to right), then the buttons.
constexpr std::array LoanControls{
    DialogControl{StaticId, K::GroupBox, "Interest Rate:", 38, 2, 56, 58, BS_GROUPBOX},
    DialogControl{StaticId, K::GroupBox, "Closing Cost:", 94, 2, 56, 58, BS_GROUPBOX},
    DialogControl{StaticId, K::GroupBox, "Qualifing Rate:", 150, 2, 56, 58, BS_GROUPBOX},
    DialogControl{StaticId, K::GroupBox, "Down Payment:", 38, 60, 56, 76, BS_GROUPBOX},
    DialogControl{StaticId, K::GroupBox, "Mortg. Ins.:", 94, 60, 56, 76, BS_GROUPBOX},
    DialogControl{StaticId, K::GroupBox, "Front end ratio:", 150, 60, 56, 76, BS_GROUPBOX},
    DialogControl{StaticId, K::GroupBox, "Up Front MIP:", 206, 60, 56, 76, BS_GROUPBOX},

    DialogControl{IdIncludeFixed, K::CheckBox, "Fi&xed", 6, 12, 28, 12, Check, PL_FIELD(IncludeFixed)},
    DialogControl{IdFixedInterest, K::Edit, "", 42, 12, 48, 12, EditCentred, PL_FIELD(FixedInterest)},
    DialogControl{IdFixedClosingCost, K::Edit, "", 98, 12, 48, 12, EditCentred, PL_FIELD(FixedClosingCost)},

    DialogControl{IdIncludeARM, K::CheckBox, "&ARM", 6, 28, 28, 12, Check, PL_FIELD(IncludeARM)},
    DialogControl{IdARMInterest, K::Edit, "", 42, 28, 48, 12, EditCentred, PL_FIELD(ARMInterest)},
    DialogControl{IdARMClosingCost, K::Edit, "", 98, 28, 48, 12, EditCentred, PL_FIELD(ARMClosingCost)},
    DialogControl{IdARMQualifyingRate, K::Edit, "", 154, 28, 48, 12, EditCentred, PL_FIELD(ARMQualifyingRate)},

    DialogControl{IdIncludeFHA, K::CheckBox, "F&HA", 6, 44, 28, 12, Check, PL_FIELD(IncludeFHA)},
    DialogControl{IdFHAInterest, K::Edit, "", 42, 44, 48, 12, EditCentred, PL_FIELD(FHAInterest)},
    DialogControl{IdFHAClosingCost, K::Edit, "", 98, 44, 48, 12, EditCentred, PL_FIELD(FHAClosingCost)},

    DialogControl{IdConventional1, K::CheckBox, "Conv.#&1", 2, 72, 34, 12, CheckLeftText, PL_FIELD(Conventional1)},
    DialogControl{IdDownPayment1, K::Edit, "", 42, 72, 48, 12, EditCentred, PL_FIELD(DownPayment1)},
    DialogControl{IdMortgageInsurance1, K::Edit, "", 98, 72, 48, 12, EditCentred, PL_FIELD(MortgageInsurance1)},
    DialogControl{IdFrontEndRatio1, K::Edit, "", 154, 72, 48, 12, EditCentred, PL_FIELD(FrontEndRatio1)},

    DialogControl{IdConventional2, K::CheckBox, "Conv.#&2", 2, 88, 34, 12, CheckLeftText, PL_FIELD(Conventional2)},
    DialogControl{IdDownPayment2, K::Edit, "", 42, 88, 48, 12, EditCentred, PL_FIELD(DownPayment2)},
    DialogControl{IdMortgageInsurance2, K::Edit, "", 98, 88, 48, 12, EditCentred, PL_FIELD(MortgageInsurance2)},
    DialogControl{IdFrontEndRatio2, K::Edit, "", 154, 88, 48, 12, EditCentred, PL_FIELD(FrontEndRatio2)},

    DialogControl{IdConventional3, K::CheckBox, "Conv.#&3", 2, 104, 34, 12, CheckLeftText, PL_FIELD(Conventional3)},
    DialogControl{IdDownPayment3, K::Edit, "", 42, 104, 48, 12, EditCentred, PL_FIELD(DownPayment3)},
    DialogControl{IdMortgageInsurance3, K::Edit, "", 98, 104, 48, 12, EditCentred, PL_FIELD(MortgageInsurance3)},
    DialogControl{IdFrontEndRatio3, K::Edit, "", 154, 104, 48, 12, EditCentred, PL_FIELD(FrontEndRatio3)},

    DialogControl{StaticId, K::Static, "&FHA:", 20, 122, 18, 8, LabelLeft},
    DialogControl{IdMortgageInsuranceFHA, K::Edit, "", 98, 120, 48, 12, EditCentred, PL_FIELD(MortgageInsuranceFHA)},
    DialogControl{IdFrontEndRatioFHA, K::Edit, "", 154, 120, 48, 12, EditCentred, PL_FIELD(FrontEndRatioFHA)},
    DialogControl{IdFHAMortgageInsPremium, K::Edit, "", 210, 120, 48, 12, EditCentred, PL_FIELD(FHAMortgageInsPremium)},

    DialogControl{IdOkButton, K::PushButton, "OK", 4, 140, 82, 14, DefButton},
    DialogControl{IdCancelButton, K::PushButton, "Cancel", 92, 140, 82, 14, Button},
    DialogControl{IdLoanHelp, K::PushButton, "&Help", 182, 140, 82, 14, Button},
};

#undef PL_FIELD

// Every edit edits a text field and every check box a flag, nothing else is
// bound, and no field has two controls.
constexpr bool BindingsFit(std::span<const DialogControl> controls) {
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const DialogControl& c = controls[i];
        // The expression is true for a misfit. An edit bound to a text gives !(true && true) and
        // passes; a check box bound to that same text gives !(true && false) and fails. Any other
        // kind of control fails as soon as it is bound.
        if (c.Kind == K::Edit       ? !(c.Field.Bound() && c.Field.Kind == FieldKind::Text)
            : c.Kind == K::CheckBox ? !(c.Field.Bound() && c.Field.Kind == FieldKind::Flag)
                                    : c.Field.Bound())
            return false;
        // Looking back only at earlier controls compares each pair once. Unbound controls are left
        // out, or the many labels and buttons without a field would count as duplicates of each
        // other.
        for (std::size_t j = 0; j < i; ++j)
            if (c.Field.Bound() && controls[j].Field.Name == c.Field.Name)
                return false;
    }
    return true;
}
// A field bound twice stops the build here too, although the message speaks only of a field that
// cannot be edited. A new dialog that edits the record needs its own assertion, as nothing checks
// its array otherwise.
static_assert(BindingsFit(PropertyControls), "dialog 300 binds a control to a field it cannot edit");
static_assert(BindingsFit(SpecialAdControls), "dialog 320 binds a control to a field it cannot edit");
static_assert(BindingsFit(LoanControls), "dialog 400 binds a control to a field it cannot edit");

// The box must enclose its controls: here the Help button ends at 160 + 74 = 234 of 238 across and
// 126 + 14 = 140 of 144 down.
constexpr DialogTemplate Property{DialogProperty, "Property Information", 19, 20, 238, 144,
                                  DialogStyle,    PropertyControls};
// 600: Your Name and Company (the banker line); both scroll, as a name can
// be longer than its box.
constexpr std::uint32_t EditScrolled = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// These two edits have no FieldBinding, since the name and company are not bound to the flyer
// record. BindingsFit refuses an unbound edit, so this array is not asserted like the others.
constexpr std::array OwnerControls{
    DialogControl{StaticId, K::Static, "&Name:", 6, 8, 34, 8, LabelLeft},
    DialogControl{IdOwnerName, K::Edit, "", 42, 6, 174, 12, EditScrolled},
    DialogControl{StaticId, K::Static, "&Company:", 6, 24, 34, 8, LabelLeft},
    DialogControl{IdOwnerCompany, K::Edit, "", 42, 22, 174, 12, EditScrolled},
    DialogControl{IdOkButton, K::PushButton, "OK", 4, 42, 68, 14, DefButton},
    DialogControl{IdCancelButton, K::PushButton, "Cancel", 76, 42, 68, 14, Button},
    DialogControl{IdOwnerHelp, K::PushButton, "&Help", 148, 42, 68, 14, Button},
};

constexpr DialogTemplate SpecialAd{DialogSpecialAd, "Special Ad", 18, 18, 221, 87, DialogStyle, SpecialAdControls};
// The same sum applies when a row is added: the buttons now end at 182 + 82 = 264 of 269 across
// and 140 + 14 = 154 of 158 down.
constexpr DialogTemplate LoanPrograms{DialogLoanPrograms, "Loan Program Costs(%)", 15, 22, 269, 158, DialogStyle,
                                      LoanControls};
constexpr DialogTemplate Owner{DialogOwner, "Your Name and Company", 18, 18, 221, 60, DialogStyle, OwnerControls};

} // namespace

// The reference is to a constant with static storage, so it stays valid for the whole run and
// callers may keep it.
const DialogTemplate& PropertyDialogTemplate() {
    return Property;
}
const DialogTemplate& SpecialAdDialogTemplate() {
    return SpecialAd;
}
const DialogTemplate& LoanProgramsDialogTemplate() {
    return LoanPrograms;
}
const DialogTemplate& OwnerDialogTemplate() {
    return Owner;
}

// Gives nullptr for an id not listed, such as the About box's 500, so the caller must test the
// result. A new dialog needs a case here besides its accessor.
const DialogTemplate* FindDialogTemplate(int id) {
    // Two dialogs sharing an id would not compile, as case labels must differ.
    switch (id) {
    case DialogProperty:
        return &Property;
    case DialogSpecialAd:
        return &SpecialAd;
    case DialogLoanPrograms:
        return &LoanPrograms;
    case DialogOwner:
        return &Owner;
    default:
        return nullptr;
    }
}

} // namespace porchlit
