#pragma once

#include <QString>

class QWidget;

namespace porchlit {

class Prompts;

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

// What a message box asks: its owner, text, caption and style bits.
struct MessageBoxCall {
    QWidget* Owner;
    QString Text;
    QString Caption;
    unsigned Style;
};

// Shows a standard message box owned by `owner` through the prompts. Text
// may hold "\r" or "\n" line breaks. Returns IDOK, or IDYES or IDNO for a
// Yes/No box.
int MessageBox(Prompts& prompts, QWidget* owner, const QString& text, const QString& caption, unsigned style);

} // namespace porchlit
