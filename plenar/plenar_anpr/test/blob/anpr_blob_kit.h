// Test kit for the ANPR blobs: checks of the names the embedded readers and
// the enumerators answer, and a drain that counts what an enumerator hands
// out before it reports the end.
#pragma once

#include "../track/observation_kit.h"

#include "tarvo/blob_like.h"

#include <cstddef>

namespace anpr_blob_testing {

using namespace observation_testing;

// An embedded reader: the same object on every createReader(), destroy()
// leaves it usable, its typed name and "like" give the typed face,
// "blob_reader_like" and "destroyable_like" the reader face. Returns the
// typed face.
template <class Typed>
Typed* embeddedReader(Tarvo::blob_like* blob, const char* typedName)
{
    Tarvo::blob_reader_like* reader = blob->createReader();
    EXPECT_NE(reader, nullptr) << typedName;
    if (reader == nullptr)
        return nullptr;
    EXPECT_EQ(blob->createReader(), reader) << typedName;
    reader->destroy(); // a view inside the blob: nothing happens
    void* typed = reader->queryLike(typedName);
    EXPECT_NE(typed, nullptr) << typedName;
    EXPECT_EQ(reader->queryLike("like"), typed) << typedName;
    EXPECT_EQ(reader->queryConstLike(typedName), typed) << typedName;
    EXPECT_EQ(reader->queryLike("blob_reader_like"), static_cast<void*>(reader)) << typedName;
    EXPECT_EQ(reader->queryLike("destroyable_like"), static_cast<void*>(reader)) << typedName;
    EXPECT_EQ(reader->queryLike(nullptr), nullptr);
    EXPECT_EQ(reader->queryLike("blob_list_reader_like"), nullptr);
    EXPECT_EQ(static_cast<Tarvo::like*>(typed)->queryLike("blob_reader_like"), static_cast<void*>(reader));
    return static_cast<Typed*>(typed);
}

// A fresh enumerator answers its own name, "enumerator_like",
// "destroyable_like" and "like" with itself.
template <class Enumerator>
void expectEnumeratorNames(Enumerator* enumerator, const char* typedName)
{
    for (const char* name : {typedName, "enumerator_like", "destroyable_like", "like"}) {
        EXPECT_EQ(enumerator->queryLike(name), static_cast<void*>(enumerator)) << name;
        EXPECT_EQ(enumerator->queryConstLike(name), static_cast<const void*>(enumerator)) << name;
    }
    EXPECT_EQ(enumerator->queryLike(nullptr), nullptr);
    EXPECT_EQ(enumerator->queryLike("blob_reader_like"), nullptr);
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
