#pragma once

#include <span>
#include <string_view>

namespace porchlit {

// One item of a popup; command 0 is a separator.
struct MenuItem {
    std::string_view Text;
    int Command;
    bool IsSeparator() const { return Command == 0; }
};

// The groups a frame menu and a document menu are merged by: a document's
// menu replaces every group of the frame's in which it has popups.
enum class MenuGroup { File, Edit, Container, Object, Window, Help };
inline constexpr int MenuGroupCount = 6;

struct MenuPopup {
    std::string_view Text;
    MenuGroup Group;
    std::span<const MenuItem> Items;
};

struct MenuResource {
    int Id;
    std::span<const MenuPopup> Popups;
};

inline constexpr int FrameMenuId = 90;
inline constexpr int DocumentMenuId = 100;

// Menu 90 (no document open) and menu 100 (one or more documents).
const MenuResource& FrameMenu();
const MenuResource& DocumentMenu();
const MenuResource* FindMenu(int id);

// The popups a frame shows with a document menu merged in (or none).
struct MergedMenu {
    const MenuPopup* Popups[16];
    int Count = 0;
};
MergedMenu MergeMenus(const MenuResource& frame, const MenuResource* document);

// The keys that run a command without the menu, in Qt's portable key text
// ("Ctrl+N"); menus show them beside the item's own text.
struct CommandShortcut {
    int Command;
    std::string_view Keys;
};
std::span<const CommandShortcut> Shortcuts();
// The keys of a command, or empty.
std::string_view ShortcutKeys(int command);

} // namespace porchlit
