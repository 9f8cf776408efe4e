// Searching a list by format prefix. A search text matches a blob whose
// format text begins with it ("FRAME" matches "FRAME/I420" and "FRAME/BGR");
// the empty text matches every blob. Found items are borrowed from the list:
// no reference is taken.
#pragma once

#include "tarvo/blob_like.h"

namespace Tarvo::Support {

// The first item matching `format` (any item when `format` is null) goes to
// `*out`; `*out` is written only on success. False for an empty list, no
// match, or a blob that is not a list (logged at level 2).
bool BlobListFindFirst(blob_like* list, const char* format, blob_like** out);

// Visits every item in order and stores it in the out pointer of the first
// prefix it matches (null prefixes and null out pointers are skipped), so each
// out pointer ends with the last item that matched its prefix and none of the
// earlier ones. Out pointers that matched nothing keep their value: set them
// to null first. True when at least one item was stored.
bool BlobListFindLast(blob_like* list,
                      const char* format1, blob_like** out1,
                      const char* format2 = nullptr, blob_like** out2 = nullptr,
                      const char* format3 = nullptr, blob_like** out3 = nullptr,
                      const char* format4 = nullptr, blob_like** out4 = nullptr);

} // namespace Tarvo::Support
