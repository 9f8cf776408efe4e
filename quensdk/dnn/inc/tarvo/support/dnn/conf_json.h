// The parts every recogniser configuration reader (make/model, seat-belt)
// shares around its own members: taking the text apart into the root object,
// and a "limits" percentage turned into a fraction.
//
// Lines are written under "Json__UnpackConf", the readers' own name, at level
// 1: "fail: kS_INVALID_PARAMS (conf)" / "(text)" for a missing argument,
// "fail: param <#/> has invalid value" for text that is not a JSON object,
// the member lookup's "is absent" / "has invalid type" and "fail: param #/%s
// has invalid value" for a percentage outside 0-100. Throws only
// std::bad_alloc. Any thread.
#pragma once

#include "tarvo/support/jnode.h"

namespace Tarvo::Support {

// The members of the root object of `text`, parsed into `root` (which owns
// them); null after the line when `conf_given` is false, `text` is null or the
// text is not a JSON object.
const jnode_map* _T_unpack_root(bool conf_given, const char* text, jnode& root);

// The integer percentage `key` of `limits` (0-100) as a fraction in `out`;
// false after the line, `out` unchanged.
bool _T_unpack_percent(const jnode_map& limits, const char* key, double& out);

} // namespace Tarvo::Support
