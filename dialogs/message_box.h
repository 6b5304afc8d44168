#pragma once

#include <QString>

#include "flyer/message_box_style.h"

class QWidget;

namespace porchlit {

class Prompts;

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
