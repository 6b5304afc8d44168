/*
 * Builds a dialog from a template of controls measured in dialog units and runs it modally. The
 * constructor makes the widgets, links labels and tab order, then sizes everything with base units
 * stretched until the texts fit. Widgets and the template's Controls run in parallel, so one index
 * serves for both throughout. Execute fills the widgets through TransferIn, calls SetupWindow,
 * places the dialog and hands it to Prompts; TransferOut runs only on OK, so cancelling leaves the
 * caller's data alone.
 */
#include "dialogs/template_dialog.h"

#include <QCheckBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include <algorithm>
#include <cmath>

#include "dialogs/message_box.h"
#include "dialogs/prompts.h"
#include "dialogs/record_edits.h"

namespace porchlit {

namespace {

// The text a control shows: '&' marks the mnemonic and "&&" stands for '&'.
QString ShownText(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Drops the '&' and copies the character after it, whatever that is: "&Help" gives "Help"
        // and "R&&D" gives "R&D". An '&' at the very end has nothing to mark and is kept.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

// Check boxes with the text close to the box, as the templates were drawn for.
class TemplateStyle final : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_CheckBoxLabelSpacing)
            return 3;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// What a check box needs across so that its text shows in full: the box,
// the gap and the text (the focus frame may overhang).
double CheckBoxWidth(const QCheckBox* box, const QString& shown) {
    const QStyle* s = box->style();
    return s->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
           s->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box) +
           QFontMetricsF(box->font()).horizontalAdvance(shown);
}

// How far across a group box's title reaches, as the style places it.
double GroupTitleRight(const QGroupBox* box) {
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    // Far wider than a title needs, so the result does not depend on the box's present width,
    // which is not yet set when this is measured.
    option.rect = QRect(0, 0, 10000, 100);
    const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    // QRect::right() is the last column inside the rectangle, so one is added to get the width
    // reached.
    return label.right() + 1;
}

bool TakesFocus(ControlKind kind) {
    return kind == ControlKind::Edit || kind == ControlKind::CheckBox || kind == ControlKind::PushButton;
}

QLabel* MakeLabel(const DialogControl& c, const QString& text, QWidget* parent) {
    using namespace style;
    auto* label = new QLabel(text, parent);
    // Keeps Qt from taking template text that looks like markup as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setMargin(0);
    label->setIndent(0);
    // Every label of ours is one line that fits its box, so the
    // word-wrapping styles need no wrapping here.
    Qt::Alignment align = Qt::AlignLeft;
    if ((c.Style & SS_TYPEMASK) == SS_CENTER)
        align = Qt::AlignHCenter;
    else if ((c.Style & SS_TYPEMASK) == SS_RIGHT)
        align = Qt::AlignRight;
    label->setAlignment(align | Qt::AlignTop);
    return label;
}

// One line or several, as the template's style asks.
QWidget* MakeEdit(const DialogControl& c, QWidget* parent) {
    using namespace style;
    Qt::Alignment align = Qt::AlignLeft;
    if ((c.Style & ES_ALIGNMASK) == ES_CENTER)
        align = Qt::AlignHCenter;
    else if ((c.Style & ES_ALIGNMASK) == ES_RIGHT)
        align = Qt::AlignRight;
    if (c.Style & ES_MULTILINE) {
        auto* edit = new RecordTextEdit(parent);
        edit->SetAutoScroll(c.Style & ES_AUTOVSCROLL);
        edit->SetCentred(align == Qt::AlignHCenter);
        // A text edit draws a frame by default, so it has to be removed when the template asks for
        // no border.
        if (!(c.Style & WS_BORDER))
            edit->setFrameShape(QFrame::NoFrame);
        return edit;
    }
    auto* edit = new RecordLineEdit(parent);
    edit->SetAutoScroll(c.Style & ES_AUTOHSCROLL);
    edit->setAlignment(align | Qt::AlignVCenter);
    edit->setFrame(c.Style & WS_BORDER);
    return edit;
}

} // namespace

QPointF DialogBaseUnits(const QFont& font) {
    const QFontMetricsF fm(font);
    // The width unit is the average over the 52 letters: if they take 364 pixels together, it is
    // 7. Four horizontal or eight vertical dialog units make one base unit.
    const double width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {width / 52.0, fm.height()};
}

TemplateDialog::TemplateDialog(QWidget* parent, const DialogTemplate& dialogTemplate)
    : QDialog(parent), Tpl(dialogTemplate) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QString::fromUtf8(Tpl.Caption.data(), static_cast<qsizetype>(Tpl.Caption.size())));
    // Modal to the owner's window only: the help window that Help opens is
    // a window of its own and must stay usable while the dialog is open.
    setWindowModality(Qt::WindowModal);
    // The order matters: Layout measures the fonts, styles and texts of the widgets that Build
    // creates.
    Build();
    Layout();
}

