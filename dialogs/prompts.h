#pragma once

class QDialog;
class QMessageBox;
class QProgressDialog;

namespace porchlit {

struct MessageBoxCall;

// Every prompt the program puts before the user passes through here:
// message boxes, Open and Save As, Print and Print Setup, the font chooser,
// the About box and the editing dialogs. Each arrives built and configured,
// at the point where it would run, so a test sees exactly what the user
// would and answers in the user's place.
class Prompts {
public:
    virtual ~Prompts() = default;

    // A message box, with what was asked of it; IDOK, IDYES or IDNO.
    virtual int MessageBox(const MessageBoxCall& call, QMessageBox& box) = 0;
    // Any other modal dialog; QDialog::Accepted or QDialog::Rejected.
    virtual int Exec(QDialog& dialog) = 0;
    // A progress dialog has just been shown; its job runs on meanwhile.
    virtual void ProgressShown(QProgressDialog& progress) = 0;
};

// The prompts of a running program: each dialog runs modally.
class ModalPrompts final : public Prompts {
public:
    int MessageBox(const MessageBoxCall& call, QMessageBox& box) override;
    int Exec(QDialog& dialog) override;
    void ProgressShown(QProgressDialog&) override {}
};

} // namespace porchlit
