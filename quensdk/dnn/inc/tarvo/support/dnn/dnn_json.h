// Reading one inference device of a recogniser's configuration: an element
// of the "engines" array of the make/model and seat-belt configurations,
//
//   {"dev-type": "CPU", "dev-order": 0, "caps-count": 1, "flags": ["RaskF_DNN_FP16"]}
//
// into the recognition library's 20-byte device record (rask/dnnconf.h),
// which the recogniser's open call takes as an array.
//
// "dev-type" is one of "CPU", "INTEL-GPU", "INTEL-VPU-MYRIAD", "NVIDIA-GPU",
// "NVIDIA-DLA", "INTEL-VPU-HDDL" (codes 0-5, exact case); "dev-order" any
// integer (its low 32 bits are kept); "caps-count" an integer from 1 to
// 2^31 - 1; "flags" an array of "RaskF_DNN_FP16" / "RaskF_DNN_INT8", each
// turning its mode field from the library's default (3) to 1.
//
// Every fault is one level 1 line, "fail: param #/<member> is absent",
// "... has invalid type" or "... has invalid value", and a false result; the
// caller adds the line naming the array. Throws only std::bad_alloc. Any
// thread.
#pragma once

#include "rask/dnnconf.h"
#include "tarvo/support/jnode.h"

#include <vector>

namespace Tarvo::Support {

// Appends the device described by `object` to `out`; on false `out` is
// unchanged.
bool _T_unpack_engine(const jnode_map& object, std::vector<rask_dnnconf_t>& out);

} // namespace Tarvo::Support
