// The dialogs as built from their templates: where controls sit, their
// order, their styles, and that no label is cut off.
#include <QCheckBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include "dialog_test_support.h"
#include "dialogs/record_edits.h"
#include "resources/commands.h"

namespace porchlit {
namespace {

using namespace porchlit::test;

// Opens a dialog on a record and hands it to the check while it is shown.
void WithDialog(int id, const std::function<void(TemplateDialog&)>& check) {
    // The record is new on each call, so nothing a check types or clicks can reach another test.
    FlyerRecord record = AllShown();
    RunDialog(id, record, check);
}

// The parameter is a dialog id, and the fixture holds no state of its own. Each TEST_P below
// therefore runs once per dialog and looks its template up again.
class EveryDialog : public testing::TestWithParam<int> {};

// Each id here must have a template, because the tests dereference what FindDialogTemplate returns
// at once.
INSTANTIATE_TEST_SUITE_P(Templates, EveryDialog, testing::Values(300, 320, 400));

TEST_P(EveryDialog, CaptionSizeAndPlacesFollowTheTemplate) {
    const DialogTemplate& t = *FindDialogTemplate(GetParam());
    WithDialog(GetParam(), [&](TemplateDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), std::string(t.Caption));
        // Laid out in the dialog font's units, or wider where a label needs it,
        // never narrower or shorter.
        const QPointF font = DialogBaseUnits(d.font());
        // The two axes are checked separately, since the width may grow for a long label. With
        // font units of 8 across, anything from 8 to 10 passes.
        EXPECT_GE(d.BaseUnits().x(), font.x());
        EXPECT_GE(d.BaseUnits().y(), font.y());
        EXPECT_LE(d.BaseUnits().x(), font.x() * 1.25) << "grown far past the font's units";

        // Template coordinates count quarters of the base width and eighths of the base height.
        // With base units of 8 by 16 both factors are 2, so a control at X 10, Y 20 is expected at
        // pixel 20, 40.
        const double ux = d.BaseUnits().x() / 4, uy = d.BaseUnits().y() / 8;
        EXPECT_NEAR(d.width(), t.Width * ux, 1.0);
        EXPECT_NEAR(d.height(), t.Height * uy, 1.0);
        // The loop reads both lists with one index, so unequal sizes must end the check here. It
        // also relies on the dialog keeping its widgets in template order.
        ASSERT_EQ(d.Controls().size(), t.Controls.size());
        for (std::size_t i = 0; i < t.Controls.size(); ++i) {
            const DialogControl& c = t.Controls[i];
            const QRect g = d.Controls()[i]->geometry();
            SCOPED_TRACE(testing::Message() << "control " << c.Id << " \"" << c.Text << "\"");
            // Widget geometry is in whole pixels while the product may be a fraction, hence the
            // tolerance of one pixel.
            EXPECT_NEAR(g.x(), c.X * ux, 1.0);
            EXPECT_NEAR(g.y(), c.Y * uy, 1.0);
            EXPECT_NEAR(g.width(), c.Width * ux, 1.0);
            EXPECT_NEAR(g.height(), c.Height * uy, 1.0);
            EXPECT_TRUE(d.rect().contains(g)) << "outside the dialog";
        }
    });
}

TEST_P(EveryDialog, TabOrderIsResourceOrder) {
    const DialogTemplate& t = *FindDialogTemplate(GetParam());
    WithDialog(GetParam(), [&](TemplateDialog& d) {
        // The ids of the tab stops in the order the template lists them. At least one is needed,
        // since front() is read below.
        std::vector<int> expected;
        for (const DialogControl& c : t.Controls)
            if (c.Style & style::WS_TABSTOP)
                expected.push_back(c.Id);

        // The first stop has the focus when the dialog opens.
        ASSERT_EQ(QApplication::focusWidget(), d.Control(expected.front()));
        std::vector<int> visited;
        QWidget* w = d.Control(expected.front());
        // Starts at the first stop and moves one stop per round, as pressing Tab would, for as
        // many rounds as there are expected stops.
        for (std::size_t n = 0; n < expected.size(); ++n) {
            // A widget does not give its template id here, so it is found through its position in
            // Controls(). A stop that is not a template control adds nothing, which leaves visited
            // too short and fails the comparison.
            for (std::size_t i = 0; i < d.Controls().size(); ++i)
                if (d.Controls()[i] == w)
                    visited.push_back(t.Controls[i].Id);
            // The focus chain is a ring that also holds widgets Tab passes over. The step comes
            // before the test so that the walk leaves the current stop, then goes on past hidden
            // widgets and those without tab focus. It ends at the latest when it is back at a
            // stop.
            do
                w = w->nextInFocusChain();
            while (!(w->focusPolicy() & Qt::TabFocus) || w->isHidden());
        }
        EXPECT_EQ(visited, expected);
    });
}

