// One seat result of a seat-belt track: a small value object, copied freely;
// the blob keeps its seats in a vector and hands them out borrowed.
#pragma once

#include "tarvo/vsr_track_like.h"

#include <cstdint>

namespace Tarvo::Support {

// Answers "vsr_seat_like" and "like".
class vsr_seat final : public vsr_seat_like {
public:
    // A seat whose role and phone were not evaluated (status 0, weight -1).
    vsr_seat(const rect2_i16& bbox, float beltWeight, vsr_belt_status beltStatus) noexcept
        : bbox(bbox)
        , belt_weight(beltWeight)
        , belt_status(beltStatus)
    {
    }
    vsr_seat(const vsr_seat&) noexcept = default;
    vsr_seat& operator=(const vsr_seat&) noexcept = default;
    ~vsr_seat() = default;

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    const rect2_i16* getBbox() const override { return &bbox; }
    std::uint8_t getRoleStatus() const override { return role_status; }
    float getRoleWeight() const override { return role_weight; }
    std::uint8_t getPhoneStatus() const override { return phone_status; }
    float getPhoneWeight() const override { return phone_weight; }
    vsr_belt_status getBeltStatus() const override { return belt_status; }
    float getBeltWeight() const override { return belt_weight; }

    rect2_i16 bbox;
    float role_weight = -1.0f;
    float phone_weight = -1.0f;
    float belt_weight;
    std::uint8_t role_status = 0;
    std::uint8_t phone_status = 0;
    vsr_belt_status belt_status;
};

} // namespace Tarvo::Support
