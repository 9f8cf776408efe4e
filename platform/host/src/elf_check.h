// What the bundle loader checks of a file before the system loader maps it:
// that it is a complete ELF shared object for this machine. The system
// loader trusts the headers and maps the file; a segment that lies past the
// end of a truncated file then faults (SIGBUS) on first touch, ending the
// whole host without a word. Checked here, such a file is refused with the
// reason instead.
//
// Reads the headers with pread, never maps the file. Any thread.
#pragma once

#include <optional>
#include <string>

namespace plenar_host {

// Why the file at `path` is not a complete ELF shared object of this
// machine, or nothing when it is (or when it cannot be opened at all: the
// system loader then names that fault itself).
std::optional<std::string> ElfProblem(const std::string& path);

} // namespace plenar_host
