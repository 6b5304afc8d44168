#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "flyer/flyer_record.h"

namespace porchlit {

// Dialog templates as data: the caption, the frame, and every control with
// its id, text, geometry in dialog units and style bits, in resource order
// (which is also the tab order). dialogs/ turns them into widgets.

enum class ControlKind : std::uint8_t { GroupBox, Static, Edit, CheckBox, PushButton };

// Style bits keep their traditional values so templates read like the
// resource scripts they stand for.
namespace style {
inline constexpr std::uint32_t WS_POPUP = 0x80000000;
inline constexpr std::uint32_t WS_CAPTION = 0x00C00000;
inline constexpr std::uint32_t WS_BORDER = 0x00800000;
inline constexpr std::uint32_t WS_SYSMENU = 0x00080000;
inline constexpr std::uint32_t WS_GROUP = 0x00020000;
inline constexpr std::uint32_t WS_TABSTOP = 0x00010000;
inline constexpr std::uint32_t DS_MODALFRAME = 0x00000080;

inline constexpr std::uint32_t SS_LEFT = 0x0;
inline constexpr std::uint32_t SS_CENTER = 0x1;
inline constexpr std::uint32_t SS_RIGHT = 0x2;
inline constexpr std::uint32_t SS_LEFTNOWORDWRAP = 0xC;
inline constexpr std::uint32_t SS_TYPEMASK = 0xF;

inline constexpr std::uint32_t ES_LEFT = 0x0;
inline constexpr std::uint32_t ES_CENTER = 0x1;
inline constexpr std::uint32_t ES_RIGHT = 0x2;
inline constexpr std::uint32_t ES_ALIGNMASK = 0x3;
inline constexpr std::uint32_t ES_MULTILINE = 0x4;
inline constexpr std::uint32_t ES_AUTOVSCROLL = 0x40;
inline constexpr std::uint32_t ES_AUTOHSCROLL = 0x80;

inline constexpr std::uint32_t BS_PUSHBUTTON = 0x0;
inline constexpr std::uint32_t BS_DEFPUSHBUTTON = 0x1;
inline constexpr std::uint32_t BS_AUTOCHECKBOX = 0x3;
inline constexpr std::uint32_t BS_GROUPBOX = 0x7;
inline constexpr std::uint32_t BS_TYPEMASK = 0xF;
inline constexpr std::uint32_t BS_LEFTTEXT = 0x20;
} // namespace style

// Id of controls nobody addresses (labels, group boxes).
inline constexpr int StaticId = -1;

// The record field a control edits, by name, with the kind and width the
// record's own member has. Empty for a control that edits none.
struct FieldBinding {
    std::string_view Name;
    FieldKind Kind = FieldKind::Text;
    std::size_t Width = 0;
    constexpr bool Bound() const { return !Name.empty(); }
};

struct DialogControl {
    int Id;
    ControlKind Kind;
    std::string_view Text;   // UTF-8; '&' marks the mnemonic, "&&" is a literal ampersand
    int X, Y, Width, Height; // dialog units
    std::uint32_t Style;
    FieldBinding Field = {}; // edits take a text field, check boxes a flag
};

struct DialogTemplate {
    int Id;
    std::string_view Caption;
    int X, Y, Width, Height; // dialog units; the size is the client area
    std::uint32_t Style;
    std::span<const DialogControl> Controls;
};

// Resource numbers of the editing dialogs and their controls.
enum DialogId : int { DialogProperty = 300, DialogSpecialAd = 320, DialogLoanPrograms = 400, DialogOwner = 600 };

enum PropertyControl : int {
    IdLocation = 301,
    IdPrice = 302,
    IdTaxRate = 303,
    IdInsuranceRate = 304,
    IdRealtor = 305,
    IdPropertyHelp = 306,
};

enum SpecialAdControl : int { IdSpecialAd = 321, IdSpecialAdHelp = 322 };

enum OwnerControl : int { IdOwnerName = 601, IdOwnerCompany = 602, IdOwnerHelp = 603 };

enum LoanControl : int {
    IdIncludeFixed = 401,
    IdFixedInterest = 402,
    IdFixedClosingCost = 403,
    IdIncludeARM = 404,
    IdARMInterest = 405,
    IdARMClosingCost = 406,
    IdARMQualifyingRate = 407,
    IdIncludeFHA = 408,
    IdFHAInterest = 409,
    IdFHAClosingCost = 410,
    IdConventional1 = 411,
    IdConventional2 = 412,
    IdConventional3 = 413,
    IdDownPayment1 = 414,
    IdDownPayment2 = 415,
    IdDownPayment3 = 416,
    IdMortgageInsurance1 = 417,
    IdMortgageInsurance2 = 418,
    IdMortgageInsurance3 = 419,
    IdMortgageInsuranceFHA = 420,
    IdFrontEndRatio1 = 421,
    IdFrontEndRatio2 = 422,
    IdFrontEndRatio3 = 423,
    IdFrontEndRatioFHA = 424,
    IdFHAMortgageInsPremium = 425,
    IdLoanHelp = 426,
};

// The standard push buttons every dialog shares.
inline constexpr int IdOkButton = 1;
inline constexpr int IdCancelButton = 2;

const DialogTemplate& PropertyDialogTemplate();     // 300
const DialogTemplate& SpecialAdDialogTemplate();    // 320
const DialogTemplate& LoanProgramsDialogTemplate(); // 400
const DialogTemplate& OwnerDialogTemplate();        // 600

// The editing dialogs' templates by resource number; nullptr when unknown.
const DialogTemplate* FindDialogTemplate(int id);

} // namespace porchlit
