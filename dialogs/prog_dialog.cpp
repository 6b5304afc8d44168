/*
 * Edits the loan block and keeps its rate fields visible only where the check boxes call for them.
 * SetupWindow sets the first state, and a click on one of the six boxes works it out again from
 * all of them, so no visibility state is stored.
 */
#include "dialogs/prog_dialog.h"

#include <QCheckBox>

#include <initializer_list>

#include "resources/commands.h"

namespace porchlit {

TProgDialog::TProgDialog(QWidget* parent, FlyerRecord& record, HelpFunction showHelp)
    : RecordDialog(parent, LoanProgramsDialogTemplate(), record, FieldGroup::Loan, std::move(showHelp), IdLoanHelp,
                   HelpLoanProgramCosts) {
    // clicked fires for the user but not for setChecked, so code that changes a box must call
    // UpdateVisibility itself.
    for (int id : {IdIncludeFixed, IdIncludeARM, IdIncludeFHA, IdConventional1, IdConventional2, IdConventional3})
        connect(ControlAs<QCheckBox>(id), &QCheckBox::clicked, this, &TProgDialog::UpdateVisibility);
}

void TProgDialog::SetupWindow() {
    UpdateVisibility();
}

void TProgDialog::UpdateVisibility() {
    auto checked = [this](int id) { return ControlAs<QCheckBox>(id)->isChecked(); };
    auto show = [this](std::initializer_list<int> ids, bool on) {
        for (int id : ids)
            Control(id)->setVisible(on);
    };

    // Fixed and ARM need at least one conventional level, and a level needs one of them: Fixed
    // with only level 2 shows the fixed fields and the second set, while Fixed alone shows
    // nothing. FHA stands apart.
    const bool level[3] = {checked(IdConventional1), checked(IdConventional2), checked(IdConventional3)};
    const bool anyLevel = level[0] || level[1] || level[2];
    const bool fixedShown = checked(IdIncludeFixed) && anyLevel;
    const bool armShown = checked(IdIncludeARM) && anyLevel;

    show({IdFixedInterest, IdFixedClosingCost}, fixedShown);
    show({IdARMInterest, IdARMClosingCost, IdARMQualifyingRate}, armShown);
    const bool levelUsed = fixedShown || armShown;
    show({IdDownPayment1, IdMortgageInsurance1, IdFrontEndRatio1}, levelUsed && level[0]);
    show({IdDownPayment2, IdMortgageInsurance2, IdFrontEndRatio2}, levelUsed && level[1]);
    show({IdDownPayment3, IdMortgageInsurance3, IdFrontEndRatio3}, levelUsed && level[2]);
    show({IdFHAInterest, IdFHAClosingCost, IdMortgageInsuranceFHA, IdFrontEndRatioFHA, IdFHAMortgageInsPremium},
         checked(IdIncludeFHA));
}

} // namespace porchlit
