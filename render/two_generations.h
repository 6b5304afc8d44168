#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>

namespace porchlit {

// A cache of what a batch asks for again and again, in two generations:
// what is kept goes into the newer one, and a newer one that is full
// becomes the older one, the older one before it dropped. It so holds at
// most two generations however long a batch runs: an entry asked for again
// (a label on every flyer) is kept anew by its user and stays; one seen
// once (one listing's address) goes with its generation.
template <class Value> class TwoGenerations {
public:
    explicit TwoGenerations(std::size_t generation) : Generation(generation) {}

    Value* FindNewer(const std::string& key) { return Lookup(Newer, key); }
    Value* FindOlder(const std::string& key) { return Lookup(Older, key); }
    Value* Find(const std::string& key) {
        Value* found = FindNewer(key);
        return found != nullptr ? found : FindOlder(key);
    }

    Value& Keep(std::string key, Value value) {
        if (Newer.size() >= Generation) {
            Older = std::move(Newer);
            Newer.clear();
        }
        return Newer.insert_or_assign(std::move(key), std::move(value)).first->second;
    }

private:
    static Value* Lookup(std::unordered_map<std::string, Value>& in, const std::string& key) {
        auto found = in.find(key);
        return found != in.end() ? &found->second : nullptr;
    }

    std::size_t Generation;
    std::unordered_map<std::string, Value> Newer, Older;
};

} // namespace porchlit
