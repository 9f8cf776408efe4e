// The default frame content: a diagonal grey ramp that moves by two levels
// per frame, with neutral chroma (128). BGR frames get the ramp in all three
// channels. Stateless, so any number of sources may share it.
#pragma once

#include "plenar_host/frame_generator.h"

#include <cstdint>

namespace plenar_host {

class pattern_generator final : public frame_generator {
public:
    void fill(const frame_image& image) noexcept override;

    // The luma value the pattern gives pixel (x, y) of frame `index`.
    static std::uint8_t Luma(std::uint32_t x, std::uint32_t y, std::uint64_t index) noexcept
    {
        return static_cast<std::uint8_t>(x + y + 2 * index);
    }
};

} // namespace plenar_host
