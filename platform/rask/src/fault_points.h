// Fault points of the library: named places where a call can be made to fail
// on purpose (rask/rask_control.h). A call asks ShouldFail with its point name
// right where a real fault would surface, and fails the same way when told to.
//
// Checking costs one relaxed atomic load while no point is armed, so the
// points can stay on every path.
#pragma once

namespace rask_internal {

bool ShouldFail(const char* name) noexcept;

} // namespace rask_internal
