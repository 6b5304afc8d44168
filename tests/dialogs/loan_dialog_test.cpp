// The loan programs dialog: which rate fields show for which check boxes.
#include <QApplication>
#include <QCheckBox>

#include <algorithm>
#include <set>

#include "dialog_test_support.h"
#include "flyer/record_image.h"

namespace porchlit {
namespace {

using namespace porchlit::test;

// The full set of fields the tests look at: ShownEdits asks about these ids and no others, so a
// rate field left out here could show or hide wrongly without a test noticing. The case with every
// box on expects exactly this list.
constexpr int RateEdits[] = {IdFixedInterest,      IdFixedClosingCost,     IdARMInterest,          IdARMClosingCost,
                             IdARMQualifyingRate,  IdFHAInterest,          IdFHAClosingCost,       IdDownPayment1,
                             IdDownPayment2,       IdDownPayment3,         IdMortgageInsurance1,   IdMortgageInsurance2,
                             IdMortgageInsurance3, IdMortgageInsuranceFHA, IdFrontEndRatio1,       IdFrontEndRatio2,
                             IdFrontEndRatio3,     IdFrontEndRatioFHA,     IdFHAMortgageInsPremium};
// The order is shared with want in the click test, which pairs box i with value i: Fixed, ARM,
// FHA, then the three levels. Change one and the other must follow.
constexpr int Boxes[] = {IdIncludeFixed, IdIncludeARM, IdIncludeFHA, IdConventional1, IdConventional2, IdConventional3};

// These five follow the FHA box alone; the cases expect them whole or not at all, with or without
// a Conv. level.
const std::set<int> FhaFields{IdFHAInterest, IdFHAClosingCost, IdMortgageInsuranceFHA, IdFrontEndRatioFHA,
                              IdFHAMortgageInsPremium};

std::set<int> Union(std::set<int> a, const std::set<int>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

struct VisibilityCase {
    const char* Name;
    bool Fixed, Arm, Fha, C1, C2, C3;
    std::set<int> Shown;
};

// The rows pin down a rule with two conditions: a level's down payment, insurance and ratio need
// both its Conv. box and Fixed or ARM, and the Fixed and ARM rates need at least one level. So
// Conv.#2 alone shows nothing, and Fixed and ARM with no level leave just the FHA fields. Fixed
// with Conv.#3 gives two Fixed fields and three of level 3, five in all.
const VisibilityCase VisibilityCases[] = {
    {"all Conv. off", true, true, true, false, false, false, FhaFields},
    {"Conv.#2 alone", false, false, false, false, true, false, {}},
    {"Fixed with Conv.#3",
     true,
     false,
     false,
     false,
     false,
     true,
     {IdFixedInterest, IdFixedClosingCost, IdDownPayment3, IdMortgageInsurance3, IdFrontEndRatio3}},
    {"ARM alone with level 1",
     false,
     true,
     false,
     true,
     false,
     false,
     {IdARMInterest, IdARMClosingCost, IdARMQualifyingRate, IdDownPayment1, IdMortgageInsurance1, IdFrontEndRatio1}},
    {"FHA off, the rest on",
     true,
     true,
     false,
     true,
     true,
     true,
     {IdFixedInterest, IdFixedClosingCost, IdARMInterest, IdARMClosingCost, IdARMQualifyingRate, IdDownPayment1,
      IdDownPayment2, IdDownPayment3, IdMortgageInsurance1, IdMortgageInsurance2, IdMortgageInsurance3,
      IdFrontEndRatio1, IdFrontEndRatio2, IdFrontEndRatio3}},
    {"FHA alone", false, false, true, false, false, false, FhaFields},
    {"everything", true, true, true, true, true, true, std::set<int>(std::begin(RateEdits), std::end(RateEdits))},
    {"nothing", false, false, false, false, false, false, {}},
    {"ARM and FHA with levels 1 and 3", false, true, true, true, false, true,
     Union(FhaFields, {IdARMInterest, IdARMClosingCost, IdARMQualifyingRate, IdDownPayment1, IdMortgageInsurance1,
                       IdFrontEndRatio1, IdDownPayment3, IdMortgageInsurance3, IdFrontEndRatio3})},
};

std::set<int> ShownEdits(TemplateDialog& d) {
    std::set<int> shown;
    // isHidden tells whether the field itself was hidden; isVisible would also be false for a
    // field whose dialog is not on the screen.
    for (int id : RateEdits)
        if (!d.Control(id)->isHidden())
            shown.insert(id);
    return shown;
}

void SetFlags(FlyerRecord& r, const VisibilityCase& c) {
    r.IncludeFixed = c.Fixed;
    r.IncludeARM = c.Arm;
    r.IncludeFHA = c.Fha;
    r.Conventional1 = c.C1;
    r.Conventional2 = c.C2;
    r.Conventional3 = c.C3;
}

TEST(LoanDialog, FieldsShowOnlyForProgramsTheFlyerShows) {
    for (const VisibilityCase& c : VisibilityCases) {
        // As the dialog opens on the record's flags...
        FlyerRecord record = AllShown();
        SetFlags(record, c);
        RunDialog(DialogLoanPrograms, record, [&](TemplateDialog& d) {
            EXPECT_EQ(ShownEdits(d), c.Shown) << "opened: " << c.Name;
            // The boxes must stay in view in every case, as a hidden one could not be used to
            // bring its program back.
            for (int id : Boxes)
                EXPECT_FALSE(d.Control(id)->isHidden());
        });

        // ...and after clicks from the opposite of every box.
        FlyerRecord flipped = AllShown();
        const bool want[] = {c.Fixed, c.Arm, c.Fha, c.C1, c.C2, c.C3};
        flipped.IncludeFixed = !c.Fixed;
        flipped.IncludeARM = !c.Arm;
        flipped.IncludeFHA = !c.Fha;
        flipped.Conventional1 = !c.C1;
        flipped.Conventional2 = !c.C2;
        flipped.Conventional3 = !c.C3;
        // Every box starts wrong, so one click on each must put it right. For Conv.#2 alone the
        // dialog opens with five boxes checked and Conv.#2 clear; after six clicks only Conv.#2 is
        // checked.
        RunDialog(DialogLoanPrograms, flipped, [&](TemplateDialog& d) {
            for (int i = 0; i < 6; ++i) {
                auto* box = Ctl<QCheckBox>(d, Boxes[i]);
                QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
                ASSERT_EQ(box->isChecked(), want[i]);
            }
            EXPECT_EQ(ShownEdits(d), c.Shown) << "clicked: " << c.Name;
        });
    }
}

TEST(LoanDialog, KeyboardToggleUpdatesTheFieldsToo) {
    FlyerRecord record = AllShown();
    RunDialog(DialogLoanPrograms, record, [](TemplateDialog& d) {
        QWidget* fha = d.Control(IdIncludeFHA);
        fha->setFocus();
        QTest::keyClick(fha, Qt::Key_Space);
        EXPECT_TRUE(d.Control(IdFHAInterest)->isHidden());
        QApplication::setActiveWindow(&d);               // mnemonics work in the active window
        QTest::keyClick(&d, Qt::Key_1, Qt::AltModifier); // Conv.#&1
        auto* conv1 = Ctl<QCheckBox>(d, IdConventional1);
        // A mnemonic clicks after a short flash of the button.
        EXPECT_TRUE(QTest::qWaitFor([conv1] { return !conv1->isChecked(); }, 5000));
        // Fixed and ARM are still on, so it is the level box alone that hides this field.
        EXPECT_TRUE(d.Control(IdDownPayment1)->isHidden());
    });
}

TEST(LoanDialog, HiddenFieldsKeepTheirTextAndTogglingBackIsNoChange) {
    {
        FlyerRecord record = AllShown();
        const FlyerRecord before = record;
        DocumentState state;
        Window window;
        window.Script([](TemplateDialog& d) {
            // Two clicks on each box lead back to where it was, so OK must find nothing to save:
            // what counts is the record's final content, not that something was clicked.
            QTest::mouseClick(d.Control(IdIncludeFHA), Qt::LeftButton);
            QTest::mouseClick(d.Control(IdIncludeFHA), Qt::LeftButton);
            QTest::mouseClick(d.Control(IdConventional2), Qt::LeftButton);
            QTest::mouseClick(d.Control(IdConventional2), Qt::LeftButton);
            ClickOk(d);
        });
        CmEditLoanPrograms(record, state, window.Context());
        EXPECT_EQ(ToImage(record), ToImage(before));
        EXPECT_EQ(state.Dirty, 0);
        EXPECT_EQ(window.Invalidations, 0);
    }
    {
        FlyerRecord record = AllShown();
        const FlyerRecord before = record;
        DocumentState state;
        Window window;
        window.Script([](TemplateDialog& d) {
            // One click this time, so the flag really changes: OK stores 0, marks the document
            // dirty and invalidates the window once.
            QTest::mouseClick(d.Control(IdIncludeFHA), Qt::LeftButton);
            ASSERT_TRUE(d.Control(IdFHAMortgageInsPremium)->isHidden());
            ClickOk(d);
        });
        CmEditLoanPrograms(record, state, window.Context());
        EXPECT_EQ(record.IncludeFHA, 0);
        // The texts of the hidden fields must outlast the change, so that turning FHA on again
        // later finds the old figures.
        EXPECT_STREQ(record.FHAInterest, before.FHAInterest);
        EXPECT_STREQ(record.FHAMortgageInsPremium, before.FHAMortgageInsPremium);
        EXPECT_STREQ(record.FrontEndRatioFHA, before.FrontEndRatioFHA);
        EXPECT_EQ(state.Dirty, 1);
        EXPECT_EQ(window.Invalidations, 1);
        // No FHA warning here, whatever the price.
    }
}

TEST(LoanDialog, ChecksTheFlagsThatAreExactlyOne) {
    FlyerRecord record = AllShown();
    record.IncludeARM = 2; // damaged: the flyer does not show it either
    // A flag of 2 is neither 0 nor 1. The box is checked for exactly 1, so it opens clear, and OK
    // then writes the box's state back as 0 although nobody touched it.
    RunDialog(DialogLoanPrograms, record, [](TemplateDialog& d) {
        EXPECT_TRUE(Ctl<QCheckBox>(d, IdIncludeFixed)->isChecked());
        EXPECT_FALSE(Ctl<QCheckBox>(d, IdIncludeARM)->isChecked());
        ClickOk(d);
    });
    EXPECT_EQ(record.IncludeARM, 0);
}

} // namespace
} // namespace porchlit
