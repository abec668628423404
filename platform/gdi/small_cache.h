// A few things kept by the key they were made from, for the same few calls that ask for them
// again and again (the fonts asked for last, the layouts and runs of short texts): found by a look
// at every key, and a new one takes the place of the one used longest ago.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

template <typename Key, typename Value, size_t N = 4> class SmallCache {
  public:
    // The value kept for `key`, now the one used last; null when there is none.
    [[gnu::always_inline]] Value* Find(const Key& key) {
        for (Entry& e : entries_)
            if (e.key == key && e.lastUse) {
                e.lastUse = ++uses_;
                return &e.value;
            }
        return nullptr;
    }
    // The place of the value used longest ago (or never), now kept for `key`: the caller fills the
    // value in, whose storage stays as it was (so that vectors in it are reused).
    Value& Replace(const Key& key) {
        Entry& e =
            *std::min_element(entries_.begin(), entries_.end(),
                              [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
        e.key = key;
        e.lastUse = ++uses_;
        return e.value;
    }
    // Forgets every key; the values' storage stays.
    void Clear() {
        for (Entry& e : entries_)
            e.lastUse = 0;
    }

  private:
    struct Entry {
        Key key{};
        unsigned long lastUse = 0; // 0: kept for no key
        Value value{};
    };
    std::array<Entry, N> entries_{};
    unsigned long uses_ = 0;
};
