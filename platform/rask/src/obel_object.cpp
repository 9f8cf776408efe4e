// The registry of live objects, ObelLookupoporstub, the release operation,
// ObelRls and the object part of the control API.
//
// Reference counts live in the registry, under its mutex, next to the
// liveness they decide; a lookup, a retain and a release each take the lock
// once. Objects are deleted outside the lock, because a destructor may
// release further objects.
#include "obel_object.h"

#include "error_text.h"
#include "fault_points.h"

#include "rask/rask_control.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

namespace {

using rask_internal::obel_class;

// Maps each live object to its reference count. An object is live exactly while it has an entry,
// and the entry goes when the count reaches zero. The stale-use tally is atomic and needs no lock.
class object_registry {
public:
    void insert(obel_object_s* object)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // emplace leaves an existing entry untouched, so inserting an object already present keeps
        // its count instead of resetting it to 1.
        mReferences.emplace(object, 1u);
    }

    bool isLive(const obel_object_s* object)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mReferences.count(const_cast<obel_object_s*>(object)) != 0;
    }

    bool retain(obel_object_s* object)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto it = mReferences.find(object);
        if (it == mReferences.end())
            return false;
        ++it->second;
        return true;
    }

    // kept means references remain; last means this call dropped the final one and its caller must
    // delete the object; dead means there was no entry.
    enum class drop { kept, last, dead };

    drop release(obel_object_s* object)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto it = mReferences.find(object);
        if (it == mReferences.end())
            return drop::dead;
        // A count of 2 becomes 1 and answers kept; a count of 1 becomes 0, erases the entry and
        // answers last.
        if (--it->second != 0)
            return drop::kept;
        mReferences.erase(it);
        return drop::last;
    }

    // A null kind counts every live object; otherwise each class's kind string is compared, e.g.
    // "mmr" counts make/model recognisers.
    int64_t live(const char* kind)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (kind == nullptr)
            return static_cast<int64_t>(mReferences.size());
        int64_t count = 0;
        for (const auto& entry : mReferences)
            count += std::strcmp(entry.first->objectClass().kind, kind) == 0 ? 1 : 0;
        return count;
    }

    // Relaxed ordering is enough because the counter is only a tally that the control API reads.
    void countStale() { mStaleUses.fetch_add(1, std::memory_order_relaxed); }
    uint64_t staleUses() const { return mStaleUses.load(std::memory_order_relaxed); }

private:
    std::mutex mMutex;
    std::unordered_map<obel_object_s*, uint32_t> mReferences; // guarded by mMutex
    std::atomic<uint64_t> mStaleUses{0};
};

object_registry& Registry()
{
    // A function-local static is constructed once, on first use, even when threads race to call
    // this.
    static object_registry registry;
    return registry;
}

// The op-stub form of release: the flags are ignored and the bound object is released through
// Release.
int64_t ReleaseOp(obel_binding* binding, obel_error* error, uint64_t /*flags*/)
{
    if (binding == nullptr)
        return rask_internal::SetError(error, rask_internal::kErrInvalidArgument, "release: null binding");
    return rask_internal::Release(binding->object, error);
}

// ObelLookupoporstub hands this one stub out for every live object, whatever its class's own op
// table holds.
const obel_opstub kReleaseStub = {reinterpret_cast<obel_op_fn>(&ReleaseOp),
                                  OBEL_OPDESC(OBEL_IFACE_OBJECT, OBEL_M_RELEASE)};

} // namespace