void TemplateDialog::Build() {
    Widgets.reserve(Tpl.Controls.size());
    // Adds one widget for each control in template order; Control, Layout and the other loops
    // depend on equal indexes.
    for (const DialogControl& c : Tpl.Controls)
        Widgets.push_back(MakeControl(c));
    LeadMnemonicsOn();
    ChainTabOrder();
}

QWidget* TemplateDialog::MakeControl(const DialogControl& c) {
    const QString text = QString::fromUtf8(c.Text.data(), static_cast<qsizetype>(c.Text.size()));
    QWidget* w = nullptr;
    switch (c.Kind) {
    case ControlKind::GroupBox:
        w = new QGroupBox(text, this);
        break;
    case ControlKind::Static:
        w = MakeLabel(c, text, this);
        break;
    case ControlKind::Edit:
        w = MakeEdit(c, this);
        break;
    case ControlKind::CheckBox:
        w = MakeCheckBox(c, text);
        break;
    case ControlKind::PushButton:
        w = MakeButton(c, text);
        break;
    }
    w->setObjectName(QStringLiteral("control%1").arg(c.Id));
    if (TakesFocus(c.Kind))
        w->setFocusPolicy((c.Style & style::WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    else
        w->setFocusPolicy(Qt::NoFocus);
    // Applies the style now, so that the font and metrics read by FittedBaseUnits are the ones the
    // widget will be shown with.
    w->ensurePolished();
    return w;
}

QCheckBox* TemplateDialog::MakeCheckBox(const DialogControl& c, const QString& text) {
    auto* box = new QCheckBox(text, this);
    // One style object serves the dialog's check boxes. A widget does not own the style it is
    // given, so the dialog is made its parent and deletes it.
    if (!CheckStyle) {
        CheckStyle = new TemplateStyle;
        CheckStyle->setParent(this);
    }
    box->setStyle(CheckStyle);
    if (c.Style & style::BS_LEFTTEXT)
        box->setLayoutDirection(Qt::RightToLeft); // text first, box at the right
    return box;
}

QPushButton* TemplateDialog::MakeButton(const DialogControl& c, const QString& text) {
    auto* button = new QPushButton(text, this);
    // Lets Enter press whichever button has the focus; with the focus elsewhere, it presses the
    // default button.
    button->setAutoDefault(true);
    button->setDefault((c.Style & style::BS_TYPEMASK) == style::BS_DEFPUSHBUTTON);
    // Only OK and Cancel are connected here. Other buttons, such as Help in RecordDialog, are left
    // to the derived class.
    if (c.Id == IdOkButton)
        connect(button, &QPushButton::clicked, this, [this] { CmOk(); });
    else if (c.Id == IdCancelButton)
        connect(button, &QPushButton::clicked, this, &QDialog::reject);
    return button;
}

// A label's mnemonic leads to the control that follows it.
void TemplateDialog::LeadMnemonicsOn() {
    for (std::size_t i = 0; i < Widgets.size(); ++i) {
        auto* label = qobject_cast<QLabel*>(Widgets[i]);
        if (!label || Tpl.Controls[i].Text.find('&') == std::string_view::npos)
            continue;
        // Controls that take no focus are passed over, and the search ends at the first that does.
        // A label with none after it gets no buddy.
        for (std::size_t j = i + 1; j < Widgets.size(); ++j)
            if (TakesFocus(Tpl.Controls[j].Kind)) {
                label->setBuddy(Widgets[j]);
                break;
            }
    }
}

// Tab order is resource order.
void TemplateDialog::ChainTabOrder() {
    QWidget* previous = nullptr;
    for (std::size_t i = 0; i < Widgets.size(); ++i) {
        if (!TakesFocus(Tpl.Controls[i].Kind))
            continue;
        if (previous)
            QWidget::setTabOrder(previous, Widgets[i]);
        previous = Widgets[i];
    }
}

// Starts from the font's own units and only ever raises them, until the largest demand of any
// measured control is met. A single pair of units for the whole dialog keeps the template's
// proportions, where widening one control alone could make it overlap its neighbours.
QPointF TemplateDialog::FittedBaseUnits() const {
    QPointF base = DialogBaseUnits(font());
    // One pixel to spare: edges are rounded separately.
    auto widen = [&base](double needPixels, int units) {
        // Solves units * base / 4 >= need + 1 for the base. A text of 69 pixels in a control 40
        // units wide needs 4 * 70 / 40 = 7. A size of zero is skipped, as it would divide by zero.
        if (units > 0)
            base.setX(std::max(base.x(), 4.0 * (needPixels + 1.0) / units));
    };
    auto heighten = [&base](double needPixels, int units) {
        if (units > 0)
            base.setY(std::max(base.y(), 8.0 * (needPixels + 1.0) / units));
    };
    for (std::size_t i = 0; i < Widgets.size(); ++i) {
        const DialogControl& c = Tpl.Controls[i];
        QWidget* w = Widgets[i];
        const QFontMetricsF fm(w->font());
        const QString shown = ShownText(QString::fromUtf8(c.Text.data(), static_cast<qsizetype>(c.Text.size())));
        switch (c.Kind) {
        case ControlKind::Static:
            widen(fm.horizontalAdvance(shown), c.Width);
            heighten(fm.height(), c.Height);
            break;
        case ControlKind::GroupBox:
            widen(GroupTitleRight(static_cast<QGroupBox*>(w)), c.Width);
            break;
        case ControlKind::CheckBox:
            widen(CheckBoxWidth(static_cast<QCheckBox*>(w), shown), c.Width);
            heighten(w->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, w), c.Height);
            heighten(fm.height(), c.Height);
            break;
        case ControlKind::PushButton: {
            // The margin and frame are counted on both sides of the text, hence twice in the width
            // below.
            const int margin = w->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w) +
                               w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
            widen(fm.horizontalAdvance(shown) + 2 * margin, c.Width);
            heighten(fm.height() + 4, c.Height);
            break;
        }
        case ControlKind::Edit:
            // A multi-line edit makes no demand, and a single-line one only on height: their
            // contents vary, and the edits limit the text to the box themselves.
            if (!(c.Style & style::ES_MULTILINE)) {
                const int frame = w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
                heighten(fm.height() + 2 * frame + 2, c.Height);
            }
            break;
        }
    }
    return base;
}

