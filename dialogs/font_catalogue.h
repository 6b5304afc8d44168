#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <span>
#include <vector>

namespace porchlit {

// What the font chooser offers, from the system's font catalogue
// (fontconfig and Qt's font database): faces, their styles, and colours.

// The faces the chooser offers: scalable TrueType and OpenType faces whose
// names a record can hold, sorted.
QStringList ScalableFaces();

// 2 for a symbol face, 0 otherwise. A face that is not installed answers
// for the face it is mapped to.
std::uint8_t FaceCharSet(const QString& face);

struct StandardColor {
    const char* Name;
    std::uint32_t Color; // 0x00BBGGRR
};
// The sixteen colours of the colour list, in its order.
std::span<const StandardColor> StandardColors();

// A style a face can be chosen in: its name in the style list, its
// weight (400 regular, 700 bold, others as the face has them) and slant.
struct FaceStyle {
    QString Name;
    int Weight;
    bool Italic;
};
// Regular, Italic, Bold and Bold Italic, which every face can be drawn
// in, then the face's own other weights, lightest first.
std::vector<FaceStyle> FaceStyles(const QString& face);

} // namespace porchlit
