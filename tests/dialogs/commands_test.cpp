// The three Edit commands: copy, run, compare, Dirty, warning, repaint.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "dialog_test_support.h"
#include "dialogs/record_edits.h"
#include "flyer/record_image.h"
#include "resources/commands.h"

namespace porchlit {
namespace {

using namespace porchlit::test;

using Command = void (*)(FlyerRecord&, DocumentState&, const EditContext&);

// What a command left behind, apart from the record itself, which the caller passed in and can
// inspect directly.
struct Outcome {
    bool Dirty = false;
    int Invalidations = 0;
    std::vector<MessageBoxCall> Boxes;
    std::vector<HelpCall> Helps;
};

// Runs a command on the record with a script for its dialog.
Outcome RunCommand(Command command, FlyerRecord& record, const std::function<void(TemplateDialog&)>& script) {
    // The script has to be in place before the command starts, because the command runs its dialog
    // and returns only after the dialog is closed. State and window are new for each run, so the
    // counts belong to this one command.
    DocumentState state;
    Window window;
    window.Script(script);
    command(record, state, window.Context());
    EXPECT_EQ(window.DialogRuns(), 1);
    // Dirty counts as set only when it is exactly 1.
    return {state.Dirty == 1, window.Invalidations, window.Ui.Boxes, window.Helps};
}

// One Edit command with the data needed to drive it, so that a test can loop over all three
// dialogs.
struct CommandCase {
    const char* Name;
    Command Run;
    int Edit; // a text control of its dialog
};
// The order matters: the help tests below pair these entries by index with their own lists of help
// buttons, and one also with context numbers.
const CommandCase Commands[] = {{"property", &CmEditProperty, IdLocation},
                                {"loan programs", &CmEditLoanPrograms, IdFixedInterest},
                                {"special ad", &CmEditSpecialAd, IdSpecialAd}};

TEST(EditCommands, NothingChangesUnlessOkFollowsAnEdit) {
    // How a dialog is left: OK untouched, or an edit followed by Cancel, Esc
    // or the window's close.
    const std::pair<const char*, std::function<void(TemplateDialog&)>> endings[] = {
        {"OK untouched", [](TemplateDialog& d) { ClickOk(d); }},
        {"Cancel", [](TemplateDialog& d) { QTest::mouseClick(d.Control(IdCancelButton), Qt::LeftButton); }},
        {"Esc", [](TemplateDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"Close", [](TemplateDialog& d) { d.close(); }},
    };
    for (const CommandCase& c : Commands)
        for (const auto& [how, end] : endings) {
            // A new record for each pair of command and ending, so an edit that slipped through in
            // one case cannot hide in the next.
            FlyerRecord record = AllShown();
            // Junk behind a field's NUL must not count as a change either.
            std::memcpy(record.Price + 7, "junk", 4);
            // The offsets need a price of at most six characters and a rate of at most three, with
            // the NUL in front of the junk. A longer text would lose its NUL or run on into the
            // junk.
            std::memcpy(record.FixedInterest + 4, "junk", 4);
            // Taken after the junk is written, so the comparison starts from the record exactly as
            // the command receives it.
            const RecordImage before = ToImage(record);
            // The flag first is true for each ending but the untouched OK, which must not edit.
            // The name is compared as a std::string because comparing two char pointers would
            // compare addresses. The init capture is there because end is a structured binding,
            // which C++17 does not let a lambda capture by reference directly.
            const Outcome out = RunCommand(
                c.Run, record, [&, &end = end, first = std::string(how) != "OK untouched"](TemplateDialog& d) {
                    if (first) {
                        Retype(d.Control(c.Edit), QStringLiteral("changed"));
                        // Only a dialog that has this check box gets the click; for the others the
                        // pointer is null. The click makes sure a flag is dropped as well as a
                        // text.
                        if (auto* box = d.ControlAs<QCheckBox>(IdIncludeFHA))
                            QTest::mouseClick(box, Qt::LeftButton);
                    }
                    end(d);
                    // Checks that the ending really closed the dialog, before the record is
                    // compared.
                    EXPECT_FALSE(d.isVisible());
                });
            EXPECT_EQ(ToImage(record), before) << c.Name << ", " << how;
            EXPECT_FALSE(out.Dirty) << c.Name << ", " << how;
            EXPECT_EQ(out.Invalidations, 0) << c.Name << ", " << how;
            EXPECT_TRUE(out.Boxes.empty()) << c.Name << ", " << how;
        }
}

TEST(EditCommands, OkAfterAnEditMarksAndRepaintsOnce) {
    for (const CommandCase& c : Commands) {
        FlyerRecord record = AllShown();
        const Outcome out = RunCommand(c.Run, record, [&](TemplateDialog& d) {
            // The same text goes into a rate and into free text, and must come back unaltered from
            // both.
            Retype(d.Control(c.Edit), QStringLiteral("7.25"));
            ClickOk(d);
        });
        EXPECT_TRUE(out.Dirty) << c.Name;
        EXPECT_EQ(out.Invalidations, 1) << c.Name;
        // Picks the field that belongs to the edited control. It points into the record the
        // command has already written to.
        const char* field = c.Edit == IdLocation        ? record.Location
                            : c.Edit == IdFixedInterest ? record.FixedInterest
                                                        : record.SpecialAd;
        EXPECT_STREQ(field, "7.25") << c.Name;
    }
}

TEST(EditCommands, HelpShowsTheDialogsContextAndKeepsItOpen) {
    // The second number is the help context expected from each dialog.
    const std::pair<CommandCase, unsigned long> cases[] = {{Commands[0], 1}, {Commands[1], 2}, {Commands[2], 3}};
    const int helpButtons[] = {IdPropertyHelp, IdLoanHelp, IdSpecialAdHelp};
    for (int i = 0; i < 3; ++i) {
        const auto& [c, context] = cases[i];
        FlyerRecord record = AllShown();
        bool openAfterHelp = false;
        const Outcome out = RunCommand(c.Run, record, [&](TemplateDialog& d) {
            Retype(d.Control(c.Edit), QStringLiteral("typed before help"));
            QTest::mouseClick(d.Control(helpButtons[i]), Qt::LeftButton);
            // Read inside the script, right after the click, since the dialog is gone by the time
            // the command returns.
            openAfterHelp = d.isVisible();
            ClickOk(d);
        });
        EXPECT_TRUE(openAfterHelp) << c.Name;
        ASSERT_EQ(out.Helps.size(), 1u) << c.Name;
        EXPECT_EQ(out.Helps[0].Command, HELP_CONTEXT);
        EXPECT_EQ(out.Helps[0].Data, context) << c.Name;
        // The input typed before Help is still there for OK.
        EXPECT_TRUE(out.Dirty) << c.Name;
    }
}

TEST(EditCommands, TheHelpWindowTakesInputWhileTheDialogHoldsTheFrame) {
    const int helpButtons[] = {IdPropertyHelp, IdLoanHelp, IdSpecialAdHelp};
    for (int i = 0; i < 3; ++i) {
        QWidget frame;
        frame.resize(300, 200);
        // The button is a child of the frame, which deletes it.
        auto* frameButton = new QPushButton(QStringLiteral("frame"), &frame);
        frameButton->setGeometry(10, 10, 100, 30);
        int frameClicks = 0, helpClicks = 0;
        QObject::connect(frameButton, &QPushButton::clicked, [&] { ++frameClicks; });
        frame.show();
        QPushButton helpWindow(QStringLiteral("help window")); // a window of its own, like the help viewer
        helpWindow.resize(200, 100);
        QObject::connect(&helpWindow, &QPushButton::clicked, [&] { ++helpClicks; });

        FlyerRecord record = AllShown();
        DocumentState state;
        ScriptedPrompts ui;
        // The context is put together by hand here so that its help function can open a real
        // window while the dialog is running.
        const EditContext context{ui,
                                  &frame,
                                  [&](unsigned, unsigned long) {
                                      // Waits until the window is exposed, because the script
                                      // clicks on it as soon as the help button's click returns.
                                      helpWindow.show();
                                      return QTest::qWaitForWindowExposed(&helpWindow);
                                  },
                                  {}};
        ui.On<TemplateDialog>([&](TemplateDialog& d) {
            QTest::mouseClick(d.Control(helpButtons[i]), Qt::LeftButton);
            // Clicks as the window system delivers them, so that modality counts.
            QTest::mouseClick(helpWindow.windowHandle(), Qt::LeftButton, {}, helpWindow.rect().center());
            // The point is in the frame's coordinates, which are also those of its child's
            // geometry: the centre of the button, (59, 24). The click would reach the button if
            // the dialog did not block the frame.
            QTest::mouseClick(frame.windowHandle(), Qt::LeftButton, {}, frameButton->geometry().center());
            EXPECT_TRUE(d.isVisible());
        });
        Commands[i].Run(record, state, context);
        // Both counts are read after the command has returned, so they cover the whole time the
        // dialog was open.
        EXPECT_EQ(helpClicks, 1) << Commands[i].Name << ": help is read while the dialog is open";
        EXPECT_EQ(frameClicks, 0) << Commands[i].Name << ": the frame waits for the dialog";
    }
}

// The cases set out three conditions that must hold together: FHA is on the flyer, the price has
// changed as a number, and the new one is above 205000. So 205000 stays quiet and 205000.5 warns.
// A fall from 300000 to 299999 still warns, since the old price does not have to be under the
// limit.
TEST(PropertyCommand, FhaWarningWhenTheNewPriceGoesPastTheLimit) {
    struct Case {
        const char* Old;
        const char* Typed; // nullptr: the price is not touched
        std::uint16_t IncludeFHA;
        // Edits the location as well, so that the record changes even when the price is left
        // alone.
        bool OtherField;
        bool Warn;
    };
    const Case cases[] = {
        {"200000", "210000", 1, false, true},    {"200000", "210000", 0, false, false},
        {"200000", "205000", 1, false, false},   {"200000", "205000.5", 1, false, true},
        {"210000", "$210,000", 1, false, false}, // same number, other text
        {"210000", nullptr, 1, true, false},     // price left high, location changed
        {"abc", "300000", 1, false, true},       // unreadable old price reads 0
        {"300000", "299999", 1, false, true},    {"300000", "1", 1, false, false},
    };
    for (const Case& c : cases) {
        FlyerRecord record = AllShown();
        SetText(record.Price, c.Old);
        record.IncludeFHA = c.IncludeFHA;
        // An untouched price is expected to keep its old text.
        const std::string typed = c.Typed ? c.Typed : c.Old;
        DocumentState state;
        Window w;
        // Starts at -1 so that a box shown before any repaint, which records 0, differs from no
        // box at all.
        int invalidationsAtBox = -1;
        bool dirtyAtBox = false;
        // Runs while the box is up, the one moment at which the order of marking, warning and
        // repainting can be seen. After the command returns, both have happened.
        w.Ui.OnBox = [&](const MessageBoxCall&) {
            dirtyAtBox = state.Dirty == 1;
            invalidationsAtBox = w.Invalidations;
        };
        w.Script([&](TemplateDialog& d) {
            if (c.Typed)
                Retype(d.Control(IdPrice), QString::fromUtf8(c.Typed));
            if (c.OtherField)
                Retype(d.Control(IdLocation), QStringLiteral("1 Elm Street"));
            ClickOk(d);
        });
        CmEditProperty(record, state, w.Context());
        SCOPED_TRACE(testing::Message() << c.Old << " -> " << typed << " FHA " << c.IncludeFHA);
        // Every case changes some text, even the one that only writes 210000 as $210,000, so each
        // is marked and repainted once whether it warns or not.
        EXPECT_EQ(state.Dirty, 1);
        EXPECT_EQ(w.Invalidations, 1);
        EXPECT_EQ(std::string(record.Price), typed) << "the new price stays";
        // Stops here on a wrong count, because the first box is read next.
        ASSERT_EQ(w.Ui.Boxes.size(), c.Warn ? 1u : 0u);
        if (c.Warn) {
            const MessageBoxCall& box = w.Ui.Boxes[0];
            EXPECT_EQ(box.Text, QStringLiteral("This new price may exceed FHA maximum\rfor a single family dwelling."));
            EXPECT_EQ(box.Caption, QStringLiteral("FHA Maximum Loan Amount"));
            EXPECT_EQ(box.Style, MB_OK);
            EXPECT_EQ(box.Owner, &w.Owner);
            EXPECT_TRUE(dirtyAtBox) << "marked before the warning";
            EXPECT_EQ(invalidationsAtBox, 0) << "repainted after the warning";
        }
    }
}

TEST(SpecialAdCommand, ComparesTheTextUpToItsNul) {
    struct Case {
        const char* Name;
        const char* Typed; // nullptr: retype the same text
        const char* Stored;
        bool Dirty;
    };
    // The second case shows that the comparison heeds upper and lower case, the third that an
    // emptied text is a change like any other.
    const Case cases[] = {
        {"same text retyped", nullptr, "Be sure", false},
        {"one capital made small", "be sure", "be sure", true},
        {"cleared", "", "", true},
    };
    for (const Case& c : cases) {
        FlyerRecord record = AllShown();
        // Fills the whole field so that the only NUL is the one copied next. A comparison of all
        // the bytes would take the x's behind it for a change when the same text is retyped.
        std::memset(record.SpecialAd, 'x', sizeof record.SpecialAd);
        std::memcpy(record.SpecialAd, "Be sure", 8); // NUL at 7, junk behind it
        const Outcome out = RunCommand(&CmEditSpecialAd, record, [&](TemplateDialog& d) {
            Retype(d.Control(IdSpecialAd), QString::fromUtf8(c.Typed ? c.Typed : "Be sure"));
            ClickOk(d);
        });
        EXPECT_STREQ(record.SpecialAd, c.Stored) << c.Name;
        EXPECT_EQ(out.Dirty, c.Dirty) << c.Name;
        // The repaint goes with the mark: one when the text changed, none when it did not.
        EXPECT_EQ(out.Invalidations, c.Dirty ? 1 : 0) << c.Name;
    }
}

} // namespace
} // namespace porchlit
