// The root of the object model.
//
// Every object that crosses a component boundary is reached through abstract
// interfaces named `..._like`. A caller never casts: it asks any interface
// pointer of an object for another interface by its name and gets the
// sub-object that implements it, or null. The pointer answered for "like" is
// the object's identity.
//
// Interfaces carry no virtual destructor of their own: their first two slots
// are always the two query operations, then their own operations in the order
// declared. An independent host calls them by slot, so the order of the pure
// virtual declarations in every interface header is part of the ABI. The
// destructors are protected so nobody deletes through an interface; objects
// end through `destroy()` or `release()`.
#pragma once

namespace Tarvo {

class like {
public:
    // Both return null for a null name or a name the object does not
    // implement. Names are exact and case-sensitive.
    virtual const void* queryConstLike(const char* name) const = 0;
    virtual void* queryLike(const char* name) = 0;

protected:
    ~like() = default;
};

// Ends the caller's use of an object handed out by a create or factory
// operation: deletes an owned object, does nothing for a view embedded in
// another object.
class destroyable_like : public like {
public:
    virtual void destroy() = 0;

protected:
    ~destroyable_like() = default;
};

// Reference-counted sharing; counting is atomic and the release that brings
// the count to zero destroys the object.
class shareable_like : public like {
public:
    virtual void retain() = 0;
    virtual void release() = 0;

protected:
    ~shareable_like() = default;
};

// Forward enumeration. A fresh or reset enumerator stands before the first
// item; typed enumerators add `getCurrent()` returning their item interface.
class enumerator_like : public destroyable_like {
public:
    virtual void reset() = 0;
    virtual bool moveNext() = 0;

protected:
    ~enumerator_like() = default;
};

} // namespace Tarvo
