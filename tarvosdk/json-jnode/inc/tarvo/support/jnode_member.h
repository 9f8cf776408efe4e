// Jnode__FindMember: the first step of a configuration reader - one member of
// a JSON object, looked up by key and checked for its kind - together with
// the "param #/" lines of the convention, so that a reader only decides what
// it does with the value.
//
//   const jnode* stream = Jnode__FindMember(top, "stream", kJ_MAP, jnode_absent::optional, __func__);
//   if (stream == nullptr) ...  // absent or not an object; the line is written
//
// What an absent member is to the reader decides its line (level):
//   required   "fail: param #/%s is absent" (1)
//   optional   "done: param #/%s is absent" (4)
//   defaulted  "done: param #/%s is absent (using def-value)" (4)
// A member of another kind than `kind` gives "fail: param #/%s has invalid
// type" (1), with " (using def-value)" for a defaulted one. Lines carry the
// reader's `function`. Null answers both cases; no kind (std::nullopt) takes
// any member.
//
// Jnode__GetOr: a defaulted int or bool member: its value, or `def` when it
// is absent or of another kind (with the lines above). A double is another
// kind for an int.
//
// Thread-safe as far as the tree is not changed meanwhile; nothing throws but
// the standard library's logic_error for a null key.
#pragma once

#include "tarvo/support/jnode.h"

#include <cstdint>
#include <optional>

namespace Tarvo::Support {

enum class jnode_absent { required, optional, defaulted };

const jnode* Jnode__FindMember(const jnode_map& members, const char* key, std::optional<jnode_type> kind,
                               jnode_absent absent, const char* function);

std::int64_t Jnode__GetOr(const jnode_map& members, const char* key, std::int64_t def, const char* function);
bool Jnode__GetOr(const jnode_map& members, const char* key, bool def, const char* function);

} // namespace Tarvo::Support
