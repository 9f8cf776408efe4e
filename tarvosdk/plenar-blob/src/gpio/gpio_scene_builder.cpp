// Building GPIO scene blobs.
#include "tarvo/support/blob/gpio/gpio_scene_builder.h"

#include "tarvo/status.h"
#include "tarvo/support/blob/gpio/gpio_scene_blob.h"
#include "tarvo/support/blob/gpio/gpio_scene_inputs_enumerator.h"
#include "tarvo/support/log.h"
#include "tarvo/support/query_faces.h"

#include <new>

namespace Tarvo::Support::Internal {
namespace {

// Face names of the GPIO scene builder; destroyable_like resolves through blob_builder_like.
constexpr face_entry<gpio_scene_builder> kFaces[] = {
    {"gpio_scene_builder_like", &face_of<gpio_scene_builder, gpio_scene_builder_like>},
    {"like", &face_of<gpio_scene_builder, gpio_scene_builder_like>},
    {"blob_builder_like", &face_of<gpio_scene_builder, blob_builder_like>},
    {"destroyable_like", &face_of<gpio_scene_builder, blob_builder_like>},
};

} // namespace

// Only the header values are taken here; inputs are added with setupGpioSceneInput.
gpio_scene_builder::gpio_scene_builder(std::uint64_t ts, std::string ref, std::string format) noexcept
    : mTs(ts)
    , mRef(std::move(ref))
    , mFormat(std::move(format))
{
}

const void* gpio_scene_builder::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kFaces);
}

void* gpio_scene_builder::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kFaces);
}

// Appends one input in call order. The ref is copied into a std::string, so the caller's buffer
// need not outlive the call. Duplicate refs are not detected, and both are kept. A null ref is
// rejected before the capacity check, so it reports kS_INVALID_PARAMS even when the scene is full.
int gpio_scene_builder::setupGpioSceneInput(const char* ref, bool state)
{
    if (ref == nullptr) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_INVALID_PARAMS (aRef)");
        return kS_INVALID_PARAMS;
    }
    // The limit matches the enumerator's kCapacity, so a built scene never holds more inputs than
    // its enumerator is sized for.
    if (mInputs.size() >= gpio_scene_inputs_enumerator::kCapacity) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_FAILED (scene full, %zu inputs)", mInputs.size());
        return kS_FAILED;
    }
    try {
        mInputs.emplace_back(std::string(ref), state);
    } catch (const std::bad_alloc&) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_FAILED (out of memory)");
        return kS_FAILED;
    }
    return kS_OK;
}

blob_like* gpio_scene_builder::build()
{
    // The allocation runs before the arguments are moved, so on out-of-memory the builder keeps
    // its inputs. mTs is never reset, so a later build reuses it.
    auto* blob = new (std::nothrow) gpio_scene_blob(mTs, std::move(mRef), std::move(mFormat), std::move(mInputs));
    if (blob == nullptr) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_FAILED (out of memory)");
        return nullptr;
    }
    // The moved-from members are cleared so the builder starts the next scene empty.
    mRef.clear();
    mFormat.clear();
    mInputs.clear();
    return blob;
}

void gpio_scene_builder::destroy()
{
    // Valid only for builders created with new.
    delete this;
}

} // namespace Tarvo::Support::Internal