TEST_P(EveryDialog, NoTextIsCutOff) {
    const DialogTemplate& t = *FindDialogTemplate(GetParam());
    WithDialog(GetParam(), [&](TemplateDialog& d) {
        // Each kind of widget needs its own measure, as frames and indicators take room from the
        // text. Edits match none of the branches and are passed over.
        for (std::size_t i = 0; i < t.Controls.size(); ++i) {
            const DialogControl& c = t.Controls[i];
            QWidget* w = d.Controls()[i];
            SCOPED_TRACE(testing::Message() << "control " << c.Id << " \"" << c.Text << "\"");
            const QFontMetricsF fm(w->font());
            if (auto* label = qobject_cast<QLabel*>(w)) {
                EXPECT_LE(label->sizeHint().width(), w->width());
                EXPECT_LE(fm.height(), w->height());
            } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
                // The style decides how a check box divides its width between indicator and text.
                // The option is filled from the widget, including its layout direction, so the
                // rectangles asked for below are those of this box.
                QStyleOptionButton option;
                option.initFrom(box);
                option.rect = box->rect();
                option.text = box->text();
                const QRect contents = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
                const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
                // The mnemonic mark is taken out before measuring because it is not drawn as a
                // character.
                EXPECT_GE(contents.width(), fm.horizontalAdvance(QString(box->text()).remove('&')));
                EXPECT_FALSE(contents.intersects(indicator));
                EXPECT_TRUE(box->rect().contains(indicator));
            } else if (auto* button = qobject_cast<QPushButton*>(w)) {
                // Keeps more than 8 pixels free for the frame: on a button 100 pixels wide the
                // text must be narrower than 92.
                EXPECT_LT(fm.horizontalAdvance(QString(button->text()).remove('&')), w->width() - 8);
            } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
                EXPECT_LE(fm.horizontalAdvance(group->title()), w->width());
            }
        }
    });
}

TEST(DialogBuilder, StylesOfTheTemplatesBecomeWidgetBehaviour) {
    WithDialog(DialogProperty, [](TemplateDialog& d) {
        // Mnemonics of the labels lead to the edit after them.
        const std::pair<const char*, int> buddies[] = {{"&Location:", IdLocation},
                                                       {"&Price($):", IdPrice},
                                                       {"Yearly Property &Tax Rate(%):", IdTaxRate},
                                                       {"Yearly Home Owners &Insurance Rate(%):", IdInsuranceRate},
                                                       {"&Realtor:", IdRealtor}};
        for (auto [text, id] : buddies) {
            // Labels are looked up by their raw text, mnemonic mark included, so a changed
            // mnemonic fails as a missing label.
            QLabel* label = nullptr;
            for (QLabel* l : d.findChildren<QLabel*>())
                if (l->text() == QString::fromUtf8(text))
                    label = l;
            ASSERT_NE(label, nullptr) << text;
            EXPECT_EQ(label->buddy(), d.Control(id)) << text;
        }
        EXPECT_TRUE(Ctl<QPushButton>(d, IdOkButton)->isDefault());
        EXPECT_FALSE(Ctl<QPushButton>(d, IdPropertyHelp)->isDefault());
        // The alignment also carries vertical bits, so it is masked before it is compared with a
        // horizontal value alone.
        EXPECT_EQ(Ctl<QLineEdit>(d, IdLocation)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        EXPECT_NE(Ctl<RecordTextEdit>(d, IdRealtor), nullptr);
    });
    WithDialog(DialogLoanPrograms, [](TemplateDialog& d) {
        // Right-to-left layout is what puts a check box's indicator on the right of its text.
        for (int id : {IdConventional1, IdConventional2, IdConventional3})
            EXPECT_EQ(Ctl<QCheckBox>(d, id)->layoutDirection(), Qt::RightToLeft) << "text left of box " << id;
        for (int id : {IdIncludeFixed, IdIncludeARM, IdIncludeFHA})
            EXPECT_EQ(Ctl<QCheckBox>(d, id)->layoutDirection(), Qt::LeftToRight) << id;
        // Walks the ids as a number range, so an edit is checked only if its id lies between these
        // two. Ids in the range that are not line edits are skipped.
        for (int id = IdFixedInterest; id <= IdFHAMortgageInsPremium; ++id) {
            if (auto* edit = d.ControlAs<QLineEdit>(id)) {
                EXPECT_EQ(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter) << id;
            }
        }
        EXPECT_TRUE(Ctl<QPushButton>(d, IdOkButton)->isDefault());
    });
}

} // namespace
} // namespace porchlit
