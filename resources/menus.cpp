/*
 * Holds the two menu bars as constant tables and merges them into the popups a frame shows. Item
 * arrays are referred to by popups and popup arrays by menu resources, all through spans, so the
 * merge can hand out plain pointers that stay valid while the program runs. Each popup's group
 * decides which of the two menus supplies that part of the bar. A separate table ties commands to
 * their keys.
 */
#include "resources/menus.h"

#include "resources/commands.h"

namespace porchlit {

namespace {

constexpr MenuItem Separator{"", 0};

// ---- menu 90 -----------------------------------------------------------------

constexpr MenuItem FrameFile[] = {
    {"&New", CM_FILENEW},
    {"&Open...", CM_FILEOPEN},
    {"Open &Listing Sheet...", CM_FILEOPENSHEET},
    Separator,
    {"&Your Name && Company...", CM_FILEOWNER},
    Separator,
    {"E&xit", CM_EXIT},
};

// Both menus refer to this one array, so a change here shows with and without a document open.
constexpr MenuItem HelpItems[] = {
    {"&Contents", CM_HELPCONTENTS},     {"&Search for Help on ...", CM_HELPSEARCH},
    {"&How to use Help", CM_HELPUSING}, Separator,
    {"&About...", CM_HELPABOUT},
};

constexpr MenuPopup FramePopups[] = {
    {"&File", MenuGroup::File, FrameFile},
    {"&Help", MenuGroup::Help, HelpItems},
};

// ---- menu 100 ----------------------------------------------------------------

constexpr MenuItem DocumentFile[] = {
    {"&New", CM_FILENEW},
    {"&Open...", CM_FILEOPEN},
    {"Open &Listing Sheet...", CM_FILEOPENSHEET},
    {"&Close", CM_FILECLOSE},
    Separator,
    {"&Save", CM_FILESAVE},
    {"Save &as...", CM_FILESAVEAS},
    Separator,
    {"&Your Name && Company...", CM_FILEOWNER},
    {"Save &Ini File", CM_FILESAVEINI},
    Separator,
    {"P&rint Setup...", CM_FILEPRINTSETUP},
    {"&Print...", CM_FILEPRINT},
    Separator,
    {"E&xit", CM_EXIT},
};

// The first item of a popup also fixes the number of the popup's own hint, which PopupHintId
// derives from it. Putting another command first means renumbering that hint in the string table.
constexpr MenuItem EditItems[] = {
    {"&Property && Realtor...", CM_EDITPROPERTY},
    {"&Loan Programs...", CM_EDITLOANPROGRAMS},
    {"&Special Ad...", CM_EDITSPECIALAD},
};

constexpr MenuItem IncludeItems[] = {
    {"&Title", CM_INCLUDETITLE},        {"&Realtor", CM_INCLUDEREALTOR},    {"&Disclaimer", CM_INCLUDEDISCLAIMER},
    {"&Special Ad", CM_INCLUDESPECIAL}, {"&Footnotes", CM_INCLUDEFOOTNOTE},
};

// The ten mnemonic letters all differ; Realtor holds R, so Row Titles answers to O. A new item
// needs a letter still unused here.
constexpr MenuItem FontItems[] = {
    {"&Title...", CM_FONTTITLE},
    {"&Property...", CM_FONTPROPERTY},
    {"&Realtor...", CM_FONTREALTOR},
    {"Table R&ow Titles...", CM_FONTTABLEROWHEADING},
    {"Table &Column Titles...", CM_FONTTABLECOLHEADING},
    {"Table &Values...", CM_FONTTABLEVALUE},
    {"&Disclaimer...", CM_FONTDISCLAIMER},
    {"&Mortgage Banker...", CM_FONTBANKER},
    {"&Special Ad...", CM_FONTSPECIAL},
    {"&Footnotes...", CM_FONTFOOTNOTE},
};

constexpr MenuItem ViewItems[] = {
    {"&Page Width", CM_VIEWPAGEWIDTH},
    {"&Whole Page", CM_VIEWWHOLEPAGE},
};

// "Casade" is how the menu has always spelled it.
constexpr MenuItem WindowItems[] = {
    {"&Casade", CM_CASCADECHILDREN},
    {"Tile &Vertical", CM_TILECHILDREN},
    {"Tile &Horizontal", CM_TILECHILDRENHORIZ},
    {"&Arrange Icons", CM_ARRANGEICONS},
    {"&Close All", CM_CLOSECHILDREN},
};

// Include and Fonts share the Container group. MergeMenus keeps popups of one group in array
// order, so Include stays to the left of Fonts.
constexpr MenuPopup DocumentPopups[] = {
    {"&File", MenuGroup::File, DocumentFile},
    {"&Edit", MenuGroup::Edit, EditItems},
    {"&Include", MenuGroup::Container, IncludeItems},
    {"F&onts", MenuGroup::Container, FontItems},
    {"&View", MenuGroup::Object, ViewItems},
    {"&Window", MenuGroup::Window, WindowItems},
    {"&Help", MenuGroup::Help, HelpItems},
};

// Ctrl+F4 belongs to File > Close alone: the document windows give up
// their own binding of it, so that the key is never ambiguous.
constexpr CommandShortcut ShortcutTable[] = {
    {CM_FILENEW, "Ctrl+N"},  {CM_FILEOPEN, "Ctrl+O"},  {CM_FILECLOSE, "Ctrl+F4"},
    {CM_FILESAVE, "Ctrl+S"}, {CM_FILEPRINT, "Ctrl+P"}, {CM_HELPCONTENTS, "F1"},
};

const MenuResource Menu90{FrameMenuId, FramePopups};
const MenuResource Menu100{DocumentMenuId, DocumentPopups};

// One popup is enough for a menu to claim the whole group in MergeMenus.
bool HasGroup(const MenuResource& menu, MenuGroup group) {
    for (const MenuPopup& popup : menu.Popups)
        if (popup.Group == group)
            return true;
    return false;
}

} // namespace

const MenuResource& FrameMenu() {
    return Menu90;
}
const MenuResource& DocumentMenu() {
    return Menu100;
}

const MenuResource* FindMenu(int id) {
    if (id == FrameMenuId)
        return &Menu90;
    if (id == DocumentMenuId)
        return &Menu100;
    return nullptr;
}

// Walks the groups in enum order, so the bar runs from File to Help however the arrays are
// ordered. Menu 90 merged with menu 100 gives seven popups, all from menu 100, since it has popups
// in all six groups; with a null document the result is menu 90's File and Help. MenuGroupCount
// must match the enum, or groups at the end are left out.
MergedMenu MergeMenus(const MenuResource& frame, const MenuResource* document) {
    MergedMenu merged;
    for (int g = 0; g < MenuGroupCount; ++g) {
        const auto group = static_cast<MenuGroup>(g);
        const MenuResource& source = document && HasGroup(*document, group) ? *document : frame;
        // 16 is the capacity of the Popups array, and popups beyond it are dropped. Only the first
        // Count pointers are set, so readers must stop there.
        for (const MenuPopup& popup : source.Popups)
            if (popup.Group == group && merged.Count < 16)
                merged.Popups[merged.Count++] = &popup;
    }
    return merged;
}

std::span<const CommandShortcut> Shortcuts() {
    return ShortcutTable;
}

// An empty result means the command has no key. The first match wins, so a second entry for a
// command would not be found here.
std::string_view ShortcutKeys(int command) {
    for (const CommandShortcut& shortcut : ShortcutTable)
        if (shortcut.Command == command)
            return shortcut.Keys;
    return {};
}

} // namespace porchlit
