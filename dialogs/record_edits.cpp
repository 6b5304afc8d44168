/*
 * Provides the single-line and multi-line edits that keep their text within what a record field
 * can store and its box can show. Bytes come in through SetAnsiText, which keeps a copy, and
 * AnsiText converts the text back only if it was modified. The single-line edit judges each change
 * in its validator, while the multi-line one tests keys and pastes beforehand and uses CheckChange
 * for whatever arrives otherwise. Both compare with the last accepted text, so a record text that
 * is already too big can shrink but not grow.
 */
#include "dialogs/record_edits.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMimeData>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QValidator>

#include <algorithm>
#include <cmath>
#include <utility>

namespace porchlit {

namespace {

// Counts CR LF as two; that does no harm, as the result only serves to see whether breaks were
// added.
int LineBreaks(const QString& text) {
    return static_cast<int>(text.count(QLatin1Char('\r')) + text.count(QLatin1Char('\n')));
}

// Paragraph and line separators, CR LF and lone CR all mean one line break.
QString NormaliseBreaks(QString text) {
    // The pair has to go first, or the next line would turn one CR LF into two breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

} // namespace

// ---- single-line edit ------------------------------------------------------

// Refuses what the field cannot hold. An over-long text that came from the
// record (a box can be narrower than the text in it) may still be shortened.
class RecordLineValidator final : public QValidator {
public:
    explicit RecordLineValidator(RecordLineEdit* edit) : QValidator(edit), Edit(edit) {}

    // Sets the text that later input is measured against, so that a record text too wide for its
    // box counts as accepted.
    void Reset(const QString& text) { Accepted = text; }

    State validate(QString& input, int&) const override {
        if (!FitsAnsi(input))
            return Invalid;
        if (LineBreaks(input) > LineBreaks(Accepted))
            return Invalid;
        // Too wide is refused only if also wider than the last accepted text. In a box for 100
        // pixels, a record text of 140 may be cut to 130, but then 135 is refused, because 130 has
        // become the new measure.
        if (!Edit->AutoScrolls() && !Edit->Fits(input) && Edit->TextWidth(input) > Edit->TextWidth(Accepted))
            return Invalid;
        Accepted = input;
        return Acceptable;
    }

private:
    RecordLineEdit* Edit;
    mutable QString Accepted;
};

namespace {

class TypingOnly final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            // Returning true keeps the event from the edit, and ignoring it tells the drag source
            // that nothing was taken.
            event->ignore();
            return true;
        case QEvent::KeyPress: {
            // A mnemonic's Alt+letter is a shortcut and never gets here.
            const auto* key = static_cast<QKeyEvent*>(event);
            // Ctrl+Alt is let through because Windows reports AltGr that way, and AltGr types
            // ordinary characters on many keyboards.
            if ((key->modifiers() & Qt::AltModifier) && !(key->modifiers() & Qt::ControlModifier) &&
                !key->text().isEmpty() && key->text().at(0).isPrint()) {
                QApplication::beep();
                return true;
            }
            return false;
        }
        default:
            return false;
        }
    }
};

} // namespace

void TakeTypingOnly(QWidget* edit) {
    edit->setAcceptDrops(false);
    // The edit is the filter's parent, so the filter is deleted with it.
    edit->installEventFilter(new TypingOnly(edit));
}

RecordLineEdit::RecordLineEdit(QWidget* parent) : QLineEdit(parent), Validator(new RecordLineValidator(this)) {
    setValidator(Validator);
    TakeTypingOnly(this);
    connect(this, &QLineEdit::inputRejected, this, [] { QApplication::beep(); });
}

void RecordLineEdit::SetAnsiText(std::string_view bytes) {
    // Kept so that AnsiText can return the exact bytes while the text is unmodified.
    Original.assign(bytes);
    const QString text = FromAnsi(bytes);
    // Must precede setText, which runs the validator: measured against the previous text, a wide
    // record text could be judged invalid.
    Validator->Reset(text);
    setText(text);
    setModified(false);
    setCursorPosition(0);
}

std::string RecordLineEdit::AnsiText() const {
    return isModified() ? ToAnsi(text()).Text : Original; // the validator lets in only what converts
}

double RecordLineEdit::TextWidth(const QString& text) const {
    return QFontMetricsF(font()).horizontalAdvance(text);
}

