/*
 * Checks vehicle attributes field by field and returns the first failure as a readable reason, or
 * an empty string when all pass. The order is make, model, class, then the left and right seats.
 * Seats are checked only when a windscreen is reported.
 */
#include "vehicle_attributes.h"

#include <cstdio>

namespace rask_internal {

namespace {

constexpr int32_t kSeatCoordinateMax = 32767;

bool Confidence(float c)
{
    return c >= 0.0f && c <= 1.0f; // false for NaN
}

// Formats a confidence with %g, so 1.5 prints as "1.5" rather than "1.500000".
std::string Number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string CheckAttribute(const char* name, const attribute_reading& a)
{
    // An attribute that was not scripted passes, whatever its text or confidence hold.
    if (!a.found)
        return {};
    if (a.text.empty() || a.text.size() > kAttributeTextMax)
        return std::string(name) + " text of " + std::to_string(a.text.size()) + " bytes, expected 1..64";
    // Bytes below 0x20 and DEL are refused, while bytes from 0x80 up pass, so UTF-8 text is
    // accepted. The 64-byte limit above counts each of a character's bytes.
    for (const char c : a.text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return std::string(name) + " text holds a control character";
    }
    if (!Confidence(a.confidence))
        return std::string(name) + " confidence " + Number(a.confidence) + " outside 0..1";
    return {};
}

std::string CheckSeat(const char* name, const rask_sbr_seat_t& seat)
{
    const rask_rect& r = seat.rect;
    for (const int32_t v : {r.left, r.top, r.right, r.bottom}) {
        if (v < 0 || v > kSeatCoordinateMax)
            return std::string(name) + " seat: coordinate " + std::to_string(v) + " outside 0..32767";
    }
    // Right equal to left passes as a one-column rectangle; only right < left or bottom < top
    // counts as empty.
    if (r.right < r.left || r.bottom < r.top)
        return std::string(name) + " seat: rectangle [" + std::to_string(r.left) + ", " + std::to_string(r.top) +
               ", " + std::to_string(r.right) + ", " + std::to_string(r.bottom) + "] is empty";
    if (seat.status < 0 || seat.status > kSeatStatusMax)
        return std::string(name) + " seat: status " + std::to_string(seat.status) + " outside 0..2";
    if (!Confidence(seat.confidence))
        return std::string(name) + " seat: confidence " + Number(seat.confidence) + " outside 0..1";
    return {};
}

} // namespace

std::string CheckVehicleAttributes(const vehicle_attributes& a)
{
    // All three checks run before the loop picks the first non-empty reason, so a bad model is
    // reported only when make is fine.
    for (std::string why : {CheckAttribute("make", a.makeModel.make), CheckAttribute("model", a.makeModel.model),
                            CheckAttribute("class", a.makeModel.vehicleClass)}) {
        if (!why.empty())
            return why;
    }
    // Seats stay unchecked without a windscreen, matching ReadBelts, which leaves them zeroed in
    // that case.
    if (!a.belts.windscreen)
        return {};
    if (std::string why = CheckSeat("left", a.belts.left); !why.empty())
        return why;
    return CheckSeat("right", a.belts.right);
}

} // namespace rask_internal
