// Test kit for the ANPR blobs: checks of the names the embedded readers, the
// enumerators and the items answer (the shared ones from
// plenar_testing/blob_faces.h), and a drain that counts what an enumerator
// hands out before it reports the end.
#pragma once

#include "../track/observation_kit.h"

#include "plenar_testing/blob_faces.h"
#include "tarvo/blob_like.h"

#include <cstddef>

namespace anpr_blob_testing {

using namespace observation_testing;
using plenar_testing::embeddedReader;

// A fresh enumerator answers its own name, "enumerator_like",
// "destroyable_like" and "like" with itself, through both queries.
template <class Enumerator>
void expectEnumeratorNames(Enumerator* enumerator, const char* typedName)
{
    plenar_testing::expectEnumeratorNames(enumerator, typedName);
    plenar_testing::expectEnumeratorConstNames(enumerator, typedName);
}

// An item view answers its own name and "like" with itself, nothing else.
template <class Item>
void expectItemNames(Item* item, const char* typedName)
{
    EXPECT_EQ(item->queryLike(typedName), static_cast<void*>(item)) << typedName;
    EXPECT_EQ(item->queryLike("like"), static_cast<void*>(item)) << typedName;
    EXPECT_EQ(item->queryConstLike(typedName), static_cast<const void*>(item)) << typedName;
    EXPECT_EQ(item->queryLike("enumerator_like"), nullptr) << typedName;
    EXPECT_EQ(item->queryLike(nullptr), nullptr);
}

// Moves an enumerator on until it reports the end, checking every item
// `check(index, current)`, then keeps asking for `extra` more moves, none of
// which may succeed or yield an item. Returns the number of items seen.
template <class Enumerator, class Check>
std::size_t drain(Enumerator* enumerator, std::size_t extra, Check check)
{
    std::size_t seen = 0;
    while (enumerator->moveNext()) {
        auto* current = enumerator->getCurrent();
        EXPECT_NE(current, nullptr) << "at " << seen;
        if (current == nullptr)
            return seen;
        check(seen, current);
        ++seen;
    }
    std::size_t wrongly = 0;
    for (std::size_t i = 0; i < extra; ++i) {
        if (enumerator->moveNext() || enumerator->getCurrent() != nullptr)
            ++wrongly;
    }
    EXPECT_EQ(wrongly, 0u) << "the enumerator came back after its end";
    return seen;
}

} // namespace anpr_blob_testing
