#pragma once

namespace porchlit {

// Every command the menus, the tool bar, the status-bar hints and the
// handlers share. A tool-bar glyph and a hint string carry the number of
// their command.
enum Command : int {
    CM_FILENEW = 101,
    CM_FILEOPEN = 102,
    CM_FILECLOSE = 103,
    CM_FILESAVE = 104,
    CM_FILESAVEAS = 105,
    CM_FILESAVEINI = 106,
    CM_FILEPRINTSETUP = 107,
    CM_FILEPRINT = 108,
    CM_FILEOPENSHEET = 109, // flyers from the rows of a listing sheet

    CM_EDITPROPERTY = 120,
    CM_EDITLOANPROGRAMS = 121,
    CM_EDITSPECIALAD = 122,
    CM_FILEOWNER = 123, // in the File menu: the banker line's name and company

    CM_INCLUDETITLE = 130,
    CM_INCLUDEREALTOR = 131,
    CM_INCLUDEDISCLAIMER = 132,
    CM_INCLUDESPECIAL = 133,
    CM_INCLUDEFOOTNOTE = 134,

    // Fonts: 140 + the section's font slot.
    CM_FONTTITLE = 140,
    CM_FONTPROPERTY = 141,
    CM_FONTREALTOR = 142,
    CM_FONTTABLEROWHEADING = 143,
    CM_FONTTABLECOLHEADING = 144,
    CM_FONTTABLEVALUE = 145,
    CM_FONTDISCLAIMER = 146,
    CM_FONTBANKER = 147,
    CM_FONTSPECIAL = 148,
    CM_FONTFOOTNOTE = 149,

    CM_VIEWPAGEWIDTH = 160,
    CM_VIEWWHOLEPAGE = 161,

    CM_HELPCONTENTS = 170,
    CM_HELPSEARCH = 171,
    CM_HELPUSING = 172,
    CM_HELPABOUT = 175,

    // The frame's and the MDI area's standard commands.
    CM_EXIT = 24310,
    CM_CASCADECHILDREN = 24361,
    CM_TILECHILDREN = 24362,      // side by side
    CM_TILECHILDRENHORIZ = 24363, // one above another
    CM_ARRANGEICONS = 24364,
    CM_CLOSECHILDREN = 24365,

    // Entries of the Window menu's list of open documents.
    CM_FIRSTWINDOW = 32001,
    CM_LASTWINDOW = 32009,
};

inline constexpr int FontCommand(int slot) {
    return CM_FONTTITLE + slot;
}
inline constexpr bool IsFontCommand(int id) {
    return id >= CM_FONTTITLE && id <= CM_FONTFOOTNOTE;
}
inline constexpr bool IsIncludeCommand(int id) {
    return id >= CM_INCLUDETITLE && id <= CM_INCLUDEFOOTNOTE;
}
inline constexpr bool IsViewCommand(int id) {
    return id == CM_VIEWPAGEWIDTH || id == CM_VIEWWHOLEPAGE;
}
inline constexpr bool IsWindowListCommand(int id) {
    return id > 32000 && id < 32010;
}

// Help requests, with the values the help viewer has always taken.
enum HelpCommand : unsigned {
    HELP_CONTEXT = 1,
    HELP_QUIT = 2,
    HELP_INDEX = 3,
    HELP_HELPONHELP = 4,
    HELP_PARTIALKEY = 0x0105,
};

// Help contexts of the editing dialogs.
inline constexpr unsigned long HelpPropertyInformation = 1;
inline constexpr unsigned long HelpLoanProgramCosts = 2;
inline constexpr unsigned long HelpSpecialAd = 3;
inline constexpr unsigned long HelpOwner = 4;
inline constexpr unsigned long HelpListingSheet = 5;

} // namespace porchlit
