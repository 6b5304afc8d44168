/*
 * Runs a modal font dialog on a copy of the caller's choice and hands back the edited copy only on
 * OK. The constructor builds the controls, fills them, connects them and then selects the starting
 * face, so that this selection already runs through the handlers. From there the handlers keep
 * each list and its edit in step and redraw the sample, with Syncing stopping a list's handler
 * from writing over text being typed. Result holds the starting choice, and serves as the fallback
 * for face and style, until CmOk has checked size and face and stores the controls' values.
 */
#include "dialogs/font_chooser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <utility>

#include "dialogs/font_catalogue.h"
#include "dialogs/message_box.h"
#include "dialogs/prompts.h"
#include "dialogs/record_edits.h"

namespace porchlit {

namespace {

constexpr std::array<int, 14> ListedSizes{8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 32};

// The red byte is lowest in the record's colour: 0x000080 gives QColor(128, 0, 0).
QColor FromColorRef(std::uint32_t c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QFont SampleFont(const FontChoice& c) {
    QFont font(c.FaceName);
    // Qt refuses a point size of zero or less and a weight outside 1 to 1000, so both are clamped
    // first.
    font.setPointSize(std::clamp(c.PointSize, 1, 200));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(c.Weight, 1, 1000)));
    font.setItalic(c.Italic);
    font.setUnderline(c.Underline);
    font.setStrikeOut(c.Strikeout);
    return font;
}

QIcon Swatch(std::uint32_t color) {
    QPixmap pixmap(24, 12);
    pixmap.fill(FromColorRef(color));
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    // The outline reaches one pixel past the given size, so 23 by 11 frames the whole 24 by 12
    // pixmap; the frame keeps White visible on a light list.
    p.drawRect(0, 0, 23, 11);
    return QIcon(pixmap);
}

} // namespace

bool ChooseFont(Prompts& prompts, QWidget* owner, FontChoice& choice) {
    FontChooserDialog dialog(prompts, owner, choice);
    if (prompts.Exec(dialog) != QDialog::Accepted)
        return false;
    choice = dialog.Choice();
    return true;
}

