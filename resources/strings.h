#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace porchlit {

struct MenuPopup;

struct StringEntry {
    int Id;
    std::string_view Text;
};

// The string table: the status-bar hints of every command, of every popup
// (numbered one below the popup's first command) and of the system menu.
std::span<const StringEntry> StringTable();

// The string with that number, or nothing.
std::optional<std::string_view> LoadString(int id);

// What the status bar shows while a menu item or tool-bar button with this
// command is highlighted; empty for separators, window-list entries and
// commands without a hint.
std::string_view HintText(int command);

// The number of a popup's hint: its first item's command minus one.
int PopupHintId(const MenuPopup& popup);

inline constexpr std::size_t HintMaxLength = 127;

} // namespace porchlit
