// Making a list from up to three blobs, flattening lists one level.
#pragma once

#include "tarvo/blob_like.h"

#include <cstdint>

namespace Tarvo::Support {

// A new "LIST" blob with time stamp `ts` and an empty reference text, one
// reference for the caller. Each non-null argument, in order, contributes
// its members when it is a list (members that are lists themselves are
// copied in as they are) and itself otherwise. The arguments are retained
// by the new list, not consumed. Null when an argument has no reader or a
// push is refused (too many items); nothing is kept then.
blob_like* BlobListCreate(std::uint64_t ts, blob_like* a, blob_like* b, blob_like* c);

} // namespace Tarvo::Support
