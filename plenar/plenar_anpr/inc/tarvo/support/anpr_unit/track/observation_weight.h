// The weight of one plate reading: how sure the recogniser was of every
// character, folded into 0..255.
//
// The character confidences are multiplied in order in single precision
// (stopping once the product falls below 0.001); only products above 0.9745
// give a weight above 0, and a product of 1 gives 255. A reading without
// character records weighs 255. Counts beyond the record's capacity are
// capped, and products that would leave 0..255 (confidences above 1) are
// clamped, so a malformed record cannot make the weight wrap or the walk
// leave the record.
#pragma once

#include "rask/kov.h"

#include <cstdint>

namespace Tarvo::Support::AnprUnit {

std::uint8_t ObservationWeight(const rask_plate_info_spec& spec) noexcept;

} // namespace Tarvo::Support::AnprUnit
