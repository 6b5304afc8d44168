// The rules every menu, hint and glyph keeps, checked over the tables as
// they stand rather than against a copy of them.
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "flyer/flyer_record.h"
#include "resources/commands.h"
#include "resources/images.h"
#include "resources/menus.h"
#include "resources/strings.h"

namespace porchlit {
namespace {

// The mnemonics of a menu text: each '&' that is not a literal "&&".
std::vector<char> Mnemonics(std::string_view text) {
    std::vector<char> keys;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] != '&')
            keys.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1]))));
        ++i;
    }
    return keys;
}

const MenuResource* const Menus[] = {&FrameMenu(), &DocumentMenu()};

std::vector<int> Commands(const MenuPopup& popup) {
    std::vector<int> commands;
    for (const MenuItem& item : popup.Items)
        if (!item.IsSeparator())
            commands.push_back(item.Command);
    return commands;
}

// Every command of either menu, with the text it has there.
std::multimap<int, std::string_view> AllItems() {
    std::multimap<int, std::string_view> items;
    for (const MenuResource* menu : Menus)
        for (const MenuPopup& popup : menu->Popups)
            for (const MenuItem& item : popup.Items)
                if (!item.IsSeparator())
                    items.emplace(item.Command, item.Text);
    return items;
}

// The Window popup's "&Casade" and "&Close All" have always shared C; the
// key then moves between them instead of choosing one.
const std::set<std::pair<std::string_view, char>> SharedMnemonics{{"&Window", 'C'}};

TEST(MenuRules, EveryTextHasOneMnemonicUniqueInItsPopupAndOnTheBar) {
    std::set<std::pair<std::string_view, char>> shared;
    for (const MenuResource* menu : Menus) {
        std::set<char> bar;
        for (const MenuPopup& popup : menu->Popups) {
            const std::vector<char> title = Mnemonics(popup.Text);
            ASSERT_EQ(title.size(), 1u) << popup.Text;
            EXPECT_TRUE(bar.insert(title[0]).second) << "menu " << menu->Id << ": " << popup.Text;
            std::set<char> keys;
            for (const MenuItem& item : popup.Items) {
                if (item.IsSeparator())
                    continue;
                const std::vector<char> mine = Mnemonics(item.Text);
                ASSERT_EQ(mine.size(), 1u) << item.Text;
                if (!keys.insert(mine[0]).second)
                    shared.insert({popup.Text, mine[0]});
            }
        }
    }
    EXPECT_EQ(shared, SharedMnemonics);
}

TEST(MenuRules, SeparatorsOnlyBetweenItemsAndNoCommandTwiceInAPopup) {
    for (const MenuResource* menu : Menus)
        for (const MenuPopup& popup : menu->Popups) {
            ASSERT_FALSE(popup.Items.empty()) << popup.Text;
            EXPECT_FALSE(popup.Items.front().IsSeparator()) << popup.Text;
            EXPECT_FALSE(popup.Items.back().IsSeparator()) << popup.Text;
            for (std::size_t i = 1; i < popup.Items.size(); ++i)
                EXPECT_FALSE(popup.Items[i].IsSeparator() && popup.Items[i - 1].IsSeparator()) << popup.Text;
            const std::vector<int> commands = Commands(popup);
            EXPECT_EQ(std::set<int>(commands.begin(), commands.end()).size(), commands.size()) << popup.Text;
        }
}

TEST(MenuRules, ACommandReadsTheSameInBothMenusAndTheFrameMenuIsPartOfTheDocumentMenu) {
    const std::multimap<int, std::string_view> items = AllItems();
    for (auto it = items.begin(); it != items.end(); ++it)
        EXPECT_EQ(it->second, items.find(it->first)->second) << it->first;
    std::set<int> document;
    for (const MenuPopup& popup : DocumentMenu().Popups)
        for (int command : Commands(popup))
            document.insert(command);
    for (const MenuPopup& popup : FrameMenu().Popups)
        for (int command : Commands(popup))
            EXPECT_TRUE(document.count(command)) << command;
}

TEST(MenuRules, EveryItemAndPopupHasAHintOfItsOwn) {
    std::set<int> commands;
    for (const auto& [command, text] : AllItems()) {
        commands.insert(command);
        EXPECT_FALSE(HintText(command).empty()) << text;
        EXPECT_FALSE(IsWindowListCommand(command)) << text;
    }
    std::set<int> popupHints;
    for (const MenuResource* menu : Menus)
        for (const MenuPopup& popup : menu->Popups) {
            const int id = PopupHintId(popup);
            // One below the popup's first command, and no command's own number.
            EXPECT_EQ(id, Commands(popup).front() - 1) << popup.Text;
            EXPECT_FALSE(commands.count(id)) << popup.Text;
            EXPECT_FALSE(LoadString(id).value_or("").empty()) << popup.Text;
            popupHints.insert(id);
        }
    std::set<int> ids;
    for (const StringEntry& e : StringTable()) {
        EXPECT_TRUE(ids.insert(e.Id).second) << "twice: " << e.Id;
        EXPECT_FALSE(e.Text.empty()) << e.Id;
        EXPECT_LE(e.Text.size(), HintMaxLength) << e.Id;
        // Below the system menu's numbers (its own hint is 0xEFFF) every hint
        // belongs to an item or a popup.
        if (e.Id < 0xEFFF) {
            EXPECT_TRUE(commands.count(e.Id) || popupHints.count(e.Id)) << "no item or popup: " << e.Id;
        }
    }
}

TEST(MenuRules, FamiliesOfCommandsKeepTheirNumbers) {
    // A click on section i of the page sends FontCommand(i): the Fonts popup
    // lists the sections in slot order.
    for (const MenuPopup& popup : DocumentMenu().Popups) {
        const std::vector<int> commands = Commands(popup);
        if (IsFontCommand(commands.front())) {
            ASSERT_EQ(commands.size(), std::size_t(FontSlotCount));
            for (int slot = 0; slot < FontSlotCount; ++slot)
                EXPECT_EQ(commands[slot], FontCommand(slot)) << popup.Text;
        }
        // A popup holds one family: all of it or none of it.
        for (auto family : {IsFontCommand, IsIncludeCommand, IsViewCommand}) {
            const auto n = std::count_if(commands.begin(), commands.end(), family);
            EXPECT_TRUE(n == 0 || n == static_cast<long>(commands.size())) << popup.Text;
        }
    }
}

TEST(MenuRules, EveryToolBarGlyphIsADocumentMenuCommandsAndTwentyPixelsSquare) {
    std::set<int> document;
    for (const MenuPopup& popup : DocumentMenu().Popups)
        for (int command : Commands(popup))
            document.insert(command);
    int glyphs = 0;
    for (const QString& name : QDir(QStringLiteral(":/porchlit/images")).entryList({QStringLiteral("*.png")})) {
        bool number = false;
        const int id = QFileInfo(name).completeBaseName().toInt(&number);
        if (!number)
            continue;
        ++glyphs;
        EXPECT_TRUE(document.count(id)) << name.toStdString();
        EXPECT_EQ(LoadBitmap(id).size(), QSize(ToolGlyphSize, ToolGlyphSize)) << name.toStdString();
    }
    EXPECT_GT(glyphs, 0);
}

} // namespace
} // namespace porchlit
