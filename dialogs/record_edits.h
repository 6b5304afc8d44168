#pragma once

#include <QLineEdit>
#include <QString>
#include <QTextEdit>

#include <string>
#include <string_view>

#include "render/ansi_text.h"

namespace porchlit {

class RecordLineValidator;

// A dialog field takes only what is typed: nothing dropped on it (a file
// would come in as its file:// address), and no Alt with a letter that is
// no mnemonic, which beeps and inserts nothing, as dialogs always have.
void TakeTypingOnly(QWidget* edit);

// A single-line edit over one text field of the record: no more characters
// than the field holds, only characters Windows-1252 has, and, unless it
// scrolls, no more text than its box shows.
class RecordLineEdit final : public QLineEdit {
    Q_OBJECT
public:
    explicit RecordLineEdit(QWidget* parent = nullptr);

    void SetLimit(int characters) { setMaxLength(characters); }
    void SetAutoScroll(bool on) { AutoScroll = on; }
    bool AutoScrolls() const { return AutoScroll; }

    // Fills the edit from record bytes; AnsiText() gives them back exactly
    // as long as the user has not edited the text.
    void SetAnsiText(std::string_view bytes);
    std::string AnsiText() const;

    // Whether the text fits the box without scrolling.
    bool Fits(const QString& text) const;
    double TextWidth(const QString& text) const;

private:
    bool AutoScroll = false;
    std::string Original;
    RecordLineValidator* Validator;
};

// The multi-line edit: word wrap, a character limit that counts a line
// break as the two characters CR LF it is stored as, only Windows-1252
// characters, and, unless it scrolls, no more lines than its box shows.
// Enter is left to the dialog (its default button); Ctrl+Enter breaks the line.
class RecordTextEdit final : public QTextEdit {
    Q_OBJECT
public:
    explicit RecordTextEdit(QWidget* parent = nullptr);

    void SetLimit(int characters) { Limit = characters; }
    int LimitChars() const { return Limit; }
    void SetAutoScroll(bool on) { AutoScroll = on; }
    void SetCentred(bool on);

    void SetAnsiText(std::string_view bytes);
    std::string AnsiText() const; // line breaks as CR LF

    // The text with '\n' for each line break.
    QString Text() const;

    // Whether a text would be taken: its characters, its length with CR LF
    // breaks, and its lines against the box.
    bool Accepts(const QString& text) const;
    int StoredLength(const QString& text) const;
    int LinesShown() const;                 // lines the box shows in full
    int LinesOf(const QString& text) const; // lines the text takes, wrapped

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;

private:
    bool TryInsert(const QString& text); // at the cursor, replacing the selection
    QString WithInsert(const QString& text) const;
    double LayoutHeight(const QString& text, int* lines) const;
    QRect TextArea() const;
    void ApplyAlignment();
    void CheckChange(); // backstop for changes that took another road

    int Limit = 255;
    bool AutoScroll = false;
    bool Centred = false;
    bool Reverting = false;
    QString LastGood;
    std::string Original;
};

} // namespace porchlit
