// Test kit for the blob library: a minimal blob kind with an embedded reader
// (or none), a fixture that checks every blob built in a test is gone at its
// end, small helpers for owning handles, and the name checks of readers and
// enumerators (plenar_testing/blob_faces.h).
#pragma once

#include "plenar_testing/blob_faces.h"
#include "tarvo/support/blob/blob.h"
#include "tarvo/support/blob/blob_ptr.h"
#include "tarvo/support/blob/destroyable_ptr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace blob_testing {

using plenar_testing::embeddedReader;
using plenar_testing::expectEnumeratorNames;
using Tarvo::Support::blob_ptr;
using Tarvo::Support::destroyable_ptr;

// A blob of any format. Its reader answers only the untyped names, so a list
// search treats it as "not a list". `destroyed`, when given, is set when the
// blob is deleted.
class probe_blob final : public Tarvo::Support::blob {
public:
    static Tarvo::blob_like* make(std::uint64_t ts, const char* format, bool readable = true,
                                  bool* destroyed = nullptr, std::string ref = "probe")
    {
        return new probe_blob(ts, std::move(ref), format, readable, destroyed);
    }

    Tarvo::blob_reader_like* createReader() override { return mReadable ? &mReader : nullptr; }

private:
    probe_blob(std::uint64_t ts, std::string ref, const char* format, bool readable, bool* destroyed)
        : blob(ts, std::move(ref), format)
        , mReadable(readable)
        , mDestroyed(destroyed)
    {
    }
    ~probe_blob() override
    {
        if (mDestroyed != nullptr)
            *mDestroyed = true;
    }

    struct reader final : Tarvo::blob_reader_like {
        const void* queryConstLike(const char* name) const override
        {
            return name != nullptr && std::string(name) == "blob_reader_like" ? this : nullptr;
        }
        void* queryLike(const char* name) override
        {
            return const_cast<void*>(queryConstLike(name));
        }
        void destroy() override {}
    };

    bool mReadable;
    bool* mDestroyed;
    reader mReader;
};

// Every test of the blob library ends with exactly the blobs it started with.
// Checked in the destructor, after the members of derived fixtures are gone.
class BlobTest : public ::testing::Test {
protected:
    ~BlobTest() override
    {
        EXPECT_EQ(Tarvo::Support::Internal::BlobLiveCount(), mLiveAtStart) << "a blob reference leaked or was lost";
    }

    long mLiveAtStart = Tarvo::Support::Internal::BlobLiveCount();
};

// Takes over the reference that build()/create handed out.
inline blob_ptr own(Tarvo::blob_like* blob)
{
    return blob_ptr::adopt(blob);
}

template <class Face, class Object>
Face* face(Object* object, const char* name)
{
    return static_cast<Face*>(object->queryLike(name));
}

// The builder answers its typed name and "like" with one face, and
// "blob_builder_like" and "destroyable_like" with its builder face. Returns
// the typed face.
template <class Typed>
Typed* builderFace(Tarvo::blob_builder_like* builder, const char* typedName)
{
    void* typed = builder->queryLike(typedName);
    EXPECT_NE(typed, nullptr) << typedName;
    EXPECT_EQ(builder->queryLike("like"), typed) << typedName;
    EXPECT_EQ(builder->queryConstLike(typedName), typed) << typedName;
    EXPECT_EQ(builder->queryLike("blob_builder_like"), static_cast<void*>(builder)) << typedName;
    EXPECT_EQ(builder->queryLike("destroyable_like"), static_cast<void*>(builder)) << typedName;
    EXPECT_EQ(builder->queryLike(nullptr), nullptr);
    EXPECT_EQ(static_cast<Tarvo::like*>(typed)->queryLike("blob_builder_like"), static_cast<void*>(builder));
    return static_cast<Typed*>(typed);
}

} // namespace blob_testing