bool RecordLineEdit::Fits(const QString& text) const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    r = r.marginsRemoved(textMargins());
    // The line edit keeps two pixels clear at each side and one for the
    // cursor behind the text; past that it would scroll.
    const int available = r.width() - 2 * 2;
    // Rounded up so that part of a pixel counts as a whole one. With 100 pixels available, a text
    // of 98.2 uses 99 + 1 and fits; one of 99.1 uses 101 and does not.
    const int used = static_cast<int>(std::ceil(TextWidth(text))) + 1;
    return used <= available;
}

// ---- multi-line edit -------------------------------------------------------

RecordTextEdit::RecordTextEdit(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false);
    TakeTypingOnly(this);
    setTabChangesFocus(true);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Text moved by dragging could be cut out and then refused at the drop.
    setAcceptDrops(false);
    // The viewport is a widget of its own and takes drops separately from the edit.
    viewport()->setAcceptDrops(false);
    document()->setDocumentMargin(2);
    // This signal also follows changes made by the code itself, which is why such changes set
    // Reverting first.
    connect(this, &QTextEdit::textChanged, this, &RecordTextEdit::CheckChange);
}

void RecordTextEdit::SetCentred(bool on) {
    Centred = on;
    ApplyAlignment();
}

void RecordTextEdit::ApplyAlignment() {
    const Qt::Alignment want = Centred ? Qt::AlignHCenter : Qt::AlignLeft;
    bool same = true;
    // Looks before it changes anything, so that the common case, with the alignment already right,
    // leaves the document untouched.
    for (QTextBlock b = document()->begin(); b.isValid() && same; b = b.next())
        same = (b.blockFormat().alignment() & Qt::AlignHorizontal_Mask) == want;
    if (same)
        return;
    // A format change also emits textChanged, and the flag keeps CheckChange from running on it.
    // Putting back the old value, not false, lets callers that have already set the flag keep it
    // set.
    const bool wasReverting = std::exchange(Reverting, true);
    // Formatting marks the document as modified; without restoring the flag, AnsiText would
    // convert a text the user never touched.
    const bool modified = document()->isModified();
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(want);
    all.mergeBlockFormat(format);
    document()->setModified(modified);
    Reverting = wasReverting;
}

QString RecordTextEdit::Text() const {
    return NormaliseBreaks(document()->toRawText());
}

void RecordTextEdit::SetAnsiText(std::string_view bytes) {
    Original.assign(bytes);
    // Record text is loaded without the limit checks, as it may already exceed the box.
    const bool wasReverting = std::exchange(Reverting, true);
    setPlainText(NormaliseBreaks(FromAnsi(bytes)));
    ApplyAlignment();
    // Without this, undo could reach back beyond the loaded text.
    document()->clearUndoRedoStacks();
    document()->setModified(false);
    moveCursor(QTextCursor::Start);
    // Read back from the document, so that later comparisons use the same form as CheckChange
    // does.
    LastGood = Text();
    Reverting = wasReverting;
}

std::string RecordTextEdit::AnsiText() const {
    if (!document()->isModified())
        return Original;
    QString text = Text();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return ToAnsi(text).Text; // the checks above let in only what converts
}

int RecordTextEdit::StoredLength(const QString& text) const {
    // Adds one for each break, as '\n' is stored as CR LF: "ab\ncd" has 5 characters and counts as
    // 6.
    return static_cast<int>(text.size() + text.count(QLatin1Char('\n')));
}

QRect RecordTextEdit::TextArea() const {
    // Before the edit is shown its viewport may not have its final size, so the widget's own
    // contents rectangle stands in.
    return isVisible() ? viewport()->rect() : contentsRect();
}

double RecordTextEdit::LayoutHeight(const QString& text, int* lines) const {
    // Lay the text out as the edit would: same font, margin, wrapping and width.
    QTextDocument doc;
    doc.setDefaultFont(document()->defaultFont());
    doc.setDocumentMargin(document()->documentMargin());
    doc.setDefaultTextOption(document()->defaultTextOption());
    // The document's text width is not positive until a layout has set it; the box's width is used
    // until then.
    const double width = document()->textWidth() > 0 ? document()->textWidth() : TextArea().width();
    doc.setTextWidth(width);
    doc.setPlainText(text);
    const double height = doc.size().height();
    if (lines) {
        int n = 0;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            n += b.layout() ? b.layout()->lineCount() : 1;
        *lines = n;
    }
    return height;
}

