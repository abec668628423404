// 16-bit handle tables. Each kind of object has its own table; a handle is an index + 1 into it,
// so 0 stays "none". Freed slots are reused last-freed-last, which keeps a stale handle from
// meeting a new object at once.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

template <typename T> class HandleTable {
  public:
    explicit HandleTable(uint16_t first = 1, uint16_t limit = 0xFFF0)
        : first_(first), limit_(limit) {}

    // 0 when the table is full.
    uint16_t Add(std::unique_ptr<T> object) {
        size_t slot;
        if (freeCount_ > 0 && (freeCount_ > kFreedKept || size_ + first_ >= limit_)) {
            slot = freeHead_;
            freeHead_ = nextFree_[slot];
            --freeCount_;
        } else if (size_ + first_ < limit_) {
            slot = size_;
            slots_.emplace_back();
            nextFree_.emplace_back();
            ++size_;
        } else {
            return 0;
        }
        slots_[slot] = std::move(object);
        ++live_;
        return static_cast<uint16_t>(slot + first_);
    }
    T* Get(uint16_t handle) const {
        // A handle below first_ wraps to a slot past the end.
        size_t slot = static_cast<size_t>(handle) - first_;
        return slot < size_ ? slots_[slot].get() : nullptr;
    }
    std::unique_ptr<T> Remove(uint16_t handle) {
        size_t slot = static_cast<size_t>(handle) - first_;
        if (slot >= size_ || !slots_[slot]) return nullptr;
        std::unique_ptr<T> out = std::move(slots_[slot]);
        // Queued at the back of the free list.
        if (freeCount_ == 0)
            freeHead_ = slot;
        else
            nextFree_[freeTail_] = static_cast<uint16_t>(slot);
        freeTail_ = slot;
        ++freeCount_;
        --live_;
        return out;
    }
    int Live() const { return live_; }
    template <typename F> void ForEach(F f) const {
        for (size_t i = 0; i < size_; ++i)
            if (slots_[i]) f(static_cast<uint16_t>(i + first_), *slots_[i]);
    }

  private:
    // How many freed slots wait before the oldest of them is given out again (unless the table is
    // full): a handle used after it was freed then finds no object, not another one, until this
    // many others have been freed after it; and the table holds at most this many slots more than
    // the most objects it held at once.
    static constexpr size_t kFreedKept = 64;
    uint16_t first_, limit_;
    // The objects by slot, and how many slots there are: every call on an object looks it up,
    // which then reads one count and one pointer.
    std::vector<std::unique_ptr<T>> slots_;
    size_t size_ = 0;
    // The free list runs through the free slots (oldest first), so that freeing and reusing
    // handles allocates nothing: the slot freed after each one, by slot.
    std::vector<uint16_t> nextFree_;
    size_t freeHead_ = 0, freeTail_ = 0, freeCount_ = 0;
    int live_ = 0;
};
