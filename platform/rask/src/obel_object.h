// Runtime objects (rask/obel.h): recognisers, ensembles, results.
//
// Every object the library hands out derives from obel_object_s and belongs
// to a class: a kind name and a table of the operations callers may look up
// by (interface, method). The release operation is common to all classes and
// is not listed in the tables.
//
// Ownership: an object is made live by Publish, which takes it over, and
// holds references counted by the registry; the release that drops the last
// one makes it dead and deletes it. Callers only ever hold pointers to live
// objects; a pointer that is no longer live (released twice, or never handed
// out) is refused wherever it shows up and counted as a stale use, which is
// how tests prove that every handle is released exactly once.
#pragma once

#include "rask/obel.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace rask_internal {

struct obel_class {
    const char* kind;        // counted by RaskControlLiveObjects, e.g. "kov"
    const obel_opstub* ops;  // the class's own operations
    size_t opCount;
};

} // namespace rask_internal

// Defined here, opaque to callers (a C struct tag in rask/obel.h).
struct obel_object_s {
public:
    explicit obel_object_s(const rask_internal::obel_class& cls) noexcept
        : mClass(cls)
    {
    }
    virtual ~obel_object_s() = default;

    obel_object_s(const obel_object_s&) = delete;
    obel_object_s& operator=(const obel_object_s&) = delete;

    const rask_internal::obel_class& objectClass() const noexcept { return mClass; }

private:
    const rask_internal::obel_class& mClass;
};

namespace rask_internal {

// Makes `object` live with one reference for the caller and returns it.
// Throws std::bad_alloc (the object is then deleted).
obel_object_s* Publish(std::unique_ptr<obel_object_s> object);

// True when `object` is live; a non-null dead pointer counts as a stale use.
bool IsLive(const obel_object_s* object) noexcept;

// Adds a reference to a live object (false, nothing done, when not live).
bool Retain(obel_object_s* object) noexcept;

// Drops one reference; the last one deletes the object. Returns 0, or
// negative with a text in `error` (which may be null) when `object` is not
// live.
int64_t Release(obel_object_s* object, obel_error* error) noexcept;

// The live object of class `cls` that `binding` names, or null with a text
// in `error`. Every operation starts with this, so a binding kept past the
// object's release fails cleanly instead of touching freed memory.
obel_object_s* BoundObject(const obel_binding* binding, obel_error* error, const obel_class& cls) noexcept;

template <class T>
T* BoundAs(const obel_binding* binding, obel_error* error, const obel_class& cls) noexcept
{
    return static_cast<T*>(BoundObject(binding, error, cls));
}

} // namespace rask_internal
