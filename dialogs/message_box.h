#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace porchlit {

// Message-box style bits and answers, with their traditional values.
enum MessageBoxStyle : unsigned {
    MB_OK = 0x00,
    MB_YESNO = 0x04,
    MB_ICONHAND = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONASTERISK = 0x40,
};
enum MessageBoxAnswer : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Shows a standard message box owned by `owner`. Text may hold "\r" or
// "\n" line breaks. Returns IDOK, IDYES or IDNO.
int MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned style);

// Tests replace the real box: the hook sees every box and gives its answer.
struct MessageBoxCall {
    QWidget* Owner;
    QString Text;
    QString Caption;
    unsigned Style;
};
using MessageBoxHook = std::function<int(const MessageBoxCall&)>;
void SetMessageBoxHook(MessageBoxHook hook); // empty hook: real boxes again

} // namespace porchlit
