// The Fonts command and our font chooser.
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "dialog_test_support.h"
#include "dialogs/record_edits.h"
#include "flyer/record_image.h"
#include "resources/commands.h"

namespace porchlit {
namespace {

using namespace porchlit::test;

FontSpec Spec(const char* face, int points, std::uint16_t style, std::uint32_t color, std::uint8_t charSet = 0) {
    // Starts from a zeroed spec, so what the arguments do not set is the same in each spec built
    // here and cannot upset a comparison.
    FontSpec s{};
    SetText(s.FaceName, face);
    s.PointSize = static_cast<std::int16_t>(points);
    s.Style = style;
    s.Color = color;
    s.CharSet = charSet;
    return s;
}

bool SameSpec(const FontSpec& a, const FontSpec& b) {
    return FontEqual(a, b);
}

// Tests the conversion alone, without a dialog: SpecFromChoice gets the chooser's answer and the
// slot's old spec, and returns the new spec with a flag for refused white.
TEST(FontCommand, TheChoiceGoesIntoTheSlotButWhite) {
    struct Case {
        const char* Name;
        std::function<void(FontChoice&)> Choose;
        FontSpec Expected;
        bool WhiteRefused;
    };
    const FontSpec start = Spec("Arial", 12, StyleBold, 0x000080);
    // Only a weight of exactly 700 gives StyleBold, so 600 and 900 both clear it. White is matched
    // exactly too: 0xFFFFFE goes through, while 0xFFFFFF keeps the old colour but still lets the
    // other changes in.
    const Case cases[] = {
        {"unchanged", [](FontChoice&) {}, start, false},
        {"new face and size",
         [](FontChoice& c) {
             c.FaceName = "Times New Roman";
             c.PointSize = 18;
         },
         Spec("Times New Roman", 18, StyleBold, 0x000080), false},
        {"white with a new face",
         [](FontChoice& c) {
             c.FaceName = "Liberation Serif";
             c.Color = 0xFFFFFF;
         },
         Spec("Liberation Serif", 12, StyleBold, 0x000080), true},
        {"white alone", [](FontChoice& c) { c.Color = 0x00FFFFFF; }, start, true},
        {"near white passes", [](FontChoice& c) { c.Color = 0xFFFFFE; }, Spec("Arial", 12, StyleBold, 0xFFFFFE), false},
        {"weight 600 is not bold", [](FontChoice& c) { c.Weight = 600; }, Spec("Arial", 12, 0, 0x000080), false},
        {"weight 900 is not bold either", [](FontChoice& c) { c.Weight = 900; }, Spec("Arial", 12, 0, 0x000080), false},
        {"italic, underline and strikeout", [](FontChoice& c) { c.Italic = c.Underline = c.Strikeout = true; },
         Spec("Arial", 12, StyleBold | StyleItalic | StyleUnderline | StyleStrikeout, 0x000080), false},
        {"a symbol face's character set",
         [](FontChoice& c) {
             c.FaceName = "Standard Symbols PS";
             c.CharSet = 2;
         },
         Spec("Standard Symbols PS", 12, StyleBold, 0x000080, 2), false},
    };
    for (const Case& c : cases) {
        // Spells out the start spec as a choice, with weight 700 standing for StyleBold. The two
        // must be changed together, or the unchanged case would see a difference.
        FontChoice choice;
        choice.FaceName = "Arial";
        choice.PointSize = 12;
        choice.Weight = 700;
        choice.Color = 0x000080;
        // Each row changes only what it is about, so whatever else differs in the result comes
        // from the conversion.
        c.Choose(choice);
        const FontChange change = SpecFromChoice(choice, start);
        EXPECT_TRUE(SameSpec(change.Spec, c.Expected)) << c.Name;
        EXPECT_EQ(change.WhiteRefused, c.WhiteRefused) << c.Name;
    }
}

TEST(FontCommand, RunsTheChooserOnTheSlotAndKeepsOnlyAChangeMadeWithOk) {
    struct Case {
        const char* Name;
        std::function<void(FontChooserDialog&)> Script;
        FontSpec Expected;
        bool WhiteRefused;
    };
    const FontSpec start = Spec("Arial", 12, StyleBold, 0x000080);
    auto ok = [](FontChooserDialog& d) { QTest::mouseClick(d.OkButton(), Qt::LeftButton); };
    const Case cases[] = {
        {"OK unchanged", ok, start, false},
        {"Cancel after changes",
         [](FontChooserDialog& d) {
             // The size is changed before the dialog is rejected, which shows that edits made in
             // the chooser do not reach the record on their own.
             Retype(d.SizeEdit(), QStringLiteral("30"));
             d.reject();
         },
         start, false},
        {"a new size",
         [&](FontChooserDialog& d) {
             Retype(d.SizeEdit(), QStringLiteral("18"));
             ok(d);
         },
         Spec("Arial", 18, StyleBold, 0x000080), false},
        {"white",
         [&](FontChooserDialog& d) {
             // The entry is looked up by its text, so the row depends on the name White and not on
             // its place in the list.
             d.ColorBox()->setCurrentIndex(d.ColorBox()->findText(QStringLiteral("White")));
             ok(d);
         },
         start, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        FlyerRecord record = BuiltinDefaults();
        // A known spec replaces the built-in one, so that the expected specs do not depend on the
        // default flyer.
        record.Fonts[SlotBanker] = start;
        const FlyerRecord before = record;
        DocumentState state;
        Window window;
        window.Ui.On<FontChooserDialog>(c.Script);
        // The slot number is the command's distance from CM_FONTTITLE, so the font commands must
        // be numbered in the order of the slots, with the title as slot 0.
        CmFont(CM_FONTBANKER - CM_FONTTITLE, record, state, window.Context());

        // An ASSERT, since the next line reads the first entry of the list of dialogs and must not
        // do so when nothing was opened.
        ASSERT_EQ(window.Ui.Runs("porchlit::FontChooserDialog"), 1);
        EXPECT_EQ(window.Ui.Dialogs[0].Owner, &window.Owner);
        EXPECT_TRUE(SameSpec(record.Fonts[SlotBanker], c.Expected));
        // White alone ends in a spec equal to the start, so despite the OK the document must not
        // become dirty and the view must not be repainted.
        const bool changed = !SameSpec(c.Expected, start);
        EXPECT_EQ(state.Dirty, changed ? 1 : 0);
        EXPECT_EQ(window.Invalidations, changed ? 1 : 0);
        // The command may write to its own slot only. The others are compared with the copy taken
        // before it ran.
        for (int slot = 0; slot < FontSlotCount; ++slot) {
            if (slot != SlotBanker) {
                EXPECT_TRUE(SameSpec(record.Fonts[slot], before.Fonts[slot])) << "slot " << slot;
            }
        }
        // Checks both ways: one box when white was refused, none otherwise. It also keeps Boxes[0]
        // below from being read on an empty list.
        ASSERT_EQ(window.Ui.Boxes.size(), c.WhiteRefused ? 1u : 0u);
        if (c.WhiteRefused) {
            EXPECT_EQ(window.Ui.Boxes[0].Text, QStringLiteral("White is not allowed!"));
            EXPECT_EQ(window.Ui.Boxes[0].Caption, QStringLiteral("Color Not Changed"));
            EXPECT_EQ(window.Ui.Boxes[0].Style, MB_OK | MB_ICONEXCLAMATION);
            EXPECT_EQ(window.Ui.Boxes[0].Owner, &window.Owner);
        }
    }
}

TEST(FontCommand, TheChooserOpensOnTheSlot) {
    struct Case {
        std::uint16_t Style;
        const char* StyleName;
        bool Underline, Strikeout;
    };
    // Underline and strikeout are check boxes, not part of the style's name: bold with strikeout
    // still selects Bold, and italic with underline selects Italic.
    for (const Case c : {Case{0, "Regular", false, false}, Case{StyleBold, "Bold", false, false},
                         Case{StyleItalic | StyleUnderline, "Italic", true, false},
                         Case{StyleBold | StyleStrikeout, "Bold", false, true}}) {
        FlyerRecord record = BuiltinDefaults();
        record.Fonts[SlotTitle] = Spec("Times New Roman", 24, c.Style, 0x123456, 0);
        DocumentState state;
        Window window;
        window.Ui.On<FontChooserDialog>([&](FontChooserDialog& d) {
            EXPECT_EQ(d.FaceEdit()->text(), QStringLiteral("Times New Roman"));
            EXPECT_EQ(d.SizeEdit()->text(), QStringLiteral("24")) << "points, no screen units";
            ASSERT_NE(d.StyleList()->currentItem(), nullptr);
            EXPECT_EQ(d.StyleList()->currentItem()->text(), QString::fromLatin1(c.StyleName));
            EXPECT_EQ(d.UnderlineBox()->isChecked(), c.Underline);
            EXPECT_EQ(d.StrikeoutBox()->isChecked(), c.Strikeout);
            // 0x123456 is not a standard colour, so this shows that the box carries the record's
            // exact value and not a nearby entry.
            EXPECT_EQ(d.ColorBox()->currentData().toUInt(), 0x123456u);
        });
        CmFont(0, record, state, window.Context());
        // The expectations stand inside the script, so a chooser that never opened would skip them
        // silently without this count.
        EXPECT_EQ(window.DialogRuns(), 1);
    }
}

// ---- the chooser dialog ----------------------------------------------------

// Runs our chooser on a choice with a script; the choice after OK, or
// nothing after Cancel.
std::optional<FontChoice> RunChooser(FontChoice choice, const std::function<void(FontChooserDialog&)>& script,
                                     ScriptedPrompts* prompts = nullptr) {
    // A test that wants to see the message boxes afterwards passes its own prompts. Otherwise
    // these are used and vanish with the call.
    ScriptedPrompts own;
    ScriptedPrompts& ui = prompts ? *prompts : own;
    ui.On<FontChooserDialog>(script);
    // ChooseFont works on this function's own copy of the choice, so the caller's stays as it was
    // and the outcome is seen only in the returned value.
    const bool ok = ChooseFont(ui, nullptr, choice);
    EXPECT_EQ(ui.Runs("porchlit::FontChooserDialog"), 1);
    return ok ? std::optional(choice) : std::nullopt;
}

FontChoice ArialItalic24() {
    FontChoice c;
    c.FaceName = "Arial";
    c.PointSize = 24;
    c.Weight = 400;
    c.Italic = true;
    c.Color = 0x00123456; // none of the sixteen
    return c;
}

bool Installed(const QString& family) {
    // The filter matches part of a name, ignoring case, so a longer family name that contains the
    // wanted one counts as installed too.
    return QFontDatabase::families().filter(family, Qt::CaseInsensitive).size() > 0;
}

// The face may be drawn with a substitute, but the name box, the list and the returned choice must
// keep saying Arial, or a mere OK would rename the record's font.
TEST(FontChooser, OpensOnTheFaceByItsOwnNameAndGivesItBackUntouched) {
    const auto result = RunChooser(ArialItalic24(), [](FontChooserDialog& d) {
        EXPECT_EQ(d.FaceEdit()->text(), QStringLiteral("Arial"));
        ASSERT_NE(d.FaceList()->currentItem(), nullptr);
        EXPECT_EQ(d.FaceList()->currentItem()->text(), QStringLiteral("Arial"));
        EXPECT_EQ(d.StyleList()->currentItem()->text(), QStringLiteral("Italic"));
        EXPECT_EQ(d.SizeEdit()->text(), QStringLiteral("24"));
        EXPECT_EQ(d.ColorBox()->currentText(), QStringLiteral("Custom"));
        if (Installed("Liberation Sans")) {
            // QFontInfo tells which font is really used, while the QFont itself would only repeat
            // the family asked for.
            EXPECT_EQ(QFontInfo(d.Sample()->font()).family(), QStringLiteral("Liberation Sans"));
        }
        EXPECT_TRUE(QFontInfo(d.Sample()->font()).italic());
        // No Help button.
        for (QPushButton* b : d.findChildren<QPushButton*>())
            EXPECT_FALSE(b->text().contains(QStringLiteral("Help")));
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(result);
    EXPECT_EQ(result->FaceName, QStringLiteral("Arial"));
    EXPECT_EQ(result->PointSize, 24);
    EXPECT_EQ(result->Weight, 400);
    EXPECT_TRUE(result->Italic);
    EXPECT_EQ(result->Color, 0x00123456u);
    EXPECT_EQ(result->CharSet, 0);
}

TEST(FontChooser, OffersOutlineFacesAndSizesFromEightToThirtyTwo) {
    RunChooser(ArialItalic24(), [](FontChooserDialog& d) {
        // With an empty list the loop below would check nothing, so there must be faces first.
        ASSERT_GT(d.FaceList()->count(), 1);
        for (int i = 0; i < d.FaceList()->count(); ++i) {
            const QString face = d.FaceList()->item(i)->text();
            // Only real faces: no fontconfig aliases, no foundry tags.
            EXPECT_FALSE(face == "Sans Serif" || face == "Serif" || face == "Monospace") << face.toStdString();
            EXPECT_FALSE(face.contains('[')) << face.toStdString();
            EXPECT_TRUE(FitsAnsi(face));
        }
        for (int i = 0; i < d.SizeList()->count(); ++i) {
            const int size = d.SizeList()->item(i)->text().toInt();
            EXPECT_GE(size, MinChooserPoints);
            EXPECT_LE(size, MaxChooserPoints);
        }
        // The seventeenth entry is there because ArialItalic24 uses a colour outside the standard
        // ones.
        ASSERT_EQ(d.ColorBox()->count(), 17); // the sixteen and the record's own
        // The standard colours must come first and in the order of StandardColors(), since they
        // are compared by position.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(d.ColorBox()->itemData(i).toUInt(), StandardColors()[i].Color);
    });
}

TEST(FontChooser, SizesOutsideTheRangeAreRefused) {
    ScriptedPrompts ui;
    const auto result = RunChooser(
        ArialItalic24(),
        [&](FontChooserDialog& d) {
            // One point below the smallest size, one above the largest, and no number at all. Each
            // is refused with a message box and the chooser stays open, so the same dialog can go
            // on to the valid 32.
            for (const char* size : {"7", "33", ""}) {
                Retype(d.SizeEdit(), QString::fromLatin1(size));
                QTest::mouseClick(d.OkButton(), Qt::LeftButton);
                EXPECT_TRUE(d.isVisible()) << size;
            }
            Retype(d.SizeEdit(), QStringLiteral("32"));
            QTest::mouseClick(d.OkButton(), Qt::LeftButton);
        },
        &ui);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->PointSize, 32);
    // One box for each of the three refused sizes. The largest size, 32, must not add a fourth.
    EXPECT_EQ(ui.Boxes.size(), 3u);
}

TEST(FontChooser, TheFaceIsTheOneTheNameBoxNames) {
    if (!Installed("Liberation Serif"))
        GTEST_SKIP() << "needs the Liberation fonts";
    struct Case {
        const char* Typed;
        const char* Face; // nullptr: refused, the chooser stays open
    };
    // A name typed in another case comes back in the installed spelling. Liberation is only the
    // beginning of several names, and the chooser must refuse it instead of picking one of them.
    for (const Case c : {Case{"liberation serif", "Liberation Serif"}, Case{"Arial", "Arial"},
                         Case{"Liberation", nullptr}, Case{"No Such Face", nullptr}}) {
        ScriptedPrompts ui;
        const auto result = RunChooser(
            ArialItalic24(),
            [&](FontChooserDialog& d) {
                Retype(d.FaceEdit(), QString::fromLatin1(c.Typed));
                QTest::mouseClick(d.OkButton(), Qt::LeftButton);
                EXPECT_EQ(d.isVisible(), c.Face == nullptr) << c.Typed;
            },
            &ui);
        if (c.Face) {
            ASSERT_TRUE(result) << c.Typed;
            EXPECT_EQ(result->FaceName, QString::fromLatin1(c.Face));
            EXPECT_TRUE(ui.Boxes.empty()) << c.Typed;
        } else {
            // The script ends with the chooser still open after the refusal, and that has to count
            // as no choice made.
            EXPECT_FALSE(result) << c.Typed;
            ASSERT_EQ(ui.Boxes.size(), 1u) << c.Typed;
            EXPECT_EQ(ui.Boxes[0].Style, MB_OK | MB_ICONEXCLAMATION);
        }
    }
}

TEST(FontChooser, StyleEffectsColourAndCharacterSetOfTheChoice) {
    if (!Installed("Standard Symbols PS") || !Installed("Liberation Serif"))
        GTEST_SKIP() << "needs the URW and Liberation fonts";
    struct Case {
        const char* Face;
        const char* Style;
        int Weight;
        std::uint8_t CharSet;
    };
    for (const Case c : {Case{"Liberation Serif", "Bold", 700, 0}, Case{"Standard Symbols PS", "Regular", 400, 2},
                         Case{"Liberation Serif", "Bold Italic", 700, 0}}) {
        const auto result = RunChooser(ArialItalic24(), [&](FontChooserDialog& d) {
            ASSERT_TRUE(d.SelectFace(QString::fromLatin1(c.Face)));
            ASSERT_TRUE(d.SelectStyle(QString::fromLatin1(c.Style)));
            // Clicks near the left edge, on the box itself. The widget's centre could lie to the
            // right of the label, where a QCheckBox does not react.
            QTest::mouseClick(d.UnderlineBox(), Qt::LeftButton, {}, QPoint(6, d.UnderlineBox()->height() / 2));
            d.ColorBox()->setCurrentIndex(d.ColorBox()->findText(QStringLiteral("White")));
            QTest::mouseClick(d.OkButton(), Qt::LeftButton);
        });
        ASSERT_TRUE(result) << c.Face;
        EXPECT_EQ(result->FaceName, QString::fromLatin1(c.Face));
        EXPECT_EQ(result->Weight, c.Weight) << c.Style;
        EXPECT_TRUE(result->Underline);
        // The chooser hands white back unchanged. SpecFromChoice is what keeps it out of the slot.
        EXPECT_EQ(result->Color, 0xFFFFFFu) << "refusing white is the command's business";
        EXPECT_EQ(result->CharSet, c.CharSet) << c.Face;
    }
}

TEST(FontChooser, AFacesOwnWeightsAreOfferedBesideTheFourStandardStyles) {
    if (!Installed("URW Bookman"))
        GTEST_SKIP() << "needs URW Bookman";
    const auto result = RunChooser(ArialItalic24(), [](FontChooserDialog& d) {
        ASSERT_TRUE(d.SelectFace(QStringLiteral("URW Bookman")));
        // Bold is selected only to show that the standard styles remain beside the face's own.
        // Demi then takes its place and is what OK returns.
        EXPECT_TRUE(d.SelectStyle(QStringLiteral("Bold")));
        ASSERT_TRUE(d.SelectStyle(QStringLiteral("Demi")));
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(result);
    // The chooser passes the face's true weight on. When the command stores it, 600 does not count
    // as bold.
    EXPECT_EQ(result->Weight, 600);
}

TEST(FontChooser, FaceCharacterSets) {
    if (!Installed("Standard Symbols PS"))
        GTEST_SKIP() << "needs the URW fonts";
    // Symbol faces report character set 2, text faces 0. The value travels with the choice into
    // the slot's CharSet.
    EXPECT_EQ(FaceCharSet(QStringLiteral("Standard Symbols PS")), 2);
    EXPECT_EQ(FaceCharSet(QStringLiteral("Symbol")), 2) << "mapped to the installed symbol face";
    EXPECT_EQ(FaceCharSet(QStringLiteral("Arial")), 0);
    EXPECT_EQ(FaceCharSet(QStringLiteral("DejaVu Sans")), 0);
}

} // namespace
} // namespace porchlit
