// Message boxes: what reaches the prompts, and the box the user would see.
#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include "dialog_test_support.h"

namespace porchlit {
namespace {

using namespace porchlit::test;

// Each row feeds one answer to the scripted prompts, looks at the box while it is up and compares
// what MessageBox returns. An answer the box has no button for is turned into one it has: with
// only OK, IDYES comes back as IDOK, and with Yes and No, IDOK comes back as IDNO.
TEST(MessageBoxes, TheBoxShowsWhatTheStyleAsksAndAnswersOnlyWithItsButtons) {
    struct Case {
        unsigned Style;
        QMessageBox::Icon Icon;
        QStringList Buttons; // default first
        QString Escape;
        int Answer;   // what the user's side says
        int Returned; // what the caller gets
    } cases[] = {
        {MB_OK, QMessageBox::NoIcon, {"OK"}, "OK", IDYES, IDOK},
        {MB_OK | MB_ICONHAND, QMessageBox::Critical, {"OK"}, "OK", IDOK, IDOK},
        {MB_OK | MB_ICONQUESTION, QMessageBox::Question, {"OK"}, "OK", IDNO, IDOK},
        {MB_OK | MB_ICONASTERISK, QMessageBox::Information, {"OK"}, "OK", IDOK, IDOK},
        {MB_YESNO | MB_ICONEXCLAMATION, QMessageBox::Warning, {"&Yes", "&No"}, "&No", IDYES, IDYES},
        {MB_YESNO | MB_ICONEXCLAMATION, QMessageBox::Warning, {"&Yes", "&No"}, "&No", IDNO, IDNO},
        {MB_YESNO, QMessageBox::NoIcon, {"&Yes", "&No"}, "&No", IDOK, IDNO}, // anything but Yes is No
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.Style << " answer " << c.Answer);
        QWidget owner;
        ScriptedPrompts ui;
        ui.Answers = {c.Answer};
        // The expectations inside the callback count for nothing if it is not called, so the flag
        // proves that it ran.
        bool seen = false;
        ui.OnBoxShown = [&](QMessageBox& box) {
            seen = true;
            EXPECT_EQ(box.icon(), c.Icon);
            EXPECT_EQ(box.windowTitle(), "Caption");
            EXPECT_EQ(box.text(), "First line\nsecond line") << "the old CR breaks become lines";
            EXPECT_EQ(box.textFormat(), Qt::PlainText);
            EXPECT_EQ(box.parentWidget(), &owner);
            QStringList buttons;
            // With the default put first, the list comparison also checks which button is the
            // default, whatever order buttons() uses. If No were the default, the list would start
            // with &No and fail.
            if (box.defaultButton())
                buttons << box.defaultButton()->text();
            for (QAbstractButton* b : box.buttons())
                if (b != box.defaultButton())
                    buttons << b->text();
            EXPECT_EQ(buttons, c.Buttons);
            ASSERT_NE(box.escapeButton(), nullptr);
            EXPECT_EQ(box.escapeButton()->text(), c.Escape);
        };
        EXPECT_EQ(MessageBox(ui, &owner, QStringLiteral("First line\rsecond line"), QStringLiteral("Caption"), c.Style),
                  c.Returned);
        EXPECT_TRUE(seen);
        // One call must ask once; the size is asserted first since the next lines read element 0.
        ASSERT_EQ(ui.Boxes.size(), 1u);
        EXPECT_EQ(ui.Boxes[0].Owner, &owner);
        EXPECT_EQ(ui.Boxes[0].Style, c.Style);
    }
}

} // namespace
} // namespace porchlit
