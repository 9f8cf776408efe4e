// Builds a GPIO scene blob. Belongs to its creator (one thread at a time),
// who ends it with destroy() whether or not build() was called.
#pragma once

#include "tarvo/gpio_scene_like.h"
#include "tarvo/support/blob/gpio/gpio_scene_input.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tarvo::Support::Internal {

// "gpio_scene_builder_like" and "like" -> the typed face;
// "blob_builder_like" and "destroyable_like" -> the builder face.
class gpio_scene_builder final : public blob_builder_like, public gpio_scene_builder_like {
public:
    gpio_scene_builder(std::uint64_t ts, std::string ref, std::string format) noexcept;

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    // kS_INVALID_PARAMS for a null reference; kS_FAILED past the inputs an
    // enumerator can reach.
    int setupGpioSceneInput(const char* ref, bool state) override;

    // The inputs move into the blob; the builder is left empty.
    blob_like* build() override;
    void destroy() override;

private:
    ~gpio_scene_builder() = default;

    std::uint64_t mTs;
    std::string mRef;
    std::string mFormat;
    std::vector<gpio_scene_input> mInputs;
};

} // namespace Tarvo::Support::Internal
