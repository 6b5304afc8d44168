#include "dialogs/dialog_commands.h"

namespace porchlit {

// First cut: the commands are wired but do nothing until their dialogs land.
void CmEditProperty(FlyerRecord&, DocumentState&, const EditContext&) {}
void CmEditLoanPrograms(FlyerRecord&, DocumentState&, const EditContext&) {}
void CmEditSpecialAd(FlyerRecord&, DocumentState&, const EditContext&) {}
void CmFont(int, FlyerRecord&, DocumentState&, const EditContext&) {}

} // namespace porchlit
