#pragma once

#include <array>
#include <string_view>

namespace porchlit {

// Dialog 500, the About box. Geometry in dialog units.
struct AboutTemplate {
    int Id = 500;
    std::string_view Caption = "About Porchlit";
    int X = 18, Y = 18, Width = 208, Height = 110;
    struct Button {
        int Id;
        std::string_view Text;
        int X, Y, Width, Height;
    };
    Button Ok{1, "OK", 106, 94, 100, 14};
};
inline constexpr AboutTemplate AboutDialogTemplate{};

// The ten lines the About box paints in yellow on black; line 0 is the version.
inline constexpr std::array<std::string_view, 10> AboutLines = {
    "Porchlit - Version " PORCHLIT_VERSION,
    "Open-house flyers",
    "for real-estate agents",
    "and mortgage bankers.",
    "",
    "Fixed, ARM and FHA loans",
    "Cash at closing, monthly payment and the income",
    "a buyer needs, side by side on one page.",
    "Your name and company: [Owner] in PORCHLIT.INI.",
    "Press Help in any dialog for its topic.",
};

// Where line i goes, in pixels of the dialog's client area: beside the
// logo for the first six, below it for the rest.
struct AboutLinePos {
    int X, Y;
};
inline constexpr AboutLinePos AboutLinePosition(int i) {
    return i < 6 ? AboutLinePos{158, 10 + 16 * i} : AboutLinePos{10, 15 + 16 * i};
}

} // namespace porchlit
