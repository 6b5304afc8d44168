/*
 * Builds the font chooser's lists of faces, styles and colours. ScalableFaces crosses Qt's family
 * list with the outline families fontconfig reports, because the font format is read from
 * fontconfig while Qt is asked about privacy and smooth scaling. FaceCharSet and FaceStyles first
 * resolve a name to the family Qt really draws it with, so a face that is not installed still gets
 * answers. No font list is kept between calls, so a caller that needs one twice should hold on to
 * it.
 */
#include "dialogs/font_catalogue.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRegularExpression>
#include <QSet>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <utility>

#include "dialogs/record_edits.h"
#include "flyer/flyer_record.h"

namespace porchlit {

namespace {

// Red sits in the low byte, so Maroon, 0x000080, is red 128 with no green or blue.
constexpr std::array<StandardColor, 16> Palette{{
    {"Black", 0x000000},
    {"Maroon", 0x000080},
    {"Green", 0x008000},
    {"Olive", 0x008080},
    {"Navy", 0x800000},
    {"Purple", 0x800080},
    {"Teal", 0x808000},
    {"Gray", 0x808080},
    {"Silver", 0xC0C0C0},
    {"Red", 0x0000FF},
    {"Lime", 0x00FF00},
    {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},
    {"Fuchsia", 0xFF00FF},
    {"Aqua", 0xFFFF00},
    {"White", 0xFFFFFF},
}};

// Qt tells apart families of the same name by their foundry: "Name [foundry]".
QString WithoutFoundry(const QString& family) {
    // Only a bracketed part at the very end goes: "Courier [misc]" becomes "Courier".
    static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\]]*\\]$"));
    QString name = family;
    name.remove(foundry);
    return name;
}

// Family names of the installed TrueType and OpenType (CFF) fonts.
QSet<QString> OutlineFamilies() {
    QSet<QString> names;
    FcPattern* pattern = FcPatternCreate();
    // FcFontList fills in just the properties named here, so each one read below has to be listed.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, FC_SCALABLE, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    if (fonts) {
        for (int i = 0; i < fonts->nfont; ++i) {
            FcPattern* font = fonts->fonts[i];
            FcBool scalable = FcFalse;
            FcChar8* format = nullptr;
            if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable)
                continue;
            if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch)
                continue;
            const QByteArray fmt(reinterpret_cast<const char*>(format));
            if (fmt != "TrueType" && fmt != "CFF")
                continue;
            FcChar8* family = nullptr;
            // A font may carry several family names, for instance in different languages; taking
            // each lets Qt's name match whichever it uses.
            for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &family) == FcResultMatch; ++n)
                names.insert(QString::fromUtf8(reinterpret_cast<const char*>(family)));
        }
        // The strings read above belong to the set, so they are copied into QString before it
        // goes.
        FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return names;
}

QString ResolvedFamily(const QString& face) {
    return QFontInfo(QFont(face)).family();
}

} // namespace

QStringList ScalableFaces() {
    const QSet<QString> outline = OutlineFamilies();
    QSet<QString> seen;
    QStringList faces;
    for (const QString& family : QFontDatabase::families()) {
        const QString name = WithoutFoundry(family);
        // The outline and seen checks use the name without its foundry, while Qt's own queries
        // take the full one. The same name from two foundries gives one entry.
        if (seen.contains(name) || !outline.contains(name) || QFontDatabase::isPrivateFamily(family) ||
            !QFontDatabase::isSmoothlyScalable(family))
            continue;
        // The record keeps a face in 31 Windows-1252 characters.
        if (!FitsAnsi(name) || ToAnsi(name).Text.size() >= sizeof(FontSpec::FaceName))
            continue;
        seen.insert(name);
        faces << name;
    }
    faces.sort(Qt::CaseInsensitive);
    return faces;
}

std::uint8_t FaceCharSet(const QString& face) {
    return QFontDatabase::writingSystems(ResolvedFamily(face)).contains(QFontDatabase::Symbol) ? 2 : 0;
}

std::span<const StandardColor> StandardColors() {
    return Palette;
}

std::vector<FaceStyle> FaceStyles(const QString& face) {
    // The four every face can be drawn in, then the face's own other weights.
    std::vector<FaceStyle> entries{{QStringLiteral("Regular"), 400, false},
                                   {QStringLiteral("Italic"), 400, true},
                                   {QStringLiteral("Bold"), 700, false},
                                   {QStringLiteral("Bold Italic"), 700, true}};
    const QString family = ResolvedFamily(face);
    std::vector<FaceStyle> extra;
    for (const QString& style : QFontDatabase::styles(family)) {
        const int w = QFontDatabase::weight(family, style);
        const bool i = QFontDatabase::italic(family, style);
        // Weight and slant alone decide a duplicate: a style called Book at 400 upright is dropped
        // because Regular covers it.
        auto same = [&](const FaceStyle& e) { return e.Weight == w && e.Italic == i; };
        // Qt answers a negative weight for a style it cannot find.
        if (w <= 0 || std::any_of(entries.begin(), entries.end(), same) ||
            std::any_of(extra.begin(), extra.end(), same))
            continue;
        extra.push_back({style, w, i});
    }
    // Pairs compare weight first, then upright before italic: 300, 300 italic, 500.
    std::sort(extra.begin(), extra.end(), [](const FaceStyle& a, const FaceStyle& b) {
        return std::pair(a.Weight, a.Italic) < std::pair(b.Weight, b.Italic);
    });
    entries.insert(entries.end(), extra.begin(), extra.end());
    return entries;
}

} // namespace porchlit
