// The edit controls take exactly what the record can hold.
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextBlock>
#include <QUrl>

#include "dialog_test_support.h"
#include "dialogs/record_edits.h"
#include "flyer/record_image.h"

#include <memory>

namespace porchlit {
namespace {

using namespace porchlit::test;

// The script only looks at the controls and leaves the dialog without OK, so the record's contents
// play no part. A limit one byte too large would leave no room for the closing NUL.
TEST(EditLimits, EveryEditHoldsItsFieldLessTheNul) {
    struct Case {
        int Dialog, Control, Limit;
    };
    std::vector<Case> cases{{300, IdLocation, 127},     {300, IdPrice, 15},    {300, IdTaxRate, 15},
                            {300, IdInsuranceRate, 15}, {300, IdRealtor, 255}, {320, IdSpecialAd, 255}};
    // The loan dialog's ids are walked as one run, so the check boxes lying among them must be
    // left out. Another control in that run that is not an edit would reach ADD_FAILURE below.
    for (int id = IdFixedInterest; id <= IdFHAMortgageInsPremium; ++id)
        if (id != IdIncludeARM && id != IdIncludeFHA && (id < IdConventional1 || id > IdConventional3))
            cases.push_back({400, id, 15});
    for (const Case& c : cases) {
        FlyerRecord record = AllShown();
        RunDialog(c.Dialog, record, [&](TemplateDialog& d) {
            // ControlAs is tried with each edit class in turn, because a line edit reports its
            // limit through Qt's maxLength and a multi-line one through its own LimitChars.
            if (auto* line = d.ControlAs<QLineEdit>(c.Control))
                EXPECT_EQ(line->maxLength(), c.Limit) << c.Control;
            else if (auto* text = d.ControlAs<RecordTextEdit>(c.Control))
                EXPECT_EQ(text->LimitChars(), c.Limit) << c.Control;
            else
                ADD_FAILURE() << "no edit " << c.Control;
        });
    }
}

TEST(EditLimits, NoCharacterPastTheLimitIsTyped) {
    // The 128th location character and the 16th of a rate field cannot be
    // typed, even where the box would have room for them.
    struct Case {
        int Dialog, Control;
        std::size_t Limit;
    };
    // The table mixes the two dialogs and both ends of the loan dialog's id run, so a limit set on
    // just some of the edits would show.
    for (const Case c : {Case{300, IdLocation, 127}, Case{300, IdPrice, 15}, Case{400, IdFixedInterest, 15},
                         Case{400, IdFHAMortgageInsPremium, 15}}) {
        FlyerRecord record = AllShown();
        std::string typed;
        ASSERT_TRUE(RunDialog(c.Dialog, record, [&](TemplateDialog& d) {
            auto* edit = Ctl<RecordLineEdit>(d, c.Control);
            edit->SetAutoScroll(true); // only the character limit counts here
            // Three characters too many are typed: 130 for the location, 18 for a rate. The
            // surplus keys must be dropped one by one, leaving exactly Limit characters.
            Retype(edit, QString(int(c.Limit) + 3, QLatin1Char('1')));
            // The text is read before OK because the dialog is a temporary inside RunDialog and
            // its controls are gone once that returns.
            typed = edit->text().toStdString();
            ClickOk(d);
        }));
        EXPECT_EQ(typed, std::string(c.Limit, '1')) << c.Control;
        // The last branch takes whatever control is left, so a new row in the table also needs its
        // own branch here, or it would be compared with the wrong field.
        const char* field = c.Control == IdLocation        ? record.Location
                            : c.Control == IdPrice         ? record.Price
                            : c.Control == IdFixedInterest ? record.FixedInterest
                                                           : record.FHAMortgageInsPremium;
        // Building the string from the array stops at the first NUL, so equality also shows that
        // the terminator stands right behind the last typed character.
        EXPECT_EQ(std::string(field), typed);
    }
}

// Unlike the test above, automatic scrolling is left as the dialog set it, so the width of the box
// is what stops the typing.
TEST(EditLimits, ASingleLineEditTakesNoMoreThanItsBoxShows) {
    for (int id : {IdLocation, IdPrice}) {
        FlyerRecord record = AllShown();
        RunDialog(DialogProperty, record, [&](TemplateDialog& d) {
            auto* edit = Ctl<RecordLineEdit>(d, id);
            Retype(edit, QString());
            // QLineEdit works out its horizontal scrolling while painting, so the cursor rectangle
            // is asked for only after a repaint. With the edit empty, its x is where the text
            // begins.
            edit->repaint();
            const int startX = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
            // W is a wide letter, so the box runs out of room before the character limit is
            // reached. With a narrow letter the limit could come first and the test would prove
            // nothing about the width.
            QTest::keyClicks(edit, QString(edit->maxLength(), QLatin1Char('W')));
            const QString text = edit->text();
            // Inside a script ASSERT leaves only the lambda. The loop then goes on with the next
            // control.
            ASSERT_FALSE(text.isEmpty());
            EXPECT_LT(text.size(), edit->maxLength()) << "the box, not the field, is full";
            // Nearly full: one more W would not fit.
            const double width = QFontMetricsF(edit->font()).horizontalAdvance(text);
            const double wide = QFontMetricsF(edit->font()).horizontalAdvance(QStringLiteral("W"));
            EXPECT_GT(width + wide, edit->contentsRect().width() - 8);
            // Nothing scrolled: the cursor stands right behind the text.
            edit->end(false);
            edit->repaint();
            const int cursorX = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
            // In a scrolled edit the cursor would stay near the right edge, and its distance from
            // the start would fall short of the text's full width.
            EXPECT_NEAR(cursorX - startX, width, 2.0) << id;
        });
    }
}

TEST(EditLimits, OnlyWindows1252CharactersCanBeTyped) {
    struct Case {
        const char* Typed;  // UTF-8
        const char* Stored; // Windows-1252 between A and B
    };
    // The first three have a Windows-1252 byte and are stored as that one byte. The last three
    // have none, so the key is ignored and the field ends up as plain AB.
    const Case cases[] = {{"\u20ac", "\x80"}, {"\u00e9", "\xe9"}, {"\u2019", "\x92"},
                          {"\u0141", ""},     {"\u2192", ""},     {"\U0001F600", ""}};
    for (const Case& c : cases) {
        for (int id : {IdLocation, IdRealtor}) {
            FlyerRecord record = AllShown();
            ASSERT_TRUE(RunDialog(DialogProperty, record, [&](TemplateDialog& d) {
                // The A and B around the character show that a refused key neither disturbs what
                // stands before it nor blocks what follows. TypeText sends the emoji's surrogate
                // pair as a single key event.
                Retype(d.Control(id), QStringLiteral("A") + QString::fromUtf8(c.Typed) + QStringLiteral("B"));
                ClickOk(d);
            }));
            const std::string stored = id == IdLocation ? record.Location : record.Realtor;
            EXPECT_EQ(stored, std::string("A") + c.Stored + "B") << c.Typed << " in " << id;
        }
    }
}

TEST(MultiLineEdit, CtrlEnterBreaksTheLineAndEnterMeansOk) {
    FlyerRecord record = AllShown();
    DocumentState state;
    Window window;
    // Taken inside the script, since the dialog can no longer be asked once the command has
    // returned. The command is used instead of RunDialog because only it is given a DocumentState
    // to mark.
    bool closedByEnter = false;
    {
        window.Script([&](TemplateDialog& d) {
            QWidget* realtor = d.Control(IdRealtor);
            Retype(realtor, QStringLiteral("First line"));
            QTest::keyClick(realtor, Qt::Key_Return, Qt::ControlModifier);
            QTest::keyClicks(realtor, QStringLiteral("Second line"));
            QTest::keyClick(realtor, Qt::Key_Return);
            // Being hidden alone would also fit a cancelled dialog, so the result is checked with
            // it.
            closedByEnter = !d.isVisible() && d.result() == QDialog::Accepted;
        });
        CmEditProperty(record, state, window.Context());
    }
    EXPECT_TRUE(closedByEnter);
    EXPECT_STREQ(record.Realtor, "First line\r\nSecond line");
    EXPECT_EQ(state.Dirty, 1);
}

TEST(MultiLineEdit, TakesNoMoreLinesThanItsBoxShows) {
    for (auto [dialog, id] : {std::pair{300, int(IdRealtor)}, std::pair{320, int(IdSpecialAd)}}) {
        FlyerRecord record = AllShown();
        RunDialog(dialog, record, [&](TemplateDialog& d) {
            auto* edit = Ctl<RecordTextEdit>(d, id);
            ASSERT_GE(edit->LinesShown(), 3) << id;
            // Two measures must agree: the scroll bar has nowhere to go, and the laid-out document
            // is no taller than the viewport.
            auto fitsItsBox = [edit] {
                edit->repaint();
                return edit->verticalScrollBar()->maximum() == 0 &&
                       edit->document()->size().height() <= edit->viewport()->height();
            };

            // Line breaks: as many as the box has lines, then no more.
            Retype(edit, QStringLiteral("x"));
            // The x is already one line, so a box showing five lines would take four of these
            // breaks and refuse the other sixteen. Twenty must stay above the number of lines the
            // box can show.
            for (int i = 0; i < 20; ++i)
                QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
            EXPECT_EQ(edit->document()->blockCount(), edit->LinesShown()) << id;
            EXPECT_TRUE(fitsItsBox());

            // Words wrap onto the next line until the box is full (wide
            // letters, so that the lines run out before the characters do).
            Retype(edit, QString());
            // Sixty times four characters is 240, below the field's 255, so even if each key were
            // taken the character limit could not be what stops the typing.
            for (int i = 0; i < 60; ++i)
                QTest::keyClicks(edit, QStringLiteral("WWW "));
            EXPECT_LT(edit->StoredLength(edit->Text()), edit->LimitChars());
            EXPECT_EQ(edit->LinesOf(edit->Text()), edit->LinesShown());
            EXPECT_TRUE(fitsItsBox());
            QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
            // Wrapped lines put no line break into the text, so a newline found here could only
            // come from the Ctrl+Enter just before.
            EXPECT_EQ(edit->Text().count('\n'), 0) << "no line left for a break";
        });
    }
}

TEST(MultiLineEdit, ALineBreakCountsAsTwoCharacters) {
    // With 253 letters the break makes 255 and fills the field, so the z is refused. With 254 it
    // would make 256, so the break is refused and the z takes the last place.
    for (auto [before, taken] : {std::pair{253, true}, std::pair{254, false}}) {
        FlyerRecord record = AllShown();
        ASSERT_TRUE(RunDialog(DialogSpecialAd, record, [&, before = before](TemplateDialog& d) {
            auto* edit = Ctl<RecordTextEdit>(d, IdSpecialAd);
            edit->SetAutoScroll(true); // only the character limit counts here
            Retype(edit, QString(before, QLatin1Char('i')));
            QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
            QTest::keyClicks(edit, QStringLiteral("z"));
            ClickOk(d);
        }));
        const std::string ad = record.SpecialAd;
        if (taken)
            EXPECT_EQ(ad, std::string(253, 'i') + "\r\n");
        else
            EXPECT_EQ(ad, std::string(254, 'i') + "z");
        EXPECT_LE(ad.size(), 255u);
    }
}

TEST(MultiLineEdit, PastedLineBreaksAreStoredAsCrLfAndTooMuchIsRefused) {
    FlyerRecord record = AllShown();
    ASSERT_TRUE(RunDialog(DialogSpecialAd, record, [&](TemplateDialog& d) {
        auto* edit = Ctl<RecordTextEdit>(d, IdSpecialAd);
        Retype(edit, QString());
        QApplication::clipboard()->setText(QStringLiteral("one\r\ntwo\nthree"));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        // A paste that does not fit is dropped whole, not cut to length: none of the 300 letters
        // may appear in the stored text.
        QApplication::clipboard()->setText(QString(300, QLatin1Char('x')));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QApplication::clipboard()->setText(QStringLiteral("\u0141"));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        // The text stays centred, new lines included.
        for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next())
            EXPECT_EQ(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        ClickOk(d);
    }));
    EXPECT_STREQ(record.SpecialAd, "one\r\ntwo\r\nthree");
}

TEST(MultiLineEdit, TextLeftAloneComesBackByteForByte) {
    // Lone line ends from an old settings file are not rewritten unless edited.
    FlyerRecord record = AllShown();
    // Five characters with a lone LF and a lone CR. Turning both into CR LF on the way through the
    // edit would make seven, which the byte comparison below would catch.
    SetText(record.SpecialAd, "A\nB\rC");
    const FlyerRecord before = record;
    ASSERT_TRUE(RunDialog(DialogSpecialAd, record, [](TemplateDialog& d) { ClickOk(d); }));
    EXPECT_EQ(GroupBytes(record, SpecialGroup), GroupBytes(before, SpecialGroup));
}

// Every field of every editing dialog, and the font chooser's name and size.
std::vector<QWidget*> Fields(QDialog& d) {
    std::vector<QWidget*> fields;
    // findChildren also goes down into compound widgets, so it meets the line edit inside a spin
    // box. That one belongs to the spin box and is left out.
    for (QWidget* w : d.findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w))
            if (!qobject_cast<QLineEdit*>(w) || !w->parentWidget() || !qobject_cast<QSpinBox*>(w->parentWidget()))
                fields.push_back(w);
    return fields;
}

QString FieldText(QWidget* w) {
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return line->text();
    // The cast is unchecked: a widget that is no line edit must be a QTextEdit, which holds for
    // what Fields returns.
    return static_cast<QTextEdit*>(w)->toPlainText();
}

// What a file dragged from the desktop carries: its address, also as text.
QMimeData* FileDrag() {
    // The object has no parent, so the caller owns it. The address is added as text too because
    // plain text is what an edit would normally let in.
    auto* data = new QMimeData;
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/home/pat/house.PLT"));
    data->setUrls({file});
    data->setText(file.toString());
    return data;
}

TEST(DialogFields, TakeNeitherDropsNorAltWithALetterThatIsNoMnemonic) {
    // Counts the fields really tried, so that the test cannot pass merely because hidden fields
    // were skipped.
    int checked = 0;
    auto check = [&](QDialog& d, const char* name) {
        const std::vector<QWidget*> fields = Fields(d);
        EXPECT_FALSE(fields.empty()) << name;
        for (QWidget* field : fields) {
            SCOPED_TRACE(testing::Message() << name << " " << field->objectName().toStdString());
            if (!field->isVisible())
                continue;
            ++checked;
            const QString before = FieldText(field);
            // The drop target of a text edit is its viewport.
            QWidget* target = qobject_cast<QTextEdit*>(field) ? static_cast<QTextEdit*>(field)->viewport() : field;
            std::unique_ptr<QMimeData> data(FileDrag());
            QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &enter);
            EXPECT_FALSE(enter.isAccepted());
            QDropEvent drop(QPointF(2, 2), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &drop);
            EXPECT_EQ(FieldText(field), before) << "nothing dropped in";

            field->setFocus();
            QTest::keyClick(field, Qt::Key_Z, Qt::AltModifier);
            EXPECT_EQ(FieldText(field), before) << "Alt+Z types nothing";
            // The control for the checks above: a field that ignored all input would pass them as
            // well, so an ordinary key must still change it.
            QTest::keyClick(field, Qt::Key_1);
            EXPECT_NE(FieldText(field), before) << "typing still types";
        }
    };
    for (const int id : {300, 320, 400}) {
        FlyerRecord record = AllShown();
        RunDialog(id, record, [&](TemplateDialog& d) { check(d, d.windowTitle().toUtf8().constData()); });
    }
    // A mnemonic still leads to its field, typing nothing.
    {
        FlyerRecord record = AllShown();
        RunDialog(300, record, [&](TemplateDialog& d) {
            const QString location = FieldText(d.Control(IdLocation)), price = FieldText(d.Control(IdPrice));
            d.Control(IdPrice)->setFocus();
            QTest::keyClick(d.Control(IdPrice), Qt::Key_L, Qt::AltModifier);
            EXPECT_EQ(QApplication::focusWidget(), d.Control(IdLocation));
            EXPECT_EQ(FieldText(d.Control(IdLocation)), location);
            EXPECT_EQ(FieldText(d.Control(IdPrice)), price);
        });
    }
    // Special Ad's Help has no mnemonic: Alt+H is no shortcut there.
    FlyerRecord record = AllShown();
    RunDialog(320, record, [&](TemplateDialog& d) {
        QWidget* ad = d.Control(IdSpecialAd);
        const QString before = FieldText(ad);
        ad->setFocus();
        QTest::keyClick(ad, Qt::Key_H, Qt::AltModifier);
        EXPECT_EQ(FieldText(ad), before);
    });
    // AltGr comes as Ctrl+Alt with the character it makes: that is typing.
    for (const auto& [id, field] : {std::pair{320, int(IdSpecialAd)}, std::pair{300, int(IdLocation)}}) {
        FlyerRecord shown = AllShown();
        RunDialog(id, shown, [&](TemplateDialog& d) {
            QWidget* edit = d.Control(field);
            const QString before = FieldText(edit);
            edit->setFocus();
            // Focus may leave the text selected, and a typed character would then replace it. With
            // the cursor at the end the text must grow by exactly one.
            QTest::keyClick(edit, Qt::Key_End); // nothing selected
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_E, QString(QChar(0x20AC)),
                                Qt::ControlModifier | Qt::AltModifier);
            EXPECT_EQ(FieldText(edit).size(), before.size() + 1) << id;
            EXPECT_TRUE(FieldText(edit).contains(QChar(0x20AC))) << id;
        });
    }
    ScriptedPrompts ui;
    // The font chooser is no TemplateDialog, so RunDialog cannot open it. It gets the same checks
    // through its own script.
    ui.On<FontChooserDialog>([&](FontChooserDialog& d) {
        check(d, "font chooser");
        EXPECT_GE(Fields(d).size(), 2u);
    });
    FontChoice choice;
    choice.FaceName = "Arial";
    ChooseFont(ui, nullptr, choice);
    EXPECT_GT(checked, 20);
}

} // namespace
} // namespace porchlit
