#pragma once

#include <algorithm>
#include <span>

namespace porchlit {

// One command a receiver handles and what carries it out. Each receiver
// keeps one table of these; its Handles and its Command both walk it, so a
// command is added in one place.
template <class Receiver> struct CommandEntry {
    int Command;
    void (*Run)(Receiver& receiver, int command);
};

template <class Receiver>
const CommandEntry<Receiver>* FindCommand(std::span<const CommandEntry<Receiver>> table, int command) {
    const auto at = std::find_if(table.begin(), table.end(),
                                 [command](const CommandEntry<Receiver>& entry) { return entry.Command == command; });
    return at == table.end() ? nullptr : &*at;
}

} // namespace porchlit
