/*
 * Builds a Qt message box from Windows style bits, lets the prompts run it, and narrows the answer
 * to IDYES, IDNO or IDOK.
 */
#include "dialogs/message_box.h"

#include <QMessageBox>
#include <QPushButton>

#include "dialogs/prompts.h"

namespace porchlit {

namespace {

QMessageBox::Icon IconFor(unsigned style) {
    // The icon sits in the second hex digit of the style, apart from the buttons in the lowest.
    switch (style & 0xF0u) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The old texts break lines with a bare CR; Qt's plain text wants LF.
QString PlainLines(QString text) {
    // The pairs go first; otherwise each CRLF would turn into two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

int MessageBox(Prompts& prompts, QWidget* owner, const QString& text, const QString& caption, unsigned style) {
    const bool yesNo = (style & 0x0Fu) == MB_YESNO;
    QMessageBox box(IconFor(style), caption, PlainLines(text), QMessageBox::NoButton, owner);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    if (yesNo) {
        QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        // Closing the box or pressing Escape counts as No.
        box.setEscapeButton(no);
    } else {
        QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
    }
    const int answer = prompts.MessageBox({owner, text, caption, style}, box);
    // Any answer but IDYES becomes IDNO, so a Yes/No box never reports IDOK.
    if (yesNo)
        return answer == IDYES ? IDYES : IDNO;
    return IDOK;
}

} // namespace porchlit
