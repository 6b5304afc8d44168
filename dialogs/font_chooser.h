#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "dialogs/font_catalogue.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace porchlit {

class Prompts;

// What the font chooser edits: a face by name, a size in points, a weight
// (400 regular, 700 bold, others as the face has them), the effects, a
// colour (0x00BBGGRR) and the face's character set (0, or 2 for symbols).
struct FontChoice {
    QString FaceName;
    int PointSize = 12;
    int Weight = 400;
    bool Italic = false;
    bool Underline = false;
    bool Strikeout = false;
    std::uint32_t Color = 0;
    std::uint8_t CharSet = 0;
};

// Runs the chooser owned by `owner` on `choice` through the prompts; true
// and the new choice on OK, false and `choice` untouched otherwise.
bool ChooseFont(Prompts& prompts, QWidget* owner, FontChoice& choice);

inline constexpr int MinChooserPoints = 8;
inline constexpr int MaxChooserPoints = 32;

// Our font chooser: face, style and size lists, underline and strikeout,
// the colour list and a sample. No Help button.
class FontChooserDialog final : public QDialog {
    Q_OBJECT
public:
    // The chooser's own message boxes go through the prompts too.
    FontChooserDialog(Prompts& prompts, QWidget* parent, const FontChoice& initial);

    FontChoice Choice() const { return Result; }

    QListWidget* FaceList() const { return Faces; }
    QLineEdit* FaceEdit() const { return FaceName; }
    QListWidget* StyleList() const { return Styles; }
    QLineEdit* SizeEdit() const { return Size; }
    QListWidget* SizeList() const { return Sizes; }
    QCheckBox* UnderlineBox() const { return Underline; }
    QCheckBox* StrikeoutBox() const { return Strikeout; }
    QComboBox* ColorBox() const { return Colors; }
    QLabel* Sample() const { return SampleText; }
    QPushButton* OkButton() const { return Ok; }

    // Picks a face, a style (by its name in the list) or a size as a click would.
    bool SelectFace(const QString& face);
    bool SelectStyle(const QString& style);

private:
    // The constructor's steps: the controls, their first values, their links.
    void MakeLists(QGridLayout& grid);
    void MakeEffects(QGridLayout& grid);
    void MakeSample(QGridLayout& grid);
    void MakeButtons(QGridLayout& grid);
    void FillFaces(const FontChoice& initial);
    void FillColors(const FontChoice& initial);
    void ShowEffectsAndSize(const FontChoice& initial);
    void ConnectControls();

    void FillStyles(int weight, bool italic);
    void FaceTyped(const QString& text);
    void UpdateSample();
    void CmOk();
    QString CurrentFace() const;

    Prompts& Ui;
    FontChoice Result;
    QListWidget* Faces;
    QLineEdit* FaceName;
    QListWidget* Styles;
    QLineEdit* Size;
    QListWidget* Sizes;
    QCheckBox* Underline;
    QCheckBox* Strikeout;
    QComboBox* Colors;
    QLabel* SampleText;
    QPushButton* Ok;
    bool Syncing = false;
};

} // namespace porchlit
