// Commands, menus and handlers fit together: every item reaches one
// handler, and every command a handler takes is on the document menu.
#include <gtest/gtest.h>

#include <set>

#include "resources/commands.h"
#include "resources/menus.h"
#include "shell/app.h"
#include "shell/client.h"

namespace porchlit {
namespace {

std::set<int> MenuCommands(const MenuResource& menu) {
    std::set<int> commands;
    for (const MenuPopup& popup : menu.Popups)
        for (const MenuItem& item : popup.Items)
            if (!item.IsSeparator())
                commands.insert(item.Command);
    return commands;
}

TEST(CommandRules, EveryItemHasExactlyOneHandlerAndEveryHandledCommandIsAnItem) {
    const std::set<int> document = MenuCommands(DocumentMenu());
    for (const MenuResource* menu : {&FrameMenu(), &DocumentMenu()})
        for (int command : MenuCommands(*menu)) {
            // The frame closes itself on Exit; the application and the MDI
            // area share out the rest, and the area's enablers rule its own.
            const int handlers = (command == CM_EXIT) + App::Handles(command) + Client::Handles(command);
            EXPECT_EQ(handlers, 1) << "menu " << menu->Id << ", command " << command;
        }
    // Each receiver's table is the one list of what it takes: a command
    // listed twice would have one row never reached.
    std::multiset<int> handled;
    for (const auto& entry : App::Commands())
        handled.insert(entry.Command);
    for (const auto& entry : Client::Commands())
        handled.insert(entry.Command);
    for (int command : handled) {
        EXPECT_EQ(handled.count(command), 1u) << "handled twice: " << command;
        EXPECT_TRUE(document.count(command)) << "handled but on no menu: " << command;
    }
}

} // namespace
} // namespace porchlit