namespace rask_internal {

// The object is registered with one reference before ownership is given up; if insert throws, the
// unique_ptr still deletes it.
obel_object_s* Publish(std::unique_ptr<obel_object_s> object)
{
    Registry().insert(object.get());
    return object.release();
}

// Null answers false without counting. A registry failure also answers false without counting.
// Only a non-null pointer with no entry counts as a stale use.
bool IsLive(const obel_object_s* object) noexcept
{
    if (object == nullptr)
        return false;
    try {
        if (Registry().isLive(object))
            return true;
    } catch (...) {
        return false;
    }
    Registry().countStale();
    return false;
}

bool Retain(obel_object_s* object) noexcept
{
    try {
        return object != nullptr && Registry().retain(object);
    } catch (...) {
        return false;
    }
}

int64_t Release(obel_object_s* object, obel_error* error) noexcept
{
    if (object == nullptr)
        return SetError(error, kErrInvalidArgument, "release: null object");
    object_registry::drop result;
    try {
        result = Registry().release(object);
    } catch (...) {
        return SetError(error, kErrState, "release: registry unavailable");
    }
    // Only the call that gets drop::last deletes the object, and it does so after release() has
    // dropped the lock.
    switch (result) {
    case object_registry::drop::kept:
        return 0;
    case object_registry::drop::last:
        delete object;
        return 0;
    case object_registry::drop::dead:
        break;
    }
    // The dead case falls through to here: the use is counted as stale and reported as not found.
    Registry().countStale();
    return SetError(error, kErrNotFound, "release: object %p is not live (released already?)",
                    static_cast<void*>(object));
}

// Class identity is checked by the address of the obel_class, not its kind string. Each refusal
// sets the error record and yields nullptr through the comma expression.
obel_object_s* BoundObject(const obel_binding* binding, obel_error* error, const obel_class& cls) noexcept
{
    if (binding == nullptr || binding->object == nullptr)
        return SetError(error, kErrInvalidArgument, "null binding"), nullptr;
    if (!IsLive(binding->object))
        return SetError(error, kErrNotFound, "object %p is not live (released already?)",
                        static_cast<void*>(binding->object)),
               nullptr;
    if (&binding->object->objectClass() != &cls)
        return SetError(error, kErrInvalidArgument, "object %p is a %s, not a %s",
                        static_cast<void*>(binding->object), binding->object->objectClass().kind, cls.kind),
               nullptr;
    return binding->object;
}

} // namespace rask_internal

extern "C" {

RASK_API const obel_opstub* ObelLookupoporstub(obel_object_s* object, const obel_opdesc* desc,
                                               obel_binding* binding)
{
    if (object == nullptr || desc == nullptr || binding == nullptr)
        return nullptr;
    // Descriptors without both expected tags are refused before liveness is checked, so they
    // neither find an op nor count a stale use.
    if (desc->method_tag != OBEL_OPDESC_METHOD_TAG || desc->iface_tag != OBEL_OPDESC_IFACE_TAG)
        return nullptr;
    if (!rask_internal::IsLive(object))
        return nullptr;

    const obel_opstub* found = nullptr;
    if (desc->iface == OBEL_IFACE_OBJECT && desc->method == OBEL_M_RELEASE) {
        // Never made to fail: an owner has no way to recover from a release it
        // cannot look up, so failing it would only turn fault tests into leaks.
        found = &kReleaseStub;
    } else {
        if (rask_internal::ShouldFail("ObelLookupoporstub"))
            return nullptr;
        const obel_class& cls = object->objectClass();
        // The class's op table is searched in order, and the first entry matching both interface
        // and method wins.
        for (size_t i = 0; i < cls.opCount && found == nullptr; ++i) {
            const obel_opdesc& d = cls.ops[i].desc;
            if (d.iface == desc->iface && d.method == desc->method)
                found = &cls.ops[i];
        }
    }
    if (found != nullptr) {
        // The binding is written only when an op is found, and its state is reset to null for the
        // new binding.
        binding->object = object;
        binding->state = nullptr;
    }
    return found;
}

RASK_API void ObelRls(obel_object_s* object)
{
    // No error record is passed, so a stale or double release here shows only in the stale-use
    // counter.
    if (object != nullptr)
        rask_internal::Release(object, nullptr);
}

RASK_API int64_t RaskControlLiveObjects(const char* kind)
{
    try {
        // Answers -1 when the registry lock throws, which a count can never be.
        return Registry().live(kind);
    } catch (...) {
        return -1;
    }
}

RASK_API uint64_t RaskControlStaleObjectUses(void)
{
    return Registry().staleUses();
}

} // extern "C"
