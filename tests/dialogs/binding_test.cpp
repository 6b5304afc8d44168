// Every control of the editing dialogs lands in the field a user reads
// beside it. The field expected is worked out from what the dialog shows
// (the loan grid's column headings and row labels, the property dialog's
// labels), never from the bindings themselves.
#include <QCheckBox>

#include <array>
#include <map>
#include <optional>
#include <string>

#include "dialog_test_support.h"
#include "dialogs/record_dialog.h"

namespace porchlit {
namespace {

using namespace porchlit::test;

// A label as the user reads it: without its mnemonic marks.
std::string Shown(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] != '&')
            continue;
        if (text[i] == '&')
            ++i;
        out.push_back(text[i]);
    }
    return out;
}

bool Holds(const DialogControl& box, int x, int y) {
    return box.X <= x && x < box.X + box.Width && box.Y <= y && y < box.Y + box.Height;
}

// The loan grid. Each column heading (a group box) names its fields: the
// row's program before it in the upper block, the row's level after it in
// the lower one (the FHA premium is the FHA program's). A check box at a
// row's start puts the row on the flyer.
const std::map<std::string, std::string> LoanColumns{
    {"Interest Rate:", "{}Interest"},          {"Closing Cost:", "{}ClosingCost"},
    {"Qualifing Rate:", "{}QualifyingRate"},   {"Down Payment:", "DownPayment{}"},
    {"Mortg. Ins.:", "MortgageInsurance{}"},   {"Front end ratio:", "FrontEndRatio{}"},
    {"Up Front MIP:", "{}MortgageInsPremium"},
};
const std::map<std::string, std::string> LoanRows{
    {"Fixed", "Fixed"}, {"ARM", "ARM"},   {"FHA", "FHA"},  {"Conv.#1", "1"},
    {"Conv.#2", "2"},   {"Conv.#3", "3"}, {"FHA:", "FHA"},
};
// The upper block's check boxes include a program, the lower's a level.
const std::map<std::string, std::string> LoanRowSwitches{{"Interest Rate:", "Include{}"},
                                                         {"Down Payment:", "Conventional{}"}};

std::string Fill(std::string pattern, const std::string& part) {
    return pattern.replace(pattern.find("{}"), 2, part);
}

std::string LoanField(const DialogTemplate& tpl, const DialogControl& c) {
    const int cx = c.X + c.Width / 2, cy = c.Y + c.Height / 2;
    std::optional<std::string> row, column, block;
    for (const DialogControl& other : tpl.Controls) {
        if (other.Kind == ControlKind::GroupBox && Holds(other, cx, cy))
            column = Shown(other.Text);
        // The block a row lies in: the heading of the leftmost column beside it.
        if (other.Kind == ControlKind::GroupBox && other.Y <= cy && cy < other.Y + other.Height &&
            (!block || other.X < 50))
            block = Shown(other.Text);
        const bool label = other.Kind == ControlKind::CheckBox || other.Kind == ControlKind::Static;
        if (label && other.X < 38 && other.Y <= cy && cy < other.Y + other.Height + 4)
            row = Shown(other.Text);
    }
    if (c.Kind == ControlKind::CheckBox)
        return block && row ? Fill(LoanRowSwitches.at(*block), LoanRows.at(*row)) : "?";
    return column && row ? Fill(LoanColumns.at(*column), LoanRows.at(*row)) : "?";
}

// The property dialog: the label before an edit names it.
const std::map<std::string, std::string> PropertyLabels{
    {"Location:", "Location"},
    {"Price($):", "Price"},
    {"Yearly Property Tax Rate(%):", "TaxRate"},
    {"Yearly Home Owners Insurance Rate(%):", "InsuranceRate"},
    {"Realtor:", "Realtor"},
};

