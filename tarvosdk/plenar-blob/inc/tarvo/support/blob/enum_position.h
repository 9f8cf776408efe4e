// The position of a forward enumerator over a blob's fixed set of entries.
//
// The position is a narrow unsigned number (8 bits for lists, scenes and
// match sets, 16 bits for seats) whose all-ones value stands before the first
// entry; moving from there wraps to 0. A set may therefore hold at most
// kCapacity = all-ones - 1 entries: the positions 0 .. kCapacity - 1 name
// entries, kCapacity (or any count reached) stands past the end, and all-ones
// stays free for "before the first". Builders refuse entries past kCapacity,
// so an enumerator never wraps into a wrong or dangling entry. Once past the
// end it stays there until reset().
#pragma once

#include <cstddef>
#include <limits>

namespace Tarvo::Support::Internal {

template <class Pos>
class enum_position {
public:
    static constexpr Pos kBefore = std::numeric_limits<Pos>::max();
    static constexpr std::size_t kCapacity = std::size_t{kBefore} - 1;

    void reset() noexcept { mPos = kBefore; }

    // True when an entry of a set of `count` entries is now current.
    bool moveNext(std::size_t count) noexcept
    {
        if (mPos != kBefore && mPos >= count)
            return false;
        mPos = static_cast<Pos>(mPos + 1);
        return mPos < count;
    }

    // True when the position names one of `count` entries.
    bool current(std::size_t count) const noexcept { return mPos != kBefore && mPos < count; }

    std::size_t index() const noexcept { return mPos; }

private:
    Pos mPos = kBefore;
};

} // namespace Tarvo::Support::Internal