QRect TemplateDialog::MapDialogRect(int x, int y, int width, int height) const {
    auto px = [this](int units) { return static_cast<int>(std::lround(units * Base.x() / 4.0)); };
    auto py = [this](int units) { return static_cast<int>(std::lround(units * Base.y() / 8.0)); };
    const int left = px(x), top = py(y);
    // Both edges are rounded and the size is their difference, so that controls that touch in the
    // template also touch on screen. With a base of 7, x = 3 and width = 3 give edges 5.25 and
    // 10.5, rounded to 5 and 11, so the width is 6. Rounding the width alone would give 5 and
    // leave a gap before a neighbour at x = 6.
    return {left, top, px(x + width) - left, py(y + height) - top};
}

void TemplateDialog::Layout() {
    // Must come first, because MapDialogRect converts with Base.
    Base = FittedBaseUnits();
    for (std::size_t i = 0; i < Widgets.size(); ++i) {
        const DialogControl& c = Tpl.Controls[i];
        Widgets[i]->setGeometry(MapDialogRect(c.X, c.Y, c.Width, c.Height));
    }
    setFixedSize(MapDialogRect(0, 0, Tpl.Width, Tpl.Height).size());
}

// Returns null for an id the template does not have; if an id occurs twice, the first control is
// found.
QWidget* TemplateDialog::Control(int id) const {
    for (std::size_t i = 0; i < Widgets.size(); ++i)
        if (Tpl.Controls[i].Id == id)
            return Widgets[i];
    return nullptr;
}

void TemplateDialog::CmOk() {
    // Runs before accept, so the data is already up to date when Execute returns IDOK.
    TransferOut();
    accept();
}

int TemplateDialog::Execute(Prompts& prompts) {
    // The widgets are filled before SetupWindow, which can therefore rely on their contents.
    TransferIn();
    SetupWindow();
    if (QWidget* owner = parentWidget()) {
        // The template's position is relative to the top left of the owner's client area and is in
        // dialog units. Without an owner, no position is set here.
        const QRect at = MapDialogRect(Tpl.X, Tpl.Y, 0, 0);
        move(owner->mapToGlobal(QPoint(0, 0)) + at.topLeft());
    }
    for (std::size_t i = 0; i < Widgets.size(); ++i)
        if (Widgets[i]->focusPolicy() == Qt::StrongFocus && !Widgets[i]->isHidden() && Widgets[i]->isEnabled()) {
            // The tab reason makes a line edit select its text, as if the user had tabbed into it.
            Widgets[i]->setFocus(Qt::TabFocusReason);
            break;
        }
    // Any result other than Accepted, such as from Escape or the close button, counts as cancel.
    return prompts.Exec(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

} // namespace porchlit