std::string ExpectedField(const DialogTemplate& tpl, std::size_t index) {
    const DialogControl& c = tpl.Controls[index];
    if (tpl.Id == DialogLoanPrograms)
        return LoanField(tpl, c);
    if (tpl.Id == DialogProperty)
        return index > 0 ? PropertyLabels.at(Shown(tpl.Controls[index - 1].Text)) : "?";
    return "SpecialAd"; // the Special Ad dialog's one edit
}

// The names of the top-level fields whose bytes differ.
std::vector<std::string> Changed(const FlyerRecord& before, const FlyerRecord& after) {
    std::vector<std::string> names;
    for (const FieldInfo& f : RecordFields())
        if (f.Slot < 0 && std::memcmp(FieldStorage(before, f), FieldStorage(after, f), f.Width) != 0)
            names.emplace_back(f.Name);
    return names;
}

TEST(DialogBindings, EachControlLandsInTheFieldItsLabelsName) {
    const std::array templates{&PropertyDialogTemplate(), &SpecialAdDialogTemplate(), &LoanProgramsDialogTemplate()};
    int controls = 0;
    for (const DialogTemplate* tpl : templates) {
        for (std::size_t i = 0; i < tpl->Controls.size(); ++i) {
            const DialogControl& c = tpl->Controls[i];
            if (c.Kind != ControlKind::Edit && c.Kind != ControlKind::CheckBox)
                continue;
            ++controls;
            const std::string expected = ExpectedField(*tpl, i);
            FlyerRecord record = AllShown();
            const FlyerRecord before = record;
            RunDialog(tpl->Id, record, [&](TemplateDialog& d) {
                if (auto* box = d.ControlAs<QCheckBox>(c.Id))
                    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
                else
                    Retype(d.Control(c.Id), QStringLiteral("9.87"));
                ClickOk(d);
            });
            EXPECT_EQ(Changed(before, record), std::vector<std::string>{expected})
                << "dialog " << tpl->Id << ", control " << c.Id;
        }
    }
    EXPECT_EQ(controls, 5 + 1 + 25); // every field of the three groups has its control
}

// The table check that every dialog runs as it is made, on property
// templates with one fault each in the control meant for Price.
TEST(DialogBindings, ABindingThatDoesNotFitTheTableIsFound) {
    auto edit = [](int id, FieldBinding field) {
        return DialogControl{id, ControlKind::Edit, "", 0, 0, 10, 10, 0, field};
    };
    const std::vector<DialogControl> others{
        edit(1, {"Location", FieldKind::Text, 128}), edit(3, {"Realtor", FieldKind::Text, 256}),
        edit(4, {"TaxRate", FieldKind::Text, 16}), edit(5, {"InsuranceRate", FieldKind::Text, 16})};
    const std::string noPrice = "dialog 9: no control edits Price";
    const struct Case {
        FieldBinding Price;
        std::vector<std::string> Problems;
    } cases[] = {
        {{"Price", FieldKind::Text, 16}, {}},
        {{"Prize", FieldKind::Text, 16}, {"dialog 9: control 2 names no field: Prize", noPrice}},
        {{"Price", FieldKind::Text, 8}, {"dialog 9: control 2 does not fit field Price (kind or width)"}},
        {{"Price", FieldKind::Flag, 16}, {"dialog 9: control 2 does not fit field Price (kind or width)"}},
        {{"SpecialAd", FieldKind::Text, 256}, {"dialog 9: control 2 edits SpecialAd of another group", noPrice}},
        {{"Location", FieldKind::Text, 128},
         {"dialog 9: control 2 edits Location, which another control edits", noPrice}},
    };
    for (const Case& c : cases) {
        std::vector<DialogControl> controls = others;
        controls.push_back(edit(2, c.Price));
        const DialogTemplate tpl{9, "", 0, 0, 100, 100, 0, controls};
        EXPECT_EQ(BindingProblems(tpl, FieldGroup::Property), c.Problems) << c.Price.Name;
    }
}

} // namespace
} // namespace porchlit
