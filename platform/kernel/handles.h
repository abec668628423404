// 16-bit handle tables. Each kind of object has its own table; a handle is an index + 1 into it,
// so 0 stays "none". Freed slots are reused last-freed-last, which keeps a stale handle from
// meeting a new object at once.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

template <typename T> class HandleTable {
  public:
    explicit HandleTable(uint16_t first = 1, uint16_t limit = 0xFFF0)
        : first_(first), limit_(limit) {}

    // 0 when the table is full.
    uint16_t Add(std::unique_ptr<T> object) {
        size_t slot;
        if (!free_.empty() && (free_.size() > 64 || slots_.size() + first_ >= limit_)) {
            slot = free_.front();
            free_.pop_front();
        } else if (slots_.size() + first_ < limit_) {
            slot = slots_.size();
            slots_.emplace_back();
        } else {
            return 0;
        }
        slots_[slot] = std::move(object);
        ++live_;
        return static_cast<uint16_t>(slot + first_);
    }
    T* Get(uint16_t handle) const {
        if (handle < first_) return nullptr;
        size_t slot = handle - first_;
        return slot < slots_.size() ? slots_[slot].get() : nullptr;
    }
    std::unique_ptr<T> Remove(uint16_t handle) {
        if (!Get(handle)) return nullptr;
        size_t slot = handle - first_;
        std::unique_ptr<T> out = std::move(slots_[slot]);
        free_.push_back(slot);
        --live_;
        return out;
    }
    int Live() const { return live_; }
    template <typename F> void ForEach(F f) const {
        for (size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i]) f(static_cast<uint16_t>(i + first_), *slots_[i]);
    }

  private:
    uint16_t first_, limit_;
    std::vector<std::unique_ptr<T>> slots_;
    std::deque<size_t> free_;
    int live_ = 0;
};