int RecordTextEdit::LinesOf(const QString& text) const {
    int lines = 0;
    LayoutHeight(text, &lines);
    return lines;
}

int RecordTextEdit::LinesShown() const {
    const int height = TextArea().height();
    QString text;
    int n = 0;
    // Adds empty lines until the layout is too high. If one, two and three lines need 20, 36 and
    // 52 pixels, an area of 45 gives 2. The bound of 1000 ends the loop whatever the heights are.
    while (n < 1000 && LayoutHeight(text, nullptr) <= height) {
        ++n;
        text += QLatin1Char('\n');
    }
    return n;
}

// Judges the whole resulting text, not the change, so even a shorter text is refused here while it
// is still over a limit. Deletions do not pass through here but through CheckChange, which allows
// shrinking.
bool RecordTextEdit::Accepts(const QString& text) const {
    if (!FitsAnsi(text) || StoredLength(text) > Limit)
        return false;
    return AutoScroll || LayoutHeight(text, nullptr) <= TextArea().height();
}

QString RecordTextEdit::WithInsert(const QString& text) const {
    const QString now = Text();
    const QTextCursor c = textCursor();
    // Each paragraph break is one character in Text(), so cursor positions can index it. With "bc"
    // selected in "abcd", inserting "X" gives "aXd".
    return now.left(c.selectionStart()) + text + now.mid(c.selectionEnd());
}

bool RecordTextEdit::TryInsert(const QString& text) {
    if (!Accepts(WithInsert(text)))
        return false;
    textCursor().insertText(text); // '\n' starts a paragraph that keeps the alignment
    ensureCursorVisible();
    return true;
}

void RecordTextEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (event->modifiers() & Qt::ControlModifier) {
            if (!TryInsert(QStringLiteral("\n")))
                QApplication::beep();
            event->accept();
        } else {
            event->ignore(); // the dialog presses its default button
        }
        return;
    }
    const QString typed = event->text();
    // Only printable input is tested beforehand. Backspace, cursor keys and shortcuts such as
    // paste go on to the base class, and pasted text then arrives in insertFromMimeData.
    if (!typed.isEmpty() && typed.at(0).isPrint() && !Accepts(WithInsert(typed))) {
        QApplication::beep();
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

bool RecordTextEdit::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasText();
}

void RecordTextEdit::insertFromMimeData(const QMimeData* source) {
    if (!source->hasText())
        return;
    // A paste goes in whole or not at all; it is never cut to fit.
    if (!TryInsert(NormaliseBreaks(source->text())))
        QApplication::beep();
}

void RecordTextEdit::CheckChange() {
    if (Reverting)
        return;
    ApplyAlignment();
    const QString now = Text();
    // Input methods and the like reach the text without the checks above;
    // take back anything that grew past what the field holds.
    const bool badChars = !FitsAnsi(now);
    // Being over the limit is not enough, the text must also have grown. With a limit of 10 and a
    // loaded text of 12, cutting to 11 is accepted, after which going back to 12 is refused.
    const bool tooLong = StoredLength(now) > Limit && StoredLength(now) > StoredLength(LastGood);
    const bool tooTall = !AutoScroll && LayoutHeight(now, nullptr) > TextArea().height() &&
                         LayoutHeight(now, nullptr) > LayoutHeight(LastGood, nullptr);
    if (badChars || tooLong || tooTall) {
        // Keeps setPlainText below from calling this method again through textChanged.
        Reverting = true;
        // Taken before the text is replaced, which moves the cursor, and capped because LastGood
        // may be shorter than the refused text.
        const int position = std::min<int>(textCursor().position(), static_cast<int>(LastGood.size()));
        // setPlainText resets the modified flag, so it is worked out anew: if LastGood still
        // equals the loaded text, AnsiText can go on returning the original bytes.
        const bool modified = LastGood != NormaliseBreaks(FromAnsi(Original));
        setPlainText(LastGood);
        Reverting = false;
        ApplyAlignment();
        document()->setModified(modified);
        QTextCursor c = textCursor();
        c.setPosition(position);
        setTextCursor(c);
        QApplication::beep();
        return;
    }
    LastGood = now;
}

} // namespace porchlit
