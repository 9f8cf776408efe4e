// obel_deleter: ends an owner's hold on a runtime object of the recognition
// library (a recogniser, an ensemble) through the object's release
// operation, so std::unique_ptr<obel_object_s, obel_deleter> owns one.
#pragma once

#include "rask/obel.h"

#include <memory>

namespace Tarvo::Support::AnprUnit {

struct obel_deleter {
    // Null is ignored. Never throws.
    void operator()(obel_object_s* object) const noexcept;
};

using obel_object_ptr = std::unique_ptr<obel_object_s, obel_deleter>;

} // namespace Tarvo::Support::AnprUnit
