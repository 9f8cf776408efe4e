// One GPIO input of a scene: its reference text and state. A value owned by
// the scene (builder, then blob); handed out borrowed.
#pragma once

#include "tarvo/gpio_scene_like.h"

#include <string>

namespace Tarvo::Support::Internal {

// Answers "gpio_scene_input_like" and "like".
class gpio_scene_input final : public gpio_scene_input_like {
public:
    gpio_scene_input(std::string ref, bool state) noexcept
        : mRef(std::move(ref))
        , mState(state)
    {
    }
    gpio_scene_input(gpio_scene_input&&) noexcept = default;
    gpio_scene_input& operator=(gpio_scene_input&&) noexcept = default;
    ~gpio_scene_input() = default;

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    const char* getRef() const override { return mRef.c_str(); }
    bool getState() const override { return mState; }

private:
    std::string mRef;
    bool mState;
};

} // namespace Tarvo::Support::Internal
