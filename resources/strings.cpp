/*
 * Keeps the status-bar hints in one table and finds them by number. A command's hint is stored
 * under the command itself, a popup's under the number PopupHintId works out, and the system
 * menu's under literal numbers. LoadString is the plain lookup; HintText builds on it, ruling out
 * commands that have no hint of their own and limiting the length.
 */
#include "resources/strings.h"

#include "resources/commands.h"
#include "resources/menus.h"

namespace porchlit {

namespace {

// "advertisment" and "one on top another" are the hints as they have always read.
constexpr StringEntry Strings[] = {
    {100, "File and print commands"},
    {CM_FILENEW, "Create a new file"},
    {CM_FILEOPEN, "Open an existing file"},
    {CM_FILEOPENSHEET, "Make flyers from the rows of a listing sheet"},
    {CM_FILECLOSE, "Close the current file"},
    {CM_FILESAVE, "Save the current file"},
    {CM_FILESAVEAS, "Save the current file with a different name"},
    {CM_FILESAVEINI, "Save Ini File Parameters from current file"},
    {CM_FILEPRINTSETUP, "Setup printer options"},
    {CM_FILEPRINT, "Print the current file"},

    {119, "Edit Porchlit information"},
    {CM_EDITPROPERTY, "Edit property and Realtor"},
    {CM_EDITLOANPROGRAMS, "Edit loan facts, figures and percentages"},
    {CM_EDITSPECIALAD, "Edit special advertisment"},
    {CM_FILEOWNER, "Edit the name and company on the banker line"},

    {129, "Sections to include/exclude"},
    {CM_INCLUDETITLE, "Include/exclude title"},
    {CM_INCLUDEREALTOR, "Include/exclude Realtor"},
    {CM_INCLUDEDISCLAIMER, "Include/exclude disclaimer"},
    {CM_INCLUDESPECIAL, "Include/exclude special ad"},
    {CM_INCLUDEFOOTNOTE, "Include/exclude footnotes"},

    {139, "Select Fonts"},
    {CM_FONTTITLE, "Change title font"},
    {CM_FONTPROPERTY, "Change property font"},
    {CM_FONTREALTOR, "Change Realtor font"},
    {CM_FONTTABLEROWHEADING, "Change table row title font"},
    {CM_FONTTABLECOLHEADING, "Change table column title font"},
    {CM_FONTTABLEVALUE, "Change table value font"},
    {CM_FONTDISCLAIMER, "Change disclaimer font"},
    {CM_FONTBANKER, "Change Mortgage Banker font"},
    {CM_FONTSPECIAL, "Change special ad font"},
    {CM_FONTFOOTNOTE, "Change footnotes font"},

    {159, "Change view"},
    {CM_VIEWPAGEWIDTH, "View page at full width"},
    {CM_VIEWWHOLEPAGE, "View whole page"},

    {169, "Help"},
    {CM_HELPCONTENTS, "Help Table of Contents"},
    {CM_HELPSEARCH, "Search for a topic"},
    {CM_HELPUSING, "How to use Windows(tm) Help"},
    {CM_HELPABOUT, "About Porchlit"},

    {CM_EXIT, "Close Porchlit"},

    {24360, "File window control"},
    {CM_CASCADECHILDREN, "Cascade each file so a corner is in view"},
    {CM_TILECHILDREN, "Tile open files side-by-side"},
    {CM_TILECHILDRENHORIZ, "Tiles open files one on top another"},
    {CM_ARRANGEICONS, "Straighten up iconified files"},
    {CM_CLOSECHILDREN, "Closes all files"},

    // The system menu.
    {61439, "Commands for manipulating this and other windows"},
    {61440, "Resize this window"},
    {61456, "Move the window to a different screen location"},
    {61472, "Collapse this window to an icon"},
    {61488, "Expand this window to full screen size"},
    {61504, "Switch to next window"},
    {61520, "Switch to previous window"},
    {61536, "Close this window"},
    {61728, "Restore this window to normal size"},
    {61744, "Switch to another task"},
};

} // namespace

std::span<const StringEntry> StringTable() {
    return Strings;
}

// Scans from the top, so entries may stand in any order, but of two with the same number only the
// first is found. The returned view points at a string literal and stays valid. nullopt tells a
// missing number apart from an empty text.
std::optional<std::string_view> LoadString(int id) {
    for (const StringEntry& entry : Strings)
        if (entry.Id == id)
            return entry.Text;
    return std::nullopt;
}

std::string_view HintText(int command) {
    // Separators carry command 0. Both cases are settled before the lookup, so a table entry with
    // such a number would not be shown.
    if (command == 0 || IsWindowListCommand(command))
        return {};
    std::string_view text = LoadString(command).value_or(std::string_view{});
    // The limit counts bytes; the table's texts are plain ASCII, so a cut falls between
    // characters. Shorter texts, the empty one included, pass unchanged.
    return text.substr(0, HintMaxLength);
}

// Leading separators are skipped, since their command 0 would give -1. If the first real item had
// command 120, the result would be 119, the entry "Edit Porchlit information".
int PopupHintId(const MenuPopup& popup) {
    for (const MenuItem& item : popup.Items)
        if (!item.IsSeparator())
            return item.Command - 1;
    // Reached when a popup has no items or only separators. HintText answers 0 with an empty text.
    return 0;
}

} // namespace porchlit
