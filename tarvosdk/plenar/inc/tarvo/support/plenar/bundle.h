// The bundle: the unit factory of one deliverable.
//
// A bundle maps unit type names to factory functions. The deliverable's
// registration table is moved into it when it is built and never changes
// afterwards, so `createUnit` only reads constant data and may run on any
// thread. The bundle neither keeps nor counts the units it creates: each
// belongs to the host from creation to its `destroy()`.
//
// The library owns its single bundle (see bundle_provider.h and
// bundle_entry_points.h). While a bundle lives, `Core` records the host's
// bundle-host pointer; the bundle that recorded it clears it again.
//
// Slot order after the bundle_like slots: the destructor.
#pragma once

#include "tarvo/bundle_like.h"
#include "tarvo/status.h"
#include "tarvo/support/log.h"
#include "tarvo/support/query_faces.h"

#include <exception>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace Tarvo::Support {

// Makes one unit from its name and configuration text; returns its unit_like
// or null, having logged why. A factory must accept a null configuration.
using unit_factory = std::function<unit_like*(const char* name, const char* conf)>;

// Type name -> factory, in byte-wise order. The transparent comparator lets a
// type name be looked up without building a string.
using unit_registry = std::map<std::string, unit_factory, std::less<>>;

template <class Core>
class bundle final : public bundle_like {
public:
    bundle(void* aBundleHost, unit_registry registry) noexcept
        : mFactories(std::move(registry)), mOwnsCore(Core::initCore(aBundleHost))
    {
        if (!mOwnsCore)
            TARVO_LOG(kLOG_ERROR, "fail: initCore");
    }
    bundle(const bundle&) = delete;
    bundle& operator=(const bundle&) = delete;

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    // Null type and null name are refused here: both reach a std::string or a
    // "%s" on the way. A null conf goes to the factory as it is.
    unit_like* createUnit(const char* type, const char* name, const char* conf) override
    {
        if (type == nullptr) {
            TARVO_LOG(kLOG_ERROR, "fail: kS_INVALID_PARAMS (type)");
            return nullptr;
        }
        if (name == nullptr) {
            TARVO_LOG(kLOG_ERROR, "fail: kS_INVALID_PARAMS (name)");
            return nullptr;
        }
        const auto it = mFactories.find(std::string_view(type));
        if (it == mFactories.end()) {
            TARVO_LOG(kLOG_ERROR, "fail: kS_UNSUPPORTED (type:%s, name:%s)", type, name);
            return nullptr;
        }
        // Factories catch their own failures; this keeps a faulty one from
        // throwing into the host all the same.
        try {
            return it->second(name, conf);
        } catch (const std::exception& e) {
            TARVO_LOG(kLOG_ERROR, "fail: exception <%s>", e.what());
        } catch (...) {
            TARVO_LOG(kLOG_ERROR, "fail: exception <%s>", "unknown");
        }
        return nullptr;
    }

    virtual ~bundle()
    {
        if (mOwnsCore)
            Core::finiCore();
    }

private:
    const unit_registry mFactories;
    // Whether this bundle recorded the host pointer, and so must clear it.
    const bool mOwnsCore;
};

namespace Internal {

template <class Core>
inline constexpr face_entry<bundle<Core>> kBundleFaces[] = {
    {"bundle_like", &face_of<bundle<Core>, bundle_like>},
    {"like", &face_of<bundle<Core>, bundle_like>},
};

} // namespace Internal

template <class Core>
const void* bundle<Core>::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, Internal::kBundleFaces<Core>);
}

template <class Core>
void* bundle<Core>::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, Internal::kBundleFaces<Core>);
}

} // namespace Tarvo::Support
