// Checks of the shape that peers calling interfaces by slot rely on: the slot
// a pointer to a virtual member names, what makes a class an interface, and
// a table of expected slots.
//
//   ExpectSlots({
//       SLOT(like, queryConstLike, 0),
//       SLOT(unit_handler_like, onUnitStarted, 2),
//   });
//
// Header only; a test that includes it links tarvo_core (for Tarvo::like).
#pragma once

#include "tarvo/like.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace plenar_testing {

// The vtable slot a pointer to a virtual member names. Under the Itanium C++
// ABI such a pointer is {1 + byte offset of the slot, this-adjustment}; slots
// are counted from the vtable's address point, so queryConstLike is slot 0.
template <class M>
std::size_t SlotOf(M member)
{
    static_assert(sizeof(M) == 2 * sizeof(std::uintptr_t));
    std::uintptr_t words[2];
    std::memcpy(words, &member, sizeof words);
    EXPECT_EQ(words[0] % 2, 1u) << "not a virtual member";
    EXPECT_EQ(words[1], 0u) << "interfaces have a single base";
    return (words[0] - 1) / sizeof(void*);
}

// Abstract, rooted in Tarvo::like, nothing but the vtable pointer, and not
// deletable through (no virtual destructor, a protected one).
template <class I>
constexpr bool kIsInterface = std::is_abstract_v<I> && std::is_base_of_v<Tarvo::like, I> &&
                              !std::has_virtual_destructor_v<I> && !std::is_destructible_v<I> &&
                              sizeof(I) == sizeof(void*);

struct slot_case {
    const char* op;
    std::size_t slot;
    std::size_t expected;
};

#define SLOT(iface, op, expected) \
    ::plenar_testing::slot_case{#iface "::" #op, ::plenar_testing::SlotOf(&iface::op), expected}

inline void ExpectSlots(const std::vector<slot_case>& cases)
{
    for (const auto& c : cases)
        EXPECT_EQ(c.slot, c.expected) << c.op;
}

} // namespace plenar_testing
