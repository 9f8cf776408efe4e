// Checks of the names a blob's embedded reader and its enumerators answer,
// shared by the tests of every blob kind.
//
// Header only; a test that includes it links tarvo_blob (for the blob
// interfaces).
#pragma once

#include "tarvo/blob_like.h"

#include <gtest/gtest.h>

namespace plenar_testing {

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
    for (const char* name : {typedName, "enumerator_like", "destroyable_like", "like"})
        EXPECT_EQ(enumerator->queryLike(name), static_cast<void*>(enumerator)) << name;
    EXPECT_EQ(enumerator->queryLike(nullptr), nullptr);
    EXPECT_EQ(enumerator->queryLike("blob_reader_like"), nullptr);
}

// The same four names through the const query.
template <class Enumerator>
void expectEnumeratorConstNames(Enumerator* enumerator, const char* typedName)
{
    for (const char* name : {typedName, "enumerator_like", "destroyable_like", "like"})
        EXPECT_EQ(enumerator->queryConstLike(name), static_cast<const void*>(enumerator)) << name;
}

} // namespace plenar_testing