FontChooserDialog::FontChooserDialog(Prompts& prompts, QWidget* parent, const FontChoice& initial)
    : QDialog(parent), Ui(prompts), Result(initial) {
    setWindowTitle(QStringLiteral("Font"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    auto* grid = new QGridLayout(this);
    MakeLists(*grid);
    MakeEffects(*grid);
    MakeSample(*grid);
    MakeButtons(*grid);

    FillFaces(initial);
    FillColors(initial);
    ShowEffectsAndSize(initial);
    ConnectControls();

    // With the handlers connected, this also fills the name box and the styles. The calls after it
    // cover an empty name, which selects no row, and put back the record's own spelling where the
    // list's differs in case.
    SelectFace(initial.FaceName);
    FillStyles(initial.Weight, initial.Italic);
    FaceName->setText(initial.FaceName);
    UpdateSample();
    FaceName->setFocus();
}

// The face, style and size columns, each under its label.
void FontChooserDialog::MakeLists(QGridLayout& grid) {
    FaceName = new QLineEdit(this);
    TakeTypingOnly(FaceName);
    Faces = new QListWidget(this);
    auto* faceLabel = new QLabel(QStringLiteral("&Font:"), this);
    faceLabel->setBuddy(FaceName);

    Styles = new QListWidget(this);
    auto* styleLabel = new QLabel(QStringLiteral("Font St&yle:"), this);
    styleLabel->setBuddy(Styles);

    Size = new QLineEdit(this);
    TakeTypingOnly(Size);
    // The validator lets 0 to 999 through because a size is typed digit by digit: "1" must be
    // allowed on the way to "12". CmOk checks the real range.
    Size->setValidator(new QIntValidator(0, 999, Size));
    Sizes = new QListWidget(this);
    auto* sizeLabel = new QLabel(QStringLiteral("&Size:"), this);
    sizeLabel->setBuddy(Size);
    for (int s : ListedSizes)
        Sizes->addItem(QString::number(s));

    Faces->setMinimumWidth(220);
    Styles->setFixedWidth(140);
    Size->setFixedWidth(70);
    Sizes->setFixedWidth(70);
    Faces->setFixedHeight(160);
    Sizes->setFixedHeight(160);

    grid.addWidget(faceLabel, 0, 0);
    grid.addWidget(FaceName, 1, 0);
    grid.addWidget(Faces, 2, 0);
    grid.addWidget(styleLabel, 0, 1);
    grid.addWidget(Styles, 1, 1, 2, 1);
    grid.addWidget(sizeLabel, 0, 2);
    grid.addWidget(Size, 1, 2);
    grid.addWidget(Sizes, 2, 2);
}

void FontChooserDialog::MakeEffects(QGridLayout& grid) {
    auto* effects = new QGroupBox(QStringLiteral("Effects"), this);
    auto* effectsLayout = new QVBoxLayout(effects);
    Strikeout = new QCheckBox(QStringLiteral("Stri&keout"), effects);
    Underline = new QCheckBox(QStringLiteral("&Underline"), effects);
    Colors = new QComboBox(effects);
    auto* colorLabel = new QLabel(QStringLiteral("&Color:"), effects);
    colorLabel->setBuddy(Colors);
    effectsLayout->addWidget(Strikeout);
    effectsLayout->addWidget(Underline);
    effectsLayout->addWidget(colorLabel);
    effectsLayout->addWidget(Colors);
    grid.addWidget(effects, 3, 0);
}

void FontChooserDialog::MakeSample(QGridLayout& grid) {
    auto* sample = new QGroupBox(QStringLiteral("Sample"), this);
    auto* sampleLayout = new QVBoxLayout(sample);
    SampleText = new QLabel(QStringLiteral("AaBbYyZz"), sample);
    SampleText->setAlignment(Qt::AlignCenter);
    SampleText->setMinimumSize(200, 80);
    SampleText->setTextFormat(Qt::PlainText);
    sampleLayout->addWidget(SampleText);
    grid.addWidget(sample, 3, 1, 1, 2);
}

void FontChooserDialog::MakeButtons(QGridLayout& grid) {
    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    Ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    Ok->setDefault(true);
    // OK goes to CmOk, not straight to accept, so a bad size or name leaves the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &FontChooserDialog::CmOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid.addWidget(buttons, 0, 3, 3, 1, Qt::AlignTop);
}

// Faces, with the record's own face under its own name even when it is
// not installed and stands for another (Arial drawn as Liberation Sans).
void FontChooserDialog::FillFaces(const FontChoice& initial) {
    QStringList faces = ScalableFaces();
    // Ignoring case stops a record's "ARIAL" from being listed beside "Arial". Without the added
    // entry, CmOk would refuse the record's own face.
    if (!initial.FaceName.isEmpty() && !faces.contains(initial.FaceName, Qt::CaseInsensitive)) {
        faces << initial.FaceName;
        // The order matters for typing as well: a name sorts before longer names that begin with
        // it, so typing "Arial" reaches Arial and not Arial Black.
        faces.sort(Qt::CaseInsensitive);
    }
    Faces->addItems(faces);
}

// Colours: the sixteen, and the record's own when it is none of them.
void FontChooserDialog::FillColors(const FontChoice& initial) {
    for (const StandardColor& c : StandardColors())
        Colors->addItem(Swatch(c.Color), QString::fromLatin1(c.Name), QVariant::fromValue<uint>(c.Color));
    // Items and search both hold a uint, so the variants compare equal. A colour outside the
    // sixteen, such as 0x123456, becomes the entry at index 16, and CmOk reads it back unchanged.
    int colorIndex = Colors->findData(QVariant::fromValue<uint>(initial.Color));
    if (colorIndex < 0) {
        Colors->addItem(Swatch(initial.Color), QStringLiteral("Custom"), QVariant::fromValue<uint>(initial.Color));
        colorIndex = Colors->count() - 1;
    }
    Colors->setCurrentIndex(colorIndex);
}

void FontChooserDialog::ShowEffectsAndSize(const FontChoice& initial) {
    Underline->setChecked(initial.Underline);
    Strikeout->setChecked(initial.Strikeout);
    // setText does not apply the chooser's range: a record at 6 points shows 6, and OK is refused
    // until the size is changed.
    Size->setText(QString::number(initial.PointSize));
    if (auto found = Sizes->findItems(Size->text(), Qt::MatchExactly); !found.isEmpty())
        Sizes->setCurrentItem(found.first());
}

// A pick in one control shows in its partner (a face list and its edit, a
// size list and its edit), and every change redraws the sample.
void FontChooserDialog::ConnectControls() {
    connect(Faces, &QListWidget::currentTextChanged, this, [this](const QString& face) {
        if (Syncing)
            return;
        Syncing = true;
        FaceName->setText(face);
        Syncing = false;
        // The current style is read before FillStyles clears the list, so weight and slant carry
        // over to the new face: Bold stays Bold.
        const QListWidgetItem* style = Styles->currentItem();
        FillStyles(style ? style->data(Qt::UserRole).toInt() : Result.Weight,
                   style ? style->data(Qt::UserRole + 1).toBool() : Result.Italic);
        UpdateSample();
    });
    // textEdited fires for typing but not for setText, so filling an edit from its list does not
    // come back here.
    connect(FaceName, &QLineEdit::textEdited, this, &FontChooserDialog::FaceTyped);
    connect(Styles, &QListWidget::currentRowChanged, this, [this] { UpdateSample(); });
    connect(Sizes, &QListWidget::currentTextChanged, this, [this](const QString& s) {
        if (Syncing || s.isEmpty())
            return;
        Syncing = true;
        Size->setText(s);
        Syncing = false;
        UpdateSample();
    });
    connect(Size, &QLineEdit::textEdited, this, [this](const QString& s) {
        // Syncing keeps the row change from writing to the box being typed in. "14" selects its
        // row; "13" has none, so the list loses its selection but 13 stays a valid size.
        Syncing = true;
        const auto found = Sizes->findItems(s, Qt::MatchExactly);
        Sizes->setCurrentItem(found.isEmpty() ? nullptr : found.first());
        Syncing = false;
        UpdateSample();
    });
    connect(Underline, &QCheckBox::toggled, this, [this] { UpdateSample(); });
    connect(Strikeout, &QCheckBox::toggled, this, [this] { UpdateSample(); });
    connect(Colors, &QComboBox::currentIndexChanged, this, [this] { UpdateSample(); });
}

// The selection runs the Faces handler unless the row is already current. Without a match the old
// selection stays.
bool FontChooserDialog::SelectFace(const QString& face) {
    const auto found = Faces->findItems(face, Qt::MatchFixedString); // case-insensitive
    if (found.isEmpty())
        return false;
    Faces->setCurrentItem(found.first());
    Faces->scrollToItem(found.first());
    return true;
}

bool FontChooserDialog::SelectStyle(const QString& style) {
    const auto found = Styles->findItems(style, Qt::MatchFixedString);
    if (found.isEmpty())
        return false;
    Styles->setCurrentItem(found.first());
    return true;
}

// Empty when no row is selected; FillStyles and UpdateSample then use Result.FaceName.
QString FontChooserDialog::CurrentFace() const {
    const QListWidgetItem* item = Faces->currentItem();
    return item ? item->text() : QString();
}

void FontChooserDialog::FaceTyped(const QString& text) {
    // Typing a name picks the first face that starts with it.
    if (text.isEmpty())
        return;
    for (int i = 0; i < Faces->count(); ++i)
        if (Faces->item(i)->text().startsWith(text, Qt::CaseInsensitive)) {
            // Without the flag the Faces handler would replace a typed "Ar" with "Arial". Since
            // that handler then returns early, its work on styles and sample is repeated here.
            Syncing = true;
            Faces->setCurrentRow(i);
            Faces->scrollToItem(Faces->item(i));
            Syncing = false;
            const QListWidgetItem* style = Styles->currentItem();
            FillStyles(style ? style->data(Qt::UserRole).toInt() : Result.Weight,
                       style ? style->data(Qt::UserRole + 1).toBool() : Result.Italic);
            UpdateSample();
            return;
        }
}

void FontChooserDialog::FillStyles(int weight, bool italic) {
    const std::vector<FaceStyle> entries = FaceStyles(CurrentFace().isEmpty() ? Result.FaceName : CurrentFace());
    const bool wasSyncing = std::exchange(Syncing, true);
    Styles->clear();
    int select = -1, nearest = 0, nearestDistance = 1 << 20;
    for (const FaceStyle& e : entries) {
        auto* item = new QListWidgetItem(e.Name, Styles);
        item->setData(Qt::UserRole, e.Weight);
        item->setData(Qt::UserRole + 1, e.Italic);
        const int row = Styles->count() - 1;
        if (e.Weight == weight && e.Italic == italic)
            select = row;
        // The 10000 for a different slant outweighs the usual weight differences, so italic stays
        // italic. For 550 upright, Regular and Bold are both 150 away; the strict comparison below
        // keeps Regular, the earlier row.
        const int distance = std::abs(e.Weight - weight) + (e.Italic == italic ? 0 : 10000);
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = row;
        }
    }
    Styles->setCurrentRow(select >= 0 ? select : nearest);
    Syncing = wasSyncing;
}

void FontChooserDialog::UpdateSample() {
    FontChoice c;
    c.FaceName = CurrentFace().isEmpty() ? Result.FaceName : CurrentFace();
    bool ok = false;
    const int points = Size->text().toInt(&ok);
    // A size that is half typed or out of range draws at 12 points, in the sample only: "1" on the
    // way to "14" does not upset it.
    c.PointSize = ok && points >= MinChooserPoints && points <= MaxChooserPoints ? points : 12;
    if (const QListWidgetItem* style = Styles->currentItem()) {
        c.Weight = style->data(Qt::UserRole).toInt();
        c.Italic = style->data(Qt::UserRole + 1).toBool();
    }
    c.Underline = Underline->isChecked();
    c.Strikeout = Strikeout->isChecked();
    SampleText->setFont(SampleFont(c));
    QPalette palette = SampleText->palette();
    palette.setColor(QPalette::WindowText, FromColorRef(Colors->currentData().toUInt()));
    SampleText->setPalette(palette);
}

// Nothing goes into Result until both size and name pass, so a refused OK leaves it as it was.
void FontChooserDialog::CmOk() {
    bool ok = false;
    const int points = Size->text().toInt(&ok);
    if (!ok || points < MinChooserPoints || points > MaxChooserPoints) {
        MessageBox(Ui, this,
                   QStringLiteral("Size must be between %1 and %2 points.").arg(MinChooserPoints).arg(MaxChooserPoints),
                   QStringLiteral("Font"), MB_OK | MB_ICONEXCLAMATION);
        Size->setFocus();
        Size->selectAll();
        return;
    }
    // The face is the one the name box names; a prefix only points the list at it.
    const auto named = Faces->findItems(FaceName->text().trimmed(), Qt::MatchFixedString); // case-insensitive
    // The list's spelling wins: with Arial in the list, "arial" with spaces around it is stored as
    // "Arial".
    const QString face = named.isEmpty() ? QString() : named.first()->text();
    if (face.isEmpty()) {
        MessageBox(Ui, this, QStringLiteral("There is no font with that name.\rChoose a font from the list of fonts."),
                   QStringLiteral("Font"), MB_OK | MB_ICONEXCLAMATION);
        FaceName->setFocus();
        return;
    }
    Result.FaceName = face;
    Result.PointSize = points;
    // The stored weight is that of the selected row, so a record weight that FillStyles matched to
    // a near style becomes that style's weight on OK.
    if (const QListWidgetItem* style = Styles->currentItem()) {
        Result.Weight = style->data(Qt::UserRole).toInt();
        Result.Italic = style->data(Qt::UserRole + 1).toBool();
    }
    Result.Underline = Underline->isChecked();
    Result.Strikeout = Strikeout->isChecked();
    Result.Color = Colors->currentData().toUInt();
    Result.CharSet = FaceCharSet(face);
    accept();
}

} // namespace porchlit
