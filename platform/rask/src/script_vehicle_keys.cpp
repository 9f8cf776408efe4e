/*
 * Turns the vehicle keys of one script line into a shared vehicle_attributes record. Each key is
 * read and range-checked as it is parsed, and a bad value stops the read through Refuse with a
 * message naming the key. The finished record is then checked again as a whole by
 * CheckVehicleAttributes. A line with none of the keys yields null, so a plate without a scripted
 * vehicle carries no attributes. Each nested object calls refuseUnknownKeys only after its own
 * keys have been taken.
 */
#include "script_vehicle_keys.h"

#include <cmath>

namespace rask_internal {

namespace {

// Used when an attribute is given as plain text, or when its object leaves out "confidence".
constexpr float kDefaultAttributeConfidence = 0.99f;

float Confidence(line_object& object, const char* key)
{
    const double c = object.number(key);
    // The range test is negated so that NaN, which fails both comparisons, is refused as well.
    if (!(c >= 0.0 && c <= 1.0))
        Refuse(object.name(key) + " must be within 0..1");
    return static_cast<float>(c);
}

// "make": "Skoda" or "make": {"text": "Skoda", "confidence": 0.9}.
void ReadAttribute(line_object& line, const char* key, attribute_reading& out)
{
    if (!line.has(key))
        return;
    out.found = true;
    if (line.get(key).isObject()) {
        line_object attribute = line.object(key);
        out.text = attribute.string("text");
        out.confidence = attribute.has("confidence") ? Confidence(attribute, "confidence")
                                                     : kDefaultAttributeConfidence;
        attribute.refuseUnknownKeys();
    } else {
        out.text = line.string(key);
        out.confidence = kDefaultAttributeConfidence;
    }
}

void ReadSeat(line_object& belts, const char* key, rask_sbr_seat_t& out)
{
    line_object seat = belts.object(key);
    double rect[4];
    seat.numbers("rect", rect, 4);
    // Each corner must be a whole number: 12.5 fails the trunc test. The 0..32767 range keeps the
    // int32_t casts below exact.
    for (const double v : rect) {
        if (v != std::trunc(v) || v < 0 || v > 32767)
            Refuse(seat.name("rect") + " must hold whole numbers within 0..32767");
    }
    out.rect = rask_rect{static_cast<int32_t>(rect[0]), static_cast<int32_t>(rect[1]), static_cast<int32_t>(rect[2]),
                         static_cast<int32_t>(rect[3])};
    const Json::Value& status = seat.get("status");
    if (!status.isInt() || status.asInt() < 0 || status.asInt() > kSeatStatusMax)
        Refuse(seat.name("status") + " must be 0, 1 or 2");
    out.status = status.asInt();
    out.confidence = Confidence(seat, "confidence");
    seat.refuseUnknownKeys();
}

void ReadBelts(line_object& line, seat_belt_reading& out)
{
    if (!line.has("seatbelt"))
        return;
    line_object belts = line.object("seatbelt");
    out.windscreen = belts.boolean("windscreen");
    if (out.windscreen) {
        ReadSeat(belts, "left", out.left);
        ReadSeat(belts, "right", out.right);
    } else if (belts.has("left") || belts.has("right")) {
        Refuse(belts.name("left") + " and " + belts.name("right") + " need \"windscreen\": true");
    }
    belts.refuseUnknownKeys();
}

} // namespace

std::shared_ptr<const vehicle_attributes> ReadVehicleAttributes(line_object& line)
{
    // Null for a line with none of the four keys, so a plain plate allocates nothing.
    if (!line.has("make") && !line.has("model") && !line.has("class") && !line.has("seatbelt"))
        return nullptr;
    auto attributes = std::make_shared<vehicle_attributes>();
    ReadAttribute(line, "make", attributes->makeModel.make);
    ReadAttribute(line, "model", attributes->makeModel.model);
    ReadAttribute(line, "class", attributes->makeModel.vehicleClass);
    ReadBelts(line, attributes->belts);
    // The per-key reads leave some rules unchecked: text length, control characters and a seat
    // rectangle with right < left. CheckVehicleAttributes adds them.
    if (const std::string why = CheckVehicleAttributes(*attributes); !why.empty())
        Refuse(why);
    return attributes;
}

} // namespace rask_internal
